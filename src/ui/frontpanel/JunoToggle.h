#pragma once

#include <functional>
#include <vector>

#include "ui/frontpanel/PanelWidget.h"
#include "ui/support/EaseOut.h"
#include "ui/support/LayerCache.h"
#include "ui/support/ShownState.h"

namespace q51
{

// What a JunoToggle shows of the model: the lit option (the lever glides to it).
struct JunoToggleShown
{
    int current;
    bool operator==(const JunoToggleShown&) const = default;
};

// An option switch of the front panel. Vertical: a caption over a lever in its slot beside a
// column of option cells, one row per option; a click on a cell or a drag on the lever picks.
// Horizontal: a row of option cells, no caption. It shows `selected()` and reports the user's
// choice through `pick`, also when the choice is the current one (a click on the lit cell).
class JunoToggle final : public PanelWidget, public ShowsModel<JunoToggleShown>
{
public:
    static constexpr float leverWidth = 10.0f;
    static constexpr float columnGap = 3.0f;
    static constexpr float captionGap = 3.0f;
    static constexpr float horizontalCellHeight = 15.0f;

    struct Options
    {
        juce::String label;
        std::vector<juce::String> options;
        std::vector<int> values; // empty: an option reports its index
        float width = 28.0f;     // cell width of the vertical form
        bool horizontal = false;
        float rowH = 16.0f;
    };

    JunoToggle(Options options, std::function<int()> selected, std::function<void(int)> pick);

    juce::Point<float> faceSize() const override;
    int currentIndex() const;

    // Geometry of the vertical form, in this component's coordinates.
    juce::Rectangle<float> leverColumn() const;
    juce::Rectangle<float> cellRect(int index) const;

    void paint(juce::Graphics& g) override;
    JunoToggleShown shown() const override { return {currentIndex()}; }
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    float captionHeight() const;
    float cellWidth(int index) const; // horizontal form: from the text
    // What the switch shows; its options are fixed, and its cells and lever stand on the face.
    struct Look
    {
        juce::Rectangle<float> face;
        int current;  // the lit option
        float offset; // the lever's, as it glides
        bool operator==(const Look&) const = default;
    };
    void paintCell(juce::Graphics& g, int index, bool current, juce::Rectangle<float> cell,
                   float minScale) const;
    void paintLever(juce::Graphics& g, float offset) const;
    void paintToggle(juce::Graphics& g, const Look& look) const;
    void leverAt(float y);

    Options o_;
    std::function<int()> selected_;
    std::function<void(int)> pick_;
    bool draggingLever_ = false;
    EaseOut lever_;
    LayerCache look_;
};

} // namespace q51
