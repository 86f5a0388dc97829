#pragma once

#include <map>
#include <optional>
#include <span>
#include <string_view>

namespace q51::ParamTable
{

// One automatable parameter. `address` equals the row's index in all(); `id` is the Patch key.
// A switch lists its position names in `options` (values 0 … count − 1); an empty list means a
// continuous parameter with values 0…1. `cc` maps MIDI input; `ccCS` is only kept with the row.
struct Def
{
    int address = 0;
    std::string_view id;
    std::string_view name;
    std::span<const std::string_view> options;
    std::optional<int> cc;
    std::optional<int> ccCS;

    bool isSwitch() const { return !options.empty(); }
};

inline constexpr int count = 36;

// The tables are constant, built once, and safe to read from any thread, the render thread
// included (lookups never allocate).
std::span<const Def, count> all();     // in address order
const std::map<int, Def>& byCC();      // the 30 rows that have a `cc`, keyed by it
const std::map<int, Def>& byAddress(); // all 36 rows
std::optional<Def> def(int address);   // none when no row has the address

} // namespace q51::ParamTable
