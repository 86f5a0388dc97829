/*
 * Checks the binary codec for state dictionaries: encodeState turns a dictionary into bytes, and
 * decodeState returns an optional dictionary that is empty unless the bytes are exactly one
 * well-formed encoding. The tests round-trip each value kind the dictionary can hold. They then
 * damage the bytes by truncating them, flipping one byte, appending a byte or substituting foreign
 * text, and expect every one of these to be refused. A last test bounds how deeply dictionaries
 * may nest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "unit/HostStateCodec.h"

using namespace q51::host;

namespace
{
// One entry of each kind: bytes including 0 and 255, positive and negative integers, a double,
// strings including an empty one, and a nested dictionary.
StateDictionary sample()
{
    StateDictionary inner{{"depth", std::int64_t(2)}, {"blob", Bytes{0, 1, 2, 255}}};
    return {
        {"q51.patch", Bytes{'{', '}'}},
        {"type", std::int64_t(0x61756D75)},
        {"negative", std::int64_t(-42)},
        {"ratio", 0.125},
        {"name", "Q-51"},
        {"empty", std::string()},
        {"nested", inner},
        {"", Bytes{}},
    };
}
} // namespace

TEST(HostStateCodec, RoundTripsEveryKindOfValue)
{
    const auto state = sample();
    const auto bytes = encodeState(state);
    const auto back = decodeState(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, state);
}

TEST(HostStateCodec, RoundTripsAnEmptyDictionaryAndSpecialDoubles)
{
    EXPECT_EQ(decodeState(encodeState({})), StateDictionary{});

    // Infinity, NaN and the smallest subnormal double. NaN never compares equal, so each one is
    // checked with isinf, isnan or exact equality rather than by comparing whole dictionaries.
    StateDictionary d{{"inf", std::numeric_limits<double>::infinity()},
                      {"nan", std::nan("")},
                      {"min", std::numeric_limits<double>::denorm_min()}};
    const auto back = decodeState(encodeState(d));
    ASSERT_TRUE(back);
    EXPECT_TRUE(std::isinf(*back->at("inf").real()));
    EXPECT_TRUE(std::isnan(*back->at("nan").real()));
    EXPECT_EQ(*back->at("min").real(), std::numeric_limits<double>::denorm_min());
}

TEST(HostStateCodec, RejectsEveryTruncation)
{
    const auto bytes = encodeState(sample());
    // Every prefix shorter than the whole encoding must be refused, including the zero-length one.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(decodeState(std::span(bytes).first(n))) << "length " << n;
}

TEST(HostStateCodec, RejectsEveryFlippedByte)
{
    const auto bytes = encodeState(sample());
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        auto damaged = bytes;
        // XOR with a nonzero mask always changes the byte, so every position is damaged once, and
        // each damaged copy must be refused.
        damaged[i] ^= 0x5A;
        EXPECT_FALSE(decodeState(damaged)) << "byte " << i;
    }
}

TEST(HostStateCodec, RejectsTrailingBytesAndForeignInput)
{
    auto bytes = encodeState(sample());
    // A single extra zero byte after a valid encoding is enough to refuse it.
    bytes.push_back(0);
    EXPECT_FALSE(decodeState(bytes));

    // Text that merely resembles a patch state is not an encoding.
    const std::string json = R"({"q51.patch":"x"})";
    EXPECT_FALSE(decodeState(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size())));
}

TEST(HostStateCodec, RejectsNestingBeyondTheLimitButKeepsModerateNesting)
{
    auto nest = [](int levels)
    {
        StateDictionary d{{"leaf", std::int64_t(1)}};
        for (int i = 0; i < levels; ++i)
            d = StateDictionary{{"child", d}};
        return d;
    };
    // Twenty wrapping levels decode and two hundred do not, so the depth limit lies somewhere
    // between the two.
    EXPECT_TRUE(decodeState(encodeState(nest(20))));
    EXPECT_FALSE(decodeState(encodeState(nest(200))));
}
