#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/SizedView.h"

namespace q51
{

// A section's heading: its name in bold condensed accent letters between two graphite rules that
// reach the edges, with a small chevron when it can be tapped. A bare title is the name alone.
// A tap anywhere on it runs `onTap` when set (bare or not). Main thread only.
class SectionTitle final : public juce::Component, public SizedView
{
public:
    static constexpr float spacing = 4.0f;
    static constexpr float ruleHeight = 2.0f;
    static constexpr float ruleMinWidth = 2.0f;

    SectionTitle(juce::String title, bool bare, std::function<void()> onTap);

    bool showsRules() const { return !bare_; }
    bool showsChevron() const { return onTap_ != nullptr && !bare_; }

    // Where the parts sit within this component's bounds (rules empty when not shown).
    struct Parts
    {
        juce::Rectangle<float> leftRule, text, chevron, rightRule;
    };
    Parts parts() const;

    juce::Point<float> idealSize() const override;
    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    float textWidth() const;
    juce::Point<float> chevronSize() const;

    juce::String title_;
    bool bare_;
    std::function<void()> onTap_;
};

} // namespace q51
