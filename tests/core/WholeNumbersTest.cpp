/*
 * Checks the rounding and narrowing helpers. wholeWithin gives nothing when the rounded value
 * falls outside the target type or is NaN. wholeSaturated clamps to the type's limits instead, and
 * gives a fallback for NaN. indexAmong clamps a double into a range of choices, and
 * narrowSaturated and narrowWithin do the same jobs between integer types.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/WholeNumbers.h"

using namespace q51;

namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();
constexpr auto i64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto i64Min = std::numeric_limits<std::int64_t>::min();
// 2^31 is one past the int maximum. It and 2^63 are exact doubles, so they mark the first values
// out of range.
constexpr double twoTo31 = 2147483648.0;
constexpr double twoTo63 = 9223372036854775808.0;

TEST(WholeNumbers, ToIntWithinAndSaturated)
{
    struct Case
    {
        double v;
        Rounding r;
        std::optional<int> within;
        std::optional<int> saturated;
    };
    // The rounding happens before the range check. 2^31-0.5 toward zero is 2147483647, which fits,
    // but rounded half away it becomes 2^31, so within gives nothing and saturated clamps. -0.5
    // toward zero is 0, and -2^31 is exactly the int minimum.
    const Case cases[] = {
        {2.7, Rounding::towardZero, 2, 2},
        {-2.7, Rounding::towardZero, -2, -2},
        {-0.5, Rounding::towardZero, 0, 0},
        {2.5, Rounding::halfAwayFromZero, 3, 3},
        {-2.5, Rounding::halfAwayFromZero, -3, -3},
        {twoTo31 - 1.0, Rounding::towardZero, intMax, intMax},
        {twoTo31 - 0.5, Rounding::towardZero, intMax, intMax},
        {twoTo31 - 0.5, Rounding::halfAwayFromZero, std::nullopt, intMax}, // rounds to 2^31
        {twoTo31, Rounding::towardZero, std::nullopt, intMax},
        {-twoTo31, Rounding::towardZero, intMin, intMin},
        {-twoTo31 - 1.0, Rounding::towardZero, std::nullopt, intMin},
        {9.2e18, Rounding::towardZero, std::nullopt, intMax},
        {1e300, Rounding::halfAwayFromZero, std::nullopt, intMax},
        {inf, Rounding::towardZero, std::nullopt, intMax},
        {-inf, Rounding::halfAwayFromZero, std::nullopt, intMin},
        {nan, Rounding::towardZero, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.v << (c.r == Rounding::towardZero ? " toward zero" : " half away"));
        EXPECT_EQ(wholeWithin<int>(c.v, c.r), c.within);
        EXPECT_EQ(wholeSaturated<int>(c.v, c.r), c.saturated);
        // The third argument is what saturation returns for NaN. value_or(-7) therefore expects -7
        // only on the NaN row, since every other row has a saturated value.
        EXPECT_EQ(wholeSaturated<int>(c.v, c.r, -7), c.saturated.value_or(-7));
    }
}

TEST(WholeNumbers, To64BitsAtTheEdgeOfTheRange)
{
    // 2^63 is the first double past the top; the double below it is the last inside.
    const double below = std::nextafter(twoTo63, 0.0);
    EXPECT_EQ(wholeWithin<std::int64_t>(below, Rounding::towardZero), std::int64_t(below));
    EXPECT_EQ(wholeWithin<std::int64_t>(twoTo63, Rounding::towardZero), std::nullopt);
    EXPECT_EQ(wholeSaturated<std::int64_t>(twoTo63, Rounding::towardZero), i64Max);
    // -2^63 is exactly the int64 minimum, so it lies within range, unlike +2^63.
    EXPECT_EQ(wholeWithin<std::int64_t>(-twoTo63, Rounding::towardZero), i64Min);
    EXPECT_EQ(wholeSaturated<std::int64_t>(-1e19, Rounding::halfAwayFromZero), i64Min);
    // double(i64Max) rounds up to 2^63, so this converts a value one past the top and saturates
    // back to the maximum.
    EXPECT_EQ(wholeSaturated<std::int64_t>(double(i64Max), Rounding::towardZero), i64Max);
}

TEST(WholeNumbers, IndexAmongChoices)
{
    struct Case
    {
        double v;
        int count;
        int nanValue;
        int index;
    };
    // Results clamp into [0, count-1]: 7 and 9.2e18 become 2, while -1 and -inf become 0. NaN
    // takes nanValue, which is clamped too, so 9 becomes 2. A count of zero or below yields 0.
    const Case cases[] = {
        {0.0, 3, 0, 0},  {1.9, 3, 0, 1}, {2.0, 3, 0, 2}, {7.0, 3, 0, 2}, {-1.0, 3, 0, 0}, {9.2e18, 3, 0, 2},
        {-inf, 3, 0, 0}, {nan, 3, 1, 1}, {nan, 3, 9, 2}, {5.0, 0, 0, 0}, {5.0, -2, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.v << " among " << c.count);
        EXPECT_EQ(indexAmong(c.v, c.count, c.nanValue), c.index);
    }
}

TEST(WholeNumbers, NarrowingIntegers)
{
    EXPECT_EQ(narrowSaturated<std::int32_t>(i64Max), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(narrowSaturated<std::int32_t>(i64Min), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(narrowSaturated<std::int32_t>(std::int64_t{-5}), -5);
    EXPECT_EQ(narrowSaturated<std::int64_t>(intMin), std::int64_t{intMin});
    EXPECT_EQ((narrowWithin<int>(std::int64_t{127}, 0, 127)), 127);
    EXPECT_EQ((narrowWithin<int>(std::int64_t{128}, 0, 127)), std::nullopt);
    EXPECT_EQ((narrowWithin<int>(std::int64_t{-1}, 0, 127)), std::nullopt);
    EXPECT_EQ((narrowWithin<int>(i64Max, 0, 127)), std::nullopt);
    // 2^32 truncated to 32 bits would be 0, which lies inside the bounds. The check has to be made
    // on the full 64-bit value.
    EXPECT_EQ((narrowWithin<int>(std::int64_t{1} << 32, 0, 127)), std::nullopt); // not wrapped to 0
}
} // namespace
