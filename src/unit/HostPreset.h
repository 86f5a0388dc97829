#pragma once

#include <cstdint>
#include <string>

namespace q51::host
{

// A preset as the host lists and chooses it: factory presets have numbers 0, 1, 2…
struct Preset
{
    std::int64_t number = 0;
    std::string name;

    bool operator==(const Preset&) const = default;
};

} // namespace q51::host
