// Cost of an LV2 instrument in a host, by plugin URI through lilv: nanoseconds per stereo frame at
// 48 kHz, in blocks of 256 and, for the held notes, also of 32 and 64 (the host declares the block as
// its largest): no note, one held note and four held notes, each plugin in its default state. Q-51
// also plays sounds of its own (set through the shared current patch that a new instance starts
// from) beside the peer's same keys in its default state: four held keys with the arpeggiator on;
// one and four notes with vibrato (the factory lead's depth); one and four notes gliding to a new
// chord every quarter second (note-offs and note-ons in the timed blocks, for both); one and four
// notes held after such a glide, long enough to have arrived; and every factory patch with four notes. Q-51
// runs beside a peer instrument (synthv1 by default, skipped when it is not installed), block for block in
// the same loop, so that each repetition gives a ratio measured under the same load. Pin it to one core and
// take medians:
//   taskset -c 2 build/bench/Lv2Bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// Q51_BENCH_PEER sets the peer's URI ("" for none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

#include "BenchHome.h"
#include "Lv2Features.h"
#include "core/FactoryPatches.h"
#include "core/Patch.h"
#include "platform/SettingsSuite.h"
#include "unit/SharedDefaults.h"

namespace
{
constexpr double rate = 48000.0;

// The lilv world with every installed bundle and Q-51's own, and the features instruments ask for,
// for blocks of up to `block` frames.
class Host
{
public:
    explicit Host(std::uint32_t block) : block_(block), features_{rate, static_cast<std::int32_t>(block)}
    {
        world_ = lilv_world_new();
        lilv_world_load_all(world_);
        LilvNode* bundle = lilv_new_file_uri(world_, nullptr, (std::string(Q51_LV2_BUNDLE) + "/").c_str());
        lilv_world_load_bundle(world_, bundle);
        lilv_node_free(bundle);
    }
    ~Host() { lilv_world_free(world_); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    const LilvPlugin* plugin(const std::string& uri) const
    {
        LilvNode* node = lilv_new_uri(world_, uri.c_str());
        const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
        lilv_node_free(node);
        return p;
    }
    LilvWorld* world() const { return world_; }
    const LV2_Feature* const* features() const { return features_.list(); }
    std::uint32_t urid(const char* uri) { return features_.urid(uri); }
    std::uint32_t block() const { return block_; }

private:
    std::uint32_t block_;
    q51::test::Lv2Features features_;
    LilvWorld* world_ = nullptr;
};

// One running instance: control inputs at their defaults, audio and CV to buffers, every atom input
// given the block's MIDI, atom outputs given room.
class Instance
{
public:
    Instance(Host& host, const LilvPlugin* plugin) : host_(host), block_(host.block())
    {
        instance_ = lilv_plugin_instantiate(plugin, rate, host.features());
        if (!instance_) return;
        LilvWorld* w = host.world();
        LilvNode* audio = lilv_new_uri(w, LV2_CORE__AudioPort);
        LilvNode* control = lilv_new_uri(w, LV2_CORE__ControlPort);
        LilvNode* cv = lilv_new_uri(w, LV2_CORE__CVPort);
        LilvNode* atom = lilv_new_uri(w, LV2_ATOM__AtomPort);
        LilvNode* input = lilv_new_uri(w, LV2_CORE__InputPort);
        const std::uint32_t n = lilv_plugin_get_num_ports(plugin);
        controls_.assign(n, 0.0f);
        atoms_.resize(n);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            const bool in = lilv_port_is_a(plugin, port, input);
            void* where = nullptr;
            if (lilv_port_is_a(plugin, port, audio) || lilv_port_is_a(plugin, port, cv))
            {
                audio_.emplace_back(block_, 0.0f);
                where = audio_.back().data();
                if (!in) outputs_.push_back(audio_.back().data());
            }
            else if (lilv_port_is_a(plugin, port, control))
            {
                LilvNode* def = nullptr;
                lilv_port_get_range(plugin, port, &def, nullptr, nullptr);
                if (def) controls_[i] = lilv_node_as_float(def);
                lilv_node_free(def);
                where = &controls_[i];
            }
            else if (lilv_port_is_a(plugin, port, atom))
            {
                atoms_[i].assign(8192 / 8, 0);
                where = atoms_[i].data();
                (in ? atomIn_ : atomOut_).push_back(reinterpret_cast<LV2_Atom_Sequence*>(atoms_[i].data()));
            }
            lilv_instance_connect_port(instance_, i, where);
        }
        for (auto* node : {audio, control, cv, atom, input})
            lilv_node_free(node);
        lilv_instance_activate(instance_);
    }
    ~Instance()
    {
        if (!instance_) return;
        lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool valid() const { return instance_ != nullptr; }

    void noteOn(std::uint8_t note) { pending_.push_back({0x90, note, 100}); }
    void noteOff(std::uint8_t note) { pending_.push_back({0x80, note, 0}); }

    // One block; returns its duration in nanoseconds.
    double run()
    {
        for (LV2_Atom_Sequence* seq : atomIn_)
            writeSequence(seq);
        for (LV2_Atom_Sequence* seq : atomOut_)
        {
            seq->atom.size = 8192 - sizeof(LV2_Atom);
            seq->atom.type = host_.urid(LV2_ATOM__Chunk);
        }
        pending_.clear();
        const auto start = std::chrono::steady_clock::now();
        lilv_instance_run(instance_, block_);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(outputs_.front()[block_ - 1]);
        return std::chrono::duration<double, std::nano>(end - start).count();
    }

    // The loudest output sample of the last block.
    float peak() const
    {
        float p = 0.0f;
        for (const float* out : outputs_)
            for (std::uint32_t i = 0; i < block_; ++i)
                p = std::max(p, std::abs(out[i]));
        return p;
    }

private:
    struct Midi
    {
        std::uint8_t status, data1, data2;
    };

    void writeSequence(LV2_Atom_Sequence* seq)
    {
        seq->atom.type = host_.urid(LV2_ATOM__Sequence);
        seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
        seq->body.unit = 0;
        seq->body.pad = 0;
        for (const Midi& m : pending_)
        {
            auto* ev = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<std::uint8_t*>(&seq->body) +
                                                         lv2_atom_pad_size(seq->atom.size));
            ev->time.frames = 0;
            ev->body.type = host_.urid(LV2_MIDI__MidiEvent);
            ev->body.size = 3;
            auto* bytes = reinterpret_cast<std::uint8_t*>(ev + 1);
            bytes[0] = m.status;
            bytes[1] = m.data1;
            bytes[2] = m.data2;
            seq->atom.size += static_cast<std::uint32_t>(lv2_atom_pad_size(sizeof(LV2_Atom_Event) + 3));
        }
    }

