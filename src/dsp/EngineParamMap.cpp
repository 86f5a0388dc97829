/*
 * Ties each patch key to the live field it feeds and to the value an absent optional reads as, and
 * turns host addresses into rows by matching each row's key against the shared parameter table's
 * ids. Callers either walk every row or fetch one by address. The three store helpers write into
 * the atomic fields with relaxed order, and each first screens its input: non-finite floats are
 * dropped, integer switches saturate to 32 bits, and host floats are rounded to a whole switch
 * position.
 */
#include "dsp/EngineParamMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ParamTable.h"
#include "core/WholeNumbers.h"

namespace q51
{
namespace
{
using P = EngineParams;
using Row = EngineParamRow;

// Rows with no fourth value take the default absent of 0.0; the later rows name theirs, e.g. an
// absent arpRange reads as 1 octave.
constexpr std::array<Row, 45> rows{{
    {"lfoRate", &P::lfoRate, &Patch::lfoRate},
    {"lfoDelay", &P::lfoDelay, &Patch::lfoDelay},
    {"dcoLfo", &P::dcoLfo, &Patch::dcoLfo},
    {"dcoPwm", &P::dcoPwm, &Patch::dcoPwm},
    {"dcoSub", &P::dcoSub, &Patch::dcoSub},
    {"dcoNoise", &P::dcoNoise, &Patch::dcoNoise},
    {"vcfFreq", &P::vcfFreq, &Patch::vcfFreq},
    {"vcfRes", &P::vcfRes, &Patch::vcfRes},
    {"vcfEnv", &P::vcfEnv, &Patch::vcfEnv},
    {"vcfLfo", &P::vcfLfo, &Patch::vcfLfo},
    {"vcfKybd", &P::vcfKybd, &Patch::vcfKybd},
    {"envA", &P::envA, &Patch::envA},
    {"envD", &P::envD, &Patch::envD},
    {"envS", &P::envS, &Patch::envS},
    {"envR", &P::envR, &Patch::envR},
    {"vcaLevel", &P::vcaLevel, &Patch::vcaLevel},
    {"dcoRange", &P::dcoRange, &Patch::dcoRange},
    {"pwmSrc", &P::pwmSrc, &Patch::pwmSrc},
    {"pulseOn", &P::pulseOn, &Patch::pulseOn},
    {"sawOn", &P::sawOn, &Patch::sawOn},
    {"hpf", &P::hpf, &Patch::hpf},
    {"vcfPol", &P::vcfPol, &Patch::vcfPol},
    {"vcaMode", &P::vcaMode, &Patch::vcaMode},
    {"chorus", &P::chorus, &Patch::chorus},
    {"chorusVoice", &P::chorusVoice, &Patch::chorusVoice, 0.0},
    {"arpOn", &P::arpOn, &Patch::arpOn, 0.0},
    {"arpMode", &P::arpMode, &Patch::arpMode, 0.0},
    {"arpRange", &P::arpRange, &Patch::arpRange, 1.0},
    {"glide", &P::glide, &Patch::glide, 0.0},
    {"soloOn", &P::solo, &Patch::soloOn, 0.0},
    {"tiltAmt", &P::tiltAmt, &Patch::tiltAmt, 0.0},
    {"tiltDest", &P::tiltDest, &Patch::tiltDest, 0.0},
    {"subOn", &P::subOn, &Patch::subOn, 1.0},
    {"dlyOn", &P::dlyOn, &Patch::dlyOn, 0.0},
    {"dlyTime", &P::dlyTime, &Patch::dlyTime, 0.35},
    {"dlyFeedback", &P::dlyFeedback, &Patch::dlyFeedback, 0.35},
    {"dlyLevel", &P::dlyLevel, &Patch::dlyLevel, 0.4},
    {"smpOn", &P::smpOn, &Patch::smpOn, 0.0},
    {"smpLoop", &P::smpLoop, &Patch::smpLoop, 1.0},
    {"smpWow", &P::smpWow, &Patch::smpWow, 0.0},
    {"smpGrit", &P::smpGrit, &Patch::smpGrit, 0.0},
    {"smpWander", &P::smpWander, &Patch::smpWander, 0.0},
    {"dcoSpread", &P::dcoSpread, &Patch::dcoSpread, 0.0},
    {"vcfDrive", &P::vcfDrive, &Patch::vcfDrive, 0.0},
    {"seqGate", &P::seqGate, &Patch::seqGate, 0.5},
}};

// Row index by host address, built once at load time from the shared table's keys.
const std::array<const Row*, ParamTable::count> byAddress = []
{
    // Value-initialised, so any address whose key has no row stays null.
    std::array<const Row*, ParamTable::count> index{};
    for (const auto& def : ParamTable::all())
        for (const Row& row : rows)
            if (row.key == def.id) index[static_cast<std::size_t>(def.address)] = &row;
    return index;
}();
} // namespace

std::span<const EngineParamRow> engineParamRows()
{
    return rows;
}

const EngineParamRow* engineParamRow(std::uint64_t address)
{
    // Null both past the table's end and for an in-range address that no row claimed.
    return address < byAddress.size() ? byAddress[static_cast<std::size_t>(address)] : nullptr;
}

void storeContinuous(EngineParams::F& field, double value)
{
    // Non-finite values would poison filter and delay state for good.
    const auto f = static_cast<float>(value);
    // Checked after narrowing to float, so a finite double beyond float range, such as 1e40,
    // becomes infinity and is dropped too.
    if (std::isfinite(f)) field.store(f, std::memory_order_relaxed);
}

void storeSwitch(EngineParams::I& field, std::int64_t value)
{
    field.store(narrowSaturated<std::int32_t>(value), std::memory_order_relaxed);
}

void storeSwitchPosition(EngineParams::I& field, float value)
{
    // An empty result (NaN) writes nothing; 2.5 rounds to 3 and −2.5 to −3.
    if (const auto position =
            wholeSaturated<std::int32_t>(static_cast<double>(value), Rounding::halfAwayFromZero))
        field.store(*position, std::memory_order_relaxed);
}

} // namespace q51
