/*
 * Tests the host audio-unit base through StereoUnit, a minimal subclass with one 44.1 kHz stereo
 * output bus and a render block that only reports success. The bus-format and frame-limit setters
 * return false on acceptance and true on refusal, and they accept changes only while render
 * resources are not allocated. Other tests cover bus and buffer creation failing on a zero rate,
 * zero channels or zero capacity, and the component fields that `fullState` reports.
 */
#include <gtest/gtest.h>

#include "unit/HostAudioUnit.h"
#include "unit/HostPCMBuffer.h"

using namespace q51::host;

namespace
{
class StereoUnit final : public AudioUnit
{
public:
    // The trailing 3 is what `fullState` reports as "version".
    StereoUnit() : AudioUnit({fourCharCode("aumu"), fourCharCode("Q51x"), fourCharCode("Ostr"), 3})
    {
        std::vector<std::unique_ptr<Bus>> busses;
        busses.push_back(Bus::create({44100.0, 2}));
        outputs_ = std::make_unique<BusArray>(BusType::output, std::move(busses));
    }
    const BusArray& outputBusses() const override { return *outputs_; }
    RenderBlock internalRenderBlock() override
    {
        return [](std::uint32_t, AudioBufferList, RenderEventList) { return noErr; };
    }

private:
    std::unique_ptr<BusArray> outputs_;
};
} // namespace

TEST(HostAudioUnit, BusFormatsAndFrameLimitAreFixedWhileAllocated)
{
    StereoUnit unit;
    EXPECT_EQ(unit.inputBusses().count(), 0u);
    ASSERT_EQ(unit.outputBusses().count(), 1u);
    // False here means accepted: the 96 kHz format and 1024-frame limit set now are what remain in
    // force after allocation.
    EXPECT_FALSE(unit.outputBusses()[0].setFormat({96000.0, 2}));
    EXPECT_FALSE(unit.setMaximumFramesToRender(1024));

    ASSERT_FALSE(unit.allocateRenderResources());
    EXPECT_TRUE(unit.renderResourcesAllocated());
    EXPECT_TRUE(unit.outputBusses()[0].setFormat({48000.0, 2}));
    EXPECT_TRUE(unit.setMaximumFramesToRender(256));
    // Both requests above returned true and were refused, so the values from before allocation
    // stand.
    EXPECT_EQ(unit.outputBusses()[0].format().sampleRate, 96000.0);
    EXPECT_EQ(unit.maximumFramesToRender(), 1024u);

    unit.deallocateRenderResources();
    // Once deallocated, changes are accepted again.
    EXPECT_FALSE(unit.outputBusses()[0].setFormat({48000.0, 2}));
}

TEST(HostAudioUnit, RejectsFormatsWithoutRateOrChannels)
{
    Error error;
    EXPECT_EQ(Bus::create({0.0, 2}, &error), nullptr);
    EXPECT_EQ(error.code, Error::Code::invalidFormat);
    EXPECT_EQ(Bus::create({48000.0, 0}), nullptr);
    auto bus = Bus::create({48000.0, 2});
    ASSERT_TRUE(bus);
    // A negative rate is refused, and the bus keeps its 48 kHz format.
    EXPECT_TRUE(bus->setFormat({-1.0, 2}));
    EXPECT_EQ(bus->format().sampleRate, 48000.0);
    StereoUnit unit;
    // A zero frame limit is likewise refused.
    EXPECT_TRUE(unit.setMaximumFramesToRender(0));
}

TEST(HostAudioUnit, BaseStateNamesTheComponent)
{
    StereoUnit unit;
    const auto state = unit.fullState();
    EXPECT_EQ(*state.at("type").integer(), fourCharCode("aumu"));
    EXPECT_EQ(*state.at("manufacturer").integer(), fourCharCode("Ostr"));
    EXPECT_EQ(*state.at("version").integer(), 3);
}

TEST(HostPCMBuffer, HoldsZeroedChannelsOfTheCapacity)
{
    // A capacity of 0 gives no buffer at all.
    EXPECT_EQ(PCMBuffer::create({48000.0, 2}, 0), nullptr);
    auto buffer = PCMBuffer::create({48000.0, 2}, 4096);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->channelCount(), 2u);
    EXPECT_EQ(buffer->frameCapacity(), 4096u);
    EXPECT_NE(buffer->channel(0), buffer->channel(1));
    // Frame 4095, the last of the 4096, reads as zero.
    EXPECT_EQ(buffer->channel(1)[4095], 0.0f);
}
