/*
 * Runs the built q51-gallery program as a child process and judges it from outside, by its exit
 * code, its standard output and the PNG files it paints. Each test gets its own scratch folder,
 * named after the test, which SetUp empties and TearDown removes. The tests compile only when the
 * build defines the tool's path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#ifdef Q51_GALLERY_TOOL

namespace fs = std::filesystem;

extern char** environ;

namespace
{

struct GalleryRun
{
    int exitCode = -1;
    std::string out;
};

class GalleryTool : public ::testing::Test
{
protected:
    fs::path dir;

    void SetUp() override
    {
        const char* tmp = std::getenv("Q51_TEST_TMP");
        // The scratch folder sits under Q51_TEST_TMP when that is set, else under the build's
        // default folder, and the test name keeps two tests from sharing one.
        dir = fs::path(tmp ? tmp : Q51_TOOLS_TEST_TMP) /
              ("gallery-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs q51-gallery in `dir` with `args` (no shell), collecting its standard output.
    GalleryRun gallery(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {Q51_GALLERY_TOOL};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const auto outPath = dir / "stdout.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child runs inside the scratch folder, so a folder it makes from a relative argument
        // lands there, where the help test looks for it.
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        // Standard output goes to a file that is read back and deleted once the child ends;
        // standard error is thrown away.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        GalleryRun run;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        {
            int status = 0;
            waitpid(pid, &status, 0);
            // A child killed by a signal reports 128 plus the signal, as a shell does; if the
            // spawn itself fails the code stays -1, which no test accepts.
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        std::ifstream in(outPath);
        run.out.assign(std::istreambuf_iterator<char>(in), {});
        fs::remove(outPath);
        return run;
    }

    static std::string bytes(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(GalleryTool, HelpPrintsUsageAndPaintsNothing)
{
    for (const std::string option : {"--help", "-h"})
    {
        const auto run = gallery({option});
        EXPECT_EQ(run.exitCode, 0) << option;
        EXPECT_NE(run.out.find("usage: q51-gallery OUTDIR"), std::string::npos) << option;
        // A help option must not be taken as OUTDIR, or a folder with the option's name would
        // appear.
        EXPECT_FALSE(fs::exists(dir / option)) << option << ": no folder named after the option";
    }
    EXPECT_EQ(gallery({"--frobnicate"}).exitCode, 2);
    EXPECT_FALSE(fs::exists(dir / "--frobnicate"));
}

TEST_F(GalleryTool, EachPageStartsFromAFreshHome)
{
    // The library page saves patches; the empty library painted after it must not show them.
    ASSERT_EQ(gallery({"after", "overlay-library"}).exitCode, 0);
    // Two separate runs into two folders, and only the first painted the library page before the
    // empty library.
    ASSERT_EQ(gallery({"alone", "overlay-library-empty"}).exitCode, 0);
    const auto after = bytes(dir / "after" / "overlay-library-empty-folded.png");
    ASSERT_FALSE(after.empty());
    // Byte-for-byte equal PNGs show that the earlier page left no saved patches behind for the
    // later one.
    EXPECT_TRUE(after == bytes(dir / "alone" / "overlay-library-empty-folded.png"));
}

} // namespace

#endif
