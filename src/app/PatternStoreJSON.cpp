/*
 * Turns the event map and the bar-count map into JSON text and back, using nlohmann::json and the
 * jsontext parse, dump and number helpers. Each decoder walks the root object key by key and
 * returns none as soon as any value has the wrong shape, even after earlier keys have decoded.
 * Each encoder writes only the fields that are present. Levels that are not finite are left out.
 */
#include "app/PatternStoreJSON.h"

#include "core/JSONText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace q51
{
namespace
{
using nlohmann::json;

// A member that may be missing or null, which both read as absent.
const json* member(const json& object, const char* name)
{
    const auto it = object.find(name);
    // A member whose value is null counts as missing. So {"len":null} decodes like an event with
    // no length instead of failing it.
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Step and pad are required and must convert to integers; pad becomes the event's key. Velocity
// and len are optional, but when present they must convert, or the whole event is rejected.
std::optional<PatternEvent> decodeEvent(const json& object)
{
    if (!object.is_object()) return std::nullopt;
    const json* step = member(object, "step");
    const json* pad = member(object, "pad");
    if (!step || !pad) return std::nullopt;
    PatternEvent event;
    const auto stepValue = jsontext::toInt(*step);
    const auto keyValue = jsontext::toInt(*pad);
    if (!stepValue || !keyValue) return std::nullopt;
    event.step = *stepValue;
    event.key = *keyValue;
    if (const json* velocity = member(object, "velocity"))
    {
        const auto value = jsontext::toDouble(*velocity);
        // A level beyond the float range, such as 1e39, does not fit the float cast below, so it
        // fails the event instead.
        if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
        event.velocity = static_cast<float>(*value);
    }
    if (const json* length = member(object, "len"))
    {
        const auto value = jsontext::toInt(*length);
        if (!value) return std::nullopt;
        event.duration = *value;
    }
    return event;
}

// The float's shortest decimal form as a double, so 0.1f is written "0.1", not 0.100000001…
double shortestDouble(float value)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    // Starts as the plain widened value, which is kept if parsing fails. to_chars gives the
    // shortest text that reads back as the same float, so 0.1f becomes the double 0.1.
    double result = value;
    std::from_chars(text, written.ptr, result);
    return result;
}

json encodeEvent(const PatternEvent& event)
{
    json object = json::object();
    object["step"] = event.step;
    object["pad"] = event.key;
    // JSON has no NaN or infinity: such a level is left out and plays at full level, rather
    // than failing the whole file.
    if (event.velocity && std::isfinite(*event.velocity))
        object["velocity"] = shortestDouble(*event.velocity);
    // A length is written only when the event has one. When decoded, a missing "len" leaves the
    // duration unset.
    if (event.duration) object["len"] = *event.duration;
    return object;
}
} // namespace

std::optional<PatternMap> decodePatternMap(std::string_view text)
{
    const auto root = jsontext::parse(text);
    if (!root || !root->is_object()) return std::nullopt;
    PatternMap patterns;
    for (const auto& [key, list] : root->items())
    {
        if (!list.is_array()) return std::nullopt;
        std::vector<PatternEvent> events;
        events.reserve(list.size());
        for (const auto& item : list)
        {
            auto event = decodeEvent(item);
            if (!event) return std::nullopt;
            events.push_back(*event);
        }
        patterns[key] = std::move(events);
    }
    return patterns;
}

std::string encodePatternMap(const PatternMap& patterns)
{
    json root = json::object();
    for (const auto& [key, events] : patterns)
    {
        json list = json::array();
        for (const auto& event : events)
            list.push_back(encodeEvent(event));
        root[key] = std::move(list);
    }
    return jsontext::dump(root);
}

std::optional<PatternBarMap> decodePatternBarMap(std::string_view text)
{
    const auto root = jsontext::parse(text);
    if (!root || !root->is_object()) return std::nullopt;
    PatternBarMap bars;
    for (const auto& [key, value] : root->items())
    {
        const auto count = jsontext::toInt(value);
        // Counts are not checked against slotCount or maxBars here. Any value that toInt accepts
        // is kept under its key as it stands.
        if (!count) return std::nullopt;
        bars[key] = *count;
    }
    return bars;
}

std::string encodePatternBarMap(const PatternBarMap& bars)
{
    json root = json::object();
    for (const auto& [key, count] : bars)
        root[key] = count;
    return jsontext::dump(root);
}

} // namespace q51
