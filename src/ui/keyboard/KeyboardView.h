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
#include "ui/keyboard/TypingKeyState.h"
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
    // The context's main thread runs the focus reclaim's clock.
    KeyboardView(const PanelContext& context, int keyCount, int baseOffset, bool typing);
    ~KeyboardView() override;

    void setTyping(bool on);
    bool typing() const { return player_.typing(); }
    // Told after typing was switched on or off.
    std::function<void()> onTypingChanged;
    void setKeyCount(int count);
    void setBaseOffset(int offset);

    // Takes the controller's octave, range, held notes and scale; assigns only what changed.
    void refresh();

    // Where the view learns about the computer keys; the platform's unless a test gives its own.
    void setKeyState(std::unique_ptr<TypingKeyState> state);
    // The user finished editing text somewhere: the focus comes back 0.2 s later.
    void textEditingEnded() { reclaim_.textEditingEnded(); }
    // The owner's say on whether the view may take the key focus now (not while a sheet is up).
    void setFocusGate(std::function<bool()> allowed) { focusGate_ = std::move(allowed); }
    // Takes the key focus when typing is on, the view is on screen and the gate allows.
    void claimFocus();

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
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override { claimFocus(); }

    // A key went down or up where this view is not the key target (another view of the window has
    // the focus, or a menu or an alert is up): a release ends its note at once; a press plays
    // nothing, now or at its repeats, until the key is released. Told by the key listeners this
    // view keeps on its window and on the modal component that blocks it.
    void heardElsewhere() { followKeys(false); }
    // While this view is not the key target and keys are down: follows them (releases that no key
    // listener heard end their notes) and, once the focus has left this application's windows,
    // takes it back when one of them left it on no window (a menu that closed), else ends the typed
    // notes, whose releases go unheard. Runs on every frame and focus change.
    void followKeysAway();

private:
    void globalFocusChanged(juce::Component* focused) override;
    TypingKeyState& typingKeys();
    // Brings the typing keys in line with the keys down: each release ends its note; a key that went
    // down at this view (`heardHere`: it got the key event) acts once, one that went down elsewhere
    // plays nothing until it is released; a key that stays down (repeating) does nothing more.
    // True when a key was used.
    bool followKeys(bool heardHere);
    // The focus came: the keys down at that moment (the server's record, where JUCE's may lag) are
    // the keys held. Releases made meanwhile end their notes; presses made meanwhile play nothing.
    void takeKeysOnArrival();
    // Each frame while typing: keeps the key listener on the modal component that blocks this view,
    // then followKeysAway().
    void frame();
    void listenTo(juce::Component* top, juce::Component* modal);
    void requestRepaint();
    // Repaints what changed since the last request: only the keys whose light or tint changed
    // when the keys themselves stayed (a played note costs one key's paint, not the keyboard's),
    // else the whole view.
    void repaintChanges();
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

    // How each key looks, as last asked to be painted.
    struct ShownKey
    {
        keyboard::Key key;
        bool sounding = false;
        std::optional<double> tint;
        bool sameKey(const ShownKey& o) const
        {
            return key.midi == o.key.midi && key.rect == o.key.rect && key.isBlack == o.key.isBlack &&
                   key.label == o.key.label;
        }
    };
    std::vector<ShownKey> shownNow() const;
    std::vector<ShownKey> shown_;

    std::unique_ptr<TypingKeyState> keys_;
    std::set<char32_t> down_; // the typing keys down, as last seen (typed or not)
    // Hears the key changes that reach the window's top component or a modal component.
    struct Ear final : juce::KeyListener
    {
        explicit Ear(KeyboardView& v) : view(v) {}
        bool keyPressed(const juce::KeyPress&, juce::Component*) override { return false; }
        bool keyStateChanged(bool, juce::Component*) override;
        KeyboardView& view;
    };
    Ear ear_{*this};
    juce::Component::SafePointer<juce::Component> topHeard_, modalHeard_;
    std::unique_ptr<juce::VBlankAttachment> frames_;
    FocusReclaim reclaim_;
    std::function<bool()> focusGate_;
    // Identity only (it may be gone): the last focused component and whether it edited text.
    const juce::Component* lastFocused_ = nullptr;
    bool lastWasEditing_ = false;
    ChangeRelay relay_;
};

} // namespace q51
