/*
 * Converts Patch to and from JSON by walking patchfields::all and handling each row with a visitor
 * over its member pointer type. Encoding writes every plain member and only present optionals, and
 * fails if any double is not finite. Decoding starts from a default Patch, treats a missing key
 * and null alike, and requires every plain member. It rejects values that jsontext's conversions
 * refuse. encode and decode wrap these with jsontext's dump and parse, and encodePatchList gathers
 * toJSON objects into an array.
 */
#include <cmath>

#include "core/JSONText.h"
#include "core/Patch.h"
#include "core/PatchFields.h"

namespace q51
{

using nlohmann::json;

namespace
{

// Returns false only for a non-finite double, whether plain or a present optional; every other
// member type always succeeds.
bool encodeField(const Patch& p, const patchfields::Field& f, json& out)
{
    return std::visit(
        patchfields::Overloaded{
            [&](std::string Patch::*m)
            {
                out[f.key] = p.*m;
                return true;
            },
            [&](std::optional<std::string> Patch::*m)
            {
                if (p.*m) out[f.key] = *(p.*m);
                return true;
            },
            [&](double Patch::*m)
            {
                // JSON has no NaN or infinity, so the whole patch fails instead of writing a
                // number JSON cannot hold.
                if (!std::isfinite(p.*m)) return false;
                out[f.key] = p.*m;
                return true;
            },
            [&](std::optional<double> Patch::*m)
            {
                // An absent optional is left out of the object entirely, so decoding it again
                // gives absent.
                if (!(p.*m)) return true;
                if (!std::isfinite(*(p.*m))) return false;
                out[f.key] = *(p.*m);
                return true;
            },
            [&](std::int64_t Patch::*m)
            {
                out[f.key] = p.*m;
                return true;
            },
            [&](std::optional<std::int64_t> Patch::*m)
            {
                if (p.*m) out[f.key] = *(p.*m);
                return true;
            },
            [&](std::optional<std::vector<std::int64_t>> Patch::*m)
            {
                if (p.*m) out[f.key] = *(p.*m);
                return true;
            },
        },
        f.member);
}

// Reads one field from the object; false when the value is missing where required or mistyped.
bool decodeField(const json& object, const patchfields::Field& f, Patch& p)
{
    const auto it = object.find(f.key);
    // A present null is folded into missing, so null and an absent key decode identically. That is
    // a failure for required members and absent for optional ones.
    const json* v = (it == object.end() || it->is_null()) ? nullptr : &*it;
    return std::visit(
        patchfields::Overloaded{
            [&](std::string Patch::*m)
            {
                // The one required string: a missing, null or non-string value fails the whole
                // decode.
                if (v == nullptr || !v->is_string()) return false;
                p.*m = v->get<std::string>();
                return true;
            },
            [&](std::optional<std::string> Patch::*m)
            {
                if (v == nullptr) return true;
                if (!v->is_string()) return false;
                p.*m = v->get<std::string>();
                return true;
            },
            [&](double Patch::*m)
            {
                const auto d = v ? jsontext::toDouble(*v) : std::nullopt;
                if (d) p.*m = *d;
                return d.has_value();
            },
            [&](std::optional<double> Patch::*m)
            {
                if (v == nullptr) return true;
                // Assigning the conversion result directly leaves the optional empty on a refused
                // value, and has_value() then reports the failure.
                p.*m = jsontext::toDouble(*v);
                return (p.*m).has_value();
            },
            [&](std::int64_t Patch::*m)
            {
                // Required integer: only values jsontext::toInt accepts are stored; anything else
                // fails the decode.
                const auto i = v ? jsontext::toInt(*v) : std::nullopt;
                if (i) p.*m = *i;
                return i.has_value();
            },
            [&](std::optional<std::int64_t> Patch::*m)
            {
                if (v == nullptr) return true;
                p.*m = jsontext::toInt(*v);
                return (p.*m).has_value();
            },
            [&](std::optional<std::vector<std::int64_t>> Patch::*m)
            {
                if (v == nullptr) return true;
                // A pattern of any length is accepted, an empty one included; a non-array fails.
                if (!v->is_array()) return false;
                std::vector<std::int64_t> steps;
                steps.reserve(v->size());
                for (const json& step : *v)
                {
                    const auto i = jsontext::toInt(step);
                    // One step that is not a whole number rejects the whole patch, not just the
                    // step.
                    if (!i) return false;
                    steps.push_back(*i);
                }
                p.*m = std::move(steps);
                return true;
            },
        },
        f.member);
}

} // namespace

// Key order in the output depends on the json object type, not on the order of the table.
std::optional<json> Patch::toJSON() const
{
    json out = json::object();
    for (const patchfields::Field& f : patchfields::all)
        if (!encodeField(*this, f, out)) return std::nullopt;
    return out;
}

std::optional<std::string> Patch::encode() const
{
    auto object = toJSON();
    if (!object) return std::nullopt;
    return jsontext::dump(*object);
}

std::optional<Patch> Patch::fromJSON(const json& object)
{
    // Anything but a JSON object, such as an array or a string, is rejected before any field is
    // read.
    if (!object.is_object()) return std::nullopt;
    // No default from this Patch survives a successful decode except the absent optionals. Every
    // required member is overwritten, or the decode fails.
    Patch p;
    for (const patchfields::Field& f : patchfields::all)
        if (!decodeField(object, f, p)) return std::nullopt;
    return p;
}

std::optional<Patch> Patch::decode(std::string_view bytes)
{
    const auto value = jsontext::parse(bytes);
    if (!value) return std::nullopt;
    return fromJSON(*value);
}

std::optional<std::string> encodePatchList(const std::vector<Patch>& patches)
{
    json list = json::array();
    for (const Patch& p : patches)
    {
        auto object = p.toJSON();
        // One patch with a non-finite double fails the whole list rather than being skipped.
        if (!object) return std::nullopt;
        list.push_back(std::move(*object));
    }
    return jsontext::dump(list);
}

} // namespace q51
