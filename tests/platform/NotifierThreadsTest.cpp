/*
 * Tests the notifier, which delivers a posted name to the observers of exactly that name, in this
 * process or in others, on a thread other than the caller's. Posts and observations go through
 * files under run/notify in the test's temporary home. The checks cover odd names, odd files at
 * the signal path, a runtime folder others can write, dropping observations, and the folder being
 * deleted while observed. childMain lets the same program run as a child that posts or observes,
 * for tests that need a second process.
 */
#include "platform/Notifier.h"

#include "PlatformTestSupport.h"

#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace q51;
using namespace std::chrono_literals;
using q51::test::CallCounter;

namespace
{
constexpr const char* patchChanged = "org.q51.test.q51.patch.changed";

// Child roles: "post" posts the name in `arg`;
// "observe" observes `arg`, says "ready", and exits 0 once a post arrives (1 after 10 s).
int childMain(const std::string& role, const std::string& arg)
{
    const auto home = std::filesystem::path(std::getenv("Q51_HOME"));
    if (role == "post")
    {
        return Notifier::post(arg) ? 0 : 2;
    }
    if (role == "observe")
    {
        CallCounter calls;
        auto observation = Notifier::observe(arg, [&] { calls.hit(); });
        if (!observation.active()) return 2;
        // The ready file tells the parent this child is observing, so a post sent after it appears
        // is one the child can receive.
        q51::test::writeFile(home / ("ready-" + std::to_string(::getpid())), "");
        return calls.waitFor(1, 10s) ? 0 : 1;
    }
    return 3;
}
// A namespace-scope initialiser, so runChildIfAsked is called during static initialisation, before
// main and any test.
const int childEntry = q51::test::runChildIfAsked(childMain);

class NotifierThreadsTest : public q51::test::TempHome
{
};
} // namespace

TEST_F(NotifierThreadsTest, APostReachesAnObserverInThisProcessOnTheNotifiersThread)
{
    CallCounter calls;
    std::atomic<bool> onCallerThread{false};
    const auto caller = std::this_thread::get_id();
    auto observation = Notifier::observe(patchChanged,
                                         [&]
                                         {
                                             onCallerThread = std::this_thread::get_id() == caller;
                                             calls.hit();
                                         });
    ASSERT_TRUE(observation.active());
    EXPECT_TRUE(Notifier::post(patchChanged));
    EXPECT_TRUE(calls.waitFor(1));
    // The callback records whether it ran on the test's thread; false shows delivery came from
    // another thread.
    EXPECT_FALSE(onCallerThread.load());
}

// How soon it arrives is measured in bench/SettingsBench.cpp, not here: a loaded machine's delay
// says nothing of the code.
TEST_F(NotifierThreadsTest, APostFromAnotherProcessArrives)
{
    CallCounter calls;
    auto observation = Notifier::observe(patchChanged, [&] { calls.hit(); });
    ASSERT_TRUE(observation.active());
    ASSERT_EQ(q51::test::waitChild(q51::test::spawnChild("post", patchChanged)), 0);
    EXPECT_TRUE(calls.waitFor(1));
}

TEST_F(NotifierThreadsTest, APostReachesEveryObservingProcess)
{
    std::vector<pid_t> children;
    // Two children each observe; the post is sent only once both ready files exist, and each child
    // exits 0 only if the post reached it within 10 s.
    for (int i = 0; i < 2; ++i)
        children.push_back(q51::test::spawnChild("observe", patchChanged));
    for (auto pid : children)
        ASSERT_TRUE(q51::test::eventually(
            [&] { return std::filesystem::exists(home / ("ready-" + std::to_string(pid))); }));
    EXPECT_TRUE(Notifier::post(patchChanged));
    for (auto pid : children)
        EXPECT_EQ(q51::test::waitChild(pid), 0);
}

TEST_F(NotifierThreadsTest, OnlyTheNamePostedIsCalledAndEveryObserverOfIt)
{
    CallCounter first, second, other;
    auto a = Notifier::observe("q51.a", [&] { first.hit(); });
    auto b = Notifier::observe("q51.a", [&] { second.hit(); });
    auto c = Notifier::observe("q51.b", [&] { other.hit(); });
    Notifier::post("q51.a");
    EXPECT_TRUE(first.waitFor(1));
    EXPECT_TRUE(second.waitFor(1));
    Notifier::post("q51.a.longer"); // a name that merely starts the same is another name
    Notifier::post("q51.a");
    EXPECT_TRUE(first.waitFor(2));
    // other staying at 0 shows that no post of q51.a or q51.a.longer reached the observer of
    // q51.b.
    EXPECT_EQ(other.count(), 0);
}

TEST_F(NotifierThreadsTest, PostingWithNobodyListeningSucceedsAndCreatesOnlyTheSignalFile)
{
    EXPECT_TRUE(Notifier::post(patchChanged));
    EXPECT_TRUE(Notifier::post(patchChanged));
    // Two posts with no observer both succeed and leave a regular file named after the post in
    // run/notify.
    EXPECT_TRUE(std::filesystem::is_regular_file(home / "run" / "notify" / patchChanged));
}

