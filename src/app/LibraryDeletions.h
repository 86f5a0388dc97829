#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace q51
{

// The names the player deleted from the library and when (seconds since 1970), stored beside it
// as "q51.lib.deleted": a JSON object of name → time. An import (the preset folder, the cloud)
// brings a deleted name back only with a copy saved after the delete. Every instance adds to it
// and none removes from it; merging keeps each name's latest delete.
struct LibraryDeletions
{
    static constexpr std::string_view key = "q51.lib.deleted";

    std::map<std::string, double> at;

    // Notes a delete; a later one of the same name counts.
    void add(const std::string& name, double when);
    void merge(const LibraryDeletions& other);
    // When `name` was last deleted, if ever.
    std::optional<double> of(const std::string& name) const;
    // Whether a copy of `name` saved at `savedAt` (none: no save time, older than any delete)
    // was deleted afterwards.
    bool outdates(const std::string& name, std::optional<double> savedAt) const;

    // None when the text is no such object; entries that are not numbers are skipped.
    static std::optional<LibraryDeletions> decode(std::string_view text);
    std::string encode() const;

    bool operator==(const LibraryDeletions&) const = default;
};

} // namespace q51
