/*
 * Builds the front panel from titled blocks and a sound display, then lays them out in an upright
 * or a wide arrangement. The relay calls refresh on each synth change. refresh lays the panel out
 * again only when the display's visibility flips. It repaints only the changed views, and only
 * when the snapshot of patch, octave, key, scale, hold and volume differs. Layout looks blocks up
 * by title and uses the result directly, so every title a layout names must have been added.
 */
#include "ui/frontpanel/JunoPanel.h"

#include "app/SynthController.h"
#include "ui/frontpanel/FrontPanelBlocks.h"
#include "ui/support/ShownState.h"

namespace q51
{

JunoPanel::JunoPanel(const PanelContext& context, float faderH, bool upright, TypeKeysSetting* typeKeys)
    : synth_(context.synth), faderH_(faderH), upright_(upright),
      ownTypeKeys_(typeKeys != nullptr ? nullptr : std::make_unique<TypeKeysSetting>(context.settings)),
      typeKeys_(typeKeys != nullptr ? *typeKeys : *ownTypeKeys_),
      relay_(context.synth.changes, [this] { refresh(); })
{
    setInterceptsMouseClicks(false, true); // presses between the blocks are the panel's
    auto& synth = context.synth;
    add(makeOscillatorBlock(synth, faderH));
    add(makeLfoBlock(synth, faderH));
    add(makeSpliceBlock(synth, faderH));
    add(makeFilterBlock(synth, faderH));
    add(makeAmpBlock(synth, faderH));
    add(makeEnvelopeBlock(synth, faderH));
    add(makeArpeggioBlock(synth));
    // The tilt block is added only upright, and only layoutUpright names it.
    if (upright) add(makeTiltBlock(synth)); // the wide arrangement has no tilt block
    add(makeChorusBlock(synth));
    add(makeDelayBlock(synth));
    // The keyboard block reads and writes the type-keys setting; a write repaints the panel and
    // tells the owner.
    add(makeKeyboardBlock(synth, {[this] { return typeKeys_.value(); },
                                  [this](bool on)
                                  {
                                      typeKeys_.set(on);
                                      repaint();
                                      if (onTypeKeysChanged) onTypeKeysChanged(on);
                                  }}));
    display_ = std::make_unique<SoundDisplay>(synth, false);
    addAndMakeVisible(*display_);
    // Upright, the display is hidden while the pattern is expanded.
    screenShown_ = !(upright_ && synth.patternExpanded());
    // Records the first snapshot, so the first refresh has something to compare with.
    shown_ = shownNow();
    repaintChangedViews(*this); // each control learns what it shows first
}

JunoPanel::~JunoPanel() = default;

JunoBlock& JunoPanel::add(std::unique_ptr<JunoBlock> block)
{
    auto& b = *block;
    addAndMakeVisible(b);
    blocks_.push_back(std::move(block));
    return b;
}

JunoBlock* JunoPanel::block(const juce::String& title) const
{
    // Returns the first block with that title, or nullptr when none matches.
    for (const auto& b : blocks_)
        if (b->title() == title) return b.get();
    return nullptr;
}

void JunoPanel::refresh()
{
    // Uses the same rule as the constructor.
    const bool show = !(upright_ && synth_.patternExpanded());
    if (show != screenShown_)
    {
        screenShown_ = show;
        // Layout runs again only when the display appears or disappears.
        resized();
    }
    if (auto now = shownNow(); now != shown_)
    {
        shown_ = std::move(now);
        // Only the controls whose look changed: a fader's move repaints that fader (and the
        // display when it reads the setting out), not the whole panel.
        repaintChangedViews(*this);
    }
}

JunoPanel::Shown JunoPanel::shownNow() const
{
    return {synth_.patch(),        synth_.octave(), synth_.keyRoot(),
            synth_.keyScaleName(), synth_.holdOn(), synth_.masterVolume()};
}

void JunoPanel::resized()
{
    if (upright_)
        layoutUpright();
    else
        layoutWide();
}

void JunoPanel::layoutUpright()
{
    const auto bounds = getLocalBounds().toFloat();
    const float a = rowHeight();
    const float topArea = 2.0f * a + gap;
    float y = bounds.getY();

    display_->setVisible(screenShown_);
    if (screenShown_)
    {
        // The screen gets the height left after the two top rows, the middle row, the keyboard and
        // three gaps, but never less than minimumScreen, so a short panel can run past its bottom.
        const float rest = bounds.getHeight() - topArea - middleRow - keyboardRow - 3.0f * gap;
        const float screen = std::max(minimumScreen, rest);
        display_->setBounds(
            juce::Rectangle<float>(bounds.getX(), y, bounds.getWidth(), screen).toNearestInt());
        y += screen + gap;
    }

    // The top rows' fixed widths scale with the area: 654 pt of blocks plus two gaps at s = 1.
    const float w = bounds.getWidth();
    // For example, if gap were 10, a width of 674 gives s = (674 − 20) / 654 = 1.
    const float s = (w - 2.0f * gap) / 654.0f;
    const auto row =
        [&](float top, const char* left, float leftW, const char* mid, float midW, const char* right)
    {
        float x = bounds.getX();
        // The left and middle widths scale with s; the right block takes the rest up to the right
        // edge, which absorbs any rounding.
        block(left)->place({x, top, leftW * s, a});
        x += leftW * s + gap;
        block(mid)->place({x, top, midW * s, a});
        x += midW * s + gap;
        block(right)->place({x, top, bounds.getRight() - x, a});
    };
    // At s = 1, SPLICE gets 654 − 330 − 84 = 240.
    row(y, "OSCILLATOR", 330.0f, "LFO", 84.0f, "SPLICE");
    row(y + a + gap, "FILTER", 330.0f, "AMP", 112.0f, "ENVELOPE");
    y += topArea + gap;

    float right = bounds.getRight();
    const auto fromRight = [&](const char* title, float width)
    {
        // The middle row's blocks keep fixed widths and are placed leftwards from the right edge,
        // each followed by a gap.
        right -= width;
        block(title)->place({right, y, width, middleRow});
        right -= gap;
    };
    fromRight("DELAY", 236.0f);
    fromRight("CHORUS", 118.0f);
    fromRight("TILT", 132.0f);
    // ARPEGGIO takes whatever width is left, since right already stands one gap to the left of
    // TILT.
    block("ARPEGGIO")->place({bounds.getX(), y, right - bounds.getX(), middleRow});
    y += middleRow + gap;

    block("KEYBOARD")->place({bounds.getX(), y, bounds.getWidth(), keyboardRow});
}

void JunoPanel::layoutWide()
{
    const auto bounds = getLocalBounds().toFloat();
    const float a = rowHeight();
    const float top = bounds.getY();
    const float left = bounds.getX(), right = bounds.getRight();

    // The wide arrangement has fixed side columns at both edges: a full-width block above two
    // blocks that share the second row.
    block("OSCILLATOR")->place({left, top, sideColumn, a});
    block("LFO")->place({left, top + a + gap, 84.0f, a});
    block("SPLICE")->place({left + 84.0f + gap, top + a + gap, sideColumn - 84.0f - gap, a});

    const float rightColumn = right - sideColumn;
    block("FILTER")->place({rightColumn, top, sideColumn, a});
    block("AMP")->place({rightColumn, top + a + gap, 112.0f, a});
    block("ENVELOPE")->place({rightColumn + 112.0f + gap, top + a + gap, sideColumn - 112.0f - gap, a});

    display_->setVisible(true);
    // The display fills the space between the side columns across both rows; max with 0 keeps its
    // width from going negative on a narrow panel.
    const float screenX = left + sideColumn + gap;
    display_->setBounds(
        juce::Rectangle<float>(screenX, top, std::max(0.0f, rightColumn - gap - screenX), 2.0f * a + gap)
            .toNearestInt());

    // The bottom row starts below two rows and two gaps and takes all the remaining height.
    const float bottomTop = top + 2.0f * a + 2.0f * gap;
    const float bottomH = std::max(0.0f, bounds.getBottom() - bottomTop);
    block("ARPEGGIO")->place({left, bottomTop, sideColumn, bottomH});
    block("CHORUS")->place({rightColumn, bottomTop, 118.0f, bottomH});
    block("DELAY")->place({rightColumn + 118.0f + gap, bottomTop, sideColumn - 118.0f - gap, bottomH});
    const float keyboardX = left + sideColumn + gap;
    block("KEYBOARD")->place({keyboardX, bottomTop, std::max(0.0f, rightColumn - gap - keyboardX), bottomH});
}

} // namespace q51
