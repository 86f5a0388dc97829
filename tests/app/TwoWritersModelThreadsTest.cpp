// Two instances on one home, driven the way players drive them: seeded random sequences of saves,
// renames by saving, deletes, pattern imports, memory stores and restarts, spread over two
// controllers in one process and over two processes. After each check step every write has
// landed and what is stored must be what a simple model says: the later change of a name, a slot
// or a memory wins, a delete sticks, and nothing either side stored is lost. A failing sequence is
// cut down to the fewest steps that still fail and printed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestHome.h"
#include "app/LayPattern.h"
#include "app/ManualMainThread.h"
#include "app/PatternMemories.h"
#include "app/SynthController.h"
#include "core/LenientDecoding.h"
#include "dsp/SynthEngine.h"
#include "platform/SettingsSuite.h"
#include "platform/WorkerPool.h"
#include "support/MidiBytes.h"

extern char** environ;

namespace q51::test
{
namespace
{
const char* const names[] = {"ALPHA", "BRAVO", "CHARLIE"};
constexpr int nameCount = 3;

enum class Kind
{
    save,    // the current sound, with a new envA, under a name
    rename,  // loads a name this side shows and saves it under another
    remove,  // deletes a name this side shows
    import,  // lays a one-note pattern file into the first free slot
    store,   // stores a one-note sequence in a memory
    restart, // every write lands, then the instance ends and starts again, importing the preset
             // and cloud folders
    land,    // this side's writes land
    check,   // every write lands; what is stored must match the model
};

struct Step
{
    Kind kind = Kind::check;
    int side = 0;
    int name = 0;  // index into names
    int other = 0; // rename: the new name; store: the memory
    int value = 0; // envA in thousandths, the pattern's key or the memory's note
};

std::string describe(const Step& s)
{
    const char side = s.side == 0 ? 'A' : 'B';
    std::ostringstream out;
    switch (s.kind)
    {
    case Kind::save:
        out << side << " saves " << names[s.name] << " envA " << s.value;
        break;
    case Kind::rename:
        out << side << " loads " << names[s.name] << ", saves it as " << names[s.other];
        break;
    case Kind::remove:
        out << side << " deletes " << names[s.name];
        break;
    case Kind::import:
        out << side << " imports a pattern of key " << s.value;
        break;
    case Kind::store:
        out << side << " stores note " << s.value << " in memory " << s.other;
        break;
    case Kind::restart:
        out << side << " restarts";
        break;
    case Kind::land:
        out << side << " lands its writes";
        break;
    case Kind::check:
        out << "check";
        break;
    }
    return out.str();
}

std::string describe(const std::vector<Step>& steps)
{
    std::string out;
    for (std::size_t i = 0; i < steps.size(); ++i)
        out += "  " + std::to_string(i + 1) + ". " + describe(steps[i]) + "\n";
    return out;
}

// A sequence of `length` steps ending in a check.
std::vector<Step> generate(unsigned seed, int length)
{
    std::mt19937 random(seed);
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // Weights of save, rename, remove, import, store, restart, land, check.
    std::discrete_distribution<int> pickKind{24, 10, 16, 12, 14, 5, 6, 13};
    std::vector<Step> steps;
    for (int i = 0; i < length - 1; ++i)
    {
        Step s;
        s.kind = static_cast<Kind>(pickKind(random));
        s.side = below(2);
        s.name = below(nameCount);
        s.other =
            s.kind == Kind::store ? below(memories::count) : (s.name + 1 + below(nameCount - 1)) % nameCount;
        s.value = s.kind == Kind::save ? 1 + i : s.kind == Kind::import ? 40 + i % 60 : 30 + i % 60;
        steps.push_back(s);
    }
    steps.push_back({});
    return steps;
}

// What a side did, for the model: whether it acted (a name it does not show is not loaded or
// deleted; a full store lays nothing), the envA it saved, the slot it laid into.
struct Done
{
    bool acted = true;
    int value = 0;
    int slot = -1;
};

constexpr auto gatherForAnHour = std::chrono::hours(1); // only the players' own acts land by themselves

// One instance in this process: a controller over the home's suites.
class Instance
{
public:
    Instance(ManualMainThread& main, WorkerPool& workers, SettingsSuite& shared, SettingsSuite& standard)
        : main_(main), workers_(workers), shared_(shared), standard_(standard)
    {
        start();
    }
    ~Instance()
    {
        controller_.reset();
        settle();
    }

