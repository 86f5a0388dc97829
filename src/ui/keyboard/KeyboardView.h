#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/keyboard/FocusReclaim.h"
#include "ui/keyboard/KeyboardLayout.h"
#include "ui/keyboard/KeyboardPlayer.h"
#include "ui/support/ChangeRelay.h"
#include "ui/support/PanelContext.h"

namespace q51
{
class SynthController;

// The playing keyboard: `keyCount` keys from the C the controller's octave chooses (moved by
// `baseOffset`), played with the mouse or fingers (velocity by where the key is touched, sliding
// plays each key in turn) and, while typing is on, with the computer keyboard. Lights the notes
// it holds, those held through MIDI and the sequencer's note, and tints the chosen scale.
// Follows the controller by itself (one change subscription) and repaints only on a real change.
// Main thread only.
class KeyboardView final : public juce::Component, private juce::FocusChangeListener
{
public:
    // How the view asks about keys that are down; the default asks JUCE (and the X server for
    // the Super keys, which JUCE does not report as a modifier).
    struct KeyState
    {
        std::function<bool(char32_t key)> isDown;
        std::function<bool()> superDown;
    };

    // The context's main thread runs the focus reclaim's clock.
    KeyboardView(const PanelContext& context, int keyCount, int baseOffset, bool typing);
    ~KeyboardView() override;

    void setTyping(bool on);
    bool typing() const { return player_.typing(); }
    void setKeyCount(int count);
    void setBaseOffset(int offset);

    // Takes the controller's octave, range, held notes and scale; assigns only what changed.
    void refresh();

    void setKeyState(KeyState state) { keyState_ = std::move(state); }
    // The user finished editing text somewhere: the focus comes back 0.2 s later.
    void textEditingEnded() { reclaim_.textEditingEnded(); }

    std::vector<keyboard::Key> keys() const;
    const KeyboardPlayer& player() const { return player_; }
    const std::set<int>& externalNotes() const { return externalNotes_; }
    int rangeShift() const { return rangeShift_; }
    const std::optional<std::set<int>>& scalePitchClasses() const { return scalePitchClasses_; }
    std::optional<int> scaleRoot() const { return scaleRoot_; }
    int repaintRequests() const { return repaints_; }

    void paint(juce::Graphics& g) override;
    void resized() override { requestRepaint(); }
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusLost(FocusChangeType cause) override;
    void parentHierarchyChanged() override { claimFocus(); }
    void visibilityChanged() override { claimFocus(); }

private:
    void globalFocusChanged(juce::Component* focused) override;
    void claimFocus();
    void requestRepaint();
    std::optional<keyboard::Hit> hitAt(juce::Point<float> p) const;

    SynthController& synth_;
    int keyCount_;
    int baseOffset_;
    KeyboardPlayer player_;
    int rangeShift_ = 0;
    std::set<int> externalNotes_;
    std::optional<std::set<int>> scalePitchClasses_;
    std::optional<int> scaleRoot_;
    int repaints_ = 0;

    KeyState keyState_;
    FocusReclaim reclaim_;
    juce::Component::SafePointer<juce::Component> lastFocused_;
    ChangeRelay relay_;
};

} // namespace q51
