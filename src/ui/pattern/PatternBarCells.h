#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/LongPress.h"

namespace q51
{
class MainThread;

// One step of the pattern bar: its number, its note ("·" for a rest), the selection outline, the
// playhead fill and, every fourth step, a beat mark. A click runs `onTap`. Main thread.
class PatternStepCell : public juce::Button
{
public:
    static constexpr int minHeight = 34;

    PatternStepCell(int index, std::function<void()> onTap);

    struct Look
    {
        std::optional<int> note; // none: a rest
        bool selected = false;
        bool playing = false;
        bool operator==(const Look&) const = default;
    };
    void setLook(const Look& look);
    const Look& look() const { return look_; }
    int index() const { return index_; }

    static juce::Colour noteFill(); // sRGB (36, 38, 44)

private:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void clicked() override;

    int index_;
    std::function<void()> onTap_;
    Look look_;
};

// One pattern memory: its number on a fill that tells empty, filled and just stored apart. A tap
// recalls it; holding it 0.45 s without moving more than 10 pt stores into it. The hold is timed
// on the panel's main thread, so tests drive it with their clock. Main thread.
class PatternMemorySlot : public juce::Component
{
public:
    static constexpr int width = 22;
    static constexpr int height = 20;
    static constexpr auto holdTime = std::chrono::milliseconds(450);
    static constexpr float slop = 10.0f;

    PatternMemorySlot(int index, MainThread& main, std::function<void()> onTap, std::function<void()> onHold);
    ~PatternMemorySlot() override;

    void setLook(bool filled, bool flashing);
    bool filled() const { return filled_; }
    bool flashing() const { return flashing_; }

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    static juce::Colour filledFill(); // sRGB (42, 45, 51)

private:
    int index_;
    std::function<void()> onTap_;
    LongPress hold_;
    bool filled_ = false;
    bool flashing_ = false;
};

} // namespace q51
