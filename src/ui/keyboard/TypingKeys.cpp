#include "ui/keyboard/TypingKeys.h"

#include <string_view>

namespace q51::typing
{

char32_t keyOf(char32_t c)
{
    if (c >= U'A' && c <= U'Z') return c - U'A' + U'a';
    if (c == U':') return U';';
    return c;
}

std::optional<KeyUse> useOf(char32_t character)
{
    static constexpr std::u32string_view notes = U"awsedftgyhujkolp;";
    static_assert(notes.size() == semitoneCount);
    const char32_t key = keyOf(character);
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

} // namespace q51::typing
