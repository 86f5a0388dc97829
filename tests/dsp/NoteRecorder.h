#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "dsp/NoteSink.h"

namespace q51::test
{

// One note start or release, at the sample the test was on.
struct NoteMark
{
    std::int64_t frame = 0;
    std::int32_t midi = 0;
    bool on = false;

    bool operator==(const NoteMark&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const NoteMark& m)
{
    return os << (m.on ? "on " : "off ") << m.midi << " @" << m.frame;
}

// Stands in for the engine behind a unit: lists the notes it is asked to start and stop, or to log.
struct NoteRecorder final : NoteSink, NoteLog
{
    std::vector<NoteMark> marks;
    std::vector<float> velocities; // of the starts, in order
    std::int64_t frame = 0;

    void startNote(std::int32_t midi, float vel) override
    {
        marks.push_back({frame, midi, true});
        velocities.push_back(vel);
    }
    void stopNote(std::int32_t midi) override { marks.push_back({frame, midi, false}); }
    void logNote(std::int32_t midi, bool on) override { marks.push_back({frame, midi, on}); }

    std::vector<NoteMark> starts() const { return filtered(true); }
    std::vector<NoteMark> stops() const { return filtered(false); }

private:
    std::vector<NoteMark> filtered(bool on) const
    {
        std::vector<NoteMark> out;
        for (const NoteMark& m : marks)
            if (m.on == on) out.push_back(m);
        return out;
    }
};

} // namespace q51::test
