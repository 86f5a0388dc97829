#include "ui/manual/OstrelManualMark.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/SettingsSuite.h"

namespace q51
{

// The marks alive in this process, for the notification, each with its clock. Entries are weak: a
// mark that is gone when its delayed call comes due is simply skipped.
struct OstrelManualMark::Registry
{
    struct Entry
    {
        std::weak_ptr<OstrelManualMark*> mark;
        Clock clock;
    };
    std::mutex mutex;
    std::vector<Entry> marks;

    static Registry& instance()
    {
        static Registry r;
        return r;
    }
};

OstrelManualMark::OstrelManualMark(juce::Component& marked, SettingsSuite& standard,
                                   std::function<void()> open, Clock clock)
    : marked_(&marked), standard_(standard), open_(std::move(open)), clock_(std::move(clock)),
      self_(std::make_shared<OstrelManualMark*>(this))
{
    auto& registry = Registry::instance();
    const std::scoped_lock lock(registry.mutex);
    std::erase_if(registry.marks, [](const auto& e) { return e.mark.expired(); });
    registry.marks.push_back({self_, clock_});
}

OstrelManualMark::~OstrelManualMark()
{
    auto& registry = Registry::instance();
    const std::scoped_lock lock(registry.mutex);
    self_.reset();
    std::erase_if(registry.marks, [](const auto& e) { return e.mark.expired(); });
}

void OstrelManualMark::update(bool opened)
{
    const bool changedToOpen = opened_.has_value() && *opened_ != opened && opened;
    opened_ = opened;
    if (changedToOpen) standard_.set(foundKey, SettingsValue(true));
}

bool OstrelManualMark::found() const
{
    return standard_.boolValue(foundKey);
}

juce::Rectangle<int> OstrelManualMark::where() const
{
    return marked_ != nullptr ? marked_->getScreenBounds() : juce::Rectangle<int>();
}

void OstrelManualMark::postOpenManual()
{
    std::vector<Registry::Entry> marks;
    {
        auto& registry = Registry::instance();
        const std::scoped_lock lock(registry.mutex);
        marks = registry.marks;
    }
    for (auto& entry : marks)
        juce::MessageManager::callAsync(
            [weak = entry.mark, now = entry.clock()]
            {
                if (auto self = weak.lock()) (*self)->notified(now);
            });
}

void OstrelManualMark::notified(double receivedAtMs)
{
    // 0.3 s after the moment of receipt, whatever the hop to this thread took.
    deadlines_.add(receivedAtMs + 300.0);
}

void OstrelManualMark::Deadlines::add(double atMs)
{
    due_.push_back(atMs);
    if (!isTimerRunning()) startTimer(5);
}

void OstrelManualMark::Deadlines::timerCallback()
{
    const double now = mark_.clock_();
    const auto count = std::count_if(due_.begin(), due_.end(), [now](double d) { return d <= now; });
    std::erase_if(due_, [now](double d) { return d <= now; });
    if (due_.empty()) stopTimer();
    const auto open = mark_.open_; // a call may end the mark: work on a copy
    for (auto i = count; i > 0; --i)
        if (open) open();
}

} // namespace q51
