#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/PanelSections.h"
#include "ui/support/LayerCache.h"
#include "ui/support/ShownState.h"
#include "ui/support/SizedView.h"

namespace q51
{

class SynthController;

// What a PanelSlider shows of the model: its setting, where the cap stands and what the readout prints.
struct PanelSliderShown
{
    double value;
    bool operator==(const PanelSliderShown&) const = default;
};

// The panel's vertical fader: caption, a fader area with two tick rails, a dark track and a cap,
// and a two-digit readout, bound to one patch parameter by key. It reads the controller's patch in
// paint() and writes every change through SynthController::setParam; it keeps no value itself.
// A touch sets the value where it lands; in a scrolling container (`scrollable`) a drag moves the
// fader only after 12 pt of movement, and a tap sets the value where it lifts.
// Main thread only.
class PanelSlider final : public juce::Component, public SizedView, public ShowsModel<PanelSliderShown>
{
public:
    struct Sizes
    {
        float trackHeight = 116.0f; // height of the fader area
        float colW = 36.0f;         // width of the whole control
        float trackW = 30.0f;       // width of the fader area
        float capW = 24.0f;
        float capH = 15.0f;
    };

    static constexpr float minimumScrollDrag = 12.0f;

    PanelSlider(SynthController& synth, SliderDef def, Sizes sizes, bool scrollable);

    // The value a touch at `y` (fader coordinates, 0 at its top) stands for.
    static double valueAt(float y, float trackHeight);
    // The top of the cap in fader coordinates for value `v`.
    static float capTop(double v, float trackHeight, float capH);

    // A fader shorter than this is too short to set a value with.
    static constexpr float minimumTrack = 40.0f;

    // The height of everything but the fader area: caption, readout and the gaps.
    static float chromeHeight();
    // Lays the fader out `height` high (a panel fitting its faders to the room it gets).
    void setTrackHeight(float height);
    float trackHeight() const { return sizes_.trackHeight; }
    // Widens or narrows the whole control (a panel refitting its faders to a new width).
    void setColumnWidth(float width);

    // The fader area within this component.
    juce::Rectangle<float> faderArea() const;
    double value() const;
    juce::String readout() const;

    juce::Point<float> idealSize() const override;
    void paint(juce::Graphics& g) override;
    PanelSliderShown shown() const override { return {value()}; }
    bool hitTest(int x, int y) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    // What the caption, rails and track show, and the readout.
    struct FrameLook
    {
        juce::String label;
        juce::Point<float> origin;
        juce::Rectangle<float> fader;
        float colW, trackHeight;
        bool operator==(const FrameLook&) const = default;
    };
    struct ReadoutLook
    {
        juce::String text;
        juce::Rectangle<float> area;
        bool operator==(const ReadoutLook&) const = default;
    };
    static void paintFrame(juce::Graphics& g, const FrameLook& look);
    void dragChanged(juce::Point<float> at);
    void tapEnded(juce::Point<float> at);
    void write(juce::Point<float> at);
    juce::Point<float> origin() const;

    SynthController& synth_;
    std::string id_;
    juce::String label_;
    Sizes sizes_;
    bool scrollable_;
    bool dragging_ = false;
    LayerCache frame_, cap_, readout_;
};

} // namespace q51
