/*
 * The constructor opens a non-blocking pipe, shares its write end with onSignal through writeEnd,
 * has JUCE's event loop watch the read end, and only then installs the handler; the destructor
 * puts the default handlers back before closing either end.
 */
#include "plugin/standalone/QuitSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <juce_events/juce_events.h>

namespace q51
{
namespace
{
constexpr int signals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the handler; -1 while no QuitSignals lives.
std::atomic<int> writeEnd{-1};

void onSignal(int)
{
    const int saved = errno;
    if (const int fd = writeEnd.load(); fd >= 0)
    {
        const char byte = 'q';
        // A full pipe already holds a request: dropping this one loses nothing.
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = saved;
}
} // namespace

QuitSignals::QuitSignals(std::function<void()> quit) : quit_(std::move(quit))
{
    int ends[2];
    // If the pipe cannot be made, nothing is installed, readEnd_ stays -1 and the destructor does
    // nothing.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readEnd_ = ends[0];
    writeEnd.store(ends[1]);
    juce::LinuxEventLoop::registerFdCallback(readEnd_, [this](int) { drain(); });
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : signals)
        ::sigaction(s, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (readEnd_ < 0) return;
    for (const int s : signals)
        std::signal(s, SIG_DFL);
    juce::LinuxEventLoop::unregisterFdCallback(readEnd_);
    ::close(writeEnd.exchange(-1));
    ::close(readEnd_);
}

void QuitSignals::drain()
{
    char bytes[16];
    // Reads until the non-blocking pipe is empty, so a burst of signals ends in a single quit_
    // call.
    while (::read(readEnd_, bytes, sizeof bytes) > 0)
    {
    }
    if (quit_) quit_();
}
} // namespace q51
