/*
 * Recovers as much of a stored patch as possible through three steps of growing leniency, each
 * checked with Patch::fromJSON: strict decoding, then the stored keys merged over the base, then
 * the base plus each stored key that still decodes. decodePatchList applies the same steps to
 * every object element of an array.
 */
#include "core/LenientDecoding.h"

#include "core/JSONText.h"

namespace q51
{

using nlohmann::json;

json mergeJSONObjects(const json& base, const json& overlay)
{
    json result = base;
    // A non-object overlay leaves the base untouched, and a non-object base is replaced by an
    // empty object.
    if (!overlay.is_object()) return result;
    if (!result.is_object()) result = json::object();
    for (const auto& [key, value] : overlay.items())
    {
        const auto existing = result.find(key);
        // Only when both sides are objects does the merge recurse; arrays and scalars are replaced
        // whole. For example, base {"a":{"x":1,"y":2}} with overlay {"a":{"y":3}} gives
        // {"a":{"x":1,"y":3}}.
        if (existing != result.end() && existing->is_object() && value.is_object())
            *existing = mergeJSONObjects(*existing, value);
        else
            result[key] = value;
    }
    return result;
}

std::optional<Patch> decodePatchObjectLeniently(const json& stored, const Patch& base)
{
    if (auto strict = Patch::fromJSON(stored)) return strict;
    if (!stored.is_object()) return std::nullopt;

    const auto baseObject = base.toJSON();
    if (!baseObject) return std::nullopt;

    if (auto overlaid = Patch::fromJSON(mergeJSONObjects(*baseObject, stored))) return overlaid;

    // Key by key in ascending order: a key stays only when the record still reads with it.
    json kept = *baseObject;
    // Each key is tested against the keys kept so far, so whether a key is accepted can depend on
    // earlier keys.
    for (const auto& [key, value] : stored.items())
    {
        json candidate = kept;
        candidate[key] = value;
        if (Patch::fromJSON(candidate)) kept = std::move(candidate);
    }
    // If no key was kept, `kept` is just the base's JSON, so this fails only when the base itself
    // doesn't decode.
    return Patch::fromJSON(kept);
}

std::optional<Patch> decodePatchLeniently(std::string_view data, const Patch& base)
{
    const auto stored = jsontext::parse(data);
    if (!stored || !stored->is_object()) return std::nullopt;
    return decodePatchObjectLeniently(*stored, base);
}

std::optional<std::vector<Patch>> decodePatchList(std::string_view data, const Patch& base)
{
    const auto stored = jsontext::parse(data);
    if (!stored || !stored->is_array()) return std::nullopt;

    std::vector<Patch> patches;
    patches.reserve(stored->size());
    for (const json& element : *stored)
    {
        if (!element.is_object()) continue;
        if (auto patch = decodePatchObjectLeniently(element, base)) patches.push_back(std::move(*patch));
    }
    return patches;
}

} // namespace q51
