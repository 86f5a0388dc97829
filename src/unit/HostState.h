#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace q51::host
{

using Bytes = std::vector<std::uint8_t>;

struct StateValue;

// The unit's full state as the host stores it with its project: keys to typed values.
using StateDictionary = std::map<std::string, StateValue, std::less<>>;

// One typed value of the full state: bytes, an integer, a double, a string or a nested dictionary.
struct StateValue
{
    using Storage = std::variant<Bytes, std::int64_t, double, std::string, StateDictionary>;

    StateValue(Bytes v) : storage(std::move(v)) {}
    StateValue(std::int64_t v) : storage(v) {}
    StateValue(double v) : storage(v) {}
    StateValue(std::string v) : storage(std::move(v)) {}
    StateValue(const char* v) : storage(std::string(v)) {}
    StateValue(StateDictionary v) : storage(std::move(v)) {}

    const Bytes* bytes() const { return std::get_if<Bytes>(&storage); }
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&storage); }
    const double* real() const { return std::get_if<double>(&storage); }
    const std::string* string() const { return std::get_if<std::string>(&storage); }
    const StateDictionary* dictionary() const { return std::get_if<StateDictionary>(&storage); }

    bool operator==(const StateValue&) const = default;

    Storage storage;
};

} // namespace q51::host
