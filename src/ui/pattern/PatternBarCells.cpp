/*
 * PatternStepCell is a button that draws a step's number, its note name and its state from a Look
 * the bar sets, and forwards clicks to its tap callback. PatternMemorySlot is a plain component
 * that passes primary-button presses and drags to a LongPress, which runs the hold callback, and
 * treats a release that neither held nor moved as a tap. Both repaint only when setLook changes
 * what they show.
 */
#include "ui/pattern/PatternBarCells.h"
#include "ui/support/PanelGestures.h"

#include "app/MainThread.h"
#include "core/ScaleType.h"
#include "ui/kit/StyledTextButton.h"
#include "ui/support/FixedColours.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51
{

// Buttons are named "step 1" through "step 16", counting from one.
PatternStepCell::PatternStepCell(int index, std::function<void()> onTap)
    : juce::Button("step " + juce::String(index + 1)), index_(index), onTap_(std::move(onTap))
{
    // A click picks the step and leaves the key focus with the keyboard, which types its note.
    setWantsKeyboardFocus(false);
}

juce::Colour PatternStepCell::noteFill()
{
    return FixedColours::patternNoteFill();
}

void PatternStepCell::setLook(const Look& look)
{
    // The defaulted == of Look lets an unchanged look skip the repaint.
    if (look == look_) return;
    look_ = look;
    repaint();
}

void PatternStepCell::paintButton(juce::Graphics& g, bool, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    // A negative note is drawn like a rest.
    const bool note = look_.note && *look_.note >= 0;
    {
        juce::Graphics::ScopedSaveState saved(g);
        juce::Path clip;
        clip.addRoundedRectangle(bounds, 4.0f);
        g.reduceClipRegion(clip);
        // The playhead fill wins over the note fill, which wins over the empty fill.
        g.setColour(look_.playing ? Palette::accent() : note ? noteFill() : Palette::sectionFill());
        g.fillRect(bounds);
        // The beat mark falls on indices 0, 4, 8 and 12, shown as 1, 5, 9 and 13.
        if (index_ % 4 == 0)
        {
            g.setColour(Palette::accentSoft().withMultipliedAlpha(0.6f));
            g.fillRect(bounds.withTop(bounds.getBottom() - 2.0f));
        }
    }
    if (look_.selected)
    {
        g.setColour(Palette::accent());
        g.drawRoundedRectangle(bounds.reduced(1.0f), 4.0f, 2.0f);
    }
    else
    {
        g.setColour(Palette::chipEdge());
        g.drawRoundedRectangle(bounds.reduced(0.5f), 4.0f, 1.0f);
    }

    const auto numberFont = PanelFonts::mono(7, FontWeight::regular);
    auto noteFont = PanelFonts::condensed(11, FontWeight::semibold);
    const auto name =
        note ? juce::String::fromUTF8(noteName(*look_.note).c_str()) : juce::String::fromUTF8("\u00b7");
    // One line, shrinking down to 70 % when the cell is narrow.
    const float room = bounds.getWidth() - 2.0f;
    const float wide = noteFont.getStringWidthFloat(name);
    // The font scales to fit, but not below 0.7: with room 30 and a name 40 wide it scales by 0.75
    // to 8.25 pt; with a name 60 wide, 0.5 is raised to 0.7, giving 7.7 pt, and drawText may then
    // add an ellipsis.
    if (wide > room && wide > 0.0f)
        noteFont = PanelFonts::condensed(11.0f * std::max(0.7f, room / wide), FontWeight::semibold);

    // The number line, one pixel and the note line form one block centred vertically in the cell.
    const int block = roundedLineHeight(numberFont) + 1 + roundedLineHeight(noteFont);
    auto text = getLocalBounds().withSizeKeepingCentre(getWidth(), block);
    g.setFont(numberFont);
    g.setColour(look_.playing ? Palette::litText() : Palette::dim());
    g.drawText(juce::String(index_ + 1), text.removeFromTop(roundedLineHeight(numberFont)),
               juce::Justification::centred, false);
    text.removeFromTop(1);
    g.setFont(noteFont);
    g.setColour(look_.playing ? Palette::litText() : note ? Palette::bright() : Palette::steel());
    g.drawText(name, text, juce::Justification::centred, true);
}

void PatternStepCell::clicked()
{
    if (onTap_) onTap_();
}

PatternMemorySlot::PatternMemorySlot(int index, MainThread& main, std::function<void()> onTap,
                                     std::function<void()> onHold)
    : index_(index), onTap_(std::move(onTap)), hold_(main, holdTime, std::move(onHold), slop)
{
    setSize(width, height);
}

PatternMemorySlot::~PatternMemorySlot() = default;

juce::Colour PatternMemorySlot::filledFill()
{
    return FixedColours::patternSlotFill();
}

void PatternMemorySlot::setLook(bool filled, bool flashing)
{
    // An unchanged look skips the repaint.
    if (filled == filled_ && flashing == flashing_) return;
    filled_ = filled;
    flashing_ = flashing;
    repaint();
}

void PatternMemorySlot::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    {
        juce::Graphics::ScopedSaveState saved(g);
        juce::Path clip;
        clip.addRoundedRectangle(bounds, 3.0f);
        g.reduceClipRegion(clip);
        g.setColour(flashing_ ? Palette::accent() : filled_ ? filledFill() : Palette::sectionFill());
        g.fillRect(bounds);
        // A filled slot that is not flashing gets a 2-point accent bar along its bottom.
        if (filled_ && !flashing_)
        {
            g.setColour(Palette::accent());
            g.fillRect(bounds.withTop(bounds.getBottom() - 2.0f));
        }
    }
    g.setColour(Palette::chipEdge());
    g.drawRoundedRectangle(bounds.reduced(0.5f), 3.0f, 1.0f);
    g.setFont(PanelFonts::mono(9, FontWeight::regular));
    g.setColour(flashing_ ? Palette::litText() : filled_ ? Palette::silver() : Palette::dim());
    g.drawText(juce::String(index_ + 1), getLocalBounds(), juce::Justification::centred, false);
}

void PatternMemorySlot::mouseDown(const juce::MouseEvent& e)
{
    // Secondary clicks never reach the LongPress, so they neither store nor recall.
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    hold_.press(e.position);
}

void PatternMemorySlot::mouseDrag(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    hold_.drag(e.position);
}

void PatternMemorySlot::mouseUp(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // The pending hold is cancelled before the check; a tap runs only if the hold has not already
    // fired and the press did not move.
    hold_.cancel();
    if (!hold_.held() && !hold_.moved() && onTap_) onTap_();
}

} // namespace q51
