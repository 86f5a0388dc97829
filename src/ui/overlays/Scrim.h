#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// The modal backdrop of the overlays: darkens the whole panel, centres its content inside a
// 14-pt margin, and a click anywhere outside the content (the margin included) dismisses.
// Clicks the content takes never reach it. Main thread.
class Scrim : public juce::Component
{
public:
    static constexpr int margin = 14;
    // The content's size for the space inside the margin.
    using Sizer = std::function<juce::Rectangle<int>(juce::Rectangle<int> available)>;

    explicit Scrim(std::function<void()> onDismiss);

    // `content` stays owned by the caller and is laid out by `sizer` (centred when it gives a
    // size only: a rectangle at the origin is centred in the space).
    void setContent(juce::Component& content, Sizer sizer);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseUp(const juce::MouseEvent& e) override;

    static juce::Colour backdrop(); // sRGB (5, 6, 8) at 0.85

private:
    std::function<void()> onDismiss_;
    juce::Component* content_ = nullptr;
    Sizer sizer_;
};

} // namespace q51