    Host& host_;
    std::uint32_t block_;
    LilvInstance* instance_ = nullptr;
    std::vector<float> controls_;
    std::vector<std::vector<float>> audio_;
    std::vector<float*> outputs_;
    std::vector<std::vector<std::uint64_t>> atoms_;
    std::vector<LV2_Atom_Sequence*> atomIn_, atomOut_;
    std::vector<Midi> pending_;
};

// One host per block size, made on first use.
Host& host(std::uint32_t block)
{
    static std::map<std::uint32_t, std::unique_ptr<Host>> hosts;
    auto& h = hosts[block];
    if (!h) h = std::make_unique<Host>(block);
    return *h;
}

std::string peerUri()
{
    const char* env = std::getenv("Q51_BENCH_PEER");
    return env ? env : "http://synthv1.sourceforge.net/lv2";
}

// The shared current patch in the bench's own home, which a new Q-51 instance starts from: none
// (the default patch) or the one given.
void storeCurrentPatch(const std::optional<q51::Patch>& patch)
{
    auto suite = q51::SettingsSuite::openGroup();
    if (!patch)
    {
        suite->remove(q51::sharedKeys::current);
        return;
    }
    const auto text = patch->encode().value();
    suite->set(q51::sharedKeys::current, q51::SettingsValue(q51::Bytes(text.begin(), text.end())));
}

// What one case plays: Q-51's patch (none: the default), the held keys, and whether they glide to
// another chord every quarter second, or once before the timed blocks.
struct Play
{
    std::optional<q51::Patch> patch;
    int notes = 0;
    bool leaps = false;
    bool leapedOnce = false;
    std::uint32_t block = 256;
};

// The keys of the chord, and of the chord the leaping cases move to and back from.
constexpr std::uint8_t chord[] = {48, 55, 60, 64};
constexpr std::uint8_t otherChord[] = {53, 60, 65, 69};

// Each iteration runs one block of Q-51 and one of the peer; the counters are nanoseconds per frame
// of each and their ratio for this repetition.
void run(benchmark::State& state, const Play& play)
{
    storeCurrentPatch(play.patch);
    Host& h = host(play.block);
    const LilvPlugin* q51 = h.plugin(Q51_LV2_URI);
    const std::string peerName = peerUri();
    const LilvPlugin* peerPlugin = peerName.empty() ? nullptr : h.plugin(peerName);
    if (!q51)
    {
        state.SkipWithError("Q-51's LV2 bundle is not built");
        return;
    }
    std::vector<std::unique_ptr<Instance>> instances;
    instances.push_back(std::make_unique<Instance>(h, q51));
    if (peerPlugin) instances.push_back(std::make_unique<Instance>(h, peerPlugin));
    for (auto& i : instances)
    {
        if (!i->valid())
        {
            state.SkipWithError("an instance did not start");
            return;
        }
        for (int n = 0; n < play.notes; ++n)
            i->noteOn(chord[n]);
        // Past the attack, so that held notes are in their sustain.
        for (std::uint32_t b = 0; b < 400 * 256 / play.block; ++b)
            i->run();
        // To the other chord, and four seconds for the glide to arrive.
        if (play.leapedOnce)
        {
            for (int n = 0; n < play.notes; ++n)
            {
                i->noteOff(chord[n]);
                i->noteOn(otherChord[n]);
            }
            for (std::uint32_t b = 0; b < 750 * 256 / play.block; ++b)
                i->run();
        }
        if (play.notes > 0 && i->peak() == 0.0f) state.SkipWithError("a held note is silent");
    }
    // A leap every quarter second: the sounding chord's keys up, the other's down.
    const std::uint32_t blocksPerLeap = static_cast<std::uint32_t>(rate / 4.0) / play.block;
    std::uint32_t untilLeap = blocksPerLeap;
    bool other = false;
    std::vector<double> ns(instances.size(), 0.0);
    for (auto _ : state)
    {
        if (play.leaps && --untilLeap == 0)
        {
            untilLeap = blocksPerLeap;
            for (auto& i : instances)
                for (int n = 0; n < play.notes; ++n)
                {
                    i->noteOff(other ? otherChord[n] : chord[n]);
                    i->noteOn(other ? chord[n] : otherChord[n]);
                }
            other = !other;
        }
        for (std::size_t i = 0; i < instances.size(); ++i)
            ns[i] += instances[i]->run();
    }
    const double frames = static_cast<double>(state.iterations()) * play.block;
    state.counters["q51_ns_per_frame"] = ns[0] / frames;
    if (instances.size() > 1)
    {
        state.counters["peer_ns_per_frame"] = ns[1] / frames;
        state.counters["peer_over_q51"] = ns[1] / ns[0];
    }
    const std::string label = instances.size() > 1 ? "peer " + peerName : "no peer installed";
    state.SetLabel(play.patch ? play.patch->name + ", " + label : label);
}

q51::Patch defaultWith(void (*edit)(q51::Patch&))
{
    q51::Patch p;
    edit(p);
    return p;
}

// The factory lead's vibrato depth at a middling rate.
q51::Patch vibrato()
{
    return defaultWith(
        [](q51::Patch& p)
        {
            p.name = "VIBRATO";
            p.dcoLfo = 0.12;
            p.lfoRate = 0.55;
        });
}

// A glide that takes about a quarter second to arrive.
q51::Patch glide()
{
    return defaultWith(
        [](q51::Patch& p)
        {
            p.name = "GLIDE";
            p.glide = 0.3;
        });
}

q51::Patch arpeggiated()
{
    return defaultWith(
        [](q51::Patch& p)
        {
            p.name = "ARPEGGIATOR";
            p.arpOn = 1;
        });
}

std::uint32_t blockArg(const benchmark::State& state)
{
    return static_cast<std::uint32_t>(state.range(0));
}

void Idle(benchmark::State& state)
{
    run(state, {.patch = std::nullopt, .block = blockArg(state)});
}
void OneNote(benchmark::State& state)
{
    run(state, {.patch = std::nullopt, .notes = 1, .block = blockArg(state)});
}
void FourNotes(benchmark::State& state)
{
    run(state, {.patch = std::nullopt, .notes = 4, .block = blockArg(state)});
}
void FourNotesArpeggiated(benchmark::State& state)
{
    run(state, {.patch = arpeggiated(), .notes = 4, .block = blockArg(state)});
}
void OneNoteVibrato(benchmark::State& state)
{
    run(state, {.patch = vibrato(), .notes = 1, .block = blockArg(state)});
}
void FourNotesVibrato(benchmark::State& state)
{
    run(state, {.patch = vibrato(), .notes = 4, .block = blockArg(state)});
}
void OneNoteGlide(benchmark::State& state)
{
    run(state, {.patch = glide(), .notes = 1, .leaps = true, .block = blockArg(state)});
}
void FourNotesGlide(benchmark::State& state)
{
    run(state, {.patch = glide(), .notes = 4, .leaps = true, .block = blockArg(state)});
}
void OneNoteAfterGlide(benchmark::State& state)
{
    run(state, {.patch = glide(), .notes = 1, .leapedOnce = true, .block = blockArg(state)});
}
void FourNotesAfterGlide(benchmark::State& state)
{
    run(state, {.patch = glide(), .notes = 4, .leapedOnce = true, .block = blockArg(state)});
}
// The argument is the patch's place in the factory list.
void FactoryFourNotes(benchmark::State& state)
{
    const auto& patches = q51::factoryPatches().patches;
    run(state, {.patch = patches.at(static_cast<std::size_t>(state.range(0))), .notes = 4});
}
BENCHMARK(Idle)->Arg(256)->MinTime(0.5);
BENCHMARK(OneNote)->Arg(32)->Arg(64)->Arg(256)->MinTime(0.5);
BENCHMARK(FourNotes)->Arg(32)->Arg(64)->Arg(256)->MinTime(0.5);
BENCHMARK(FourNotesArpeggiated)->Arg(256)->MinTime(0.5);
BENCHMARK(OneNoteVibrato)->Arg(32)->Arg(64)->Arg(256)->MinTime(0.5);
BENCHMARK(FourNotesVibrato)->Arg(32)->Arg(64)->Arg(256)->MinTime(0.5);
BENCHMARK(OneNoteGlide)->Arg(256)->MinTime(0.5);
BENCHMARK(FourNotesGlide)->Arg(256)->MinTime(0.5);
BENCHMARK(OneNoteAfterGlide)->Arg(256)->MinTime(0.5);
BENCHMARK(FourNotesAfterGlide)->Arg(256)->MinTime(0.5);
BENCHMARK(FactoryFourNotes)
    ->DenseRange(0, static_cast<int>(q51::factoryPatches().patches.size()) - 1)
    ->MinTime(0.5);

// The instrument must not read or change the user's own settings: it gets a home of its own, one
// per run, so that two runs at once don't set up each other's shared patch. A peer built on a
// widget toolkit may want a display at start-up; it gets an off-screen one.
const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();
const q51::bench::ScratchHome home("q51-lv2-bench-");
} // namespace
