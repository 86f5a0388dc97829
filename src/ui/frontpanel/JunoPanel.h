#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/Patch.h"
#include "ui/display/SoundDisplay.h"
#include "ui/frontpanel/JunoBlock.h"
#include "ui/keyboard/TypeKeysSetting.h"
#include "ui/support/ChangeRelay.h"
#include "ui/support/PanelContext.h"

namespace q51
{
class SynthController;

// The hardware-styled front panel: the sound, arpeggio, effects and keyboard blocks around the
// display, in one of two arrangements. Wide (landscape): three columns of fader blocks and screen
// over a row of arpeggio, keyboard bar and effects. Upright (portrait): the screen on top (left
// out while the pattern editor is expanded), two rows of fader blocks scaled to the width, a row
// of arpeggio, tilt, chorus and delay, and the keyboard bar. Every control reads the controller
// when it paints and writes through it; the panel follows the controller's changes by itself.
// The TYPE key's setting is view state, stored in the context's settings suite. Main thread only.
class JunoPanel final : public juce::Component
{
public:
    static constexpr float gap = 6.0f;
    static constexpr float sideColumn = 330.0f; // the wide arrangement's side columns
    static constexpr float middleRow = 104.0f;  // the upright arrangement's arpeggio row
    static constexpr float keyboardRow = 84.0f; // the upright arrangement's keyboard bar
    static constexpr float minimumScreen = 120.0f;

    // `typeKeys` is the TYPE key's setting shared with the panel's owner; none: the panel keeps
    // its own.
    JunoPanel(const PanelContext& context, float faderH, bool upright, TypeKeysSetting* typeKeys = nullptr);
    ~JunoPanel() override;

    float faderHeight() const { return faderH_; }
    bool isUpright() const { return upright_; }
    // The height of one row of fader blocks.
    float rowHeight() const { return faderH_ + 72.0f; }

    // The block with this title, when the arrangement has it.
    JunoBlock* block(const juce::String& title) const;
    SoundDisplay& display() { return *display_; }

    // The TYPE key's setting, and who hears when it flips (the keyboard's owner).
    bool typeKeys() const { return typeKeys_.value(); }
    std::function<void(bool)> onTypeKeysChanged;

    // Takes the controller's state: lays out again when the screen comes or goes, and repaints when
    // anything the panel shows has changed (a played note changes nothing here).
    void refresh();

    void resized() override;

private:
    JunoBlock& add(std::unique_ptr<JunoBlock> block);
    void layoutUpright();
    void layoutWide();

    // Everything of the controller's that the panel's controls and display show.
    struct Shown
    {
        Patch patch;
        int octave = 0;
        int keyRoot = 0;
        std::optional<std::string> keyScaleName;
        bool holdOn = false;
        double masterVolume = 0.0;
        bool operator==(const Shown&) const = default;
    };
    Shown shownNow() const;

    SynthController& synth_;
    float faderH_;
    bool upright_;
    std::unique_ptr<TypeKeysSetting> ownTypeKeys_;
    TypeKeysSetting& typeKeys_;
    std::vector<std::unique_ptr<JunoBlock>> blocks_;
    std::unique_ptr<SoundDisplay> display_;
    bool screenShown_ = true;
    Shown shown_;
    ChangeRelay relay_;
};

} // namespace q51
