// The Standard MIDI File side of the pattern reader: chunks, tracks, events, quantising.
#include "app/OstrelPatternFile.h"
#include "app/PatternText.h"
#include "core/StandardMidiFile.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <map>

namespace q51::OstrelPatternFile
{
namespace
{
namespace pt = patterntext;

// A note with both ends found, in ticks; its length is zero when on and off share a tick, and
// quantise lifts that to one step.
struct ClosedNote
{
    std::int64_t start;
    int key;
    int velocity;
    std::int64_t end;
};

// A note-on still waiting for its note-off; the note number lives in the map's id, not here.
struct OpenNote
{
    std::int64_t start;
    int velocity;
};

// What the tracks of one file add up to.
struct FileFindings
{
    std::vector<ClosedNote> notes;
    // The latest tick seen at any track's end, which sets the pattern's length even past its last
    // note.
    std::int64_t highestTick = 0;
    bool hasDrumNotes = false;
    // Set again by each matching OSTREL PATTERN text event, even to none when its last field names
    // no role, so the last such event decides.
    std::optional<Role> textRole;
    std::optional<std::string> feel;
    // Only the first track-name event in the file is kept, even when its text is empty.
    bool trackNameSeen = false;
    std::string trackName;
    std::optional<std::uint32_t> tempo; // microseconds per quarter note
    std::optional<Key> key;
};

std::string_view asText(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Takes the meta events the reader uses, by their Standard MIDI File type numbers (text, track
// name, tempo, key signature, end of track), into the findings; tempo and key keep the first valid
// one across all tracks.
void readMeta(std::uint8_t type, std::span<const std::uint8_t> data, std::int64_t tick, FileFindings& file)
{
    switch (type)
    {
    case 0x01:
    {
        const auto text = asText(data);
        // Only valid UTF-8 text starting with the marker counts; its last field names the role
        // and, with at least three fields, a non-empty second field is the feel.
        if (!pt::isValidUTF8(text) || !text.starts_with("OSTREL PATTERN")) return;
        const auto fields = pt::splitFields(text);
        file.textRole = roleFromRawValue(fields.back());
        if (fields.size() >= 3 && !fields[1].empty()) file.feel = std::string(fields[1]);
        return;
    }
    case 0x03:
        if (!file.trackNameSeen && pt::isValidUTF8(asText(data)))
        {
            file.trackNameSeen = true;
            file.trackName = std::string(asText(data));
        }
        return;
    case 0x51:
        // Tempo is three big-endian bytes of microseconds per quarter note; any other length is
        // ignored.
        if (!file.tempo && data.size() == 3)
            file.tempo = (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2];
        return;
    case 0x59:
        // The signature bytes are signed sharps (negative for flats), then 1 for minor.
        if (!file.key && data.size() == 2)
            file.key = keyFromSignature(static_cast<std::int8_t>(data[0]), data[1] == 1);
        return;
    // End of track: its tick raises the file's span.
    case 0x2F:
        file.highestTick = std::max(file.highestTick, tick);
        return;
    default:
        return;
    }
}

// One "MTrk" chunk's data. Every way the track's events end ends the track.
class TrackReader
{
public:
    TrackReader(std::span<const std::uint8_t> track, FileFindings& file) : events_(track), file_(file) {}

    // Events go in order until the event reader stops; notes still open then are closed at the
    // track's last tick, and at least one tick after their start.
    void run()
    {
        while (const auto event = events_.next())
        {
            const auto tick = static_cast<std::int64_t>(event->tick);
            if (event->kind == smf::TrackEvent::Kind::meta)
                readMeta(event->metaType, event->data, tick, file_);
            else if (event->kind == smf::TrackEvent::Kind::message && event->status != smf::noStatus)
                channelMessage(static_cast<std::uint8_t>(event->status), event->data1, event->data2, tick);
        }
        const auto last = static_cast<std::int64_t>(events_.tick());
        // id & 0xFF gives the note number back out of channel × 256 + note.
        for (const auto& [id, open] : open_)
            file_.notes.push_back({open.start, id & 0xFF, open.velocity, std::max(last, open.start + 1)});
        // The track's last tick counts toward the span even without an end-of-track event.
        file_.highestTick = std::max(file_.highestTick, last);
    }

private:
    void channelMessage(std::uint8_t status, std::uint8_t key, std::uint8_t velocity, std::int64_t tick)
    {
        const int kind = status & 0xF0;
        const int channel = status & 0x0F;
        const int id = channel * 256 + key;
        // A note-on of velocity 0 counts as a note-off, as the MIDI standard allows.
        const bool noteOn = kind == 0x90 && velocity != 0;
        const bool noteOff = kind == 0x80 || (kind == 0x90 && velocity == 0);
        if (!noteOn && !noteOff) return;
        // Note-ons on channel index 9, the General MIDI drum channel, mark the file as drums.
        if (noteOn && channel == 9) file_.hasDrumNotes = true;
        // Any note event for an open note closes it here, so a second note-on without an off ends
        // the first at this tick and starts a new one; an off with nothing open does nothing.
        if (const auto it = open_.find(id); it != open_.end())
        {
            file_.notes.push_back({it->second.start, key, it->second.velocity, tick});
            open_.erase(it);
        }
        if (noteOn) open_[id] = {tick, velocity};
    }

    smf::TrackEvents events_;
    FileFindings& file_;
    std::map<int, OpenNote> open_; // by channel × 256 + note: at most 4096 entries
};

// round(ticks / (division / 4)), halves away from zero, for ticks ≥ 0.
std::int64_t ticksToSteps(std::int64_t ticks, std::int64_t division)
{
    // With division 480 a step is 120 ticks, so tick 180 gives (1440 + 480) / 960 = 2, rounding
    // 1.5 up.
    return (8 * ticks + division) / (2 * division);
}

std::vector<Note> quantise(std::vector<ClosedNote> closed, std::int64_t division)
{
    // Sorted by start tick, then note number; stable, so equal notes keep track order and the
    // first one read wins below.
    std::stable_sort(closed.begin(), closed.end(),
                     [](const ClosedNote& a, const ClosedNote& b)
                     { return a.start != b.start ? a.start < b.start : a.key < b.key; });
    std::vector<Note> notes;
    notes.reserve(closed.size());
    // Steps never decrease along the sorted list, so duplicates can only share the latest step.
    std::bitset<256> keysOnStep;
    for (const auto& c : closed)
    {
        const auto step = ticksToSteps(c.start, division);
        if (notes.empty() || notes.back().step != step) keysOnStep.reset();
        // A second note of the same key on the same step is dropped: with division 480, key 60 at
        // ticks 0 and 50 both land on step 0, so only the first stays.
        if (keysOnStep.test(static_cast<std::size_t>(c.key))) continue;
        keysOnStep.set(static_cast<std::size_t>(c.key));
        // Velocity is clamped to 1…127 and the length, in rounded steps, is at least 1.
        notes.push_back({step, c.key, std::clamp(c.velocity, 1, 127),
                         std::max<std::int64_t>(1, ticksToSteps(c.end - c.start, division))});
    }
    return notes;
}
} // namespace

std::optional<Pattern> read(std::span<const std::uint8_t> data, std::string_view name,
                            std::optional<Role> role)
{
    const auto fileHeader = smf::readHeader(data);
    if (!fileHeader) return std::nullopt;
    const std::int64_t division = fileHeader->division;
    // A division of 0 would divide by zero in ticksToSteps, and a set top bit marks SMPTE timing,
    // so both are refused.
    if (division == 0 || (division & 0x8000)) return std::nullopt;

    FileFindings file;
    // The header chunk is taken to be six bytes long, whatever its length field says.
    smf::Chunks chunks(data, 14);
    // Every MTrk chunk adds to the same findings; chunks with other tags are skipped.
    while (const auto chunk = chunks.next())
        if (chunk->tag == "MTrk") TrackReader(chunk->data, file).run();

    Pattern pattern;
    pattern.notes = quantise(std::move(file.notes), division);
    const Header fallback = parseHeader(name);

    // The span is the larger of the end ticks in steps and one past the last note's step, which is
    // the highest since notes are sorted; bars round up at 16 steps, so 17 steps give (17 + 15) /
    // 16 = 2 bars.
    const std::int64_t spanned = std::max(ticksToSteps(file.highestTick, division),
                                          pattern.notes.empty() ? 0 : pattern.notes.back().step + 1);
    pattern.bars = std::max<std::int64_t>(1, (spanned + 15) / 16);

    // The file's first tempo wins, rounded to two decimals (500000 µs per quarter gives 120.00)
    // with a zero tempo read as 1; then the name's tempo, then 120.
    if (file.tempo)
        pattern.bpm = std::round(60'000'000.0 / std::max<std::uint32_t>(*file.tempo, 1) * 100.0) / 100.0;
    else if (fallback.bpm)
        pattern.bpm = static_cast<double>(*fallback.bpm);
    else
        pattern.bpm = 120.0;

    // Role comes from the argument, then the file's text event, then drum notes, else other.
    if (role)
        pattern.role = *role;
    else if (file.textRole)
        pattern.role = *file.textRole;
    else
        pattern.role = file.hasDrumNotes ? Role::drums : Role::other;

    // Only bass, harmony and lead keep a key: the file's key signature first, then the one in the
    // name.
    if (pattern.role == Role::bass || pattern.role == Role::harmony || pattern.role == Role::lead)
        pattern.key = file.key ? file.key : fallback.key;

    // The first track name, then the name's remaining text, then PATTERN.
    if (!file.trackName.empty())
        pattern.name = file.trackName;
    else if (!fallback.text.empty())
        pattern.name = fallback.text;
    else
        pattern.name = "PATTERN";

    pattern.feel = file.feel;
    return pattern;
}

} // namespace q51::OstrelPatternFile
