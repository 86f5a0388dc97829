// Linked into every test program that is not labelled "threads": fails the program when it starts a
// thread, so a program that starts threads cannot stay out of the ThreadSanitizer pass because
// nobody added it to a list. The count comes from pthread_create itself, which this file
// interposes: every thread, whether std::thread, JUCE's or a library's, is made through it.
#include <gtest/gtest.h>

#include <atomic>

#include <dlfcn.h>
#include <pthread.h>

namespace
{
std::atomic<int> threadsStarted{0};

using PthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

PthreadCreate nextPthreadCreate()
{
    static const auto next = reinterpret_cast<PthreadCreate>(::dlsym(RTLD_NEXT, "pthread_create"));
    return next;
}

// Checks the count once every test of the run has ended, as a failure of the run itself.
class ThreadCensus final : public ::testing::Environment
{
public:
    void TearDown() override
    {
        EXPECT_EQ(threadsStarted.load(), 0)
            << "this program starts threads, so its test must be labelled \"threads\" (a name ending "
               "in ThreadsTest, or the layer's q51_layer_thread_tests) to run under ThreadSanitizer";
    }
};

[[maybe_unused]] const auto* const census = ::testing::AddGlobalTestEnvironment(new ThreadCensus);
} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument)
{
    const int result = nextPthreadCreate()(thread, attributes, start, argument);
    if (result == 0) threadsStarted.fetch_add(1, std::memory_order_relaxed);
    return result;
}