    Done run(const Step& s)
    {
        auto& c = *controller_;
        switch (s.kind)
        {
        case Kind::save:
            c.setParam("envA", s.value / 1000.0);
            c.setSaveName(names[s.name]);
            c.saveCurrentPatch();
            return {true, s.value};
        case Kind::rename:
        {
            const auto* entry = shown(names[s.name]);
            if (!entry) return {false};
            const int value = static_cast<int>(std::lround(entry->envA * 1000.0));
            c.loadPatch(*entry);
            c.setSaveName(names[s.other]);
            c.saveCurrentPatch();
            return {true, value};
        }
        case Kind::remove:
            if (!shown(names[s.name])) return {false};
            c.deletePatch(names[s.name]);
            return {};
        case Kind::import:
        {
            const auto laid = layPattern(c, midi::oneNoteFile(s.value), 0);
            main_.runPending();
            if (laid.outcome != PatternLaying::Outcome::laid) return {false};
            return {true, 0, laid.slot};
        }
        case Kind::store:
            c.setStep(0, s.value);
            c.storePatternSlot(s.other);
            return {};
        case Kind::restart:
            controller_.reset();
            start();
            return {};
        case Kind::land:
        case Kind::check:
            c.flushWrites();
            return {};
        }
        return {};
    }

private:
    void settle()
    {
        workers_.drain();
        main_.runPending();
    }
    void start()
    {
        controller_ = std::make_unique<SynthController>(
            std::make_shared<SynthEngine>(), true,
            ControllerServices{main_, workers_, shared_, standard_, gatherForAnHour});
        settle(); // the preset folder joins
        controller_->importFromICloudAsync();
        settle();
    }
    const Patch* shown(const std::string& name) const
    {
        for (const auto& p : controller_->userLibrary())
            if (p.name == name) return &p;
        return nullptr;
    }

