/*
 * Checks the keyboard geometry with no component involved: layoutKeys lays a run of MIDI notes
 * across a width and height, keyAt maps a point back to a key, touchVelocity turns the touch
 * height into a velocity and scaleTint picks a shading for keys in a scale. Most numbers come from
 * 13 keys from MIDI 48 across 800 by 100, where the eight white keys are 100 pt wide each.
 */
#include <gtest/gtest.h>

#include <set>

#include "ui/keyboard/KeyboardLayout.h"

using namespace q51::keyboard;

TEST(KeyboardLayout, ThirteenKeysFromC)
{
    const auto keys = layoutKeys(48, 13, 0, 800, 100);
    ASSERT_EQ(keys.size(), 13u);
    int whites = 0;
    for (const auto& k : keys)
        whites += k.isBlack ? 0 : 1;
    EXPECT_EQ(whites, 8);
    EXPECT_EQ(keys[0].rect, (Rect{0, 0, 100, 100}));
    EXPECT_EQ(keys[0].label, "C3");
    EXPECT_EQ(keys[12].label, "C4");
    EXPECT_EQ(keys[2].label, "");
    // The first black key sits on the border between the first two whites.
    EXPECT_TRUE(keys[1].isBlack);
    // Black keys are 0.6 of a white key wide and 0.62 of the height: 60 by 62 here, centred on x
    // 100.
    EXPECT_DOUBLE_EQ(keys[1].rect.x + keys[1].rect.w / 2, 100.0);
    EXPECT_DOUBLE_EQ(keys[1].rect.w, 60.0);
    EXPECT_DOUBLE_EQ(keys[1].rect.h, 62.0);
    EXPECT_EQ(keys[1].label, "");
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i].midi, 48 + static_cast<int>(i));
}

TEST(KeyboardLayout, LabelsFollowTheRangeNotThePitch)
{
    // The label octave is midi / 12 − 1 plus the third argument: 48 gives C3, or C4 with 1 added;
    // 36 gives C2 and 0 gives C-1.
    EXPECT_EQ(layoutKeys(48, 13, 1, 800, 100)[0].label, "C4");
    EXPECT_EQ(layoutKeys(36, 61, 0, 1208, 104)[0].label, "C2");
    EXPECT_EQ(layoutKeys(0, 1, 0, 10, 10)[0].label, "C-1");
    EXPECT_TRUE(layoutKeys(49, 1, 0, 10, 10).empty()); // no white key: nothing to lay out
    EXPECT_TRUE(layoutKeys(48, 0, 0, 10, 10).empty());
}

TEST(KeyboardLayout, HitsPreferWidenedBlackKeys)
{
    const auto keys = layoutKeys(48, 13, 0, 800, 100);
    struct Case
    {
        double x, y;
        std::optional<int> note;
    };
    const auto& cs = keys[1].rect; // C♯: x 70 … 130
    // A black key's hit area reaches 2 pt past each side: 68 still hits C♯ but 67.5 falls to C.
    // Below y 62 the white key wins, and x 800, y 100 and x −1 lie outside every key.
    for (const auto& c :
         {Case{cs.x - 1, 10, 49}, Case{cs.x - 2, 10, 49}, Case{cs.x - 2.5, 10, 48},
          Case{cs.x + cs.w + 1, 10, 49}, Case{100, 61.9, 49}, Case{99, 62, 48}, Case{100.5, 80, 50},
          Case{50, 99, 48}, Case{799, 50, 60}, Case{800, 50, std::nullopt}, Case{50, 100, std::nullopt},
          Case{-1, 50, std::nullopt}})
    {
        const auto hit = keyAt(keys, c.x, c.y);
        ASSERT_EQ(hit.has_value(), c.note.has_value()) << c.x << "," << c.y;
        if (hit)
        {
            EXPECT_EQ(hit->midi, *c.note) << c.x << "," << c.y;
        }
    }
    EXPECT_EQ(keyAt(keys, cs.x - 1, 10)->rect, cs); // the unwidened rectangle
}

TEST(KeyboardLayout, VelocityByTouchPosition)
{
    const Rect key{0, 0, 100, 100};
    EXPECT_FLOAT_EQ(touchVelocity(key, 0), 0.35f);
    EXPECT_FLOAT_EQ(touchVelocity(key, 100), 1.0f);
    // Velocity rises linearly from 0.35 at the top edge to 1.0 at the bottom: halfway is 0.35 +
    // 0.65 × 0.5 = 0.675.
    EXPECT_FLOAT_EQ(touchVelocity(key, 50), 0.675f);
    EXPECT_FLOAT_EQ(touchVelocity(key, -30), 0.35f);
    EXPECT_FLOAT_EQ(touchVelocity(key, 400), 1.0f);                  // clamped to the key
    EXPECT_FLOAT_EQ(touchVelocity(Rect{0, 0, 10, 0}, 0.5f), 0.675f); // a flat key counts as 1 pt
}

TEST(KeyboardLayout, ScaleTint)
{
    const std::optional<std::set<int>> dMajor = std::set<int>{2, 4, 6, 7, 9, 11, 1};
    // 62 has the root's pitch class 2 and gets full tint; E and C♯ from the set get 0.45 as a
    // white key and 0.6 as a black one, while C, outside the set, gets none.
    EXPECT_EQ(scaleTint(62, false, dMajor, 2), 1.0);
    EXPECT_EQ(scaleTint(64, false, dMajor, 2), 0.45);
    EXPECT_EQ(scaleTint(61, true, dMajor, 2), 0.6);
    EXPECT_EQ(scaleTint(60, false, dMajor, 2), std::nullopt);
    EXPECT_EQ(scaleTint(62, false, std::nullopt, 2), std::nullopt);
    EXPECT_EQ(scaleTint(62, false, std::set<int>{}, 2), std::nullopt);
    // Roots 14 and −10 both wrap to pitch class 2 and give the same tint as root 2.
    EXPECT_EQ(scaleTint(62, false, dMajor, 14), 1.0); // a stored root outside 0…11
    EXPECT_EQ(scaleTint(62, false, dMajor, -10), 1.0);
}
