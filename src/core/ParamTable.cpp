/*
 * Holds the 36 parameter rows as one constexpr array, and checks at compile time that each row's
 * address equals its index and that no two rows share a cc. all returns the array itself; byCC and
 * byAddress copy rows into std::maps inside function-local statics, building them (and allocating)
 * on their first call only. def is a lookup in byAddress.
 */
#include "core/ParamTable.h"

#include <array>

#include "core/SwitchOptions.h"

namespace q51::ParamTable
{

namespace
{

// The columns are address, id, name, options, cc and ccCS; std::nullopt means the row has no such
// controller. If a row were dropped, std::array would value-initialise the last element with
// address 0, and addressesMatchRows would fail at index 35.
constexpr std::array<Def, count> rows{{
    {0, "lfoRate", "LFO RATE", {}, 3, 29},
    {1, "lfoDelay", "LFO DELAY", {}, 9, 27},
    {2, "dcoLfo", "DCO LFO", {}, 13, 26},
    {3, "dcoPwm", "DCO PWM", {}, 14, 50},
    {4, "dcoSub", "DCO SUB", {}, 18, 18},
    {5, "dcoNoise", "DCO NOISE", {}, 19, 19},
    {6, "vcfFreq", "VCF FREQ", {}, 74, 3},
    {7, "vcfRes", "VCF RES", {}, 71, 9},
    {8, "vcfEnv", "VCF ENV", {}, 22, 81},
    {9, "vcfLfo", "VCF LFO", {}, 23, 28},
    {10, "vcfKybd", "VCF KYBD", {}, 24, 82},
    {11, "envA", "ENV A", {}, 73, 83},
    {12, "envD", "ENV D", {}, 75, 84},
    {13, "envS", "ENV S", {}, 27, 85},
    {14, "envR", "ENV R", {}, 72, 86},
    {15, "vcaLevel", "VCA LEVEL", {}, 26, 110},
    {16, "dcoRange", "DCO RANGE", switchoptions::range, 12, 47},
    {17, "pwmSrc", "DCO PW SRC", switchoptions::pwmSource, 15, 60},
    {18, "pulseOn", "DCO PULSE", switchoptions::offOn, 16, 16},
    {19, "sawOn", "DCO SAW", switchoptions::offOn, 17, 17},
    {20, "hpf", "HPF FREQ", switchoptions::hpf, 20, 79},
    {21, "vcfPol", "VCF ENV POL", switchoptions::polarity, 21, std::nullopt},
    {22, "vcaMode", "VCA MODE", switchoptions::vcaMode, 25, 88},
    {23, "chorus", "CHORUS", switchoptions::chorus, 93, 70},
    {24, "subOn", "DCO SUB SW", switchoptions::offOn, 28, std::nullopt},
    {25, "dlyOn", "DELAY SW", switchoptions::offOn, 89, std::nullopt},
    {26, "dlyTime", "DELAY TIME", {}, 82, std::nullopt},
    {27, "dlyFeedback", "DELAY FDBK", {}, 83, std::nullopt},
    {28, "dlyLevel", "DELAY LEVEL", {}, 91, std::nullopt},
    {29, "chorusVoice", "CHORUS 60", switchoptions::chorusVoice, std::nullopt, std::nullopt},
    {30, "glide", "GLIDE TIME", {}, 5, std::nullopt},
    {31, "soloOn", "SOLO", switchoptions::solo, std::nullopt, std::nullopt},
    {32, "tiltAmt", "TILT AMT", {}, std::nullopt, std::nullopt},
    {33, "tiltDest", "TILT DEST", switchoptions::tiltDest, std::nullopt, std::nullopt},
    {34, "dcoSpread", "OSC FAT", {}, std::nullopt, std::nullopt},
    {35, "vcfDrive", "FILTER DRIVE", {}, std::nullopt, std::nullopt},
}};

// Evaluated entirely by the compiler through the static_assert below.
constexpr bool addressesMatchRows()
{
    for (int i = 0; i < count; ++i)
        if (rows[static_cast<std::size_t>(i)].address != i) return false;
    return true;
}
static_assert(addressesMatchRows(), "a row's address is its index");

// Checks every ordered pair of rows, skipping rows without a cc. ccCS is not compared, so a value
// may repeat across the two columns: cc 82 is dlyTime, while 82 is also vcfKybd's ccCS.
constexpr bool ccNumbersUnique()
{
    for (const Def& a : rows)
        for (const Def& b : rows)
            if (&a != &b && a.cc && b.cc && *a.cc == *b.cc) return false;
    return true;
}
static_assert(ccNumbersUnique(), "a controller number moves one parameter");

} // namespace

std::span<const Def, count> all()
{
    return rows;
}

const std::map<int, Def>& byCC()
{
    // The lambda is invoked immediately, so the map is built once under the language's thread-safe
    // static initialisation.
    static const std::map<int, Def> table = []
    {
        std::map<int, Def> m;
        for (const Def& d : rows)
            if (d.cc) m.emplace(*d.cc, d);
        return m;
    }();
    return table;
}

const std::map<int, Def>& byAddress()
{
    static const std::map<int, Def> table = []
    {
        std::map<int, Def> m;
        for (const Def& d : rows)
            m.emplace(d.address, d);
        return m;
    }();
    return table;
}

// Returns a copy of the row, but its string_views and spans still point into the static tables.
// Any address outside 0…35, negative ones included, gives nullopt.
std::optional<Def> def(int address)
{
    const auto& table = byAddress();
    const auto it = table.find(address);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

} // namespace q51::ParamTable
