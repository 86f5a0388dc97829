/*
 * Writes a SavedPattern as a three-key JSON object and reads it back through jsontext's parse,
 * dump and number conversions. fromJSON requires all three keys and an array for steps. It
 * converts each step with toInt, stops at the first that does not convert, and ignores any other
 * keys.
 */
#include "core/SavedPattern.h"

#include <cmath>

#include "core/JSONText.h"

namespace q51
{

using nlohmann::json;

std::optional<json> SavedPattern::toJSON() const
{
    // Checked before building the object, since JSON cannot carry NaN or infinity.
    if (!std::isfinite(tempo) || !std::isfinite(gate)) return std::nullopt;
    return json{{"steps", steps}, {"tempo", tempo}, {"gate", gate}};
}

std::optional<std::string> SavedPattern::encode() const
{
    auto object = toJSON();
    if (!object) return std::nullopt;
    return jsontext::dump(*object);
}

std::optional<SavedPattern> SavedPattern::fromJSON(const json& object)
{
    if (!object.is_object()) return std::nullopt;
    const auto steps = object.find("steps");
    const auto tempo = object.find("tempo");
    const auto gate = object.find("gate");
    if (steps == object.end() || tempo == object.end() || gate == object.end() || !steps->is_array())
        return std::nullopt;

    SavedPattern p;
    const auto t = jsontext::toDouble(*tempo);
    const auto g = jsontext::toDouble(*gate);
    if (!t || !g) return std::nullopt;
    p.tempo = *t;
    p.gate = *g;
    p.steps.reserve(steps->size());
    for (const json& step : *steps)
    {
        const auto note = jsontext::toInt(step);
        // A single non-integer step fails the whole pattern; an empty steps array is accepted.
        if (!note) return std::nullopt;
        p.steps.push_back(*note);
    }
    return p;
}

std::optional<SavedPattern> SavedPattern::decode(std::string_view bytes)
{
    const auto value = jsontext::parse(bytes);
    if (!value) return std::nullopt;
    return fromJSON(*value);
}

} // namespace q51
