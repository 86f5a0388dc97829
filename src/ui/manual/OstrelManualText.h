#pragma once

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

// The form search and highlighting compare: lower case, with the minus sign (U+2212) that the
// panel prints as the hyphen a computer keyboard types. One character to one, like the case maps.
juce::String searchForm(const juce::String& s);

// Position (in characters) of the first occurrence of `needle` in `haystack` at or after `from`,
// compared in search form; -1 when there is none or the needle is empty.
int indexOfIgnoringCase(const juce::String& haystack, const juce::String& needle, int from = 0);
bool containsIgnoringCase(const juce::String& haystack, const juce::String& needle);

// Without leading and trailing spaces and tabs (line breaks stay).
juce::String trimmedSpaces(const juce::String& s);

} // namespace q51::manualtext