    ManualMainThread& main_;
    WorkerPool& workers_;
    SettingsSuite& shared_;
    SettingsSuite& standard_;
    std::unique_ptr<SynthController> controller_;
};

// A side of the sequence: an instance here, or one in a child process.
class Side
{
public:
    virtual ~Side() = default;
    virtual Done run(const Step& s) = 0;
};

class HereSide : public Side
{
public:
    HereSide(ManualMainThread& main, WorkerPool& workers, SettingsSuite& shared, SettingsSuite& standard)
        : instance_(main, workers, shared, standard)
    {
    }
    Done run(const Step& s) override { return instance_.run(s); }

private:
    Instance instance_;
};

// Steps go to the child as lines on its fd 3, what it did comes back on its fd 4.
class ChildSide : public Side
{
public:
    ChildSide()
    {
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 3);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 4);
        char self[] = "/proc/self/exe";
        char filter[] = "--gtest_filter=TwoWritersModel.DISABLED_Child";
        char disabled[] = "--gtest_also_run_disabled_tests";
        char* argv[] = {self, filter, disabled, nullptr};
        if (::posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        out_ = ::fdopen(toChild[1], "w");
        in_ = ::fdopen(fromChild[0], "r");
        // The child's instance has started (a start seeds patterns from the memories stored then).
        int ready = 0;
        if (in_ && std::fscanf(in_, "%d", &ready) != 1) ready = 0;
        if (ready != 1) pid_ = -1;
    }
    ~ChildSide() override
    {
        if (out_) std::fclose(out_); // the child ends at the end of its input
        if (in_) std::fclose(in_);
        if (pid_ > 0)
        {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    bool started() const { return pid_ > 0 && out_ && in_; }

    Done run(const Step& s) override
    {
        Done done{false};
        if (!started()) return done;
        std::fprintf(out_, "%d %d %d %d\n", static_cast<int>(s.kind), s.name, s.other, s.value);
        std::fflush(out_);
        int acted = 0;
        if (std::fscanf(in_, "%d %d %d", &acted, &done.value, &done.slot) != 3)
            throw std::runtime_error("the child process stopped answering");
        done.acted = acted != 0;
        return done;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    FILE* in_ = nullptr;
};

// What must be stored.
struct Model
{
    std::map<std::string, int> library; // name → envA in thousandths
    std::map<int, int> patterns;        // slot → key
    std::map<int, int> memories;        // memory → note

    void take(const Step& s, const Done& d)
    {
        if (!d.acted) return;
        switch (s.kind)
        {
        case Kind::save:
            library[names[s.name]] = d.value;
            break;
        case Kind::rename:
            library[names[s.other]] = d.value;
            break;
        case Kind::remove:
            library.erase(names[s.name]);
            break;
        case Kind::import:
            patterns[d.slot] = s.value;
            break;
        case Kind::store:
            memories[s.other] = s.value;
            break;
        default:
            break;
        }
    }
};

template <class Map> std::string show(const Map& map)
{
    std::ostringstream out;
    out << "{";
    for (const auto& [key, value] : map)
        out << " " << key << ":" << value;
    out << " }";
    return out.str();
}

// What the home holds, read as a fresh start reads it; none when it matches the model, else
// what differs.
std::optional<std::string> differences(const Model& model, SettingsSuite& shared, SettingsSuite& standard,
                                       const TestHome& home)
{
    std::string found;
    const auto text = [&](std::string_view key)
    {
        const auto bytes = shared.data(key);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    };
    std::map<std::string, int> library;
    for (const auto& p : decodePatchList(text("q51.lib")).value_or(std::vector<Patch>{}))
        if (!library.emplace(p.name, static_cast<int>(std::lround(p.envA * 1000.0))).second)
            found += "the library holds " + p.name + " twice\n";
    if (library != model.library)
        found += "library " + show(library) + ", the model says " + show(model.library) + "\n";

    std::map<int, int> patterns;
    const PatternStore reread(standard, home.documents());
    for (const auto& [key, events] : reread.patterns())
        if (!events.empty() && key.starts_with("0_"))
            patterns[std::stoi(key.substr(2))] = static_cast<int>(events.front().key);
    if (patterns != model.patterns)
        found += "patterns " + show(patterns) + ", the model says " + show(model.patterns) + "\n";

    std::map<int, int> stored;
    if (const auto memories = memories::decode(text("q51.patterns")))
        for (int i = 0; i < memories::count; ++i)
            if (const auto& m = (*memories)[static_cast<std::size_t>(i)]; m && !m->steps.empty())
                stored[i] = static_cast<int>(m->steps.front());
    if (stored != model.memories)
        found += "memories " + show(stored) + ", the model says " + show(model.memories) + "\n";
    if (found.empty()) return std::nullopt;
    return found;
}

// Runs the steps on a fresh home with side B here or in a child process; none when every check
// held, else the first failure.
std::optional<std::string> runSequence(const std::vector<Step>& steps, bool childProcess)
{
    TestHome home;
    ManualMainThread main;
    WorkerPool workers{2};
    auto shared = SettingsSuite::openGroup();
    auto standard = SettingsSuite::openStandard();
    Model model;
    std::optional<std::string> failure;
    {
        std::unique_ptr<Side> sides[2];
        sides[0] = std::make_unique<HereSide>(main, workers, *shared, *standard);
        if (childProcess)
        {
            auto child = std::make_unique<ChildSide>();
            if (!child->started()) return "the child process did not start";
            sides[1] = std::move(child);
        }
        else
            sides[1] = std::make_unique<HereSide>(main, workers, *shared, *standard);
        for (std::size_t i = 0; i < steps.size() && !failure; ++i)
        {
            const auto& s = steps[i];
            if (s.kind == Kind::check)
            {
                sides[0]->run(s);
                sides[1]->run(s);
                if (auto differs = differences(model, *shared, *standard, home))
                    failure = "at step " + std::to_string(i + 1) + ":\n" + *differs;
                continue;
            }
            if (s.kind == Kind::restart)
            {
                // A restart reads what is stored: with everything landed, the model says what that
                // is. A start that finds no recorded pattern seeds one from each filled memory.
                sides[0]->run({Kind::land});
                sides[1]->run({Kind::land});
                if (model.patterns.empty()) model.patterns = model.memories;
            }
            model.take(s, sides[s.side]->run(s));
        }
    }
    workers.drain();
    return failure;
}

// The fewest steps that still fail, with their failure: the sequence up to its failing check,
// then each step left out in turn while a failure stays. Threads' timing decides some failures,
// so the last failure seen is kept with the steps that showed it.
struct Failing
{
    std::vector<Step> steps;
    std::string failure;
};

Failing shrink(Failing failing, bool childProcess)
{
    bool smaller = true;
    while (smaller)
    {
        smaller = false;
        for (std::size_t i = 0; i + 1 < failing.steps.size(); ++i)
        {
            auto fewer = failing.steps;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            if (auto failure = runSequence(fewer, childProcess))
            {
                failing = {std::move(fewer), std::move(*failure)};
                smaller = true;
                break;
            }
        }
    }
    return failing;
}

std::vector<unsigned> seeds(unsigned first, unsigned count)
{
    std::vector<unsigned> out;
    for (unsigned s = first; s < first + count; ++s)
        out.push_back(s);
    return out;
}

void checkSeeds(std::vector<unsigned> seeds, int length, bool childProcess)
{
    // One seed to look at a failure, or more seeds for a longer hunt.
    if (const char* more = std::getenv("Q51_MODEL_SEEDS"))
        seeds = ::q51::test::seeds(seeds.front(), static_cast<unsigned>(std::atoi(more)));
    if (const char* one = std::getenv("Q51_MODEL_SEED")) seeds = {static_cast<unsigned>(std::atoi(one))};
    for (const unsigned seed : seeds)
    {
        auto steps = generate(seed, length);
        auto failure = runSequence(steps, childProcess);
        if (!failure) continue;
        // Up to the check that failed, then as few steps as still fail.
        const auto at = failure->find("at step ");
        if (at != std::string::npos)
            steps.resize(static_cast<std::size_t>(std::stoi(failure->substr(at + 8))));
        const auto shortest = shrink({std::move(steps), std::move(*failure)}, childProcess);
        ADD_FAILURE() << "seed " << seed << ", shortest failing sequence:\n"
                      << describe(shortest.steps) << shortest.failure;
        return; // one failure, shown small, is enough
    }
}

TEST(TwoWritersModel, TwoControllersInOneProcessStoreWhatTheModelSays)
{
    checkSeeds(seeds(1, 16), 24, false);
}

TEST(TwoWritersModel, TwoProcessesStoreWhatTheModelSays)
{
    checkSeeds(seeds(1001, 6), 24, true);
}

// Sequences that once failed, kept as they were cut down.
TEST(TwoWritersModel, SequencesThatOnceFailedHold)
{
    const auto save = [](int side, int name, int value) { return Step{Kind::save, side, name, 0, value}; };
    const auto import = [](int side, int key) { return Step{Kind::import, side, 0, 0, key}; };
    const std::vector<std::vector<Step>> cases = {
        // Saved and deleted on one side between two of its writes: the other side's older save
        // came back.
        {save(0, 1, 20), save(1, 1, 22), {Kind::remove, 1, 1}, {}},
        // The other side's file held a newer change of another slot: its older change of the
        // slot both laid into won.
        {import(1, 41), import(0, 42), import(1, 43), save(1, 2, 5), save(0, 0, 6), {}},
    };
    for (const auto& steps : cases)
        if (const auto failure = runSequence(steps, false)) ADD_FAILURE() << describe(steps) << *failure;
}

// Side B of the test above, in its own process over the same home: runs each step it is sent.
TEST(TwoWritersModel, DISABLED_Child)
{
    FILE* in = ::fdopen(3, "r");
    FILE* out = ::fdopen(4, "w");
    ASSERT_TRUE(in && out);
    ManualMainThread main;
    WorkerPool workers{2};
    auto shared = SettingsSuite::openGroup();
    auto standard = SettingsSuite::openStandard();
    {
        Instance instance(main, workers, *shared, *standard);
        std::fprintf(out, "1\n");
        std::fflush(out);
        int kind = 0;
        Step s;
        while (std::fscanf(in, "%d %d %d %d", &kind, &s.name, &s.other, &s.value) == 4)
        {
            s.kind = static_cast<Kind>(kind);
            const Done done = instance.run(s);
            std::fprintf(out, "%d %d %d\n", done.acted ? 1 : 0, done.value, done.slot);
            std::fflush(out);
        }
    }
    workers.drain();
}

} // namespace
} // namespace q51::test
