#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{
class MainThread;
class RepeatingTimer;

// A short message chip over the panel ("PATTERN IN P3"), gone a few seconds after it was first
// drawn: a notice told while the window is still appearing (the settings found at start) is read
// for as long as any other. Main thread; timed on the panel's main thread.
class PanelNotice : public juce::Component
{
public:
    static constexpr auto showTime = std::chrono::milliseconds(2500);

    explicit PanelNotice(MainThread& main);
    ~PanelNotice() override;

    void show(const juce::String& text);
    const juce::String& text() const { return text_; }
    int naturalWidth() const;
    static int naturalHeight();

    void paint(juce::Graphics& g) override;

private:
    MainThread& main_;
    juce::String text_;
    std::unique_ptr<RepeatingTimer> timer_;
};

} // namespace q51
