// The host's play head as the unit's musical-context and transport callbacks.
#include <gtest/gtest.h>

#include <optional>

#include "plugin/HostTime.h"

namespace q51
{
namespace
{

// A play head whose answer the test sets directly; an empty position stands for a host that gives
// none.
class FakePlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }
};

// Position with tempo, beat position and playing flag, always in 3/4.
juce::AudioPlayHead::PositionInfo playing(double bpm, double ppq, bool isPlaying = true)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm(bpm);
    info.setPpqPosition(ppq);
    info.setIsPlaying(isPlaying);
    info.setTimeSignature(juce::AudioPlayHead::TimeSignature{3, 4});
    return info;
}

struct Context
{
    bool known = false;
    double tempo = 0.0;
    double beat = 0.0;
    double numerator = 0.0;
    std::int64_t denominator = 0;
};

// known is the block's return value; the last two outputs are passed as null.
Context ask(HostTime& time)
{
    Context c;
    c.known = time.musicalContextBlock()(&c.tempo, &c.numerator, &c.denominator, &c.beat, nullptr, nullptr);
    return c;
}

// nullopt when the transport block reports failure; otherwise the flags it wrote.
std::optional<host::TransportStateFlags> transport(HostTime& time)
{
    host::TransportStateFlags flags = host::TransportStateFlags::none;
    if (!time.transportStateBlock()(&flags, nullptr, nullptr, nullptr)) return std::nullopt;
    return flags;
}

TEST(HostTimeTest, AHostWithoutTempoGivesNoContext)
{
    HostTime time;
    FakePlayHead head;
    // Neither a null play head nor one with no position gives a context or a transport state.
    for (juce::AudioPlayHead* playHead :
         {static_cast<juce::AudioPlayHead*>(nullptr), static_cast<juce::AudioPlayHead*>(&head)})
    {
        time.capture(playHead);
        EXPECT_FALSE(ask(time).known);
        EXPECT_FALSE(transport(time).has_value());
    }
    // A beat position without a tempo still gives no context, so the tempo is required.
    juce::AudioPlayHead::PositionInfo noTempo;
    noTempo.setPpqPosition(4.0);
    head.position = noTempo;
    time.capture(&head);
    EXPECT_FALSE(ask(time).known);
}

TEST(HostTimeTest, TempoBeatAndMovingFlagComeFromThePlayHead)
{
    HostTime time;
    FakePlayHead head;
    head.position = playing(96.0, 12.5);
    time.capture(&head);
    const auto c = ask(time);
    EXPECT_TRUE(c.known);
    EXPECT_DOUBLE_EQ(c.tempo, 96.0);
    EXPECT_DOUBLE_EQ(c.beat, 12.5);
    EXPECT_DOUBLE_EQ(c.numerator, 3.0);
    EXPECT_EQ(c.denominator, 4);
    // The playing flag alone decides moving versus none; tempo and beat are still known when
    // stopped.
    EXPECT_EQ(transport(time), host::TransportStateFlags::moving);

    head.position = playing(96.0, 12.5, false);
    time.capture(&head);
    EXPECT_TRUE(ask(time).known);
    EXPECT_EQ(transport(time), host::TransportStateFlags::none);
}

TEST(HostTimeTest, SlicesOfALongBlockMoveTheBeatOnWhilePlaying)
{
    HostTime time;
    FakePlayHead head;
    head.position = playing(120.0, 8.0);
    time.capture(&head);
    // Expected beat: 8.0 + 24000 / 48000 s × 120 / 60 beats per second = 9.0.
    time.advance(24000, 48000.0); // half a second at 120 BPM: one beat
    EXPECT_DOUBLE_EQ(ask(time).beat, 9.0);

    head.position = playing(120.0, 8.0, false);
    // Capturing again resets the beat to the play head's 8.0 before the stopped advance.
    time.capture(&head);
    time.advance(24000, 48000.0);
    EXPECT_DOUBLE_EQ(ask(time).beat, 8.0) << "a stopped transport stays put";
}

} // namespace
} // namespace q51
