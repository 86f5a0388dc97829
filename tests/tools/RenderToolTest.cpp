/*
 * Runs the built q51-render and q51-patches programs as child processes and checks the WAV files,
 * exit codes and one-line messages they give. Each test gets a fresh scratch folder named after it
 * and points Q51_HOME inside it, and the spawned tools inherit that through environ. The cases
 * cover every factory patch, rates, formats and block sizes, seeded repeatability, MIDI and
 * patch-file input, the sample voice, refused input that must leave files alone, the patch
 * listing, and each tool command the README prints, run exactly as written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include "core/FactoryPatches.h"

namespace fs = std::filesystem;

// posix_spawn is handed this environment, which is how the Q51_HOME set in SetUp reaches every
// child.
extern char** environ;

namespace
{
struct ToolRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

struct Audio
{
    int channels = 0;
    int rate = 0;
    // Each frame holds `channels` values, so n stereo frames are 2n samples and a range of frames
    // maps to twice that range of samples.
    std::vector<float> samples; // interleaved
};

class RenderTool : public ::testing::Test
{
protected:
    fs::path dir;

    void SetUp() override
    {
        const char* tmp = std::getenv("Q51_TEST_TMP");
        // Under Q51_TEST_TMP when that is set, else the build's default folder; the test name
        // keeps tests apart.
        dir = fs::path(tmp ? tmp : Q51_TOOLS_TEST_TMP) /
              ("render-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The tool must never see the user's own folders.
        ::setenv("Q51_HOME", (dir / "home").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a program (no shell) in `cwd`, collecting what it prints. Its output goes to files
    // beside the scratch folder, so that the folder holds only what the program wrote.
    ToolRun run(std::vector<std::string> all, const fs::path& cwd)
    {
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Named from the folder's path plus a suffix, these files sit beside the scratch folder
        // rather than in it, so expectFolderHolds never counts them.
        const auto outPath = fs::path(dir.string() + ".stdout");
        const auto errPath = fs::path(dir.string() + ".stderr");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The child runs in cwd, so relative paths on its command line, such as the README's
        // output names, resolve inside the scratch folder.
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        pid_t pid = 0;
        ToolRun result;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        {
            int status = 0;
            waitpid(pid, &status, 0);
            // Death by a signal reads as 128 plus the signal, as a shell reports it; a failed
            // spawn leaves -1.
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        const auto slurp = [](const fs::path& path)
        {
            std::ifstream in(path);
            std::string text(std::istreambuf_iterator<char>(in), {});
            fs::remove(path);
            return text;
        };
        result.out = slurp(outPath);
        result.err = slurp(errPath);
        return result;
    }

    // Runs q51-render with `args`.
    ToolRun render(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {Q51_RENDER_TOOL};
        all.insert(all.end(), args.begin(), args.end());
        return run(all, dir);
    }

    static Audio read(const fs::path& path)
    {
        Audio a;
        SF_INFO info = {};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        // A file that can't be opened gives zero channels and no samples, so the checks on it fail
        // instead of the read going wrong.
        if (!f) return a;
        a.channels = info.channels;
        a.rate = info.samplerate;
        // Room for every frame of every channel, filled interleaved by one read.
        a.samples.resize(static_cast<size_t>(info.frames * info.channels));
        sf_readf_float(f, a.samples.data(), info.frames);
        sf_close(f);
        return a;
    }

    static void write(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Only the named files are in the folder: no temporary or half-written file stays behind.
    void expectFolderHolds(std::vector<std::string> names)
    {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != "home") found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(found, names);
    }
};

// Root mean square of samples from up to to. Samples past the buffer count as zero, since the loop
// stops at the size but the divisor stays to - from; the divisor is at least 1, so an empty range
// gives 0.
double rms(const Audio& a, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to && i < a.samples.size(); ++i)
        sum += double(a.samples[i]) * a.samples[i];
    return std::sqrt(sum / double(std::max<size_t>(1, to - from)));
}

void expectSound(const Audio& a, int rate, size_t frames, const std::string& what)
{
    ASSERT_EQ(a.channels, 2) << what;
    EXPECT_EQ(a.rate, rate) << what;
    // As an ASSERT in a helper, a wrong length returns from expectSound alone, before the sample
    // loop and level check run on the wrong data.
    ASSERT_EQ(a.samples.size(), frames * 2) << what;
    size_t bad = 0, over = 0;
    for (float v : a.samples)
    {
        bad += !std::isfinite(v);
        over += std::fabs(v) > 1.0f;
    }
    EXPECT_EQ(bad, 0u) << what << ": samples that are not numbers";
    EXPECT_EQ(over, 0u) << what << ": samples beyond full scale";
    // Over interleaved stereo, the first half of the samples is the first half of the time, which
    // each caller arranges to be while notes are held.
    EXPECT_GT(rms(a, 0, a.samples.size() / 2), 1.0e-3) << what << ": silent while the notes are held";
}

// A format-0 file at 96 ticks per quarter (120 BPM): C major triad for one beat, then a G.
std::string smallMidiFile()
{
    // The track chunk declares 36 bytes of body, the three rows of events below, the last ending
    // with the end-of-track meta.
    const unsigned char bytes[] = {'M',  'T',  'h', 'd', 0,    0,    0,  6,   0,    0,    0,    1,   0, 96, //
                                   'M',  'T',  'r', 'k', 0,    0,    0,  36,                                //
                                   0x00, 0x90, 60,  100, 0x00, 0x90, 64, 100, 0x00, 0x90, 67,   100,        //
                                   0x60, 0x80, 60,  0,   0x00, 0x80, 64, 0,   0x00, 0x80, 67,   0,          //
                                   0x00, 0x90, 67,  90,  0x60, 0x80, 67, 0,   0x00, 0xFF, 0x2F, 0x00};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}
} // namespace

TEST_F(RenderTool, EveryFactoryPatchRendersAChordCleanly)
{
    for (const auto& patch : q51::factoryPatches().patches)
    {
        const auto out = dir / "chord.wav";
        // Two seconds at the default 48 kHz make the 96000 frames expectSound checks.
        const auto run = render({"--patch", patch.name, "--notes", "48,60,64,67", "--length", "2", "--hold",
                                 "1", "-o", out.string()});
        ASSERT_EQ(run.exitCode, 0) << patch.name << ": " << run.err;
        expectSound(read(out), 48000, 96000, patch.name);
        // Each patch's file is deleted, so the empty folder at the end shows the tool left nothing
        // else behind.
        fs::remove(out);
    }
    expectFolderHolds({});
}

TEST_F(RenderTool, RatesFormatsAndBlockSizesGiveTheRequestedFile)
{
    struct Case
    {
        std::vector<std::string> args;
        int rate;
        size_t frames;
    };
    // Frames are rate times length, for example 44100 × 1.5 = 66150 and 96000 × 0.5 = 48000; block
    // sizes 7 and 4096 must not change the length.
    const Case cases[] = {
        {{"--rate", "44100", "--length", "1.5"}, 44100, 66150},
        {{"--rate", "96000", "--length", "0.5", "--format", "24"}, 96000, 48000},
        {{"--rate", "22050", "--length", "1", "--format", "16", "--block", "7"}, 22050, 22050},
        {{"--length", "1", "--block", "4096"}, 48000, 48000},
    };
    for (const auto& c : cases)
    {
        auto args = c.args;
        const auto out = dir / "out.wav";
        args.insert(args.end(), {"--patch", "SOFT BRASS", "--notes", "55,62", "-o", out.string()});
        const auto run = render(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        expectSound(read(out), c.rate, c.frames, c.args[1]);
    }
}

TEST_F(RenderTool, ASeedMakesARenderRepeatExactly)
{
    const auto once = [&](const std::string& seed, const std::string& name)
    {
        const auto out = dir / name;
        const auto run = render({"--patch", "SOFT BRASS", "--notes", "48,55,60,64", "--length", "0.5",
                                 "--seed", seed, "-o", out.string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return read(out).samples;
    };
    const auto first = once("51", "a.wav");
    ASSERT_FALSE(first.empty());
    // The same seed must reproduce every sample exactly.
    EXPECT_EQ(once("51", "b.wav"), first);
    EXPECT_NE(once("52", "c.wav"), first) << "the seed reaches the voices' detune";
}

TEST_F(RenderTool, PlaysAMidiFileAndAPatchFileReadLeniently)
{
    write(dir / "tune.mid", smallMidiFile());
    // One key has the wrong type: the rest of the patch still counts.
    write(dir / "bright.json", R"({"name":"BRIGHT","vcfFreq":0.95,"envA":"fast","sawOn":1})");
    const auto out = dir / "tune.wav";
    const auto run = render({"--midi", (dir / "tune.mid").string(), "--patch-file",
                             (dir / "bright.json").string(), "-o", out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto audio = read(out);
    // The file lasts one second (two beats at 120 BPM); two seconds of tail follow.
    expectSound(audio, 48000, 3 * 48000, "tune");
    // Samples 48000 to 96000 are frames 24000 to 48000, from 0.5 s to 1.0 s, where only the G
    // plays.
    EXPECT_GT(rms(audio, 2 * 24000, 2 * 48000), 1.0e-3) << "the second note sounds";
    // Frames 140000 to 144000 are the last 4000 of the three seconds; their level must be under a
    // tenth of the first second's.
    EXPECT_LT(rms(audio, 2 * 140000, 2 * 144000), rms(audio, 0, 2 * 48000) / 10) << "and ends";
}

TEST_F(RenderTool, SampleVoicePlaysFromTheSamplesFolder)
{
    const auto samples = dir / "samples";
    fs::create_directories(samples);
    {
        SF_INFO info = {};
        info.channels = 1;
        info.samplerate = 44100;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open((samples / "buzz.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        // One second of square wave at the file's 44100 Hz, flipping every 50 samples, a
        // 100-sample period or 441 Hz, stored as 16-bit PCM at a rate other than the render's.
        std::vector<float> buzz(44100);
        for (size_t i = 0; i < buzz.size(); ++i)
            buzz[i] = (i / 50) % 2 ? 0.8f : -0.8f;
        sf_writef_float(f, buzz.data(), static_cast<sf_count_t>(buzz.size()));
        sf_close(f);
    }
    write(dir / "sampled.json",
          R"({"name":"SAMPLED","sawOn":0,"pulseOn":0,"dcoSub":0,"smpOn":1,"smpName":"buzz","smpRoot":60})");
    write(
        dir / "missing.json",
        R"({"name":"MISSING","sawOn":0,"pulseOn":0,"dcoSub":0,"smpOn":1,"smpName":"../buzz","smpRoot":60})");
    write(dir / "gone.json", R"({"name":"GONE","smpOn":1,"smpName":"gone","smpRoot":60})");
    write(dir / "unnamed.json", R"({"name":"UNNAMED","smpOn":1})");
    write(dir / "off.json", R"({"name":"OFF","smpOn":0,"smpName":"gone"})");
    const auto out = dir / "s.wav";
    const auto renderPatch = [&](const std::string& file)
    {
        // Every patch renders one second of note 60 into the same output file, with the samples
        // folder given explicitly.
        return render({"--patch-file", (dir / file).string(), "--samples", samples.string(), "--notes", "60",
                       "--length", "1", "-o", out.string()});
    };
    auto run = renderPatch("sampled.json");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << "a sample that plays needs no word";
    const auto sampled = read(out);
    expectSound(sampled, 48000, 48000, "sampled");

    // A name that would leave the folder loads nothing: the oscillators (all off) play instead.
    run = renderPatch("missing.json");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // With the sample refused and every oscillator off, the level must stay under a tenth of the
    // sampled render's.
    EXPECT_LT(rms(read(out), 0, 48000), rms(sampled, 0, 48000) / 10);
    EXPECT_NE(run.err.find("warning: the sample \"../buzz\" (not a file name) can't be read"),
              std::string::npos)
        << run.err;

    // A sample the folder does not hold, or none named, is told on stderr; the render still
    // happens, with the oscillators. A sample voice switched off needs no file.
    const struct
    {
        const char* file;
        std::string warning;
    } cases[] = {
        {"gone.json", "warning: the sample " + (samples / "gone.wav").string() + " can't be read"},
        {"unnamed.json", "warning: the sample voice is on but \"UNNAMED\" names no sample"},
        {"off.json", ""},
    };
    for (const auto& c : cases)
    {
        run = renderPatch(c.file);
        ASSERT_EQ(run.exitCode, 0) << c.file << ": " << run.err;
        // These patches leave the oscillators on, so expectSound's level check holds even without
        // a sample.
        expectSound(read(out), 48000, 48000, c.file);
        if (c.warning.empty())
            EXPECT_EQ(run.err, "") << c.file;
        else
        {
            // rfind at position 0 tests that stderr begins with the tool's prefix and then the
            // warning.
            EXPECT_EQ(run.err.rfind("q51-render: " + c.warning, 0), 0u) << c.file << ": " << run.err;
            // The only newline must be the last character, so the message is exactly one line.
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        }
    }
}

TEST_F(RenderTool, BadInputFailsWithOneLineAndLeavesNoFile)
{
    // Every failing case below names keep.wav as its output, and its contents must survive them
    // all.
    write(dir / "keep.wav", "previous contents");
    // Thirty bytes are the 14-byte header, the 8-byte track header and only 8 of the 36 body bytes
    // that header claims.
    write(dir / "damaged.mid", smallMidiFile().substr(0, 30));
    // A sound file with no note in it: a header and a track that only ends.
    const unsigned char noNotes[] = {'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 0,    0,    1,    0,
                                     96,  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};
    write(dir / "empty.mid", std::string(reinterpret_cast<const char*>(noNotes), sizeof noNotes));
    write(dir / "notjson.q51patch", "{\"name\": ");
    fs::create_directories(dir / "folder.mid");
    const std::string keep = (dir / "keep.wav").string();
    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
    };
    // Exit 2 marks arguments refused as given (a note of 200, a negative length, a bad rate,
    // format or seed, a missing part, --notes with --midi, an unknown option); exit 1 marks a
    // patch, file or output place that can't be used.
    const Case cases[] = {
        {{"--notes", "60,200", "-o", keep}, 2},
        {{"--notes", "60", "--length", "-1", "-o", keep}, 2},
        {{"--notes", "60", "--rate", "abc", "-o", keep}, 2},
        {{"--notes", "60", "--format", "8", "-o", keep}, 2},
        {{"--notes", "60", "--seed", "-3", "-o", keep}, 2},
        {{"--notes", "60"}, 2},
        {{"-o", keep}, 2},
        {{"--notes", "60", "--midi", "x.mid", "-o", keep}, 2},
        {{"--notes", "60", "--frobnicate", "-o", keep}, 2},
        {{"--notes", "60", "--patch", "NO SUCH SOUND", "-o", keep}, 1},
        {{"--notes", "60", "--patch-file", (dir / "notjson.q51patch").string(), "-o", keep}, 1},
        {{"--notes", "60", "--patch-file", (dir / "absent.json").string(), "-o", keep}, 1},
        {{"--midi", (dir / "damaged.mid").string(), "-o", keep}, 1},
        {{"--midi", (dir / "folder.mid").string(), "-o", keep}, 1},
        {{"--midi", (dir / "empty.mid").string(), "-o", keep}, 1},
        {{"--midi", (dir / "empty.mid").string(), "--length", "3", "-o", keep}, 1},
        {{"--notes", "60", "-o", (dir / "no" / "such" / "folder.wav").string()}, 1},
        {{"--notes", "60", "-o", dir.string()}, 1},
    };
    for (const auto& c : cases)
    {
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        const auto run = render(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << line;
        ASSERT_FALSE(run.err.empty()) << line;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << line << ": " << run.err;
        EXPECT_EQ(run.err.rfind("q51-render: ", 0), 0u) << run.err;
    }
    std::ifstream in(keep);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "previous contents");
    // Only the files the test wrote remain: a failed run leaves no partial or temporary output.
    expectFolderHolds({"keep.wav", "damaged.mid", "empty.mid", "notjson.q51patch", "folder.mid"});
    const auto empty = render({"--midi", (dir / "empty.mid").string(), "-o", (dir / "silence.wav").string()});
    EXPECT_NE(empty.err.find("empty.mid: no notes"), std::string::npos) << empty.err;
    EXPECT_EQ(empty.out, "") << "nothing was written";
    // Even to a new output name, a file with no notes writes nothing and prints nothing on stdout.
    EXPECT_FALSE(fs::exists(dir / "silence.wav"));
}

// q51-patches lists the factory patches in the library's groups and order, and says how to use it.
TEST_F(RenderTool, PatchesListsTheLibrarysGroupsInItsOrderAndHelpsWithAUsageLine)
{
    const auto list = run({Q51_PATCHES_TOOL}, dir);
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::vector<std::string> groups, names;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);)
    {
        // A line not starting with two spaces is a group heading; an indented line gives a patch
        // name up to the next double space, or the whole rest of the line when there is none.
        if (line.rfind("  ", 0) != 0)
            groups.push_back(line);
        else
            names.push_back(line.substr(2, line.find("  ", 2) - 2));
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"BASS", "LEAD", "PAD", "KEYS"}))
        << "as the library shows them";
    std::vector<std::string> byGroup;
    for (const auto category : q51::factoryCategories)
        for (const auto& patch : q51::factoryPatchesInCategory(category))
            byGroup.push_back(patch.name);
    EXPECT_EQ(names, byGroup);
    // With the equal order above, this means the listing names every factory patch, each under its
    // group.
    EXPECT_EQ(names.size(), q51::factoryPatches().patches.size());

    for (const char* help : {"--help", "-h"})
    {
        const auto usage = run({Q51_PATCHES_TOOL, help}, dir);
        EXPECT_EQ(usage.exitCode, 0) << help;
        EXPECT_EQ(usage.out.rfind("usage: q51-patches", 0), 0u) << help << ": " << usage.out;
        EXPECT_EQ(usage.out.find("JUNO BASS"), std::string::npos) << "a usage line, not the list";
    }
    const auto wrong = run({Q51_PATCHES_TOOL, "--frobnicate"}, dir);
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.out, "");
    // stderr starts with the unknown option's line, followed by the usage.
    EXPECT_EQ(wrong.err.rfind("q51-patches: unknown option --frobnicate\nusage: q51-patches", 0), 0u)
        << wrong.err;
}

namespace
{
// The commands the README prints for the tools: indented lines that start with the build folder's
// tools, and inline code that starts with a tool's name and gives it options.
std::vector<std::string> readmeToolCommands()
{
    std::ifstream in(Q51_README);
    std::vector<std::string> commands;
    std::string line;
    while (std::getline(in, line))
    {
        // An indented command loses its four leading spaces, so the tool's path starts the
        // command.
        if (line.rfind("    build/src/tools/", 0) == 0)
        {
            commands.emplace_back(line.begin() + 4, line.end());
            continue;
        }
        // A backtick span that begins with a tool name and then " -" counts as a command. Setting
        // open to close makes the next search start past the closing backtick, so a closing mark
        // is never read as an opening one; an unmatched backtick ends the line's search.
        for (auto open = line.find('`'); open != std::string::npos; open = line.find('`', open + 1))
        {
            const auto close = line.find('`', open + 1);
            if (close == std::string::npos) break;
            const std::string span = line.substr(open + 1, close - open - 1);
            if (span.rfind("q51-render -", 0) == 0 || span.rfind("q51-patches -", 0) == 0)
                commands.push_back(span);
            open = close;
        }
    }
    return commands;
}

// Words of a command line as a shell splits them: blanks separate, double quotes hold blanks.
std::vector<std::string> words(const std::string& command)
{
    std::vector<std::string> out;
    std::string word;
    bool quoted = false, any = false;
    // Quotes toggle quoting and are dropped, and `any` lets a pair of empty quotes still make an
    // empty word. For --patch "SOFT BRASS" -o a.wav this gives four words: --patch, SOFT BRASS, -o
    // and a.wav. Backslash escapes are not understood.
    for (char c : command)
    {
        if (c == '"')
            quoted = !quoted, any = true;
        else if (c == ' ' && !quoted)
        {
            if (any) out.push_back(word);
            word.clear();
            any = false;
        }
        else
            word += c, any = true;
    }
    if (any) out.push_back(word);
    return out;
}
} // namespace

TEST_F(RenderTool, EveryCommandTheReadmePrintsWorksAsPrinted)
{
    const auto commands = readmeToolCommands();
    ASSERT_GE(commands.size(), 3u) << "the README prints its render commands in " << Q51_README;
    // The files a reader brings: a saved sound and a song.
    write(dir / "my.q51patch", *q51::factoryPatches().patches.front().encode());
    write(dir / "song.mid", smallMidiFile());
    // The README names a tool either by its build path or bare; both map to the built binary.
    const std::map<std::string, std::string> tools{{"build/src/tools/q51-render", Q51_RENDER_TOOL},
                                                   {"q51-render", Q51_RENDER_TOOL},
                                                   {"build/src/tools/q51-patches", Q51_PATCHES_TOOL},
                                                   {"q51-patches", Q51_PATCHES_TOOL}};
    int wavs = 0;
    for (const auto& command : commands)
    {
        auto argv = words(command);
        const auto tool = tools.find(argv.front());
        ASSERT_NE(tool, tools.end()) << "the README prints a command this test can't run: " << command;
        argv.front() = tool->second;
        // Run inside the scratch folder, so the README's relative file names find the files
        // written above and its outputs land there.
        const auto result = run(argv, dir);
        ASSERT_EQ(result.exitCode, 0) << command << "\n" << result.err;
        EXPECT_FALSE(result.out.empty()) << command;

        const auto output = std::find(argv.begin(), argv.end(), "-o");
        if (output != argv.end() && output + 1 != argv.end())
        {
            ++wavs;
            const auto rate = std::find(argv.begin(), argv.end(), "--rate");
            const auto audio = read(dir / *(output + 1));
            ASSERT_EQ(audio.channels, 2) << command;
            // The expected rate is the value after --rate when the command passes one, else 48
            // kHz.
            EXPECT_EQ(audio.rate, rate != argv.end() ? std::stoi(*(rate + 1)) : 48000) << command;
            EXPECT_GT(rms(audio, 0, audio.samples.size() / 2), 1.0e-3) << command << ": silent";
        }
        // A bare q51-patches command prints the full list, so every factory patch must appear in
        // it.
        if (tool->second == std::string(Q51_PATCHES_TOOL) && argv.size() == 1)
        {
            for (const auto& patch : q51::factoryPatches().patches)
                EXPECT_NE(result.out.find(patch.name), std::string::npos)
                    << command << " omits " << patch.name;
        }
    }
    EXPECT_GE(wavs, 2) << "the README's render commands write files";
}

TEST_F(RenderTool, TheDefaultSoundIsNamedLikeAFactoryPatch)
{
    const auto out = dir / "init.wav";
    // The name matches regardless of letter case, and stdout gives the canonical name in quotes
    // either way.
    for (const std::string name : {"INIT STRINGS", "init strings"})
    {
        const auto result = render({"--patch", name, "--notes", "60", "--length", "0.5", "-o", out.string()});
        ASSERT_EQ(result.exitCode, 0) << name << ": " << result.err;
        EXPECT_NE(result.out.find("\"INIT STRINGS\""), std::string::npos) << result.out;
        expectSound(read(out), 48000, 24000, name);
    }
}
