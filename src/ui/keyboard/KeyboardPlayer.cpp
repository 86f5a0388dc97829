/*
 * Turns touches and typed keys into note-on and note-off calls. Notes begin in start(), which adds
 * the note to heldNotes_ and sends note-on, and end in letGo(), which sends note-off only when
 * held() finds no finger in touchNotes_ and no key in typed_ still on the note. Callers must
 * therefore drop their own holder from its map before calling letGo. Changes that can alter the
 * shown notes end in changed(), which calls the redraw callback.
 */
#include "ui/keyboard/KeyboardPlayer.h"

#include <algorithm>

#include "ui/keyboard/TypingKeys.h"

namespace q51
{

void KeyboardPlayer::setBaseMidi(int note)
{
    baseMidi_ = note;
    // releaseAllHeld does not redraw by itself; the changed() after it does.
    releaseAllHeld();
    changed();
}

void KeyboardPlayer::setKeyCount(int count)
{
    keyCount_ = count;
    releaseAllHeld();
    changed();
}

void KeyboardPlayer::start(int note, float velocity)
{
    // A note struck again while another finger or key holds it ends first, so that every note-on
    // sent has its one note-off.
    if (!heldNotes_.insert(note).second && noteOff) noteOff(note);
    if (noteOn) noteOn(note, velocity);
    changed();
}

bool KeyboardPlayer::held(int note) const
{
    for (const auto& [touch, touched] : touchNotes_)
        if (touched == note) return true;
    for (const auto& [key, typed] : typed_)
        if (typed == note) return true;
    return false;
}

void KeyboardPlayer::letGo(int note)
{
    // The caller has already removed its own holder, so true here means another finger or key is
    // still on the note.
    if (held(note)) return;
    heldNotes_.erase(note);
    if (noteOff) noteOff(note);
    changed();
}

void KeyboardPlayer::changed()
{
    if (redraw) redraw();
}

void KeyboardPlayer::touchBegan(int touch, const std::optional<keyboard::Hit>& hit, double y)
{
    if (!hit || !playable(hit->midi)) return;
    // A touch id that begins again without having ended gives up its old note first.
    if (const auto old = touchNotes_.find(touch); old != touchNotes_.end())
    {
        const int note = old->second;
        touchNotes_.erase(old);
        letGo(note);
    }
    touchNotes_[touch] = hit->midi;
    start(hit->midi, keyboard::touchVelocity(hit->rect, y));
}

void KeyboardPlayer::touchMoved(int touch, const std::optional<keyboard::Hit>& hit, double y)
{
    const auto held = touchNotes_.find(touch);
    // The touch keeps its old note when it is unknown, leaves the keys (no hit), stays on the same
    // key or slides onto a note outside 0 … 127.
    if (held == touchNotes_.end() || !hit || hit->midi == held->second || !playable(hit->midi)) return;
    const int old = held->second;
    // The map changes before letGo, so held() no longer counts this touch on the old note.
    held->second = hit->midi;
    letGo(old);
    start(hit->midi, keyboard::touchVelocity(hit->rect, y));
}

void KeyboardPlayer::touchEnded(int touch)
{
    const auto held = touchNotes_.find(touch);
    if (held == touchNotes_.end()) return;
    const int note = held->second;
    touchNotes_.erase(held);
    letGo(note);
}

void KeyboardPlayer::releaseAllHeld()
{
    // Copied and cleared before any noteOff call, so the callbacks see nothing held. The typed
    // keys stay in typed_ with no note, so their repeats and key-ups are still recognised and send
    // nothing.
    const auto notes = heldNotes_;
    heldNotes_.clear();
    touchNotes_.clear();
    for (auto& [key, note] : typed_)
        note.reset();
    if (noteOff)
        for (const int note : notes)
            noteOff(note);
}

void KeyboardPlayer::setTyping(bool on)
{
    if (on == typing_) return;
    typing_ = on;
    if (!on) releaseTyped();
}

bool KeyboardPlayer::keyDown(char32_t character, bool modified)
{
    if (!typing_ || modified) return false;
    const auto use = typing::useOf(character);
    if (!use) return false;
    switch (use->action)
    {
    case typing::Action::velocityDown:
        // Steps of 0.1 within 0.2 … 1.0; from the initial 0.8, two presses up reach 1.0.
        typeVelocity_ = std::max(typeVelocity_ - 0.1f, 0.2f);
        return true;
    case typing::Action::velocityUp:
        typeVelocity_ = std::min(typeVelocity_ + 0.1f, 1.0f);
        return true;
    case typing::Action::octaveDown:
        // The typed notes end before the octave moves, so each key released later finds its own
        // entry already gone.
        releaseTyped();
        typeOctave_ = std::max(typeOctave_ - 1, -3);
        return true;
    case typing::Action::octaveUp:
        releaseTyped();
        typeOctave_ = std::min(typeOctave_ + 1, 3);
        return true;
    case typing::Action::note:
        break;
    }
    const char32_t key = typing::keyOf(character);
    // typed_ keeps every used key that is down, including keys that played nothing, so a repeat is
    // caught here.
    if (typed_.contains(key)) return true; // a key repeat
    // Keyboards of 38 keys or more type two octaves higher. Example: base 48, 49 keys, octave 0
    // and semitone 0 give note 72.
    const int lift = keyCount_ >= 38 ? 24 : 0;
    const int note = baseMidi_ + lift + 12 * typeOctave_ + use->semitone;
    if (!playable(note))
    {
        // Recorded without a note, so the key's repeats and key-up are used and send nothing.
        typed_[key] = std::nullopt;
        return true;
    }
    typed_[key] = note;
    start(note, typeVelocity_);
    return true;
}

bool KeyboardPlayer::keyUp(char32_t character)
{
    const auto entry = typed_.find(typing::keyOf(character));
    if (entry == typed_.end()) return false;
    const auto note = entry->second;
    // Erased before letGo, so held() no longer counts this key.
    typed_.erase(entry);
    if (note) letGo(*note);
    return true;
}

void KeyboardPlayer::releaseTyped()
{
    std::set<int> notes;
    // Gathered into a set because several keys can hold one note; typed_ is emptied first so no
    // key counts as a holder when letGo runs.
    for (const auto& [key, note] : typed_)
        if (note) notes.insert(*note);
    typed_.clear();
    for (const int note : notes)
        letGo(note);
}

std::set<char32_t> KeyboardPlayer::typedKeys() const
{
    std::set<char32_t> keys;
    for (const auto& entry : typed_)
        keys.insert(entry.first);
    return keys;
}

} // namespace q51
