/*
 * Tests Q51PatchMirror, which passes decoded patches from the shared defaults to an apply callback
 * when a notification arrives, when its poll finds changed bytes, or when notify is called.
 * Applied records each apply and its time under a mutex and wakes waiters through a condition
 * variable, so tests block on a count instead of guessing sleeps. Two tests respawn this test
 * binary as a second process that runs only MirrorWriter.Run, which stores a patch and may post
 * the notification. Fixture tests use a per-test notification name and a 50 ms poll, and start
 * with the current key removed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "TestHome.h"
#include "platform/Notifier.h"
#include "unit/OwnStoredPatch.h"
#include "unit/Q51PatchMirror.h"
#include "unit/SharedDefaults.h"

extern char** environ;

using namespace q51;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
// What a mirror applied, and when.
class Applied
{
public:
    // The callback runs on the mirror's side while the test thread waits, so each record is taken
    // under the mutex and waiters are woken after it.
    Q51PatchMirror::Apply callback()
    {
        return [this](const Patch& p)
        {
            std::lock_guard lock(mutex_);
            names_.push_back(p.name);
            times_.push_back(Clock::now());
            changed_.notify_all();
        };
    }
    // Waits until `count` applies have happened or the time is up; true when they have.
    bool waitFor(std::size_t count, Clock::duration timeout)
    {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wakeups and returns true at once if enough applies
        // happened before the call.
        return changed_.wait_for(lock, timeout, [&] { return names_.size() >= count; });
    }
    std::vector<std::string> names()
    {
        std::lock_guard lock(mutex_);
        // Returns a copy, so callers inspect it without holding the lock.
        return names_;
    }
    Clock::time_point time(std::size_t i)
    {
        std::lock_guard lock(mutex_);
        // at throws when fewer than i + 1 applies have been recorded.
        return times_.at(i);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> names_;
    std::vector<Clock::time_point> times_;
};

void storeCurrent(const std::string& name)
{
    Patch p;
    p.name = name;
    const auto json = p.encode().value();
    // Stores the patch's JSON encoding as bytes under the current key, the form the mirror reads
    // back.
    sharedDefaults().set(sharedKeys::current, SettingsValue(Bytes(json.begin(), json.end())));
}

// Each test gets a notification name of its own, so mirrors of other tests stay quiet.
std::string uniqueName()
{
    static std::atomic<int> n{0};
    // Process id plus a counter keeps names apart across concurrent runs and across tests of one
    // run; for pid 4242 the first two end in 4242.0 and 4242.1.
    return "test.q51.mirror." + std::to_string(::getpid()) + "." + std::to_string(n++);
}

// Several tests wait four of these intervals to show that nothing further was applied.
constexpr auto fastPoll = 50ms;

class MirrorTest : public ::testing::Test
{
protected:
    // Clears the current key so a new mirror's first poll finds only what the test stores.
    void SetUp() override { sharedDefaults().remove(sharedKeys::current); }
    std::unique_ptr<Q51PatchMirror> mirror(Applied& applied, std::chrono::nanoseconds poll = fastPoll)
    {
        return std::make_unique<Q51PatchMirror>(applied.callback(), sharedDefaults(), name, poll);
    }
    const std::string name = uniqueName();
};

// ---- A second process ---------------------------------------------------------------------------

// Runs this program again as the writer: it stores a patch named `patchName` as the shared current
// patch (posting the notification when `post`) and writes the monotonic time of the store into
// `stampFile`.
int runWriter(const std::string& patchName, bool post, const std::filesystem::path& stampFile)
{
    // The child inherits this environment plus four variables: the shared home, and the writer's
    // patch name, post flag and stamp path.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back("Q51_TEST_CHILD_HOME=" + test::testHome().string());
    env.push_back("Q51_MIRROR_WRITER_PATCH=" + patchName);
    env.push_back(std::string("Q51_MIRROR_WRITER_POST=") + (post ? "1" : "0"));
    env.push_back("Q51_MIRROR_WRITER_STAMP=" + stampFile.string());
    std::vector<char*> envp;
    // envp points into env's strings, so env must stay alive until the spawn returns.
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    // On Linux /proc/self/exe names the running binary, so the child is this test program limited
    // by the filter to MirrorWriter.Run.
    std::string self = "/proc/self/exe", filter = "--gtest_filter=MirrorWriter.Run";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // The child's exit status, or -1 when it could not be spawned or did not exit normally, as on
    // a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// The writer's side of the two-process tests; skipped unless started by one of them.
TEST(MirrorWriter, Run)
{
    const char* patchName = std::getenv("Q51_MIRROR_WRITER_PATCH");
    // Without the variable this is an ordinary run of the suite and the test is skipped.
    if (!patchName) GTEST_SKIP() << "runs only as the writer process of a mirror test";
    const bool post = std::string(std::getenv("Q51_MIRROR_WRITER_POST")) == "1";
    storeCurrent(patchName);
    // Taken after the store and before the post, as steady-clock nanoseconds.
    const auto stamp = Clock::now().time_since_epoch();
    if (post)
    {
        ASSERT_TRUE(Notifier::post(patchChangedNotificationName));
    }
    std::ofstream(std::getenv("Q51_MIRROR_WRITER_STAMP"))
        << std::chrono::duration_cast<std::chrono::nanoseconds>(stamp).count();
}

TEST(PatchMirrorProcesses, AppliesAPatchPostedByAnotherProcessAtItsNotification)
{
    sharedDefaults().remove(sharedKeys::current);
    Applied applied;
    // A poll far away: only the notification can bring the patch.
    Q51PatchMirror mirror(applied.callback(), sharedDefaults(), std::string(patchChangedNotificationName),
                          1h);
    const auto stamp = test::testHome() / "posted.stamp";
    // The writer has already exited here, so the 2 s wait covers only the notification reaching
    // this mirror.
    ASSERT_EQ(runWriter("FROM AFAR", true, stamp), 0);
    ASSERT_TRUE(applied.waitFor(1, 2s));
    EXPECT_EQ(applied.names(), std::vector<std::string>{"FROM AFAR"});
}

TEST(PatchMirrorProcesses, ThePollPicksUpAChangeMadeWithoutANotification)
{
    sharedDefaults().remove(sharedKeys::current);
    Applied applied;
    Q51PatchMirror mirror(applied.callback()); // the shared suite, the notification, a one-second poll
    std::this_thread::sleep_for(1200ms);       // past the first poll, which finds nothing
    EXPECT_TRUE(applied.names().empty());
    const auto stamp = test::testHome() / "stored.stamp";
    // The writer stores without posting, so only a poll can bring the patch; 3 s spans several
    // one-second polls.
    ASSERT_EQ(runWriter("QUIETLY", false, stamp), 0);
    ASSERT_TRUE(applied.waitFor(1, 3s));
    EXPECT_EQ(applied.names(), std::vector<std::string>{"QUIETLY"});
}

// ---- One process ----------------------------------------------------------------------------------

TEST_F(MirrorTest, AppliesTheStoredPatchAtTheFirstPollAndThenOnlyOnChange)
{
    storeCurrent("FIRST");
    Applied applied;
    const auto made = Clock::now();
    auto m = mirror(applied);
    ASSERT_TRUE(applied.waitFor(1, 2s));
    // The first apply comes no earlier than one poll after construction, less 5 ms of slack, so
    // construction itself applies nothing.
    EXPECT_GE(applied.time(0) - made, fastPoll - 5ms);
    // Four more intervals with unchanged bytes must bring no second apply.
    std::this_thread::sleep_for(fastPoll * 4);
    EXPECT_EQ(applied.names(), std::vector<std::string>{"FIRST"});

    storeCurrent("SECOND");
    ASSERT_TRUE(applied.waitFor(2, 2s));
    EXPECT_EQ(applied.names().back(), "SECOND");
}

TEST_F(MirrorTest, ANotificationAppliesEvenUnchangedBytes)
{
    storeCurrent("SAME");
    Applied applied;
    auto m = mirror(applied);
    ASSERT_TRUE(applied.waitFor(1, 2s));
    // A posted notification and a direct notify each apply again although the bytes are unchanged,
    // unlike a poll.
    ASSERT_TRUE(Notifier::post(name));
    ASSERT_TRUE(applied.waitFor(2, 2s));
    m->notify();
    ASSERT_TRUE(applied.waitFor(3, 2s));
    EXPECT_EQ(applied.names(), (std::vector<std::string>{"SAME", "SAME", "SAME"}));
}

TEST_F(MirrorTest, TwoMirrorsBothFollowANotification)
{
    Applied a, b;
    // An hour's poll leaves the notification as the only way either mirror can apply.
    auto ma = mirror(a, 1h);
    auto mb = mirror(b, 1h);
    storeCurrent("BOTH");
    ASSERT_TRUE(Notifier::post(name));
    ASSERT_TRUE(a.waitFor(1, 2s));
    ASSERT_TRUE(b.waitFor(1, 2s));
    EXPECT_EQ(a.names(), std::vector<std::string>{"BOTH"});
    EXPECT_EQ(b.names(), std::vector<std::string>{"BOTH"});
}

TEST_F(MirrorTest, RemembersAnAbsenceAndAppliesTheSameBytesWhenTheyReturn)
{
    storeCurrent("BACK");
    Applied applied;
    auto m = mirror(applied);
    ASSERT_TRUE(applied.waitFor(1, 2s));
    // The polls during the absence apply nothing but note it, so the same bytes returning count as
    // a change.
    sharedDefaults().remove(sharedKeys::current);
    std::this_thread::sleep_for(fastPoll * 4);
    EXPECT_EQ(applied.names().size(), 1u);
    storeCurrent("BACK");
    ASSERT_TRUE(applied.waitFor(2, 2s));
}

TEST_F(MirrorTest, BytesThisProcessStoredAreTakenAsRememberedAndOthersDecoded)
{
    // The remembered patch differs from what its bytes decode to, so the applied name tells
    // which path ran.
    Patch stored;
    stored.name = "STORED";
    const auto text = stored.encode().value();
    const Bytes bytes(text.begin(), text.end());
    Patch remembered = stored;
    remembered.name = "REMEMBERED";
    auto& own = OwnStoredPatch::process();
    // remember ties these bytes to the patch to apply for them, and landed marks that store
    // complete.
    own.landed(own.remember(bytes, remembered));
    sharedDefaults().set(sharedKeys::current, SettingsValue(bytes));

    Applied applied;
    auto m = mirror(applied, 1h);
    m->notify();
    ASSERT_TRUE(applied.waitFor(1, 2s));
    // Bytes this process never remembered are decoded, giving OTHER.
    storeCurrent("OTHER"); // bytes this process did not remember
    m->notify();
    ASSERT_TRUE(applied.waitFor(2, 2s));
    EXPECT_EQ(applied.names(), (std::vector<std::string>{"REMEMBERED", "OTHER"}));
    // Replaces the remembered entry with an empty one so later tests decode normally.
    own.landed(own.remember({}, Patch{}));
}

// A sound this process stored while the file still holds an older one: that older sound is not
// applied over the newer (a fader drag would jump back); the landing's notification applies this
// process's own.
TEST_F(MirrorTest, NothingIsAppliedWhileAStoreOfThisProcessIsLanding)
{
    storeCurrent("OLDER");
    Patch mine;
    mine.name = "MINE";
    const auto text = mine.encode().value();
    const Bytes bytes(text.begin(), text.end());
    auto& own = OwnStoredPatch::process();
    // Remembered but not landed: the store is pending while the file still holds OLDER.
    const auto store = own.remember(bytes, mine);

    Applied applied;
    auto m = mirror(applied);
    m->notify();
    std::this_thread::sleep_for(fastPoll * 4);
    EXPECT_TRUE(applied.names().empty()) << "the file's older sound was applied";

    sharedDefaults().set(sharedKeys::current, SettingsValue(bytes));
    // Once the bytes are in the file and the store has landed, the next notify applies this
    // process's patch.
    own.landed(store);
    m->notify();
    ASSERT_TRUE(applied.waitFor(1, 2s));
    EXPECT_EQ(applied.names().front(), "MINE");
    own.landed(own.remember({}, Patch{}));
}

TEST_F(MirrorTest, UndecodableBytesAreNotApplied)
{
    // Two bytes that do not decode as a patch.
    sharedDefaults().set(sharedKeys::current, SettingsValue(Bytes{'x', '{'}));
    Applied applied;
    auto m = mirror(applied);
    m->notify();
    std::this_thread::sleep_for(fastPoll * 4);
    EXPECT_TRUE(applied.names().empty());
}

TEST_F(MirrorTest, AReleasedMirrorAppliesNothingMore)
{
    Applied applied;
    auto m = mirror(applied);
    // The mirror is destroyed before the store and the post, so neither may reach the callback.
    m.reset();
    storeCurrent("LATE");
    ASSERT_TRUE(Notifier::post(name));
    std::this_thread::sleep_for(fastPoll * 4);
    EXPECT_TRUE(applied.names().empty());
}

TEST_F(MirrorTest, ReleaseWaitsForAnApplyInProgress)
{
    storeCurrent("SLOW");
    std::atomic<bool> inApply{false}, finished{false};
    // Sleeps 100 ms inside the callback so the reset below lands mid-apply.
    auto m = std::make_unique<Q51PatchMirror>(
        [&](const Patch&)
        {
            inApply = true;
            std::this_thread::sleep_for(100ms);
            finished = true;
        },
        sharedDefaults(), name, 1h);
    m->notify();
    while (!inApply)
        std::this_thread::sleep_for(1ms);
    m.reset();
    // finished is true only if destruction waited for the callback to return.
    EXPECT_TRUE(finished);
}
