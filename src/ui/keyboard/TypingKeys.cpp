/*
 * Maps typed characters to what the playing keyboard does with them, and lists each typing key's
 * place. Callers pass a character through useOf, which folds it with keyOf first, so Shift and
 * Caps Lock play the same note.
 */
#include "ui/keyboard/TypingKeys.h"

#include <string_view>

namespace q51::typing
{

char32_t keyOf(char32_t c)
{
    // Only ASCII capitals fold: 'G' becomes 'g'; other characters pass unchanged.
    if (c >= U'A' && c <= U'Z') return c - U'A' + U'a';
    if (c == U':') return U';';
    return c;
}

std::optional<KeyUse> useOf(char32_t character)
{
    static constexpr std::u32string_view notes = U"awsedftgyhujkolp;";
    static_assert(notes.size() == semitoneCount);
    const char32_t key = keyOf(character);
    // The position in the string is the semitone: 'W' folds to 'w' at index 1, giving a note 1
    // semitone up; ';' at index 16 is the highest.
    if (const auto at = notes.find(key); at != std::u32string_view::npos)
        return KeyUse{Action::note, static_cast<int>(at)};
    switch (key)
    {
    case U'c':
        return KeyUse{Action::velocityDown, 0};
    case U'v':
        return KeyUse{Action::velocityUp, 0};
    case U'z':
        return KeyUse{Action::octaveDown, 0};
    case U'x':
        return KeyUse{Action::octaveUp, 0};
    default:
        return std::nullopt;
    }
}

const std::array<Place, keyCount>& places()
{
    // One entry per typing key, notes first in semitone order, then the four control keys, so the
    // size matches keyCount.
    static constexpr std::array<Place, keyCount> table{{
        {U'a', "AC01", 38}, {U'w', "AD02", 25}, {U's', "AC02", 39}, {U'e', "AD03", 26}, {U'd', "AC03", 40},
        {U'f', "AC04", 41}, {U't', "AD05", 28}, {U'g', "AC05", 42}, {U'y', "AD06", 29}, {U'h', "AC06", 43},
        {U'u', "AD07", 30}, {U'j', "AC07", 44}, {U'k', "AC08", 45}, {U'o', "AD09", 32}, {U'l', "AC09", 46},
        {U'p', "AD10", 33}, {U';', "AC10", 47}, {U'z', "AB01", 52}, {U'x', "AB02", 53}, {U'c', "AB03", 54},
        {U'v', "AB04", 55},
    }};
    return table;
}

} // namespace q51::typing
