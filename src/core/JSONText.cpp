#include "core/JSONText.h"

#include <cmath>
#include <limits>

namespace q51::jsontext
{

namespace
{

// Structural nesting depth of the text; strings are skipped, so in valid JSON this is exact.
bool nestsWithin(std::string_view bytes, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : bytes)
    {
        if (inString)
        {
            // A backslash makes the next character inert, so in `["a\"[" ]` the escaped quote
            // doesn't end the string and the `[` inside it isn't counted, giving depth 1.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit) return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

} // namespace

std::optional<nlohmann::json> parse(std::string_view bytes)
{
    if (!nestsWithin(bytes, maxDepth)) return std::nullopt;
    // With a null callback and exceptions off, a syntax error gives a discarded value instead of a
    // throw.
    nlohmann::json value = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::string dump(const nlohmann::json& value)
{
    // Indent −1 gives compact output, and ensure_ascii false keeps non-ASCII characters as UTF-8.
    // With `replace`, invalid UTF-8 becomes U+FFFD.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<double> toDouble(const nlohmann::json& value)
{
    if (!value.is_number()) return std::nullopt;
    const double d = value.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<std::int64_t> toInt(const nlohmann::json& value)
{
    // is_number_integer is also true for unsigned values, so those are excluded here and
    // range-checked below.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned())
    {
        const auto u = value.get<std::uint64_t>();
        // For example, 9223372036854775808 (2^63) is one past the int64 maximum and yields
        // nullopt.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_float())
    {
        const double d = value.get<double>();
        // 2^63 is exactly representable; everything below it and at or above -2^63 fits.
        constexpr double twoTo63 = 9223372036854775808.0;
        // For example, 2.0 gives 2 and 2.5 gives nullopt. −2^63 is accepted, while 2^63 itself is
        // refused because it would overflow the cast.
        if (!std::isfinite(d) || d != std::trunc(d) || d >= twoTo63 || d < -twoTo63) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

} // namespace q51::jsontext
