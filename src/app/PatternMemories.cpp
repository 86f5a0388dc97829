/*
 * Converts the eight pattern memories between JSON text, the per-memory time array and a Record
 * keyed by memory index, the form that mergeRecord combines. Empty memories are left out of a
 * Record, and indexes outside 0–7 are ignored on the way back.
 */
#include "app/PatternMemories.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/RecordMerge.h"

namespace q51::memories
{

// Only filled memories become entries, each carrying its store time.
Record record(const Memories& memories, const Times& times)
{
    Record result;
    for (int i = 0; i < count; ++i)
        if (const auto& memory = memories[static_cast<std::size_t>(i)])
            result.emplace(i, Stamped{*memory, times[static_cast<std::size_t>(i)]});
    return result;
}

Memories memoriesOf(const Record& record)
{
    Memories result{};
    for (const auto& [index, stamped] : record)
        if (index >= 0 && index < count) result[static_cast<std::size_t>(index)] = stamped.memory;
    return result;
}

Times timesOf(const Record& record)
{
    Times result{};
    for (const auto& [index, stamped] : record)
        if (index >= 0 && index < count) result[static_cast<std::size_t>(index)] = stamped.at;
    return result;
}

std::optional<Memories> decode(std::string_view text)
{
    const auto json = nlohmann::json::parse(text, nullptr, false);
    // The array must have exactly `count` elements; a null element leaves its memory empty.
    if (json.is_discarded() || !json.is_array() || json.size() != count) return std::nullopt;
    Memories slots{};
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        if (json[i].is_null()) continue;
        auto memory = SavedPattern::fromJSON(json[i]);
        // One undecodable memory rejects the whole array, not just that slot.
        if (!memory) return std::nullopt;
        slots[i] = std::move(*memory);
    }
    return slots;
}

std::optional<std::string> encode(const Memories& memories)
{
    auto array = nlohmann::json::array();
    for (const auto& slot : memories)
    {
        if (!slot)
        {
            // Empty memories are written as null, which keeps each memory at its own array
            // position.
            array.push_back(nullptr);
            continue;
        }
        auto json = slot->toJSON();
        if (!json) return std::nullopt;
        array.push_back(std::move(*json));
    }
    return array.dump();
}

Times decodeTimes(std::optional<std::string_view> text)
{
    Times times{};
    if (!text) return times;
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_array()) return times;
    // A short array leaves the remaining times at 0; extra elements are ignored.
    for (std::size_t i = 0; i < times.size() && i < json.size(); ++i)
        if (json[i].is_number() && std::isfinite(json[i].get<double>())) times[i] = json[i].get<double>();
    return times;
}

std::string encodeTimes(const Times& times)
{
    return nlohmann::json(times).dump();
}

Record merge(const Record& ours, const Record& oursBefore, const Record& stored)
{
    return mergeRecord(ours, oursBefore, stored,
                       [&](int index)
                       {
                           const auto time = [index](const Record& r)
                           {
                               const auto it = r.find(index);
                               return it == r.end() ? 0.0 : it->second.at;
                           };
                           // A side lacking the memory counts as time 0, and ties favour ours; for
                           // example, stored 100 against ours 90 answers true.
                           return time(stored) > time(ours);
                       });
}

} // namespace q51::memories
