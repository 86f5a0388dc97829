#pragma once

#include <functional>
#include <optional>

#include "ui/frontpanel/PanelWidget.h"
#include "ui/support/LayerCache.h"
#include "ui/support/ShownState.h"

namespace q51
{

// What a JunoLabel shows of the model: its text.
struct JunoLabelShown
{
    juce::String text;
    bool operator==(const JunoLabelShown&) const = default;
};

// One line of panel text: a caption ("RANGE") or a readout whose text its getter gives each time
// it paints. Sized by `sizingText` (the widest text it expects) or by a fixed size.
class JunoLabel final : public PanelWidget, public ShowsModel<JunoLabelShown>
{
public:
    struct Style
    {
        juce::Font font;
        juce::Colour colour;
        juce::Justification justification = juce::Justification::centred;
        float minScale = 1.0f;
        bool operator==(const Style&) const = default;
    };

    JunoLabel(std::function<juce::String()> text, Style style, juce::String sizingText,
              std::optional<juce::Point<float>> fixedSize = std::nullopt);
    // A caption that never changes.
    JunoLabel(juce::String text, Style style, std::optional<juce::Point<float>> fixedSize = std::nullopt);

    // The panel's small caption: condensed 8 pt semibold, kerning 0.48, in the label colour.
    static Style smallCaption();

    juce::String text() const { return text_ ? text_() : juce::String(); }
    juce::Point<float> faceSize() const override { return size_; }
    void paint(juce::Graphics& g) override;
    JunoLabelShown shown() const override { return {text()}; }

private:
    struct Look
    {
        juce::Rectangle<float> face;
        juce::String text;
        Style style;
        bool operator==(const Look&) const = default;
    };
    std::function<juce::String()> text_;
    Style style_;
    juce::Point<float> size_;
    LayerCache look_;
};

} // namespace q51
