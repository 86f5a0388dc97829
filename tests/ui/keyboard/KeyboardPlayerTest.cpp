/*
 * Tests KeyboardPlayer, which turns touches and typed characters into noteOn, noteOff and redraw
 * callbacks. The fixture records each callback as a string and lays out 13 keys from note 48 over
 * 800 × 100, so a touch is given as a point that keyAt turns into a key. The y position is passed
 * along with the key, and the expected strings show that velocity varies with it. Typed characters
 * count only while typing is on, and some of them act as octave and velocity controls rather than
 * notes. The last test checks the typing::useOf map on its own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/keyboard/KeyboardLayout.h"
#include "ui/keyboard/KeyboardPlayer.h"
#include "ui/keyboard/TypingKeys.h"

using namespace q51;

namespace
{
// A player over a 13-key keyboard from note 48, 800 × 100, recording what it sends.
struct PlayerFixture : ::testing::Test
{
    KeyboardPlayer player;
    // Each entry is "on N V" or "off N" in call order, so a test can compare the whole sequence at
    // once.
    std::vector<std::string> sent;
    int redraws = 0;
    std::vector<keyboard::Key> keys;

    void SetUp() override
    {
        player.noteOn = [this](int n, float v) { sent.push_back("on " + std::to_string(n) + " " + vel(v)); };
        player.noteOff = [this](int n) { sent.push_back("off " + std::to_string(n)); };
        player.redraw = [this] { ++redraws; };
        player.setBaseMidi(48);
        player.setKeyCount(13);
        keys = keyboard::layoutKeys(48, 13, 0, 800, 100);
        // Cleared last, so a test starts with an empty record whatever the two setters above may
        // have sent.
        sent.clear();
    }
    // Velocity is shown as rounded thousandths, so float noise cannot break string equality: 0.8
    // gives 800.5, which truncates to 800.
    static std::string vel(float v) { return std::to_string(static_cast<int>(v * 1000 + 0.5f)); }
    // A point outside the keys still reaches touchBegan with keyAt's result, and the player must
    // then do nothing (checked with y = 150).
    void down(int touch, double x, double y) { player.touchBegan(touch, keyboard::keyAt(keys, x, y), y); }
    void move(int touch, double x, double y) { player.touchMoved(touch, keyboard::keyAt(keys, x, y), y); }
    // Only keyDown is sent, without modifiers, so a repeated character acts like a held key
    // repeating.
    void type(const std::u32string& text)
    {
        for (char32_t c : text)
            player.keyDown(c, false);
    }
};
} // namespace

TEST_F(PlayerFixture, TouchPlaysWithVelocityAndReleases)
{
    down(0, 50, 50);
    EXPECT_EQ(player.heldNotes(), (std::set<int>{48}));
    player.touchEnded(0);
    EXPECT_TRUE(player.heldNotes().empty());
    EXPECT_EQ(sent, (std::vector<std::string>{"on 48 675", "off 48"}));
    // At least two redraws are needed, one for the press and one for the release; extra redraws
    // are allowed.
    EXPECT_GE(redraws, 2);
    player.touchEnded(0); // already ended: nothing more
    // The keys are 100 high, so y = 150 misses them and nothing is sent.
    down(1, 50, 150);     // outside the keys
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(PlayerFixture, SlidingPlaysEachKeyInTurnAndKeepsTheLastOffTheKeys)
{
    down(0, 50, 80);   // C
    move(0, 60, 80);   // still C: nothing
    move(0, 100, 30);  // C♯
    move(0, 150, 80);  // D
    // Leaving the keys does not end the note: the last key touched keeps sounding until the touch
    // ends.
    move(0, 150, 300); // off the keys: D keeps sounding
    EXPECT_EQ(player.heldNotes(), (std::set<int>{50}));
    player.touchEnded(0);
    // Each step to a new key sends the old key's note-off before the new key's note-on.
    EXPECT_EQ(sent, (std::vector<std::string>{"on 48 870", "off 48", "on 49 665", "off 49", "on 50 870",
                                              "off 50"}));
}

// A note sounds while any finger or key holding it is down: each new press strikes it again (its
// note-off first, so every note-on has one note-off) and only the last one to let go ends it. Each case is a
// list of steps, each with what it sends.
TEST_F(PlayerFixture, ANoteEndsWithTheLastFingerOrKeyHoldingIt)
{
    using Step = std::pair<std::function<void()>, std::vector<std::string>>;
    // These helpers build deferred actions, so each step runs only when the loop below reaches it.
    const auto up = [this](char32_t key) { return [this, key] { player.keyUp(key); }; };
    const auto press = [this](const std::u32string& keys) { return [this, keys] { type(keys); }; };
    const auto lift = [this](int touch) { return [this, touch] { player.touchEnded(touch); }; };
    const auto base = [this](int note) { return [this, note] { player.setBaseMidi(note); }; };
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"two fingers on C",
         {{[this] { down(0, 50, 50); }, {"on 48 675"}},
          {[this] { down(1, 40, 90); }, {"off 48", "on 48 935"}},
          {lift(1), {}},
          {lift(0), {"off 48"}}}},
        {"a key and a finger on C, the key up first",
         {{press(U"a"), {"on 48 800"}},
          {[this] { down(0, 50, 50); }, {"off 48", "on 48 675"}},
          {up(U'a'), {}},
          {lift(0), {"off 48"}}}},
        {"a key and a finger on C, the finger up first",
         {{press(U"a"), {"on 48 800"}},
          {[this] { down(0, 50, 50); }, {"off 48", "on 48 675"}},
          {lift(0), {}},
          {up(U'a'), {"off 48"}}}},
        {"a finger sliding off the key another finger holds",
         {{[this] { down(0, 50, 50); }, {"on 48 675"}},
          {[this] { down(1, 100, 30); }, {"on 49 665"}},
          {[this] { move(1, 50, 80); }, {"off 49", "off 48", "on 48 870"}},
          {[this] { move(1, 150, 80); }, {"on 50 870"}},
          {lift(0), {"off 48"}},
          {lift(1), {"off 50"}}}},
        {"a held, the octave down, k on the same note, a released",
         {{press(U"a"), {"on 48 800"}},
          {base(36), {"off 48"}},
          {press(U"k"), {"on 48 800"}},
          {up(U'a'), {}},
          {up(U'k'), {"off 48"}}}},
        {"a held across a base change ends once",
         {{press(U"a"), {"on 48 800"}},
          {base(60), {"off 48"}},
          {press(U"a"), {}},
          {up(U'a'), {}},
          {press(U"a"), {"on 60 800"}},
          {up(U'a'), {"off 60"}}}},
        {"typing off with two keys on one note",
         {{press(U"a"), {"on 48 800"}},
          {base(36), {"off 48"}},
          {press(U"k"), {"on 48 800"}},
          {[this] { player.setTyping(false); }, {"off 48"}}}},
    };
    for (const auto& c : cases)
    {
        // A fresh player per case, and SetUp again to wire its callbacks, because the new object
        // has none and would carry no held notes.
        player = KeyboardPlayer{};
        SetUp();
        player.setTyping(true);
        int at = 0;
        for (const auto& [step, expected] : c.steps)
        {
            ++at;
            // Clearing before each step makes the expected list hold only what that one step sent.
            sent.clear();
            step();
            EXPECT_EQ(sent, expected) << c.name << ", step " << at;
        }
        // Every case must end with nothing held, however the presses and releases interleave.
        EXPECT_TRUE(player.heldNotes().empty()) << c.name;
    }
}

TEST_F(PlayerFixture, MovingTheBaseReleasesTheFingersOnce)
{
    down(0, 50, 50);
    player.setBaseMidi(60);
    // Moving the base ends the touch's note at once.
    EXPECT_EQ(sent.back(), "off 48");
    const auto count = sent.size();
    player.touchEnded(0);
    // The later touchEnded sends nothing, so the note has exactly one note-off.
    EXPECT_EQ(sent.size(), count);
    EXPECT_FALSE(player.holdsTouch(0));
}

TEST_F(PlayerFixture, NotesAboveTheMidiRangeAreNotSent)
{
    player.setBaseMidi(120);
    keys = keyboard::layoutKeys(120, 13, 0, 800, 100);
    sent.clear();
    // With 13 keys from 120, the top key at x = 750 is 132, beyond MIDI's highest note 127, so
    // nothing is sent.
    down(0, 750, 90); // note 132
    EXPECT_TRUE(sent.empty());
    down(1, 50, 90); // 120 plays
    // Sliding onto a note out of range keeps 120 sounding rather than ending it.
    move(1, 750, 90);
    EXPECT_EQ(player.heldNotes(), (std::set<int>{120}));
}

TEST_F(PlayerFixture, TypedKeysOnlyWhileTypingIsOn)
{
    // keyDown reports whether the player used the key; with typing off it uses none.
    EXPECT_FALSE(player.keyDown(U'a', false));
    player.setTyping(true);
    EXPECT_TRUE(player.keyDown(U'a', false));
    EXPECT_FALSE(player.keyDown(U'q', false));
    EXPECT_FALSE(player.keyDown(U's', true)); // with Ctrl, Alt or Super
    EXPECT_EQ(sent, (std::vector<std::string>{"on 48 800"}));
}

TEST_F(PlayerFixture, TypingMapOfThirteenKeys)
{
    player.setTyping(true);
    struct Case
    {
        char32_t key;
        int note;
    };
    // The shifted characters A and : give the same notes as a and ;, so Shift does not change the
    // note.
    for (const auto& c : {Case{U'a', 48}, Case{U'w', 49}, Case{U'k', 60}, Case{U';', 64}, Case{U'A', 48},
                          Case{U':', 64}, Case{U'j', 59}})
    {
        sent.clear();
        EXPECT_TRUE(player.keyDown(c.key, false));
        EXPECT_EQ(sent, (std::vector<std::string>{"on " + std::to_string(c.note) + " 800"}));
        EXPECT_TRUE(player.keyUp(c.key));
    }
}

TEST_F(PlayerFixture, LargeKeyboardsLiftTypedNotesTwoOctaves)
{
    // With 61 keys from 36, a plays 60, which is two octaves above the base.
    player.setBaseMidi(36);
    player.setKeyCount(61);
    player.setTyping(true);
    sent.clear();
    player.keyDown(U'a', false);
    EXPECT_EQ(sent, (std::vector<std::string>{"on 60 800"}));
}

TEST_F(PlayerFixture, OctaveKeysClampAndEndTypedNotes)
{
    player.setTyping(true);
    player.keyDown(U'a', false);
    sent.clear();
    std::vector<int> octaves;
    for (int i = 0; i < 4; ++i)
    {
        player.keyDown(U'z', false);
        octaves.push_back(player.typeOctave());
    }
    // z lowers the octave one step per press and stops at -3; the fourth press changes nothing.
    EXPECT_EQ(octaves, (std::vector<int>{-1, -2, -3, -3}));
    // Only the first octave change ends the held a, so exactly one note-off is sent.
    EXPECT_EQ(sent, (std::vector<std::string>{"off 48"}));
    for (int i = 0; i < 8; ++i)
        player.keyDown(U'x', false);
    // Eight presses of x from -3 stop at 3.
    EXPECT_EQ(player.typeOctave(), 3);
    EXPECT_FALSE(player.keyUp(U'a')); // ended by the octave change
}

TEST_F(PlayerFixture, VelocityKeysClamp)
{
    player.setTyping(true);
    std::vector<int> tenths;
    for (int i = 0; i < 3; ++i)
    {
        player.keyDown(U'v', false);
        tenths.push_back(static_cast<int>(player.typeVelocity() * 10 + 0.5f));
    }
    // v raises the velocity from 0.8 in steps of 0.1 and stops at 1.0.
    EXPECT_EQ(tenths, (std::vector<int>{9, 10, 10}));
    for (int i = 0; i < 20; ++i)
        player.keyDown(U'c', false);
    // Twenty presses of c from 1.0 reach the 0.2 floor after eight, and it holds there.
    EXPECT_FLOAT_EQ(player.typeVelocity(), 0.2f);
    player.keyDown(U'd', false);
    // d is semitone 4 above 48, so it plays 52 at the new velocity 0.2.
    EXPECT_EQ(sent.back(), "on 52 200");
    EXPECT_FALSE(player.keyUp(U'c')); // control keys' releases are left to others
}

TEST_F(PlayerFixture, KeyRepeatStartsOneNote)
{
    player.setTyping(true);
    type(U"aaaa");
    EXPECT_EQ(sent, (std::vector<std::string>{"on 48 800"}));
    EXPECT_TRUE(player.keyUp(U'a'));
    EXPECT_EQ(sent.back(), "off 48");
}

TEST_F(PlayerFixture, TypingOffEndsTypedNotes)
{
    player.setTyping(true);
    type(U"ad");
    sent.clear();
    player.setTyping(false);
    // One note-off each for the notes held by a and d.
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_TRUE(player.heldNotes().empty());
    EXPECT_FALSE(player.keyUp(U'a')); // passed on
}

TEST_F(PlayerFixture, TypedNotesAboveTheRangeAreNotSent)
{
    // With base 108 and the octave raised three times to +3, a gives 108 + 36 = 144 and ; gives
    // 160, both above 127.
    player.setBaseMidi(108);
    player.setTyping(true);
    for (int i = 0; i < 3; ++i)
        player.keyDown(U'x', false);
    sent.clear();
    type(U"a;"); // 144 and 160
    EXPECT_TRUE(sent.empty());
    // keyUp still returns true because ; is a typing key, even though its note was never sent.
    EXPECT_TRUE(player.keyUp(U';'));
    EXPECT_TRUE(sent.empty());
}

TEST(TypingKeys, MapAndControlKeys)
{
    // useOf gives a semitone for note keys and an action for control keys; uppercase letters map
    // like lowercase, and the characters in the loop below map to nothing.
    EXPECT_EQ(typing::useOf(U'a')->semitone, 0);
    EXPECT_EQ(typing::useOf(U'p')->semitone, 15);
    EXPECT_EQ(typing::useOf(U';')->semitone, 16);
    EXPECT_EQ(typing::useOf(U'Z')->action, typing::Action::octaveDown);
    EXPECT_EQ(typing::useOf(U'x')->action, typing::Action::octaveUp);
    EXPECT_EQ(typing::useOf(U'c')->action, typing::Action::velocityDown);
    EXPECT_EQ(typing::useOf(U'V')->action, typing::Action::velocityUp);
    for (char32_t other : {U'q', U'b', U'1', U' ', U'\''})
        EXPECT_FALSE(typing::useOf(other)) << static_cast<int>(other);
}
