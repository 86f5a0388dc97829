// The Standard MIDI File side of the pattern reader: chunks, tracks, events, quantising.
#include "app/OstrelPatternFile.h"
#include "app/PatternText.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <map>

namespace q51::OstrelPatternFile
{
namespace
{
namespace pt = patterntext;

// Ticks are capped far below 64-bit overflow so that every step and length computed from them is
// exact integer arithmetic; a delta time that passes the cap ends the track like any other fault.
constexpr std::int64_t maxTick = std::int64_t{1} << 56;

struct ClosedNote
{
    std::int64_t start;
    int key;
    int velocity;
    std::int64_t end;
};

struct OpenNote
{
    std::int64_t start;
    int velocity;
};

// What the tracks of one file add up to.
struct FileFindings
{
    std::vector<ClosedNote> notes;
    std::int64_t highestTick = 0;
    bool hasDrumNotes = false;
    std::optional<Role> textRole;
    std::optional<std::string> feel;
    bool trackNameSeen = false;
    std::string trackName;
    std::optional<std::uint32_t> tempo; // microseconds per quarter note
    std::optional<Key> key;
};

std::uint32_t readU32(std::span<const std::uint8_t> d, std::size_t at)
{
    return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) |
           std::uint32_t{d[at + 3]};
}

std::string_view asText(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void readMeta(std::uint8_t type, std::span<const std::uint8_t> data, std::int64_t tick, FileFindings& file)
{
    switch (type)
    {
    case 0x01:
    {
        const auto text = asText(data);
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
        if (!file.tempo && data.size() == 3)
            file.tempo = (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2];
        return;
    case 0x59:
        if (!file.key && data.size() == 2)
            file.key = keyFromSignature(static_cast<std::int8_t>(data[0]), data[1] == 1);
        return;
    case 0x2F:
        file.highestTick = std::max(file.highestTick, tick);
        return;
    default:
        return;
    }
}

// One "MTrk" chunk's data. Every way out of the loop ends the track; nothing reads past `end`.
class TrackReader
{
public:
    TrackReader(std::span<const std::uint8_t> track, FileFindings& file) : d_(track), file_(file) {}

    void run()
    {
        readEvents();
        for (const auto& [id, open] : open_)
            file_.notes.push_back({open.start, id & 0xFF, open.velocity, std::max(tick_, open.start + 1)});
        file_.highestTick = std::max(file_.highestTick, tick_);
    }

private:
    // A MIDI variable-length quantity. False when it runs past the track or past 64 bits.
    bool readQuantity(std::uint64_t& value)
    {
        value = 0;
        while (pos_ < d_.size())
        {
            const std::uint8_t b = d_[pos_++];
            if (value > (UINT64_MAX >> 7)) return false;
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }

    std::size_t remaining() const { return d_.size() - pos_; }

    void readEvents()
    {
        constexpr int noStatus = -1;
        int running = noStatus;
        while (pos_ < d_.size())
        {
            std::uint64_t delta = 0;
            if (!readQuantity(delta) || delta > static_cast<std::uint64_t>(maxTick - tick_)) return;
            tick_ += static_cast<std::int64_t>(delta);
            if (pos_ >= d_.size()) return;

            int status = running;
            if (d_[pos_] & 0x80) status = d_[pos_++];

            if (status == 0xF0 || status == 0xF7)
            {
                running = noStatus;
                std::uint64_t length = 0;
                if (!readQuantity(length)) return;
                pos_ += static_cast<std::size_t>(std::min<std::uint64_t>(length, remaining()));
                continue;
            }
            if (status == 0xFF)
            {
                running = noStatus;
                if (pos_ >= d_.size()) return;
                const std::uint8_t type = d_[pos_++];
                std::uint64_t length = 0;
                if (!readQuantity(length)) return;
                const auto inTrack = static_cast<std::size_t>(std::min<std::uint64_t>(length, remaining()));
                readMeta(type, d_.subspan(pos_, inTrack), tick_, file_);
                pos_ += inTrack; // a length past the end leaves nothing more to read
                continue;
            }

            running = status;
            // Data bytes with no status at all are taken in pairs and ignored.
            const std::size_t size = (status >= 0xC0 && status <= 0xDF) ? 1 : 2;
            if (remaining() < size) return;
            const std::uint8_t first = d_[pos_];
            const std::uint8_t second = size == 2 ? d_[pos_ + 1] : 0;
            pos_ += size;
            if (status != noStatus) channelMessage(static_cast<std::uint8_t>(status), first, second);
        }
    }

    void channelMessage(std::uint8_t status, std::uint8_t key, std::uint8_t velocity)
    {
        const int kind = status & 0xF0;
        const int channel = status & 0x0F;
        const int id = channel * 256 + key;
        const bool noteOn = kind == 0x90 && velocity != 0;
        const bool noteOff = kind == 0x80 || (kind == 0x90 && velocity == 0);
        if (!noteOn && !noteOff) return;
        if (noteOn && channel == 9) file_.hasDrumNotes = true;
        if (const auto it = open_.find(id); it != open_.end())
        {
            file_.notes.push_back({it->second.start, key, it->second.velocity, tick_});
            open_.erase(it);
        }
        if (noteOn) open_[id] = {tick_, velocity};
    }

    std::span<const std::uint8_t> d_;
    FileFindings& file_;
    std::size_t pos_ = 0;
    std::int64_t tick_ = 0;
    std::map<int, OpenNote> open_; // by channel × 256 + note: at most 4096 entries
};

// round(ticks / (division / 4)), halves away from zero, for ticks ≥ 0.
std::int64_t ticksToSteps(std::int64_t ticks, std::int64_t division)
{
    return (8 * ticks + division) / (2 * division);
}

std::vector<Note> quantise(std::vector<ClosedNote> closed, std::int64_t division)
{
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
        if (keysOnStep.test(static_cast<std::size_t>(c.key))) continue;
        keysOnStep.set(static_cast<std::size_t>(c.key));
        notes.push_back({step, c.key, std::clamp(c.velocity, 1, 127),
                         std::max<std::int64_t>(1, ticksToSteps(c.end - c.start, division))});
    }
    return notes;
}
} // namespace

std::optional<Pattern> read(std::span<const std::uint8_t> data, std::string_view name,
                            std::optional<Role> role)
{
    const std::size_t n = data.size();
    if (n < 14 || asText(data.first(4)) != "MThd") return std::nullopt;
    const std::int64_t division = data[12] * 256 + data[13];
    if (division == 0 || (data[12] & 0x80)) return std::nullopt;

    FileFindings file;
    if (n >= 22)
    {
        // The header chunk is taken to be six bytes long, whatever its length field says.
        std::size_t p = 14;
        while (n - p >= 8)
        {
            const std::uint64_t length = readU32(data, p + 4);
            const std::size_t begin = p + 8;
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(length, n - begin));
            if (asText(data.subspan(p, 4)) == "MTrk") TrackReader(data.subspan(begin, size), file).run();
            if (length > n - begin) break;
            p = begin + size;
        }
    }

    Pattern pattern;
    pattern.notes = quantise(std::move(file.notes), division);
    const Header header = parseHeader(name);

    const std::int64_t spanned = std::max(ticksToSteps(file.highestTick, division),
                                          pattern.notes.empty() ? 0 : pattern.notes.back().step + 1);
    pattern.bars = std::max<std::int64_t>(1, (spanned + 15) / 16);

    if (file.tempo)
        pattern.bpm = std::round(60'000'000.0 / std::max<std::uint32_t>(*file.tempo, 1) * 100.0) / 100.0;
    else if (header.bpm)
        pattern.bpm = static_cast<double>(*header.bpm);
    else
        pattern.bpm = 120.0;

    if (role)
        pattern.role = *role;
    else if (file.textRole)
        pattern.role = *file.textRole;
    else
        pattern.role = file.hasDrumNotes ? Role::drums : Role::other;

    if (pattern.role == Role::bass || pattern.role == Role::harmony || pattern.role == Role::lead)
        pattern.key = file.key ? file.key : header.key;

    if (!file.trackName.empty())
        pattern.name = file.trackName;
    else if (!header.text.empty())
        pattern.name = header.text;
    else
        pattern.name = "PATTERN";

    pattern.feel = file.feel;
    return pattern;
}

} // namespace q51::OstrelPatternFile
