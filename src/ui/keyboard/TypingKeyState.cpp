#include "ui/keyboard/TypingKeyState.h"

#include "ui/keyboard/TypingKeys.h"

namespace q51
{
namespace
{
// JUCE's own key state, asked by character: the keys play where a US layout has them.
class CharacterKeys final : public TypingKeyState
{
public:
    std::set<char32_t> keysDown() const override
    {
#if JUCE_LINUX || JUCE_BSD
        return {}; // used here only without an X display, where no key is ever down
#else
        std::set<char32_t> down;
        for (const auto& place : typing::places())
            if (juce::KeyPress::isKeyCurrentlyDown(static_cast<int>(place.key))) down.insert(place.key);
        return down;
#endif
    }

    std::optional<char32_t> keyOf(const juce::KeyPress& press) const override
    {
        const int code = press.getKeyCode();
        const char32_t c = code > 0 && code < 0x110000 ? static_cast<char32_t>(code)
                                                       : static_cast<char32_t>(press.getTextCharacter());
        if (!typing::useOf(c)) return std::nullopt;
        return typing::keyOf(c);
    }

    bool modifiersDown() const override
    {
        const auto mods = juce::ModifierKeys::currentModifiers;
        return mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
    }
};
} // namespace

std::unique_ptr<TypingKeyState> platformTypingKeys()
{
    if (auto x11 = x11TypingKeys()) return x11;
    return std::make_unique<CharacterKeys>();
}

} // namespace q51
