/*
 * Checks the file lock between threads of one process, between a parent and a forked child, with a
 * bounded wait, and where its file cannot be created. Each test's lock files go in a folder named
 * for the process id, under Q51_TEST_TMP when it is set and not empty, else under the system temp
 * folder.
 */
#include "platform/FileLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace q51;

namespace
{
std::filesystem::path scratch(const char* name)
{
    const char* tmp = std::getenv("Q51_TEST_TMP");
    const std::filesystem::path base = tmp && *tmp ? tmp : std::filesystem::temp_directory_path();
    const auto folder = base / ("filelock-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder / name;
}

TEST(FileLock, HoldersOnThreadsOfOneProcessTakeTurns)
{
    const auto file = scratch("turns.lock");
    std::atomic<int> inside{0}, most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 100; ++i)
                {
                    FileLock lock(file);
                    ASSERT_TRUE(lock.locked());
                    const int n = ++inside;
                    most = std::max(most.load(), n);
                    std::this_thread::yield();
                    --inside;
                }
            });
    for (auto& thread : threads)
        thread.join();
    // A peak of 1 across four threads taking the lock 100 times each shows the holders took turns.
    EXPECT_EQ(most.load(), 1);
}

// Whether the kernel lists `pid` as waiting for a lock (a "->" line of /proc/locks).
bool waitingForALock(pid_t pid)
{
    std::ifstream locks("/proc/locks");
    // Spaces around the pid keep pid 12 from matching inside 123 on a line of /proc/locks.
    const std::string tag = " " + std::to_string(pid) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("->") != std::string::npos && line.find(tag) != std::string::npos) return true;
    return false;
}

TEST(FileLock, AnotherProcessWaitsUntilItIsLetGo)
{
    const auto file = scratch("process.lock");
    int go[2], done[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(done), 0);
    // Forked before the parent locks: a lock held across fork would be the child's too.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        char c = 0;
        // The child waits for the parent's byte on go, so it tries the lock only once the parent
        // holds it.
        if (::read(go[0], &c, 1) != 1) ::_exit(1);
        FileLock lock(file); // blocks while the parent holds it
        // 'l' reports that the lock was taken once the parent let go, 'x' that it was not.
        c = lock.locked() ? 'l' : 'x';
        (void)!::write(done[1], &c, 1);
        ::_exit(0);
    }
    auto held = std::make_unique<FileLock>(file);
    ASSERT_TRUE(held->locked());
    char c = 'g';
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    // The child must come to wait on the held lock, and must not get past it meanwhile: a lock
    // that excluded nothing would let it through and never list it as waiting.
    ::fcntl(done[0], F_SETFL, O_NONBLOCK);
    bool waited = false;
    // Up to 1000 polls 10 ms apart, about ten seconds, for the child to show as waiting; each poll
    // first checks that no byte came back through done.
    for (int i = 0; i < 1000 && !waited; ++i)
    {
        ASSERT_EQ(::read(done[0], &c, 1), -1) << "the child took a held lock";
        waited = waitingForALock(child);
        if (!waited) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(waited) << "the child never waited on the held lock";
    // Releasing the lock lets the child through; done is made blocking again so the read waits for
    // its byte.
    held.reset();
    ::fcntl(done[0], F_SETFL, 0);
    ASSERT_EQ(::read(done[0], &c, 1), 1);
    EXPECT_EQ(c, 'l');
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
}

TEST(FileLock, AHolderThatNeverLetsGoIsWaitedForOnlyAsLongAsAsked)
{
    const auto file = scratch("stuck.lock");
    FileLock stuck(file);
    ASSERT_TRUE(stuck.locked());
    FileLock bounded(file, std::chrono::milliseconds(30));
    // A second holder of the same file gives up after 30 ms, reporting not locked and timed out,
    // while an unheld file with the same bound is locked at once.
    EXPECT_FALSE(bounded.locked());
    EXPECT_TRUE(bounded.timedOut());

    FileLock free(scratch("free.lock"), std::chrono::milliseconds(30));
    EXPECT_TRUE(free.locked());
    EXPECT_FALSE(free.timedOut());
}

TEST(FileLock, AFolderThatCantHoldTheFileLeavesItUnlocked)
{
    const auto blocker = scratch("not-a-folder");
    std::FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    // A regular file stands where the lock's folder would be, so the lock file cannot be made and
    // the lock reports not locked.
    FileLock lock(blocker / "inside.lock");
    EXPECT_FALSE(lock.locked());
}
} // namespace
