// Headless host: loads the audio unit with a patch, plays a note list or a Standard MIDI File
// through its render block and writes the output as a stereo WAV file.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/FactoryPatches.h"
#include "core/LenientDecoding.h"
#include "tools/MidiFileEvents.h"
#include "tools/RenderOptions.h"
#include "tools/WavFileWriter.h"
#include "unit/Q51AudioUnit.h"
#include "unit/SampleFiles.h"

namespace fs = std::filesystem;
using namespace q51;

namespace
{
struct Failure
{
    std::string message;
};

// Bytes of a regular file of at most `limit` bytes (a FIFO or device would never end).
std::string readSmallFile(const std::string& path, std::uintmax_t limit)
{
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) throw Failure{path + ": no such file"};
    if (!fs::is_regular_file(status)) throw Failure{path + ": not a regular file"};
    const auto size = fs::file_size(path, ec);
    if (ec || size > limit) throw Failure{path + ": file is too large"};
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) throw Failure{path + ": can't read the file"};
    return bytes;
}

Patch choosePatch(const render::Options& o)
{
    if (o.patchFile)
    {
        const auto text = readSmallFile(*o.patchFile, 1u << 20);
        auto patch = decodePatchLeniently(text);
        if (!patch) throw Failure{*o.patchFile + ": not a patch (a JSON object is expected)"};
        return *patch;
    }
    // The instrument's default sound is no factory patch, but it is a sound a player can name.
    const Patch defaultSound;
    if (!o.patchName) return defaultSound;
    const std::string& name = *o.patchName;
    auto folded = [](std::string_view s)
    {
        std::string r(s);
        for (char& c : r)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return r;
    };
    // The factory patches, then the default sound: the first whose name `same` takes.
    const auto find = [&defaultSound](const auto& same) -> const Patch*
    {
        for (const auto& p : factoryPatches().patches)
            if (same(p.name)) return &p;
        return same(defaultSound.name) ? &defaultSound : nullptr;
    };
    if (const auto* p = find([&](const std::string& n) { return n == name; })) return *p;
    if (const auto* p =
            find([&, wanted = folded(name)](const std::string& n) { return folded(n) == wanted; }))
        return *p;
    throw Failure{"no sound named \"" + name + "\": give \"" + defaultSound.name +
                  "\" or a factory patch (q51-patches lists them)"};
}

// A MIDI message at a frame of the render.
struct TimedMessage
{
    std::int64_t frame;
    host::RenderEvent event;
};

