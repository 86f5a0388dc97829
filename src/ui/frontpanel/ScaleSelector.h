#pragma once

#include <functional>

#include "ui/frontpanel/PanelWidget.h"
#include "ui/support/ShownState.h"

namespace q51
{

// The key and scale selector's parts: a small outlined arrow button ("‹", "›") and a name box
// that shows the key or the scale, brass while a scale is chosen.
class ArrowButton final : public PanelWidget
{
public:
    ArrowButton(juce::String arrow, std::function<void()> action);
    juce::Point<float> faceSize() const override { return {20.0f, 19.0f}; }
    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    struct Look
    {
        juce::Rectangle<float> face;
        juce::String text;
        bool operator==(const Look&) const = default;
    };
    juce::String arrow_;
    std::function<void()> action_;
    LayerCache look_;
};

// What a NameBox shows of the model: the name and whether it is lit.
struct NameBoxShown
{
    juce::String text;
    bool lit;
    bool operator==(const NameBoxShown&) const = default;
};

class NameBox final : public PanelWidget, public ShowsModel<NameBoxShown>
{
public:
    static constexpr float textInset = 3.0f; // on the left and right: the corner radius
    NameBox(float width, std::function<juce::String()> text, std::function<bool()> lit,
            std::function<void()> action = {});
    juce::Point<float> faceSize() const override { return {width_, 19.0f}; }
    bool isLit() const { return lit_ && lit_(); }
    juce::String text() const { return text_ ? text_() : juce::String(); }
    NameBoxShown shown() const override { return {text(), isLit()}; }
    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    // What the box shows.
    struct Look
    {
        juce::Rectangle<float> face;
        juce::String text;
        bool lit;
        bool operator==(const Look&) const = default;
    };
    static void paintBox(juce::Graphics& g, const Look& look);

    float width_;
    std::function<juce::String()> text_;
    std::function<bool()> lit_;
    std::function<void()> action_;
    LayerCache look_;
};

} // namespace q51
