#pragma once

#include <vector>

#include "ui/support/PanelText.h"
#include <juce_core/juce_core.h>

// Text helpers of the field manual: case mapping that does not depend on the process's locale,
// and the comparisons that search and highlighting share.
namespace q51::manualtext
{

// Upper and lower case of one character: the C library's wide mapping, completed for Latin-1
// and Latin Extended-A, which a process in the "C" locale would otherwise leave alone. One
// character always maps to one, so positions in a mapped text match the original's.
juce::juce_wchar upper(juce::juce_wchar c);
juce::juce_wchar lower(juce::juce_wchar c);

juce::String upperCased(const juce::String& s);
juce::String folded(const juce::String& s); // lower case

// The form search and highlighting compare: lower case, with the look-alikes the panel prints
// folded with what a computer keyboard types: the minus sign (U+2212) as a hyphen, the sharp sign
// (U+266F) as "#", and three full stops as the ellipsis (U+2026). `from` gives, for each character
// of `text` and one past its end, where it starts in the original, so hits map back onto it.
struct SearchForm
{
    juce::String text;
    std::vector<int> from;
};
SearchForm searchFormOf(const juce::String& s);
juce::String searchForm(const juce::String& s); // searchFormOf(s).text

// Position (in characters) of the first occurrence of `needle` in `haystack` at or after `from`,
// compared in search form; -1 when there is none or the needle is empty.
int indexOfIgnoringCase(const juce::String& haystack, const juce::String& needle, int from = 0);

// Every occurrence of `needle` in `haystack`, compared in search form, from left to right without
// overlap, as ranges of the haystack's own characters.
std::vector<juce::Range<int>> occurrencesIgnoringCase(const juce::String& haystack,
                                                      const juce::String& needle);
// The same in a haystack already in search form (a text searched again at every keystroke).
std::vector<juce::Range<int>> occurrencesIgnoringCase(const SearchForm& haystack, const juce::String& needle);
bool containsIgnoringCase(const juce::String& haystack, const juce::String& needle);

// Without leading and trailing spaces and tabs (line breaks stay).
juce::String trimmedSpaces(const juce::String& s);

} // namespace q51::manualtext
