#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace q51
{

// Name handling for saved patches and exported files, on UTF-8 text. Pure; any thread.

// The text in capitals: every letter by its Unicode upper-case mapping ("é" gives "É", "ß" gives
// "SS"); other characters and malformed bytes stay as they are.
std::string upperCased(std::string_view text);

// The first `count` user-perceived characters: a character keeps its combining marks, variation
// selectors, emoji modifiers and zero-width-joined parts, and a flag keeps both its letters.
std::string firstCharacters(std::string_view text, std::size_t count);

// The most characters a saved patch's name keeps.
constexpr std::size_t savedNameLength = 18;

// The name a patch typed as `typed` is saved under: in capitals, its first savedNameLength
// characters. Reads no further into `typed` than those (a stored name may be very long).
std::string savedName(std::string_view typed);

} // namespace q51
