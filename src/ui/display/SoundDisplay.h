#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/Patch.h"
#include "ui/display/DisplayTraces.h"
#include "ui/support/LayerCache.h"
#include "ui/support/PanelText.h"
#include "ui/support/ShownState.h"

namespace q51
{
class SynthController;

// What a SoundDisplay shows of the model: the settings its pictures and readouts draw, as they
// take them (the scope draws itself).
struct SoundDisplayShown
{
    double cutoffHz, vcfFreq, vcfRes, envelopeAmount;
    int hpf;
    double envA, envD, envS, envR;
    bool delayOn;
    double dlyTime, dlyFeedback, dlyLevel;
    bool operator==(const SoundDisplayShown&) const = default;

    static SoundDisplayShown of(const Patch& patch);
};

// The panel's screen: a dark framed box that shows the sound live. Full form: the scope ("WAVE")
// over a row of FILTER, ENVELOPE and ECHO pictures with their readouts. Compact form: one row of
// the scope, the filter (its cutoff in the caption) and the envelope. Paints the settings that
// shown() takes from the controller's patch; its owner repaints it when they change. Main thread only.
class SoundDisplay final : public juce::Component, public ShowsModel<SoundDisplayShown>
{
public:
    static constexpr float lowerRowHeight = 104.0f;
    static constexpr float compactCellWidth = 104.0f;
    // The compact captions shrink this far before they are cut (the cutoff's unit stays).
    static constexpr float captionMinimumScale = 0.7f;

    SoundDisplay(SynthController& synth, bool compact);

    bool isCompact() const { return compact_; }
    void setCompact(bool compact);
    ScopeTrace& scope() { return *scope_; }

    // The areas of the full form's pictures and of its scope, in this component's coordinates.
    juce::Rectangle<float> filterArea() const;
    juce::Rectangle<float> envelopeArea() const;
    juce::Rectangle<float> echoArea() const;

    // The compact filter cell's caption and how it fits in a header row of that cell.
    juce::String filterCaption() const;
    static juce::String filterCaption(const Patch& patch);
    static FittedLine fittedCaption(const juce::String& text, juce::Rectangle<float> header);

    void paint(juce::Graphics& g) override;
    SoundDisplayShown shown() const override;
    void resized() override;

private:
    struct Cell
    {
        juce::Rectangle<float> cell;   // the cell between its dividers
        juce::Rectangle<float> header; // its header row
        juce::Rectangle<float> picture;
    };
    float headerHeight() const;
    float captionHeight() const;
    Cell lowerCell(int index) const;
    Cell compactCell(int index) const;
    static juce::Rectangle<float> captionArea(juce::Rectangle<float> header);
    // What the picture (but the scope) shows: the settings it reads out, in one form or the other.
    struct Look
    {
        SoundDisplayShown shown;
        bool compact;
        bool operator==(const Look&) const = default;
    };
    static juce::String filterCaption(double cutoffHz);
    void paintDisplay(juce::Graphics& g, const Look& look) const;
    void paintFull(juce::Graphics& g, const SoundDisplayShown& shown) const;
    void paintCompact(juce::Graphics& g, const SoundDisplayShown& shown) const;

    SynthController& synth_;
    bool compact_;
    std::unique_ptr<ScopeTrace> scope_;
    LayerCache look_;
};

} // namespace q51
