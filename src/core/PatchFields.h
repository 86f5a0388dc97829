/*
 * Describes every member of Patch as one row: its key, a pointer to the member, whether key access
 * answers for it, and what an absent optional reads as. Patch.cpp's value() and setValue() search
 * this table, and PatchJSON.cpp's encoder and decoder iterate it. Member is a variant of
 * pointer-to-member types, which callers dispatch on with std::visit and Overloaded, one lambda
 * per type. A new Patch field needs a row here, and the array's declared size must match the row
 * count.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/Patch.h"

// The 54 fields of Patch as data, so that key access and the JSON form walk one table.
namespace q51::patchfields
{

using Member =
    std::variant<std::string Patch::*, std::optional<std::string> Patch::*, double Patch::*,
                 std::optional<double> Patch::*, std::int64_t Patch::*, std::optional<std::int64_t> Patch::*,
                 std::optional<std::vector<std::int64_t>> Patch::*>;

// The absent value matters only for optional members with byKey set. value() ignores it for plain
// members, and every other row carries 0.0.
struct Field
{
    std::string_view key;
    Member member;
    bool byKey;    // answered by Patch::value / setValue
    double absent; // what an absent optional reads as by key
};

// toJSON and fromJSON visit the rows in this order, so a decode stops at the first failing row.
// Keys must be unique, because find() returns the first match.
inline constexpr std::array<Field, 54> all{{
    {"name", &Patch::name, false, 0.0},
    {"ts", &Patch::ts, false, 0.0},
    {"lfoRate", &Patch::lfoRate, true, 0.0},
    {"lfoDelay", &Patch::lfoDelay, true, 0.0},
    {"dcoLfo", &Patch::dcoLfo, true, 0.0},
    {"dcoPwm", &Patch::dcoPwm, true, 0.0},
    {"dcoSub", &Patch::dcoSub, true, 0.0},
    {"dcoNoise", &Patch::dcoNoise, true, 0.0},
    {"dcoRange", &Patch::dcoRange, true, 0.0},
    {"pwmSrc", &Patch::pwmSrc, true, 0.0},
    {"pulseOn", &Patch::pulseOn, true, 0.0},
    {"sawOn", &Patch::sawOn, true, 0.0},
    {"hpf", &Patch::hpf, true, 0.0},
    {"vcfFreq", &Patch::vcfFreq, true, 0.0},
    {"vcfRes", &Patch::vcfRes, true, 0.0},
    {"vcfEnv", &Patch::vcfEnv, true, 0.0},
    {"vcfLfo", &Patch::vcfLfo, true, 0.0},
    {"vcfKybd", &Patch::vcfKybd, true, 0.0},
    {"vcfPol", &Patch::vcfPol, true, 0.0},
    {"envA", &Patch::envA, true, 0.0},
    {"envD", &Patch::envD, true, 0.0},
    {"envS", &Patch::envS, true, 0.0},
    {"envR", &Patch::envR, true, 0.0},
    {"vcaMode", &Patch::vcaMode, true, 0.0},
    {"vcaLevel", &Patch::vcaLevel, true, 0.0},
    {"chorus", &Patch::chorus, true, 0.0},
    {"chorusVoice", &Patch::chorusVoice, true, 0.0},
    {"arpOn", &Patch::arpOn, true, 0.0},
    {"arpMode", &Patch::arpMode, true, 0.0},
    {"arpRange", &Patch::arpRange, true, 1.0},
    {"subOn", &Patch::subOn, true, 1.0},
    {"dlyOn", &Patch::dlyOn, true, 0.0},
    {"dlyTime", &Patch::dlyTime, true, 0.35},
    {"dlyFeedback", &Patch::dlyFeedback, true, 0.35},
    {"dlyLevel", &Patch::dlyLevel, true, 0.4},
    {"glide", &Patch::glide, true, 0.0},
    {"soloOn", &Patch::soloOn, true, 0.0},
    {"tiltAmt", &Patch::tiltAmt, true, 0.0},
    {"tiltDest", &Patch::tiltDest, true, 0.0},
    {"dcoSpread", &Patch::dcoSpread, true, 0.0},
    {"vcfDrive", &Patch::vcfDrive, true, 0.0},
    {"pattern", &Patch::pattern, false, 0.0},
    {"seqTempo", &Patch::seqTempo, true, 0.4},
    {"seqGate", &Patch::seqGate, true, 0.5},
    {"smpName", &Patch::smpName, false, 0.0},
    {"smpRoot", &Patch::smpRoot, false, 0.0},
    {"smpFine", &Patch::smpFine, true, 0.5},
    {"smpLoop", &Patch::smpLoop, true, 1.0},
    {"smpOn", &Patch::smpOn, true, 0.0},
    {"smpLoopA", &Patch::smpLoopA, false, 0.0},
    {"smpLoopB", &Patch::smpLoopB, false, 0.0},
    {"smpWow", &Patch::smpWow, true, 0.0},
    {"smpGrit", &Patch::smpGrit, true, 0.0},
    {"smpWander", &Patch::smpWander, true, 0.0},
}};

// The field with exactly this key, or nullptr.
inline const Field* find(std::string_view key)
{
    // A linear scan with exact, case-sensitive comparison. A miss costs a pass over all rows.
    for (const Field& f : all)
        if (f.key == key) return &f;
    return nullptr;
}

// Inherits each lambda's call operator so std::visit picks the one matching the variant's member
// pointer type. The deduction guide below lets Overloaded{...} be built from lambdas without
// naming their types.
template <class... Fs> struct Overloaded : Fs...
{
    using Fs::operator()...;
};
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace q51::patchfields
