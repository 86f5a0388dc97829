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
    // An entry's title and plain text in search form, made once for a view that searches the book
    // again at every keystroke.
    struct Searched
    {
        juce::String title, plain;
        static Searched of(const OstrelManualBook::Entry& entry);
    };
    static bool matches(const Searched& entry, const juce::String& query);
    bool entryMatches(const OstrelManualBook::Entry& entry) const;
    std::vector<const OstrelManualBook::Entry*> groupMatches(const OstrelManualBook::Group& group) const;
    bool groupHasMatch(const OstrelManualBook::Group& group) const; // stops at the first match
    int matchCount(const OstrelManualBook& book) const;             // each matching entry once
};

} // namespace q51