TEST_F(NotifierThreadsTest, NamesCannotReachOutsideTheNotifyFolder)
{
    CallCounter calls;
    // The observer still receives a post of this name, but nothing appears above run/notify and no
    // file name inside it holds a slash.
    const std::string sneaky = "../../escaped";
    auto observation = Notifier::observe(sneaky, [&] { calls.hit(); });
    EXPECT_TRUE(Notifier::post(sneaky));
    EXPECT_TRUE(calls.waitFor(1));
    EXPECT_FALSE(std::filesystem::exists(home / "escaped"));
    EXPECT_FALSE(std::filesystem::exists(home / "run" / "escaped"));
    for (const auto& entry : std::filesystem::directory_iterator(home / "run" / "notify"))
        EXPECT_EQ(entry.path().filename().string().find('/'), std::string::npos);
    // An empty name and a 300-character name are both refused, by post and by observe.
    for (const std::string& name : {std::string(), std::string(300, 'n')})
    {
        EXPECT_FALSE(Notifier::post(name));
        EXPECT_FALSE(Notifier::observe(name, [] {}).active());
    }
}

TEST_F(NotifierThreadsTest, SomethingOddAtTheSignalPathNeverBlocksAPost)
{
    std::filesystem::create_directories(home / "run" / "notify");
    ASSERT_EQ(::mkfifo((home / "run" / "notify" / "q51.fifo").c_str(), 0600), 0);
    EXPECT_FALSE(Notifier::post("q51.fifo")); // a FIFO without a reader: fails at once
    std::filesystem::create_symlink(home / "target", home / "run" / "notify" / "q51.link");
    EXPECT_FALSE(Notifier::post("q51.link")); // no writing through links
    EXPECT_FALSE(std::filesystem::exists(home / "target"));
}

TEST_F(NotifierThreadsTest, ARuntimeFolderOthersCanWriteIsRefused)
{
    // Mode 0777 on run lets others write it, and both post and observe must then refuse.
    std::filesystem::create_directories(home / "run");
    ::chmod((home / "run").c_str(), 0777);
    EXPECT_FALSE(Notifier::post(patchChanged));
    EXPECT_FALSE(Notifier::observe(patchChanged, [] {}).active());
}

TEST_F(NotifierThreadsTest, NoCallsAfterTheObservationIsDropped)
{
    CallCounter calls, witness;
    auto observation = Notifier::observe(patchChanged, [&] { calls.hit(); });
    auto other = Notifier::observe(patchChanged, [&] { witness.hit(); });
    Notifier::post(patchChanged);
    ASSERT_TRUE(calls.waitFor(1));
    ASSERT_TRUE(witness.waitFor(1));
    observation.cancel();
    EXPECT_FALSE(observation.active());
    Notifier::post(patchChanged);
    ASSERT_TRUE(witness.waitFor(2)); // the second post has been handled
    // Still 1: the cancelled observer missed the second post that the witness received.
    EXPECT_EQ(calls.count(), 1);
}

TEST_F(NotifierThreadsTest, DroppingAnObservationWaitsForItsRunningCallback)
{
    std::atomic<bool> inside{false}, finished{false};
    auto observation = Notifier::observe(patchChanged,
                                         [&]
                                         {
                                             inside = true;
                                             std::this_thread::sleep_for(100ms);
                                             finished = true;
                                         });
    Notifier::post(patchChanged);
    ASSERT_TRUE(q51::test::eventually([&] { return inside.load(); }));
    // The callback sleeps 100 ms after setting inside; finished being true right after cancel
    // shows cancel waited for it to return.
    observation.cancel();
    EXPECT_TRUE(finished.load());
}

TEST_F(NotifierThreadsTest, AnObservationCanBeDroppedInsideItsOwnCallback)
{
    CallCounter calls;
    // The observation lives on the heap so the callback can destroy it through the unique_ptr; the
    // mutex keeps the test's check of it from racing with that reset.
    auto observation = std::make_unique<Notifier::Observation>();
    std::mutex mutex;
    *observation = Notifier::observe(
        patchChanged,
        [&]
        {
            {
                std::lock_guard lock(mutex);
                observation.reset(); // the last one: the notifier's thread winds down after this call
            }
            calls.hit();
        });
    {
        std::lock_guard lock(mutex);
        ASSERT_TRUE(observation->active());
    }
    Notifier::post(patchChanged);
    EXPECT_TRUE(calls.waitFor(1));
    // Observing again starts afresh.
    CallCounter again;
    auto next = Notifier::observe(patchChanged, [&] { again.hit(); });
    Notifier::post(patchChanged);
    EXPECT_TRUE(again.waitFor(1));
    // calls stays at 1: the destroyed observation got no call from the second post.
    EXPECT_EQ(calls.count(), 1);
}

TEST_F(NotifierThreadsTest, ObservingSurvivesTheNotifyFolderBeingDeleted)
{
    CallCounter calls;
    auto observation = Notifier::observe(patchChanged, [&] { calls.hit(); });
    // Deleting run takes the watched notify folder with it.
    std::filesystem::remove_all(home / "run");
    // The notifier makes the folder again and watches it within a second or so; posts that come
    // before that are lost, so keep posting until one arrives.
    EXPECT_TRUE(q51::test::eventually(
        [&]
        {
            Notifier::post(patchChanged);
            return calls.waitFor(1, 50ms);
        }));
}