std::vector<TimedMessage> schedule(const render::Options& o, double& lengthSeconds)
{
    std::vector<TimedMessage> out;
    const double rate = o.sampleRate;
    if (o.midiFile)
    {
        const auto bytes = readSmallFile(*o.midiFile, smf::maxFileBytes);
        const auto result =
            midifile::read(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        if (!result.error.empty()) throw Failure{*o.midiFile + ": " + result.error};
        // A file without a note would render silence and call it a render.
        const bool anyNote =
            std::any_of(result.events.begin(), result.events.end(),
                        [](const auto& e) { return (e.status & 0xF0) == 0x90 && e.data2 > 0; });
        if (!anyNote) throw Failure{*o.midiFile + ": no notes (the file starts no note)"};
        const double last = result.events.empty() ? 0.0 : result.events.back().seconds;
        lengthSeconds = o.length.value_or(std::min(last + render::midiTailSeconds, render::maxLengthSeconds));
        for (const auto& e : result.events)
        {
            if (e.seconds >= lengthSeconds) break;
            out.push_back(
                {std::llround(e.seconds * rate), host::RenderEvent::midiEvent(e.status, e.data1, e.data2)});
        }
        return out;
    }
    lengthSeconds = o.length.value_or(render::defaultLengthSeconds);
    const double hold = o.hold.value_or(0.75 * lengthSeconds);
    for (int note : o.notes)
        out.push_back({0, host::RenderEvent::midiEvent(0x90, static_cast<std::uint8_t>(note),
                                                       static_cast<std::uint8_t>(o.velocity))});
    if (hold < lengthSeconds)
        for (int note : o.notes)
            out.push_back({std::llround(hold * rate),
                           host::RenderEvent::midiEvent(0x80, static_cast<std::uint8_t>(note), 0)});
    return out;
}

// The unit follows the shared current patch of the user's settings; a render must play exactly
// the patch it was given. So the unit runs in an empty home of its own whose "Samples" folder
// points at the real one. Set up before any thread starts, since it changes the environment.
class IsolatedHome
{
public:
    explicit IsolatedHome(const fs::path& samples)
    {
        std::string pattern = (fs::temp_directory_path() / "q51-render-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw Failure{"can't make a temporary folder: " + std::string(std::strerror(errno))};
        home_ = pattern;
        std::error_code ec;
        fs::create_directories(home_ / "group", ec);
        fs::create_directory_symlink(fs::absolute(samples, ec), home_ / "group" / "Samples", ec);
        ::setenv("Q51_HOME", home_.c_str(), 1);
    }
    ~IsolatedHome()
    {
        std::error_code ec;
        fs::remove_all(home_, ec); // removes the link, not what it points at
    }
    IsolatedHome(const IsolatedHome&) = delete;
    IsolatedHome& operator=(const IsolatedHome&) = delete;

private:
    fs::path home_;
};

// What the sample voice would play is missing: the voices play the oscillators instead, as in
// the instrument, and the render goes on. Said on stderr, since a render that sounds wrong
// without a word is hard to trace.
void warnOfAMissingSample(const Patch& patch, const fs::path& samplesFolder)
{
    if (patch.smpOn.value_or(0) != 1) return;
    if (!patch.smpName || patch.smpName->empty())
    {
        std::fprintf(stderr,
                     "q51-render: warning: the sample voice is on but \"%s\" names no sample; "
                     "the oscillators play instead\n",
                     patch.name.c_str());
        return;
    }
    auto file = sampleFileURL(*patch.smpName);
    if (file) file = samplesFolder / file->filename();
    if (file && loadSampleFile(*file)) return;
    const std::string where = file ? file->string() : "\"" + *patch.smpName + "\" (not a file name)";
    std::fprintf(stderr, "q51-render: warning: the sample %s can't be read; the oscillators play instead\n",
                 where.c_str());
}

// Host position, advanced by the render loop; the unit asks for it on the same thread.
struct HostClock
{
    double tempo = 120.0;
    double rate = 48000.0;
    std::int64_t frame = 0;
    double beat() const { return static_cast<double>(frame) / rate * tempo / 60.0; }
};

void renderToFile(const render::Options& o, const Patch& patch, const std::vector<TimedMessage>& messages,
                  std::int64_t totalFrames, render::Container container)
{
    host::Error error;
    auto unit = Q51AudioUnit::create(&error);
    if (!unit) throw Failure{"the instrument can't start: " + error.message};
    if (auto failure = unit->outputBus().setFormat({static_cast<double>(o.sampleRate), 2}))
        throw Failure{"the instrument can't render at " + std::to_string(o.sampleRate) +
                      " Hz: " + failure->message};
    if (auto failure = unit->setMaximumFramesToRender(static_cast<std::uint32_t>(o.blockFrames)))
        throw Failure{"the instrument refuses the block size: " + failure->message};

    auto clock = std::make_shared<HostClock>();
    clock->tempo = o.tempo;
    clock->rate = o.sampleRate;
    unit->setMusicalContextBlock(
        [clock](double* tempo, double*, std::int64_t*, double* beat, std::int64_t*, double*)
        {
            if (tempo) *tempo = clock->tempo;
            if (beat) *beat = clock->beat();
            return true;
        });
    unit->setTransportStateBlock(
        [clock](host::TransportStateFlags* flags, double* position, double*, double*)
        {
            if (flags) *flags = host::TransportStateFlags::moving;
            if (position) *position = static_cast<double>(clock->frame);
            return true;
        });

    const auto json = patch.encode();
    if (!json) throw Failure{"the patch can't be encoded"};
    host::StateDictionary state = unit->fullState();
    state.insert_or_assign(std::string(Q51AudioUnit::stateKey), host::Bytes(json->begin(), json->end()));
    unit->setFullState(state);
    if (o.seed) unit->engine().seedDrift(*o.seed);
    if (auto failure = unit->allocateRenderResources())
        throw Failure{"the instrument can't allocate: " + failure->message};
    auto renderBlock = unit->renderBlock();

    std::string writeError;
    auto file = render::WavFileWriter::create(o.output, o.sampleRate, o.format, container, writeError);
    if (!file) throw Failure{writeError};

    const auto block = static_cast<std::int64_t>(o.blockFrames);
    constexpr std::size_t maxEventsPerCall = 256; // the engine takes a bounded number per block
    std::vector<float> left(static_cast<std::size_t>(block)), right(static_cast<std::size_t>(block));
    std::vector<float> interleaved(static_cast<std::size_t>(block) * 2);
    std::vector<host::RenderEvent> events;
    events.reserve(maxEventsPerCall);
    std::size_t next = 0;
    while (clock->frame < totalFrames)
    {
        // Events at or before this frame go at the top of the call; the call ends at the next one.
        events.clear();
        while (next < messages.size() && messages[next].frame <= clock->frame &&
               events.size() < maxEventsPerCall)
            events.push_back(messages[next++].event);
        std::int64_t frames = std::min(block, totalFrames - clock->frame);
        if (next < messages.size())
            frames = std::clamp<std::int64_t>(messages[next].frame - clock->frame, 1, frames);

        host::AudioBuffer buffers[2] = {
            {1, static_cast<std::uint32_t>(frames * 4), left.data()},
            {1, static_cast<std::uint32_t>(frames * 4), right.data()},
        };
        const auto status =
            renderBlock(static_cast<std::uint32_t>(frames), host::AudioBufferList(buffers, 2), events);
        if (status != host::noErr)
            throw Failure{"the instrument failed to render (status " + std::to_string(status) + ")"};
        for (std::int64_t i = 0; i < frames; ++i)
        {
            interleaved[static_cast<std::size_t>(2 * i)] = buffers[0].data[i];
            interleaved[static_cast<std::size_t>(2 * i + 1)] = buffers[1].data[i];
        }
        if (!file->write(interleaved.data(), frames))
            throw Failure{"can't write " + o.output + ": " + std::strerror(errno)};
        clock->frame += frames;
    }
    unit->deallocateRenderResources();
    if (!file->commit(writeError)) throw Failure{writeError};
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const auto parsed = render::parseRenderOptions(args);
    if (!parsed.error.empty())
    {
        std::fprintf(stderr, "q51-render: %s\n", parsed.error.c_str());
        return 2;
    }
    const auto& o = parsed.options;
    if (o.help)
    {
        std::fputs(render::usage.data(), stdout);
        return 0;
    }
    try
    {
        const Patch patch = choosePatch(o);
        double lengthSeconds = 0.0;
        const auto messages = schedule(o, lengthSeconds);
        const auto totalFrames = static_cast<std::int64_t>(std::llround(lengthSeconds * o.sampleRate));
        if (totalFrames < 1) throw Failure{"nothing to render: the length is under one frame"};
        std::error_code ec;
        if (fs::is_directory(o.output, ec)) throw Failure{o.output + ": is a folder"};

        const fs::path samples = o.samplesFolder ? fs::path(*o.samplesFolder) : samplesFolderURL();
        warnOfAMissingSample(patch, samples);
        const IsolatedHome home(samples);
        const auto container = render::containerFor(totalFrames, o.format);
        renderToFile(o, patch, messages, totalFrames, container);
        const bool rf64 = container == render::Container::rf64;
        std::printf("wrote %s%s: \"%s\", %lld frames at %d Hz\n", o.output.c_str(),
                    rf64 ? " (RF64: past the 4 GB a WAV can hold)" : "", patch.name.c_str(),
                    static_cast<long long>(totalFrames), o.sampleRate);
        return 0;
    }
    catch (const Failure& f)
    {
        std::fprintf(stderr, "q51-render: %s\n", f.message.c_str());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "q51-render: %s\n", e.what());
    }
    return 1;
}
