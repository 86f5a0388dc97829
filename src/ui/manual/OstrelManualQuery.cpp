/*
 * Decides which manual entries a query finds, either from an entry as written or from a Searched
 * copy already in search form. The instance methods trim the typed text once per call and pass it
 * to the static matches, so groupMatches, groupHasMatch and matchCount all apply the same rule;
 * matchCount adds up groupMatches over every group of the book.
 */
#include "ui/manual/OstrelManualQuery.h"

#include <algorithm>

#include "ui/manual/OstrelManualText.h"

namespace q51
{

juce::String OstrelManualQuery::trimmed() const
{
    return manualtext::trimmedSpaces(typed);
}

bool OstrelManualQuery::matches(const OstrelManualBook::Entry& entry, const juce::String& query)
{
    // The query is tested as given; the instance methods pass it already trimmed, so typing only
    // spaces finds nothing.
    if (query.isEmpty()) return false;
    if (manualtext::containsIgnoringCase(juceString(entry.title), query)) return true;
    // Reached only when the title misses. Both tests compare in search form, so a typed "-" finds
    // a title printed with the minus sign U+2212.
    return manualtext::containsIgnoringCase(juceString(entry.plainText()), query);
}

OstrelManualQuery::Searched OstrelManualQuery::Searched::of(const OstrelManualBook::Entry& entry)
{
    return {manualtext::searchForm(juceString(entry.title)),
            manualtext::searchForm(juceString(entry.plainText()))};
}

bool OstrelManualQuery::matches(const Searched& entry, const juce::String& query)
{
    // The query is converted at each call while the entry's two prepared forms are reused; an
    // empty result finds nothing.
    const auto pin = manualtext::searchForm(query);
    if (pin.isEmpty()) return false;
    return entry.title.contains(pin) || entry.plain.contains(pin);
}

bool OstrelManualQuery::entryMatches(const OstrelManualBook::Entry& entry) const
{
    return matches(entry, trimmed());
}

std::vector<const OstrelManualBook::Entry*>
OstrelManualQuery::groupMatches(const OstrelManualBook::Group& group) const
{
    const juce::String query = trimmed();
    std::vector<const OstrelManualBook::Entry*> found;
    for (const auto& e : group.entries)
        if (matches(e, query)) found.push_back(&e);
    return found;
}

bool OstrelManualQuery::groupHasMatch(const OstrelManualBook::Group& group) const
{
    const juce::String query = trimmed();
    return std::any_of(group.entries.begin(), group.entries.end(),
                       [&](const OstrelManualBook::Entry& e) { return matches(e, query); });
}

int OstrelManualQuery::matchCount(const OstrelManualBook& book) const
{
    int count = 0;
    for (const auto& g : book.groups)
        count += static_cast<int>(groupMatches(g).size());
    return count;
}

} // namespace q51
