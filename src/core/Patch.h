#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace q51
{

// One sound: every setting of the voice, effects, arpeggiator, sequence and sample voice, plus its
// name and saved time. Continuous parameters are normalised doubles (0…1 on the panel), switches
// are integer positions. The record never clamps or checks ranges. Constructing it without
// arguments gives the default patch "INIT STRINGS" with every optional field absent.
// A plain value: copies are independent and it holds no lock.
struct Patch
{
    std::string name = "INIT STRINGS";
    std::optional<double> ts; // seconds since 1970-01-01 UTC when the user saved it

    // Always present.
    double lfoRate = 0.4;
    double lfoDelay = 0.2;
    double dcoLfo = 0.0;
    double dcoPwm = 0.35;
    double dcoSub = 0.3;
    double dcoNoise = 0.0;
    std::int64_t dcoRange = 1; // 0 = 16', 1 = 8', 2 = 4'
    std::int64_t pwmSrc = 0;   // 0 LFO, 1 manual, 2 envelope
    std::int64_t pulseOn = 0;
    std::int64_t sawOn = 1;
    std::int64_t hpf = 1; // 0–3
    double vcfFreq = 0.55;
    double vcfRes = 0.15;
    double vcfEnv = 0.25;
    double vcfLfo = 0.0;
    double vcfKybd = 0.6;
    std::int64_t vcfPol = 0; // 0 normal, 1 inverted
    double envA = 0.35;
    double envD = 0.5;
    double envS = 0.7;
    double envR = 0.45;
    std::int64_t vcaMode = 0; // 0 envelope, 1 gate
    double vcaLevel = 0.8;
    std::int64_t chorus = 2; // 0 off, 1 I, 2 II, 3 I+II

    // Optional; the comment gives what an absent field reads as through value().
    std::optional<std::int64_t> chorusVoice;          // 0: 0 "106", 1 "60"
    std::optional<std::int64_t> arpOn;                // 0
    std::optional<std::int64_t> arpMode;              // 0
    std::optional<std::int64_t> arpRange;             // 1
    std::optional<std::int64_t> subOn;                // 1
    std::optional<std::int64_t> dlyOn;                // 0
    std::optional<double> dlyTime;                    // 0.35
    std::optional<double> dlyFeedback;                // 0.35
    std::optional<double> dlyLevel;                   // 0.4
    std::optional<double> glide;                      // 0
    std::optional<std::int64_t> soloOn;               // 0
    std::optional<double> tiltAmt;                    // 0
    std::optional<std::int64_t> tiltDest;             // 0: 0 filter, 1 pitch, 2 pulse width
    std::optional<double> dcoSpread;                  // 0
    std::optional<double> vcfDrive;                   // 0
    std::optional<std::vector<std::int64_t>> pattern; // 16 MIDI notes, -1 a rest; not by key
    std::optional<double> seqTempo;                   // 0.4
    std::optional<double> seqGate;                    // 0.5
    std::optional<std::string> smpName;               // not by key; absent = no sample
    std::optional<std::int64_t> smpRoot;              // not by key
    std::optional<double> smpFine;                    // 0.5
    std::optional<std::int64_t> smpLoop;              // 1
    std::optional<std::int64_t> smpOn;                // 0
    std::optional<double> smpLoopA;                   // not by key
    std::optional<double> smpLoopB;                   // not by key
    std::optional<double> smpWow;                     // 0
    std::optional<double> smpGrit;                    // 0
    std::optional<double> smpWander;                  // 0

    // The parameter named by `key` (exact, case-sensitive) as a double; an absent optional field
    // reads as its fixed default. Answers for the 47 parameter keys; any other key gives 0.
    double value(std::string_view key) const;

    // Writes the parameter named by `key`; an optional field becomes present. Int fields take
    // the value truncated toward zero, saturated to the 64-bit range; NaN leaves an Int field
    // unchanged. Any other key leaves the record unchanged.
    void setValue(std::string_view key, double value);

    // True when `key` is one of the 47 keys value() and setValue() answer for.
    static bool isParameterKey(std::string_view key);

    // JSON form: field names as keys; optional fields only when present. Fails (nullopt) only
    // when a double is not finite.
    std::optional<nlohmann::json> toJSON() const;
    std::optional<std::string> encode() const;

    // Strict decode: "name" and the 24 plain parameters required, null means absent, whole
    // numbers only for integer fields, unknown keys ignored, no defaults filled.
    static std::optional<Patch> fromJSON(const nlohmann::json& object);
    static std::optional<Patch> decode(std::string_view bytes);

    // Field-wise: doubles by numeric equality (NaN equals nothing), strings byte for byte.
    bool operator==(const Patch&) const = default;
};

// A list of patches as one JSON array; nullopt when any patch fails to encode.
std::optional<std::string> encodePatchList(const std::vector<Patch>& patches);

} // namespace q51
