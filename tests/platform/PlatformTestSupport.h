#pragma once

// Test helpers for the platform layer: a fresh Q51_HOME per test, and running this very test
// program again as a child process in a named role (for the cross-process tests).

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace q51::test
{
// Points Q51_HOME at a fresh, empty folder for the test's lifetime, never the user's own.
class TempHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* scratch = std::getenv("Q51_TEST_TMP");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        home = std::filesystem::path(scratch && *scratch ? scratch
                                                         : std::filesystem::temp_directory_path().c_str()) /
               (std::string("platform-") + info->test_suite_name() + "." + info->name() + "-" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        ::setenv("Q51_HOME", home.c_str(), 1);
    }

    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }

    std::filesystem::path home;
};

// Runs this test program again with Q51_TEST_CHILD=role and Q51_TEST_CHILD_ARG=arg; the child
// runs the program's child entry (see ChildEntry) instead of the tests. Q51_HOME is inherited.
inline pid_t spawnChild(const std::string& role, const std::string& arg = {})
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("Q51_TEST_CHILD", 0) != 0) env.emplace_back(*e);
    env.push_back("Q51_TEST_CHILD=" + role);
    env.push_back("Q51_TEST_CHILD_ARG=" + arg);
    std::vector<char*> envp;
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, exe, nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

// The child's exit code, or -1 when it died of a signal.
inline int waitChild(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Put `static const int childEntry = q51::test::runChildIfAsked(childMain);` after the program's
// childMain(role, arg): in a child it runs that and exits before any test starts.
inline int runChildIfAsked(int (*childMain)(const std::string& role, const std::string& arg))
{
    const char* role = std::getenv("Q51_TEST_CHILD");
    if (!role || !*role) return 0;
    const char* arg = std::getenv("Q51_TEST_CHILD_ARG");
    std::exit(childMain(role, arg ? arg : ""));
}

inline void writeFile(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file.string() + ".part");
    out << text;
    out.close();
    std::filesystem::rename(file.string() + ".part", file); // readers see all or nothing
}

inline std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Polls `done` until it holds or `limit` passes (for conditions in other processes).
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Counts calls from other threads; waitFor blocks until the count is reached or time runs out.
class CallCounter
{
public:
    void hit()
    {
        std::lock_guard lock(mutex_);
        ++count_;
        changed_.notify_all();
    }
    int count() const
    {
        std::lock_guard lock(mutex_);
        return count_;
    }
    bool waitFor(int n, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return count_ >= n; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

inline std::int64_t monotonicNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace q51::test
