#pragma once

#include <vector>

#include <juce_core/juce_core.h>

#include "ui/manual/OstrelManualBook.h"

namespace q51
{

// The search rules of the manual's pages, given the query as typed. An empty query (after
// trimming spaces and tabs) matches nothing. Titles are tested first; an entry's plain text is
// worked out only when its title does not match. Case is ignored, and the panel's minus sign
// matches a typed hyphen.
struct OstrelManualQuery
{
    juce::String typed;

    juce::String trimmed() const;
    bool isEmpty() const { return trimmed().isEmpty(); }

    static bool matches(const OstrelManualBook::Entry& entry, const juce::String& query);
    // The same, with the entry's plain text already made (a view searching the book again and again).
    static bool matches(const OstrelManualBook::Entry& entry, const juce::String& plainText,
                        const juce::String& query);
    bool entryMatches(const OstrelManualBook::Entry& entry) const;
    std::vector<const OstrelManualBook::Entry*> groupMatches(const OstrelManualBook::Group& group) const;
    bool groupHasMatch(const OstrelManualBook::Group& group) const; // stops at the first match
    int matchCount(const OstrelManualBook& book) const;             // each matching entry once
};

} // namespace q51
