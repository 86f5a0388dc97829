/*
 * Holds the shared fixture for tests that render audio through the unit. StereoOut owns two
 * marker-filled output channels and hands out a buffer list that points at them. The MIDI helpers
 * build note and controller events. UnitTest clears the shared current patch before each test. It
 * also makes units, looks up parameters, stores a patch as the shared current patch, and renders
 * one block with a freshly reset buffer list.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "TestHome.h"
#include "unit/Q51AudioUnit.h"
#include "unit/SharedDefaults.h"

namespace q51::test
{

// Two host-owned output channels of `frames` frames, pre-filled with a marker value.
struct StereoOut
{
    // The 7.0 fill marks samples the render never wrote, so untouched output does not pass as
    // silent.
    explicit StereoOut(std::uint32_t frames, float fill = 7.0f)
        : frames(frames), left(frames, fill), right(frames, fill)
    {
        reset();
    }
    void reset()
    {
        // The byte size is frames × 4, the size of a float, so 512 frames give 2048. This runs
        // before each render so every block starts with descriptors that cover both whole vectors.
        buffers = {host::AudioBuffer{1, frames * 4, left.data()},
                   host::AudioBuffer{1, frames * 4, right.data()}};
    }
    host::AudioBufferList list() { return buffers; }
    float peak() const
    {
        float p = 0.0f;
        // NaN samples never raise the peak, because std::max keeps p when the comparison is false;
        // finite() catches those.
        for (const auto* ch : {&left, &right})
            for (float x : *ch)
                p = std::max(p, std::abs(x));
        return p;
    }
    bool finite() const
    {
        for (const auto* ch : {&left, &right})
            for (float x : *ch)
                if (!std::isfinite(x)) return false;
        return true;
    }
    bool silent() const { return peak() == 0.0f; }

    std::uint32_t frames;
    std::vector<float> left, right;
    std::array<host::AudioBuffer, 2> buffers;
};

inline host::RenderEvent noteOn(int note, int velocity = 100, int channel = 0)
{
    // ORing 0x90 with a channel from 0 to 15 gives the note-on status for that channel.
    return host::RenderEvent::midiEvent(std::uint8_t(0x90 | channel), std::uint8_t(note),
                                        std::uint8_t(velocity));
}
inline host::RenderEvent noteOff(int note)
{
    // Note-off always goes out on channel 0 with velocity 0.
    return host::RenderEvent::midiEvent(0x80, std::uint8_t(note), 0);
}
inline host::RenderEvent controller(int number, int value)
{
    return host::RenderEvent::midiEvent(0xB0, std::uint8_t(number), std::uint8_t(value));
}

// Each test starts with nothing stored as the shared current patch.
class UnitTest : public ::testing::Test
{
protected:
    // Removes any patch that an earlier test left in the process-wide shared suite.
    void SetUp() override { sharedDefaults().remove(sharedKeys::current); }

    static std::shared_ptr<Q51AudioUnit> makeUnit()
    {
        auto unit = Q51AudioUnit::create();
        // The failure is non-fatal and the null pointer is still returned, so callers must check
        // it before use.
        if (!unit) ADD_FAILURE() << "the unit could not be made";
        return unit;
    }
    static host::Parameter& param(const Q51AudioUnit& unit, std::string_view id)
    {
        // Dereferences the lookup unchecked, so the id must name an existing parameter.
        return *unit.parameterTree()->parameter(id);
    }
    static void storeShared(const Patch& patch)
    {
        const auto json = patch.encode().value();
        sharedDefaults().set(sharedKeys::current, SettingsValue(Bytes(json.begin(), json.end())));
    }
    static host::Status render(Q51AudioUnit& unit, StereoOut& out, std::vector<host::RenderEvent> events = {})
    {
        // Resetting here means the caller can reuse one StereoOut across several renders.
        out.reset();
        return unit.internalRenderBlock()(out.frames, out.list(), events);
    }
};

} // namespace q51::test
