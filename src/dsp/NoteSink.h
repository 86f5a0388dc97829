#pragma once

#include <cstdint>

namespace q51
{

// Where a clock's notes go: the engine gives them voices. Render thread only.
class NoteSink
{
public:
    virtual void startNote(std::int32_t midi, float vel) = 0;
    virtual void stopNote(std::int32_t midi) = 0;

protected:
    ~NoteSink() = default;
};

// Where the voices' note starts and releases are logged (the tape's note log). Render thread only.
class NoteLog
{
public:
    virtual void logNote(std::int32_t midi, bool on) = 0;

protected:
    ~NoteLog() = default;
};

} // namespace q51
