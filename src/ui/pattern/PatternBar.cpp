/*
 * Builds and lays out the step sequencer bar: sixteen step cells, eight memory slots, a REST
 * button and the TEMPO and GATE sliders, each wired to a SynthController operation through a
 * lambda that captures its own index. refresh pulls the pattern, selection, playhead and slot
 * occupancy back from the controller into the cells' and slots' looks, and callers run it after
 * the state changes. resized picks between a one-row wide layout and a two-row narrow one. A long
 * press on a slot stores into it and starts a one-shot timer that ends its flash.
 */
#include "ui/pattern/PatternBar.h"

#include <cmath>

#include "app/MainThread.h"
#include "app/SynthController.h"
#include "dsp/SoundMappings.h"
#include "ui/kit/MiniHSlider.h"
#include "ui/kit/StyledTextButton.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PatchReadings.h"
#include "ui/support/SizedView.h"

namespace q51
{
namespace
{

constexpr int stepCount = 16;
constexpr int slotCount = 8;
constexpr int gridSpacing = 4;
// The fixed width of TEMPO and GATE in both layouts.
constexpr int sliderWidth = 92;
// Between memory slots, and between the caption and the first slot row in the wide layout.
constexpr int slotGap = 3;

juce::Font captionFont()
{
    return withKerning(PanelFonts::condensed(9, FontWeight::semibold), 0.72f);
}

juce::String rounded(double x)
{
    // Clamping to ±1e15 keeps the int64 cast in range; NaN or infinity gives an empty string.
    const double r = std::round(x);
    return std::isfinite(r) ? juce::String(static_cast<juce::int64>(std::clamp(r, -1e15, 1e15)))
                            : juce::String();
}

} // namespace

juce::String PatternBar::tempoText(double value)
{
    // tempoBpm maps the stored parameter value to beats per minute before rounding.
    return rounded(sound::tempoBpm(value));
}

juce::String PatternBar::gateText(double value)
{
    // A gate of 0.5 reads "50".
    return rounded(value * 100.0);
}

int PatternBar::heightFor(bool wide)
{
    if (!wide) return narrowHeight;
    // Caption, a gap, then four slot rows with three gaps between them: 4 × 20 + 3 × 3 = 89 plus
    // the caption and 3, which is taller than wideHeight's 86, so the bar grows to fit the column.
    const int memoryH =
        roundedLineHeight(captionFont()) + slotGap + 4 * PatternMemorySlot::height + 3 * slotGap;
    return std::max(wideHeight, memoryH);
}

PatternBar::PatternBar(const PanelContext& context, bool wide) : context_(context), wide_(wide)
{
    for (int i = 0; i < stepCount; ++i)
    {
        // Each lambda captures its own i by value, so the fifth cell always taps step 4.
        cells_.push_back(std::make_unique<PatternStepCell>(i, [this, i] { context_.synth.tapStep(i); }));
        addAndMakeVisible(*cells_.back());
    }
    for (int s = 0; s < slotCount; ++s)
    {
        // A tap recalls slot s; a hold goes through stored(s), which stores and flashes it.
        slots_.push_back(std::make_unique<PatternMemorySlot>(
            s, context_.main, [this, s] { context_.synth.recallPatternSlot(s); }, [this, s] { stored(s); }));
        addAndMakeVisible(*slots_.back());
    }
    rest_ = std::make_unique<DarkButton>("REST", [this] { rest(); });
    tempo_ = std::make_unique<MiniHSlider>(context_.synth, "TEMPO", "seqTempo", &tempoText);
    gate_ = std::make_unique<MiniHSlider>(context_.synth, "GATE", "seqGate", &gateText);
    addAndMakeVisible(*rest_);
    addAndMakeVisible(*tempo_);
    addAndMakeVisible(*gate_);
    // Run once here so the cells and slots show the controller's state before the first paint.
    refresh();
}

PatternBar::~PatternBar() = default;

void PatternBar::setWide(bool wide)
{
    // Unchanged width mode skips the relayout.
    if (wide == wide_) return;
    wide_ = wide;
    resized();
}

void PatternBar::rest()
{
    auto& synth = context_.synth;
    const int selected = synth.seqSelectedStep();
    // Turns the selected step into a rest, then moves the selection one step on, wrapping: from
    // 15, (16 % 16 + 16) % 16 gives 0. The second modulo keeps the result in 0..15 even for a
    // negative selection.
    synth.setStep(selected, std::nullopt);
    synth.setSeqSelectedStep(((selected + 1) % stepCount + stepCount) % stepCount);
}

void PatternBar::stored(int slot)
{
    context_.synth.storePatternSlot(slot);
    flashSlot_ = slot;
    // Each store's flash ends flashTime after it, unless a later store lit another slot meanwhile.
    const auto flash = flashes_.insert(flashes_.end(), nullptr);
    *flash = context_.main.startOneShot(flashTime,
                                        [this, flash, slot]
                                        {
                                            flashes_.erase(flash);
                                            // Storing the same slot twice lets the first timer end
                                            // the flash 350 ms after the first store.
                                            if (flashSlot_ != slot) return;
                                            flashSlot_.reset();
                                            refresh();
                                        });
    // Lights the slot at once rather than waiting for the timer.
    refresh();
}

void PatternBar::refresh()
{
    const auto& synth = context_.synth;
    const auto& pattern = synth.patch().pattern;
    for (int i = 0; i < stepCount; ++i)
    {
        std::optional<int> note;
        // The pattern may be absent or shorter than 16 steps, and the missing steps show as rests.
        if (pattern && i < static_cast<int>(pattern->size()))
            note = readings::stepNote((*pattern)[static_cast<std::size_t>(i)]);
        cells_[static_cast<std::size_t>(i)]->setLook(
            {note, synth.seqSelectedStep() == i, synth.seqPlayhead() == i});
    }
    for (int s = 0; s < slotCount; ++s)
        slots_[static_cast<std::size_t>(s)]->setLook(
            synth.patternSlots()[static_cast<std::size_t>(s)].has_value(), flashSlot_ == s);
    // The sliders read their own parameters when they paint, so repainting them brings their
    // readouts up to date.
    tempo_->repaint();
    gate_->repaint();
}

void PatternBar::paint(juce::Graphics& g)
{
    g.setFont(captionFont());
    g.setColour(Palette::label());
    g.drawText("PTN", caption_, juce::Justification::centred, false);
}

void PatternBar::resized()
{
    auto area = getLocalBounds();
    const int captionW = roundedTextWidth(captionFont(), "PTN"), captionH = roundedLineHeight(captionFont());
    const int restW = wholeSize(*rest_).getWidth(), restH = wholeSize(*rest_).getHeight();
    const int sliderH = wholeSize(*tempo_).getHeight();
    const auto layRow = [&](juce::Rectangle<int> row, int first, int count)
    {
        // Widths stay fractional, and each edge is rounded on its own, so cells may differ by a
        // pixel but the row ends exactly at its right edge. For a 100-wide row of 4, w = (100 −
        // 12) / 4 = 22, and the second cell spans 26 to 48.
        const float w = (row.getWidth() - (count - 1) * gridSpacing) / static_cast<float>(count);
        for (int p = 0; p < count; ++p)
        {
            const int x0 = row.getX() + juce::roundToInt(p * (w + gridSpacing));
            const int x1 = row.getX() + juce::roundToInt(p * (w + gridSpacing) + w);
            cells_[static_cast<std::size_t>(first + p)]->setBounds(x0, row.getY(), x1 - x0, row.getHeight());
        }
    };

    if (wide_)
    {
        // Steps | REST, TEMPO, GATE | PTN over two columns of four slots; spacing 8.
        const int memoryW = std::max(captionW, 2 * PatternMemorySlot::width + slotGap);
        const int memoryH = captionH + slotGap + 4 * PatternMemorySlot::height + 3 * slotGap;
        // The memory column takes the right side first, then a gap of 8, the controls column,
        // another 8, and the steps get what remains.
        auto memory = area.removeFromRight(memoryW);
        area.removeFromRight(8);
        const int controlW = std::max(restW, sliderWidth);
        auto controls = area.removeFromRight(controlW);
        area.removeFromRight(8);
        // The step row is at most wideHeight tall and never less than PatternStepCell::minHeight,
        // centred in the area.
        const int rowH = std::max(std::min(area.getHeight(), wideHeight), PatternStepCell::minHeight);
        layRow(area.withSizeKeepingCentre(area.getWidth(), rowH), 0, stepCount);

        const int controlsH = restH + 5 + sliderH + 5 + sliderH;
        // REST, TEMPO and GATE stack 5 apart, centred vertically in their column.
        int y = controls.getCentreY() - controlsH / 2;
        rest_->setBounds(controls.getCentreX() - restW / 2, y, restW, restH);
        y += restH + 5;
        tempo_->setBounds(controls.getCentreX() - sliderWidth / 2, y, sliderWidth, sliderH);
        y += sliderH + 5;
        gate_->setBounds(controls.getCentreX() - sliderWidth / 2, y, sliderWidth, sliderH);

        // Taller than the bar: centred, it stands out above and below, as stacks do.
        y = memory.getCentreY() - memoryH / 2;
        caption_ = {memory.getCentreX() - captionW / 2, y, captionW, captionH};
        y += captionH + slotGap;
        const int columnsX = memory.getCentreX() - (2 * PatternMemorySlot::width + slotGap) / 2;
        // Slots 0 to 3 fill the first column top to bottom, and 4 to 7 fill the second: s / 4
        // picks the column, s % 4 the row.
        for (int s = 0; s < slotCount; ++s)
            slots_[static_cast<std::size_t>(s)]->setTopLeftPosition(
                columnsX + (s / 4) * (PatternMemorySlot::width + slotGap),
                y + (s % 4) * (PatternMemorySlot::height + slotGap));
        return;
    }

    // Two rows of eight steps, the control row, the memory row; spacing 6.
    const int controlH = std::max(restH, sliderH);
    const int memoryH = std::max(captionH, PatternMemorySlot::height);
    // The grid takes what the control row, the memory row and their two 6-point gaps leave, but
    // never less than two minimum rows plus 4, which is 72.
    const int gridH =
        std::max(area.getHeight() - controlH - memoryH - 12, 2 * PatternStepCell::minHeight + 4);
    auto grid = area.removeFromTop(gridH);
    // Both rows share the grid minus one gridSpacing; an odd remainder loses a pixel.
    const int rowH = (gridH - gridSpacing) / 2;
    layRow(grid.removeFromTop(rowH), 0, 8);
    grid.removeFromTop(gridSpacing);
    layRow(grid.removeFromTop(rowH), 8, 8);
    area.removeFromTop(6);

    auto controls = area.removeFromTop(controlH);
    rest_->setBounds(controls.getX(), controls.getCentreY() - restH / 2, restW, restH);
    tempo_->setBounds(rest_->getRight() + 10, controls.getCentreY() - sliderH / 2, sliderWidth, sliderH);
    gate_->setBounds(tempo_->getRight() + 10, controls.getCentreY() - sliderH / 2, sliderWidth, sliderH);
    area.removeFromTop(6);

    auto memory = area.removeFromTop(memoryH);
    caption_ = {memory.getX(), memory.getCentreY() - captionH / 2, captionW, captionH};
    // The slots run to the right of the caption, 6 after it and slotGap apart.
    int x = caption_.getRight() + 6;
    for (int s = 0; s < slotCount; ++s)
    {
        slots_[static_cast<std::size_t>(s)]->setTopLeftPosition(x, memory.getCentreY() -
                                                                       PatternMemorySlot::height / 2);
        x += PatternMemorySlot::width + slotGap;
    }
}

} // namespace q51
