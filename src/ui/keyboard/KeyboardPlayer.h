#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "ui/keyboard/KeyboardLayout.h"

namespace q51
{

// What the playing keyboard does with touches and typed keys: which note each finger and each
// computer key holds, the notes shown as held, and the note-on and note-off calls that follow.
// A note sounds while anything holding it is down: each new press on it strikes it again (a
// note-off, then a note-on), and it ends when the last finger or key on it lets go, so every
// note-on sent has exactly one note-off. Notes outside 0 … 127 are never sent. Main thread
// only; the view feeds it events.
class KeyboardPlayer
{
public:
    std::function<void(int note, float velocity)> noteOn;
    std::function<void(int note)> noteOff;
    std::function<void()> redraw; // the shown held notes changed

    static constexpr float initialVelocity = 0.8f;

    // Each assignment ends every held note (the keys under the fingers moved).
    void setBaseMidi(int note);
    void setKeyCount(int count);
    int baseMidi() const { return baseMidi_; }
    int keyCount() const { return keyCount_; }

    // ---- Touches (a touch is any id the view gives each finger or mouse source) -------------------
    void touchBegan(int touch, const std::optional<keyboard::Hit>& hit, double y);
    // Sliding onto another key plays it; leaving the keys keeps the note sounding.
    void touchMoved(int touch, const std::optional<keyboard::Hit>& hit, double y);
    void touchEnded(int touch);
    bool holdsTouch(int touch) const { return touchNotes_.contains(touch); }

    // Ends every held note, typed ones included; a typed key still down then plays nothing more
    // (its repeats and its key-up are used and send nothing).
    void releaseAllHeld();

    // ---- Typing ---------------------------------------------------------------------------------------
    // Turning typing off ends the typed notes.
    void setTyping(bool on);
    bool typing() const { return typing_; }
    // A key went down (a press already held is a repeat and does nothing); true when the keyboard
    // used it. `modified`: Ctrl, Alt or Super is down, and the key is left to others.
    bool keyDown(char32_t character, bool modified);
    // A key went up; true when it ended a typed note.
    bool keyUp(char32_t character);
    void releaseTyped();
    // The keys (by typing::keyOf) that are down and were used to play.
    std::set<char32_t> typedKeys() const;
    int typeOctave() const { return typeOctave_; }
    float typeVelocity() const { return typeVelocity_; }

    const std::set<int>& heldNotes() const { return heldNotes_; }

private:
    static bool playable(int note) { return note >= 0 && note <= 127; }
    void start(int note, float velocity);
    // One holder of the note let go: the note ends unless a finger or a key still holds it.
    void letGo(int note);
    bool held(int note) const;
    void changed();

    int baseMidi_ = 48;
    int keyCount_ = 17;
    bool typing_ = false;
    std::map<int, int> touchNotes_;
    // A typed key maps to the note it holds, or to none when that note is outside 0 … 127 or was
    // ended while the key stayed down.
    std::map<char32_t, std::optional<int>> typed_;
    std::set<int> heldNotes_;
    int typeOctave_ = 0;
    float typeVelocity_ = initialVelocity;
};

} // namespace q51
