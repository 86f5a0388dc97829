#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Patch.h"

// Every read of a stored patch goes through here, so that one bad key never costs a sound.
// Pure functions; safe from any thread.
namespace q51
{

// `overlay` laid over `base`: overlay's values win, nested objects merge key by key, a null in
// the overlay is kept as null. Both arguments should be objects; neither is changed.
nlohmann::json mergeJSONObjects(const nlohmann::json& base, const nlohmann::json& overlay);

// Strict decode, else the stored keys laid over `base`, else `base` with every stored key that
// reads on its own. None only when the bytes aren't a JSON object.
std::optional<Patch> decodePatchLeniently(std::string_view data, const Patch& base = Patch{});

// The same for an already parsed value; none when it isn't an object.
std::optional<Patch> decodePatchObjectLeniently(const nlohmann::json& stored, const Patch& base = Patch{});

// A stored list: each object element decoded leniently, other elements skipped, stored order
// kept. None only when the bytes aren't a JSON array.
std::optional<std::vector<Patch>> decodePatchList(std::string_view data, const Patch& base = Patch{});

} // namespace q51
