#include "app/MainThread.h"

namespace q51
{
namespace
{
// A repeating timer that its first tick stops. A tick may drop its own handle: the main thread
// keeps the tick alive until it returns.
class OneShotTimer final : public RepeatingTimer
{
public:
    std::unique_ptr<RepeatingTimer> repeating;
};
} // namespace

std::unique_ptr<RepeatingTimer> MainThread::startOneShot(std::chrono::milliseconds delay, Task task)
{
    auto shot = std::make_unique<OneShotTimer>();
    shot->repeating = startTimer(delay,
                                 [shot = shot.get(), task = std::move(task)]
                                 {
                                     shot->repeating.reset();
                                     task();
                                 });
    return shot;
}

} // namespace q51
