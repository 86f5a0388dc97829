#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/SavedPattern.h"

namespace q51
{

// The eight pattern memories as stored: "q51.patterns", a JSON array of exactly eight
// SavedPattern objects or nulls, and beside it "q51.patterns.times", when each was stored (seconds
// since 1970; 0 or missing: before anyone kept the time), so that instances sharing them can merge
// memory by memory and keep the later store of each.
namespace memories
{
inline constexpr std::string_view patternsKey = "q51.patterns";
inline constexpr std::string_view timesKey = "q51.patterns.times";
inline constexpr int count = 8;

using Memories = std::array<std::optional<SavedPattern>, count>;
using Times = std::array<double, count>;

// One memory with its time; an empty memory is an absent entry.
struct Stamped
{
    SavedPattern memory;
    double at = 0.0;
    bool operator==(const Stamped&) const = default;
};
using Record = std::map<int, Stamped>;

Record record(const Memories& memories, const Times& times);
Memories memoriesOf(const Record& record);
Times timesOf(const Record& record);

// None unless the text is an array of exactly eight memories or nulls.
std::optional<Memories> decode(std::string_view text);
// None when one memory doesn't encode.
std::optional<std::string> encode(const Memories& memories);
// Missing or damaged times read as 0.
Times decodeTimes(std::optional<std::string_view> text);
std::string encodeTimes(const Times& times);

// mergeRecord memory by memory; a memory both changed keeps the later store.
Record merge(const Record& ours, const Record& oursBefore, const Record& stored);
} // namespace memories

} // namespace q51
