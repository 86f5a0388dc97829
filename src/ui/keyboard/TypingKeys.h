#pragma once

#include <array>
#include <optional>
#include <string_view>

// The computer keys that play the keyboard, named by the character they type on a US layout and
// found by their place on the keyboard: the home row gives the white notes and the row above the
// black ones, from a (C) to ; (E an octave up); z and x shift the octave, c and v the velocity.
// Upper case (Shift, Caps Lock) and ':' (Shift-;) count as their plain keys.
namespace q51::typing
{

enum class Action
{
    note,
    velocityDown, // c
    velocityUp,   // v
    octaveDown,   // z
    octaveUp,     // x
};

struct KeyUse
{
    Action action = Action::note;
    int semitone = 0; // for notes: 0 … 16 above the typed octave's base
};

inline constexpr int semitoneCount = 17;

// The key a character belongs to: lower-case letters, ';' for ':'; other characters as they are.
char32_t keyOf(char32_t character);

// What a key does; none for keys the keyboard leaves alone.
std::optional<KeyUse> useOf(char32_t character);

// Where a key sits, whatever the layout: its XKB key name and its key code in the evdev key
// codes that X servers use (the name is looked up first; the code is the fallback).
struct Place
{
    char32_t key; // its US character
    std::string_view xkbName;
    int evdevCode;
};

inline constexpr int keyCount = semitoneCount + 4;
const std::array<Place, keyCount>& places();

} // namespace q51::typing
