#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Cross-process notifications: a name and nothing else. `post` reaches every process of this user
// that observes the name, within milliseconds. Each name is a file under
// folders::runtime()/"notify" (the name percent-encoded); posting opens it for writing and closes
// it, observers watch the folder with inotify. Posts close together may arrive as one callback.
//
// Threads: `post` and `observe` may be called from any thread; callbacks run on the notifier's
// own thread, one at a time, so keep them short (hand work to a queue). Dropping an Observation
// waits for a callback of it that is running on another thread; dropped inside its own callback,
// it just stops further calls.
namespace q51
{
class Notifier
{
    class Centre;

public:
    class Observation;

    // Sends `name` to its observers. Never blocks on observers and works with none; false when
    // the name is unusable (empty or too long) or the runtime folder can't be made.
    static bool post(std::string_view name);

    // Calls `callback` on the notifier's thread each time `name` is posted, until the returned
    // Observation is dropped. An Observation that could not be set up is inert (`active()` false).
    [[nodiscard]] static Observation observe(std::string_view name, std::function<void()> callback);

    class Observation
    {
    public:
        Observation() = default;
        ~Observation() { cancel(); }
        Observation(Observation&& other) noexcept;
        Observation& operator=(Observation&& other) noexcept;
        Observation(const Observation&) = delete;
        Observation& operator=(const Observation&) = delete;

        bool active() const { return id_ != 0; }
        void cancel(); // see the threading note above

    private:
        friend class Notifier;
        Observation(std::shared_ptr<Centre> centre, std::uint64_t id);

        std::shared_ptr<Centre> centre_;
        std::uint64_t id_ = 0;
    };
};
} // namespace q51
