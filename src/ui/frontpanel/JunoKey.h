#pragma once

#include <functional>

#include "ui/frontpanel/PanelWidget.h"
#include "ui/support/LayerCache.h"
#include "ui/support/ShownState.h"

namespace q51
{

// The colourings of a front-panel key cap.
enum class JunoCap
{
    cream,
    accent,
    dark
};

// What a JunoKey shows of the model: its label and whether it is lit.
struct JunoKeyShown
{
    juce::String label;
    bool on;
    bool operator==(const JunoKeyShown&) const = default;
};

// A push key of the front panel: a cap with its label, optionally a lamp above it. It shows what
// its getters say and reports a click through `action`; it never changes its own state.
class JunoKey final : public PanelWidget, public ShowsModel<JunoKeyShown>
{
public:
    static constexpr float capHeight = 19.0f;
    static constexpr float lampSize = 5.0f;
    static constexpr float lampGap = 3.0f;

    JunoKey(std::function<juce::String()> label, std::function<bool()> on, bool lamp, JunoCap cap,
            float width, std::function<void()> action);
    // A key whose label never changes.
    JunoKey(juce::String label, std::function<bool()> on, bool lamp, JunoCap cap, float width,
            std::function<void()> action);

    juce::Point<float> faceSize() const override
    {
        return {width_, lamp_ ? lampSize + lampGap + capHeight : capHeight};
    }
    bool isOn() const { return on_ ? on_() : false; }
    juce::String labelText() const { return label_ ? label_() : juce::String(); }

    void paint(juce::Graphics& g) override;
    JunoKeyShown shown() const override { return {labelText(), isOn()}; }
    void mouseUp(const juce::MouseEvent& e) override;

private:
    // What the key shows.
    struct Look
    {
        juce::Rectangle<float> face;
        juce::String label;
        bool on, lamp;
        JunoCap cap;
        bool operator==(const Look&) const = default;
    };
    static void paintKey(juce::Graphics& g, const Look& key);

    std::function<juce::String()> label_;
    std::function<bool()> on_;
    bool lamp_;
    JunoCap cap_;
    float width_;
    std::function<void()> action_;
    LayerCache look_;
};

} // namespace q51
