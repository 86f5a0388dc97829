/*
 * Reads the argument list as flag–value pairs: each flag stores its value, numbers pass through
 * detail::integer or detail::real and then a range check, and a repeated flag overwrites the
 * earlier one. The first bad value ends the parse; once all pairs are read, the options that
 * exclude or need each other are checked.
 */
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The command line of q51-render. parseRenderOptions() checks every value it is given; what needs
// the files (the patch, the MIDI file's length) is checked by the program. Pure; any thread.
namespace q51::render
{

// Chosen by --format: "float" gives float32, "16" gives pcm16 and "24" gives pcm24; float32 is the
// default.
enum class SampleFormat
{
    float32,
    pcm16,
    pcm24,
};

struct Options
{
    std::optional<std::string> patchName; // the default sound or a factory patch
    std::optional<std::string> patchFile; // patch JSON, read leniently
    std::optional<std::string> midiFile;  // a Standard MIDI File to play
    std::vector<int> notes;               // or notes held from the start
    int velocity = 100;                   // of --notes, 1…127
    std::optional<double> hold;           // seconds --notes are held; default 3/4 of the length
    std::optional<double> length;         // seconds; default 4, or the MIDI file's end + tail
    // Kept within 8000-384000 by --rate; blockFrames is kept within 1-4096 by --block, and tempo
    // within 20-999 by --tempo.
    int sampleRate = 48000;
    int blockFrames = 512;
    double tempo = 120.0;
    std::optional<std::uint64_t> seed; // fixes the voices' random detune, for repeatable renders
    SampleFormat format = SampleFormat::float32;
    std::optional<std::string> samplesFolder; // where sample voices' files are looked for
    // Left empty unless -o or --output is given, and an empty output fails the parse.
    std::string output;
    // Set by -h or --help, which returns at once: later arguments and the closing cross-checks are
    // skipped, so the other fields may be partial.
    bool help = false;
};

inline constexpr double maxLengthSeconds = 3600.0;
inline constexpr double midiTailSeconds = 2.0;
inline constexpr double defaultLengthSeconds = 4.0;

inline constexpr std::string_view usage =
    "usage: q51-render (--notes N,N,… | --midi FILE) [--patch NAME | --patch-file FILE] -o OUT.wav\n"
    "  --patch NAME        the default sound \"INIT STRINGS\" (the default) or a factory patch\n"
    "  --patch-file FILE   patch JSON; damaged keys fall back to the default patch\n"
    "  --notes LIST        MIDI notes 0-127 held from the start, comma-separated\n"
    "  --velocity V        velocity of --notes, 1-127 (default 100)\n"
    "  --hold SECONDS      how long --notes are held (default 3/4 of the length)\n"
    "  --midi FILE         Standard MIDI File to play\n"
    "  --length SECONDS    length of the render, at most 3600 (default 4, or the MIDI file + 2)\n"
    "  --rate HZ           sample rate, 8000-384000 (default 48000)\n"
    "  --tempo BPM         host tempo for the arpeggiator, 20-999 (default 120)\n"
    "  --block FRAMES      render block size, 1-4096 (default 512)\n"
    "  --format F          float, 16 or 24 (default float)\n"
    "  --seed N            seed of the voices' random detune, so that a render repeats exactly\n"
    "  --samples DIR       folder of sample files (default: the instrument's own)\n"
    "  -o, --output FILE   the WAV file to write\n";

namespace detail
{
// Parses base 10, and only when the whole text is consumed: "12a", "+5", " 5", an empty string or
// a value past long long's range yield nullopt; "-5" parses and is left to the caller's range
// check.
inline std::optional<long long> integer(std::string_view text)
{
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// As integer, but for a double in general form, so "1e2" gives 100; "inf" and "nan" parse but are
// refused by the finiteness check.
inline std::optional<double> real(std::string_view text)
{
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(v))
        return std::nullopt;
    return v;
}
} // namespace detail

// Options, or an error message of one line.
struct Parsed
{
    Options options;
    // Empty on success; when set, options holds whatever was stored before the failing argument.
    std::string error;
};

inline Parsed parseRenderOptions(const std::vector<std::string_view>& args)
{
    Parsed p;
    Options& o = p.options;
    // Stores the message and returns a copy of p, so each failure path ends the parse in one
    // return.
    auto fail = [&p](std::string message)
    {
        p.error = std::move(message);
        return p;
    };
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string_view flag = args[i];
        if (flag == "-h" || flag == "--help")
        {
            o.help = true;
            return p;
        }
        // Every non-help argument takes the next one as its value: a lone last "--rate" gives
        // "--rate needs a value" and a lone "x" gives "x: unexpected argument"; a stray word
        // earlier on is read as a flag and ends in "unknown option".
        if (i + 1 >= args.size())
            return fail(std::string(flag) +
                        (flag.starts_with("-") ? " needs a value" : ": unexpected argument"));
        const std::string_view value = args[++i];
        const std::string quoted = std::string(flag) + " \"" + std::string(value) + "\"";

        if (flag == "--patch")
            o.patchName = std::string(value);
        else if (flag == "--patch-file")
            o.patchFile = std::string(value);
        else if (flag == "--midi")
            o.midiFile = std::string(value);
        else if (flag == "--samples")
            o.samplesFolder = std::string(value);
        else if (flag == "-o" || flag == "--output")
            o.output = std::string(value);
        else if (flag == "--notes")
        {
            // A repeated --notes replaces the earlier list instead of adding to it.
            o.notes.clear();
            std::string_view rest = value;
            while (true)
            {
                const auto comma = rest.find(',');
                // substr with npos takes the rest; an empty item, as in "60,,64" or "60,", fails
                // to parse and ends the parse.
                const auto note = detail::integer(rest.substr(0, comma));
                if (!note || *note < 0 || *note > 127)
                    return fail(quoted + ": notes are MIDI numbers 0-127 separated by commas");
                o.notes.push_back(static_cast<int>(*note));
                // Checked after the push, so the 129th note fails; repeated notes count, so
                // "60,60" holds two entries.
                if (o.notes.size() > 128) return fail(quoted + ": at most 128 notes");
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
        }
        else if (flag == "--velocity")
        {
            const auto v = detail::integer(value);
            if (!v || *v < 1 || *v > 127) return fail(quoted + ": velocity is 1-127");
            o.velocity = static_cast<int>(*v);
        }
        else if (flag == "--hold" || flag == "--length")
        {
            const auto v = detail::real(value);
            // --hold may be 0 while --length must be above 0: "--length 0" fails with "seconds up
            // to 3600, above 0".
            if (!v || *v < 0.0 || *v > maxLengthSeconds || (flag == "--length" && *v <= 0.0))
                return fail(quoted + ": seconds up to 3600" + (flag == "--length" ? ", above 0" : ""));
            (flag == "--hold" ? o.hold : o.length) = *v;
        }
        else if (flag == "--rate")
        {
            const auto v = detail::integer(value);
            if (!v || *v < 8000 || *v > 384000) return fail(quoted + ": sample rate is 8000-384000 Hz");
            o.sampleRate = static_cast<int>(*v);
        }
        else if (flag == "--block")
        {
            const auto v = detail::integer(value);
            if (!v || *v < 1 || *v > 4096) return fail(quoted + ": block size is 1-4096 frames");
            o.blockFrames = static_cast<int>(*v);
        }
        else if (flag == "--tempo")
        {
            const auto v = detail::real(value);
            if (!v || *v < 20.0 || *v > 999.0) return fail(quoted + ": tempo is 20-999 BPM");
            o.tempo = *v;
        }
        else if (flag == "--seed")
        {
            const auto v = detail::integer(value);
            // The value is read as long long, so the largest seed is that type's maximum; anything
            // larger fails as unparsable.
            if (!v || *v < 0) return fail(quoted + ": seed is a whole number from 0");
            o.seed = static_cast<std::uint64_t>(*v);
        }
        else if (flag == "--format")
        {
            if (value == "float")
                o.format = SampleFormat::float32;
            else if (value == "16")
                o.format = SampleFormat::pcm16;
            else if (value == "24")
                o.format = SampleFormat::pcm24;
            else
                return fail(quoted + ": format is float, 16 or 24");
        }
        else
            return fail("unknown option " + std::string(flag) + " (see --help)");
    }
    // These run only after every pair is read, in this order, so the first broken rule gives the
    // message: --notes with --midi and no -o reports the conflict, not the missing output.
    if (o.patchName && o.patchFile) return fail("give --patch or --patch-file, not both");
    if (o.midiFile && !o.notes.empty()) return fail("give --notes or --midi, not both");
    if (!o.midiFile && o.notes.empty()) return fail("nothing to play: give --notes or --midi");
    // --hold only goes with held notes, so it is refused alongside a MIDI file.
    if (o.midiFile && o.hold) return fail("--hold is for --notes only");
    if (o.output.empty()) return fail("no output file: give -o FILE");
    return p;
}

} // namespace q51::render
