#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/Patch.h"
#include "ui/kit/StyledTextButton.h"

namespace q51
{
struct SwitchDef;

// A printable chart of one patch in dark ink on paper: for every panel section its faders as
// 0–100 with a bar and its switches by position name, and the step sequence with tempo and gate
// when the patch has one. "PNG ↓" and "CLOSE" show only when their actions are given.
// Read-only; main thread.
class PatchSheetCard : public juce::Component
{
public:
    static constexpr int padding = 18;
    static constexpr int spacing = 12;

    PatchSheetCard(Patch patch, std::function<void()> onExport = {}, std::function<void()> onClose = {});
    ~PatchSheetCard() override;

    void setPatch(Patch patch);
    const Patch& patch() const { return patch_; }

    // The card's height when laid out `width` points wide.
    int heightForWidth(int width) const;
    // Charts laid out since the card was made: its work, for tests.
    int chartsLaid() const { return chartsLaid_; }

    void paint(juce::Graphics& g) override;
    void resized() override;

    StyledTextButton* exportButton() const { return export_.get(); }
    StyledTextButton* closeButton() const { return close_.get(); }

    // What the chart prints. Figures that can't be printed (not finite, out of range) give none.
    static std::optional<long long> faderFigure(double value); // round(v × 100)
    static std::optional<std::string> switchPosition(const SwitchDef& def, double value);
    static long long tempoFigure(const Patch& patch); // BPM, 120 when absent
    static long long gateFigure(const Patch& patch);  // percent, 50 when absent
    static bool showsSequence(const Patch& patch);
    static juce::Colour mutedInk(); // #6b6558

private:
    // The chart laid out at one width: what paint() draws, in order, and its height.
    struct Chart;
    Chart layChart(int width) const;
    // The chart at `width`, laid out once per patch and width.
    const Chart& chartFor(int width) const;

    Patch patch_;
    mutable std::unique_ptr<Chart> chart_;
    mutable int chartWidth_ = -1; // the width chart_ was laid out at; -1 for none
    mutable int chartsLaid_ = 0;
    std::unique_ptr<StyledTextButton> export_;
    std::unique_ptr<StyledTextButton> close_;
};

} // namespace q51
