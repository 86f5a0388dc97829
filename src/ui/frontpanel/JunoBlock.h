#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ui/frontpanel/PanelStack.h"
#include "ui/frontpanel/PanelWidget.h"
#include "ui/support/LayerCache.h"

namespace q51
{

// Where a block sits in the signal flow; every tier is drawn alike.
enum class JunoTier
{
    chain,
    player,
    memory
};

// Fader rails: `rows` thin lines spread evenly over `area`, drawn behind a block's faders.
void paintFaderRails(juce::Graphics& g, juce::Rectangle<float> area, int rows);

// A titled block of the front panel: a rounded plate with its caption on top and its controls
// below. The block owns its controls (as child components) and lays them out with `content`,
// a stack placed at the top of the padded content area (or at its bottom, see contentAtBottom).
class JunoBlock final : public PanelWidget
{
public:
    static constexpr float contentPadding = 6.0f;
    static constexpr float railsInset = 26.0f;
    static constexpr int railRows = 9;

    JunoBlock(juce::String title, JunoTier tier, bool rails);

    // Adds a control the block owns and shows; returns it for use in the layout.
    template <class Widget> Widget& own(std::unique_ptr<Widget> widget)
    {
        auto& w = *widget;
        addAndMakeVisible(w);
        owned_.push_back(std::move(widget));
        return w;
    }

    // The layout of the owned controls (set once by the block's builder).
    void setContent(PanelStack stack, juce::Justification placement = juce::Justification::centredTop,
                    PanelStack::Insets insets = {});

    const juce::String& title() const { return title_; }
    JunoTier tier() const { return tier_; }
    bool hasRails() const { return rails_; }

    // The title strip's height and the padded content area, in this component's coordinates.
    float titleHeight() const;
    juce::Rectangle<float> contentArea() const;

    // Blocks take whatever size the panel gives; their natural size is not used.
    juce::Point<float> faceSize() const override { return {}; }
    void resized() override;

private:
    // The plate, caption and rails: they never change, so they are drawn once into a layer on the
    // device's pixels and reused while the controls over them repaint.
    class Plate final : public juce::Component
    {
    public:
        explicit Plate(JunoBlock& block);
        void paint(juce::Graphics& g) override;

    private:
        // What the plate shows: its face, title and (with rails) the area they stand in.
        struct Look
        {
            juce::Rectangle<float> face;
            juce::String title;
            float titleHeight;
            std::optional<juce::Rectangle<float>> railsArea;
            bool operator==(const Look&) const = default;
        };
        static void paintPlate(juce::Graphics& g, const Look& look);

        JunoBlock& block_;
        LayerCache look_;
    };

    juce::String title_;
    JunoTier tier_;
    bool rails_;
    std::vector<std::unique_ptr<juce::Component>> owned_;
    std::unique_ptr<PanelStack> content_;
    juce::Justification placement_ = juce::Justification::centredTop;
    PanelStack::Insets insets_;
    Plate plate_{*this};
};

} // namespace q51
