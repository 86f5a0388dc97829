// Cost of an LV2 instrument in a host, by plugin URI through lilv: nanoseconds per stereo frame at
// 48 kHz in blocks of 256, with no note, one held note and four held notes, each plugin in its
// default state; and four held keys with Q-51's arpeggiator on (set through the shared current
// patch that a new instance starts from) beside the peer's four held notes. Q-51 runs beside a peer
// instrument (synthv1 by default, skipped when it is not installed), block for block in the same loop, so
// that each repetition gives a ratio measured under the same load. Pin it to one core and take medians:
//   taskset -c 2 build/bench/Lv2Bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// Q51_BENCH_PEER sets the peer's URI ("" for none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

#include "BenchHome.h"
#include "Lv2Features.h"
#include "core/Patch.h"
#include "platform/SettingsSuite.h"
#include "unit/SharedDefaults.h"

namespace
{
constexpr double rate = 48000.0;
constexpr std::uint32_t block = 256;

// The lilv world with every installed bundle and Q-51's own, and the features instruments ask for.
class Host
{
public:
    Host()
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

private:
    q51::test::Lv2Features features_{rate, static_cast<std::int32_t>(block)};
    LilvWorld* world_ = nullptr;
};

// One running instance: control inputs at their defaults, audio and CV to buffers, every atom input
// given the block's MIDI, atom outputs given room.
class Instance
{
public:
    Instance(Host& host, const LilvPlugin* plugin) : host_(host)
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
                audio_.emplace_back(block, 0.0f);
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
        lilv_instance_run(instance_, block);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(outputs_.front()[block - 1]);
        return std::chrono::duration<double, std::nano>(end - start).count();
    }

    // The loudest output sample of the last block.
    float peak() const
    {
        float p = 0.0f;
        for (const float* out : outputs_)
            for (std::uint32_t i = 0; i < block; ++i)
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
    LilvInstance* instance_ = nullptr;
    std::vector<float> controls_;
    std::vector<std::vector<float>> audio_;
    std::vector<float*> outputs_;
    std::vector<std::vector<std::uint64_t>> atoms_;
    std::vector<LV2_Atom_Sequence*> atomIn_, atomOut_;
    std::vector<Midi> pending_;
};

Host& host()
{
    static Host h;
    return h;
}

std::string peerUri()
{
    const char* env = std::getenv("Q51_BENCH_PEER");
    return env ? env : "http://synthv1.sourceforge.net/lv2";
}

// The shared current patch in the bench's own home, which a new Q-51 instance starts from: none
// (the default patch), or the default patch with the arpeggiator on.
void storeCurrentPatch(bool arpeggiated)
{
    auto suite = q51::SettingsSuite::openGroup();
    if (!arpeggiated)
    {
        suite->remove(q51::sharedKeys::current);
        return;
    }
    q51::Patch patch;
    patch.arpOn = 1;
    const auto text = patch.encode().value();
    suite->set(q51::sharedKeys::current, q51::SettingsValue(q51::Bytes(text.begin(), text.end())));
}

// Each iteration runs one block of Q-51 and one of the peer; the counters are nanoseconds per frame
// of each and their ratio for this repetition.
void run(benchmark::State& state, int notes, bool arpeggiated = false)
{
    storeCurrentPatch(arpeggiated);
    const LilvPlugin* q51 = host().plugin(Q51_LV2_URI);
    const std::string peerName = peerUri();
    const LilvPlugin* peerPlugin = peerName.empty() ? nullptr : host().plugin(peerName);
    if (!q51)
    {
        state.SkipWithError("Q-51's LV2 bundle is not built");
        return;
    }
    std::vector<std::unique_ptr<Instance>> instances;
    instances.push_back(std::make_unique<Instance>(host(), q51));
    if (peerPlugin) instances.push_back(std::make_unique<Instance>(host(), peerPlugin));
    for (auto& i : instances)
    {
        if (!i->valid())
        {
            state.SkipWithError("an instance did not start");
            return;
        }
        static constexpr std::uint8_t chord[] = {48, 55, 60, 64};
        for (int n = 0; n < notes; ++n)
            i->noteOn(chord[n]);
        // Past the attack, so that held notes are in their sustain.
        for (int b = 0; b < 400; ++b)
            i->run();
        if (notes > 0 && i->peak() == 0.0f) state.SkipWithError("a held note is silent");
    }
    std::vector<double> ns(instances.size(), 0.0);
    for (auto _ : state)
        for (std::size_t i = 0; i < instances.size(); ++i)
            ns[i] += instances[i]->run();
    const double frames = static_cast<double>(state.iterations()) * block;
    state.counters["q51_ns_per_frame"] = ns[0] / frames;
    if (instances.size() > 1)
    {
        state.counters["peer_ns_per_frame"] = ns[1] / frames;
        state.counters["peer_over_q51"] = ns[1] / ns[0];
    }
    state.SetLabel(instances.size() > 1 ? "peer " + peerName : "no peer installed");
}

void Idle(benchmark::State& state)
{
    run(state, 0);
}
void OneNote(benchmark::State& state)
{
    run(state, 1);
}
void FourNotes(benchmark::State& state)
{
    run(state, 4);
}
void FourNotesArpeggiated(benchmark::State& state)
{
    run(state, 4, true);
}
BENCHMARK(Idle)->MinTime(0.5);
BENCHMARK(OneNote)->MinTime(0.5);
BENCHMARK(FourNotes)->MinTime(0.5);
BENCHMARK(FourNotesArpeggiated)->MinTime(0.5);

// The instrument must not read or change the user's own settings: it gets a home of its own, one
// per run, so that two runs at once don't set up each other's shared patch. A peer built on a
// widget toolkit may want a display at start-up; it gets an off-screen one.
const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();
const q51::bench::ScratchHome home("q51-lv2-bench-");
} // namespace
