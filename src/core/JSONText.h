#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Text to JSON and back, and the number rules shared by the record decoders.
// Pure functions; safe from any thread.
namespace q51::jsontext
{

// Deeper nesting is refused before parsing, so hostile text can't exhaust the stack in the
// recursive copy and serialisation that follow.
inline constexpr int maxDepth = 512;

// Parses any JSON value; nullopt for text that isn't JSON or nests deeper than maxDepth.
std::optional<nlohmann::json> parse(std::string_view bytes);

// Compact text; invalid UTF-8 in a string is replaced rather than thrown on.
std::string dump(const nlohmann::json& value);

// A number as a double; nullopt for any other kind and for a non-finite value.
std::optional<double> toDouble(const nlohmann::json& value);

// A whole number within the signed 64-bit range (2.0 counts, 2.5 doesn't).
std::optional<std::int64_t> toInt(const nlohmann::json& value);

} // namespace q51::jsontext
