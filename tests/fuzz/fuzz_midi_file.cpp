// Feeds arbitrary bytes to the one Standard MIDI File reader and to both of its users, the
// pattern reader and the renderer's event list, and checks what each promises.
#include "app/OstrelPatternFile.h"
#include "core/StandardMidiFile.h"
#include "tools/MidiFileEvents.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

namespace
{
using namespace q51::OstrelPatternFile;

void require(bool condition)
{
    if (!condition) std::abort();
}

void check(const Pattern& p)
{
    require(!p.name.empty());
    require(p.bpm > 0.0);
    require(p.bars >= 1);
    for (std::size_t i = 0; i < p.notes.size(); ++i)
    {
        const Note& n = p.notes[i];
        require(n.velocity >= 1 && n.velocity <= 127);
        require(n.length >= 1);
        require(n.step >= 0 && n.step < p.bars * 16);
        require(n.key >= 0 && n.key <= 255);
        if (i > 0)
        {
            const Note& prev = p.notes[i - 1];
            require(prev.step <= n.step);
            require(!(prev.step == n.step && prev.key == n.key));
        }
    }
    require(!p.key || (p.key->tonic >= 0 && p.key->tonic < 12));
}

// Every chunk lies inside the file, and every event of a track inside the track, in tick order.
void walk(std::span<const std::uint8_t> bytes)
{
    q51::smf::Chunks chunks(bytes, 0);
    while (const auto chunk = chunks.next())
    {
        require(chunk->data.data() >= bytes.data() &&
                chunk->data.data() + chunk->data.size() <= bytes.data() + bytes.size());
        q51::smf::TrackEvents events(chunk->data);
        std::uint64_t tick = 0;
        while (const auto e = events.next())
        {
            require(e->tick >= tick && e->tick <= q51::smf::maxTick);
            tick = e->tick;
            require(e->data.empty() ||
                    (e->data.data() >= chunk->data.data() &&
                     e->data.data() + e->data.size() <= chunk->data.data() + chunk->data.size()));
        }
        require(events.end() != q51::smf::TrackEnd::reading);
    }
}

void checkEvents(std::span<const std::uint8_t> bytes)
{
    const auto result = q51::midifile::read(bytes);
    require(result.error.empty() || result.events.empty());
    double last = 0.0;
    for (const auto& e : result.events)
    {
        require(e.seconds >= last);
        last = e.seconds;
        require(e.status >= 0x80 && e.status < 0xF0 && e.data1 < 0x80 && e.data2 < 0x80);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    walk(bytes);
    checkEvents(bytes);
    if (const auto pattern = read(bytes)) check(*pattern);

    // The input also serves as the fallback name and as text for the name parsers.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Header header = parseHeader(text);
    require(!header.bpm || (*header.bpm >= 20 && *header.bpm <= 400));
    if (const auto key = parseKeyName(text)) require(key->tonic >= 0 && key->tonic < 12);
    if (size >= 14)
        if (const auto pattern = read(bytes, text.substr(0, 64), Role::lead))
        {
            check(*pattern);
            require(pattern->role == Role::lead);
        }
    return 0;
}
