/*
 * Keeps a delete time per name in a map, merges sets of deletes by keeping each name's latest
 * time, and converts to and from a JSON object with nlohmann::json. Decoding skips any value that
 * is not a finite number, and encoding replaces invalid UTF-8 instead of throwing.
 */
#include "app/LibraryDeletions.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace q51
{

void LibraryDeletions::add(const std::string& name, double when)
{
    auto [it, added] = at.emplace(name, when);
    // Only a later time replaces one already stored, so adding 100 and then 50 keeps 100.
    if (!added && when > it->second) it->second = when;
}

void LibraryDeletions::merge(const LibraryDeletions& other)
{
    for (const auto& [name, when] : other.at)
        add(name, when);
}

std::optional<double> LibraryDeletions::of(const std::string& name) const
{
    const auto it = at.find(name);
    if (it == at.end()) return std::nullopt;
    return it->second;
}

bool LibraryDeletions::outdates(const std::string& name, std::optional<double> savedAt) const
{
    const auto deleted = of(name);
    // A save at exactly the delete time counts as outdated: deleted at 100, a save at 100 gives
    // true and a save at 101 gives false.
    return deleted && (!savedAt || *savedAt <= *deleted);
}

std::optional<LibraryDeletions> LibraryDeletions::decode(std::string_view text)
{
    // With exceptions turned off, text that does not parse comes back as a discarded value instead
    // of throwing.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    LibraryDeletions deletions;
    for (const auto& [name, when] : json.items())
        if (when.is_number() && std::isfinite(when.get<double>())) deletions.add(name, when.get<double>());
    return deletions;
}

std::string LibraryDeletions::encode() const
{
    auto json = nlohmann::json::object();
    for (const auto& [name, when] : at)
        json[name] = when;
    // A name that is not valid UTF-8 is written escaped rather than failing the whole record.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace q51
