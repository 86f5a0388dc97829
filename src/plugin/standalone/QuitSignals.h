#pragma once

#include <functional>

namespace q51
{
// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl-C, a closed terminal) become one call of
// `quit` on the message thread, so the app ends as its close button ends it, with its writes
// landed, instead of dying where it stands. The handler only writes a byte to a pipe that JUCE's
// event loop watches. One at a time; made and destroyed on the message thread, which must be
// running; the destructor puts the default handlers back.
class QuitSignals
{
public:
    explicit QuitSignals(std::function<void()> quit);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    void drain(); // message thread: empties the pipe, then calls quit_

    std::function<void()> quit_;
    int readEnd_ = -1;
};
} // namespace q51
