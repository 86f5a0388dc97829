#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{
class SettingsSuite;

// What the panel header attaches to its wordmark, the control that opens the field manual:
// - it remembers, across launches, that the manual has been opened while the mark was on screen
//   (`found`, the standard setting "ostrel.manual.found.v1");
// - it opens the manual 0.3 s after the in-process notification "ostrel.welcome.openManual";
// - it tells where the marked view is (`where`).
// Lives as long as the marked view; main thread, except postOpenManual (any thread).
class OstrelManualMark
{
public:
    static constexpr const char* foundKey = "ostrel.manual.found.v1";
    static constexpr const char* notificationName = "ostrel.welcome.openManual";

    // Milliseconds on a steady clock; called on the main thread and on the thread that posts the
    // notification, so it must be safe from any thread.
    using Clock = std::function<double()>;
    static double steadyMilliseconds() { return juce::Time::getMillisecondCounterHiRes(); }

    // `open` may be empty (then the notification opens nothing).
    OstrelManualMark(juce::Component& marked, SettingsSuite& standard, std::function<void()> open,
                     Clock clock = &steadyMilliseconds);
    ~OstrelManualMark();
    OstrelManualMark(const OstrelManualMark&) = delete;
    OstrelManualMark& operator=(const OstrelManualMark&) = delete;

    // The current manual flag, given on every rebuild. The first value only sets the start; a
    // change to true marks the manual as found.
    void update(bool opened);
    bool found() const;

    juce::Rectangle<int> where() const; // the marked view's bounds on screen

    // Posts the notification: every mark alive now opens its manual 0.3 s later. Any thread.
    static void postOpenManual();

private:
    struct Registry;
    // Calls `open` when each deadline has passed. Checks the clock itself: a JUCE timer that
    // starts while the timer thread is idle may fire early.
    class Deadlines : private juce::Timer
    {
    public:
        explicit Deadlines(OstrelManualMark& mark) : mark_(mark) {}
        ~Deadlines() override { stopTimer(); }
        void add(double atMs);

    private:
        void timerCallback() override;
        OstrelManualMark& mark_;
        std::vector<double> due_;
    };

    void notified(double receivedAtMs);

    juce::Component::SafePointer<juce::Component> marked_;
    SettingsSuite& standard_;
    std::function<void()> open_;
    const Clock clock_;
    std::optional<bool> opened_;
    Deadlines deadlines_{*this};
    std::shared_ptr<OstrelManualMark*> self_;
};

} // namespace q51
