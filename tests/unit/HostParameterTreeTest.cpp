/*
 * Checks the host parameter tree: lookup by address and by identifier, how setValue routes a value
 * to the implementor observer and to host observers depending on the caller thread and the token
 * passed in, how value() switches from the cached value to the implementor provider once one is
 * set, and how string() chooses between a string callback and the parameter's value strings. Each
 * test builds a fresh tree from the same two descriptions, so no state carries from one test to
 * the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "unit/HostParameterTree.h"

using namespace q51::host;

namespace
{
// Two descriptions at addresses 2 and 6, with a gap between them, so a lookup of an address in or
// past the gap, such as 7, must find nothing. Only the second description can ramp.
std::vector<ParameterInfo> infos()
{
    // An indexed switch with three value strings for 0..2. The string tests expect a value outside
    // that range to fall on the first or last string.
    ParameterInfo range{2,
                        "dcoRange",
                        "DCO RANGE",
                        0,
                        2,
                        ParameterUnit::indexed,
                        ParameterFlags::readable | ParameterFlags::writable,
                        {"16'", "8'", "4'"}};
    ParameterInfo freq{6,
                       "vcfFreq",
                       "VCF FREQ",
                       0,
                       1,
                       ParameterUnit::generic,
                       ParameterFlags::readable | ParameterFlags::writable | ParameterFlags::canRamp,
                       {}};
    return {range, freq};
}

// One implementor observer call as recorded by the test: which parameter, the value, and which
// thread the setter named.
struct Seen
{
    std::uint64_t address;
    float value;
    CallerThread caller;
};
} // namespace

TEST(HostParameterTree, FindsParametersByAddressAndIdentifier)
{
    ParameterTree tree(infos());
    ASSERT_EQ(tree.allParameters().size(), 2u);
    EXPECT_EQ(tree.parameter(6)->identifier(), "vcfFreq");
    EXPECT_EQ(tree.parameter("dcoRange")->address(), 2u);
    // An unknown address and an unknown identifier both come back as null rather than throwing.
    EXPECT_EQ(tree.parameter(7), nullptr);
    EXPECT_EQ(tree.parameter("nope"), nullptr);
    EXPECT_TRUE(has(tree.parameter(6)->flags(), ParameterFlags::canRamp));
    EXPECT_FALSE(has(tree.parameter(2)->flags(), ParameterFlags::canRamp));
}

TEST(HostParameterTree, SetCallsTheObserverWithTheCallerAndGetUsesTheProvider)
{
    ParameterTree tree(infos());
    std::vector<Seen> seen;
    // The implementor observer hears every accepted set, whatever the caller thread, so both sets
    // below reach it.
    tree.setImplementorValueObserver(
        [&](const Parameter& p, float v, CallerThread c) {
            seen.push_back({p.address(), v, c});
        });

    auto& freq = *tree.parameter(6);
    // With no caller argument the set counts as a control-thread set, as seen[0] shows.
    freq.setValue(0.7f);
    EXPECT_EQ(freq.value(), 0.7f); // no provider: the cached value
    freq.setValue(0.2f, nullptr, CallerThread::audio);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caller, CallerThread::control);
    EXPECT_EQ(seen[1].caller, CallerThread::audio);
    EXPECT_EQ(seen[1].value, 0.2f);

    // Once a provider is installed, value() asks it instead of returning the cached 0.2: address 6
    // / 10 gives 0.6.
    tree.setImplementorValueProvider([](const Parameter& p) { return float(p.address()) / 10.0f; });
    EXPECT_FLOAT_EQ(freq.value(), 0.6f);
}

TEST(HostParameterTree, IgnoresValuesThatAreNotFinite)
{
    ParameterTree tree(infos());
    int calls = 0;
    tree.setImplementorValueObserver([&](const Parameter&, float, CallerThread) { ++calls; });
    auto& freq = *tree.parameter(6);
    freq.setValue(0.3f);
    // NaN and infinity are dropped before the observer is called, so the count stays at 1 and
    // value() keeps 0.3.
    freq.setValue(std::numeric_limits<float>::quiet_NaN());
    freq.setValue(std::numeric_limits<float>::infinity());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(freq.value(), 0.3f);
}

TEST(HostParameterTree, HostObserversHearControlSetsExceptTheirOwnAndNoAudioSets)
{
    ParameterTree tree(infos());
    std::vector<std::pair<std::uint64_t, float>> a, b;
    // addObserver returns a token. Passing that token to setValue marks the set as coming from
    // that host, and that host is then not told of its own edit.
    auto tokenA = tree.addObserver([&](std::uint64_t addr, float v) { a.push_back({addr, v}); });
    tree.addObserver([&](std::uint64_t addr, float v) { b.push_back({addr, v}); });

    tree.parameter(6)->setValue(0.4f);                              // the unit's own push
    tree.parameter(6)->setValue(0.5f, tokenA);                      // host A's edit
    // Tally of the three sets: 0.4 reaches both A and B, 0.5 from A reaches only B, and the
    // audio-thread set reaches neither. A ends with 1 entry and B with 2, the last being 0.5.
    tree.parameter(6)->setValue(0.6f, tokenA, CallerThread::audio); // automation
    EXPECT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[1].second, 0.5f);

    // After its removal A hears nothing more, while B still hears the tree's own set of dcoRange.
    tree.removeObserver(tokenA);
    tree.parameter(2)->setValue(1.0f);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 3u);
}

TEST(HostParameterTree, StringsComeFromTheCallbackOrTheValueStrings)
{
    ParameterTree tree(infos());
    auto& range = *tree.parameter(2);
    // With no string callback, the value indexes the value strings: 1.4 picks "8'", and 9 and -3
    // land on the last and first strings.
    EXPECT_EQ(range.string(1.4f), "8'");
    EXPECT_EQ(range.string(9.0f), "4'");
    EXPECT_EQ(range.string(-3.0f), "16'");

    // A string callback takes over from the value strings. It receives nullopt when string() is
    // called without a value, which stands for the current value.
    tree.setImplementorStringFromValue(
        [](const Parameter& p, std::optional<float> v)
        { return p.identifier() + (v ? "=" + std::to_string(int(*v)) : "=current"); });
    EXPECT_EQ(range.string(2.0f), "dcoRange=2");
    EXPECT_EQ(range.string(), "dcoRange=current");
}
