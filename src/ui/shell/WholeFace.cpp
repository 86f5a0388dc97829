/*
 * Lays out the whole face as a vertical stack and keeps it in step with the controller.
 * computeGeometry asks the layout functions for an arrangement from the size and the controller's
 * flags. resized stores that arrangement and rebuilds the front panel only when its shape changes.
 * It then places the header, the panel, the optional pattern bar and the keyboard. Controller
 * changes arrive through the relay as refresh(), which relays out only when a layout field moved
 * and always refreshes the header. The front panel is first created by resized, so panel_ is empty
 * until the first resize.
 */
#include "ui/shell/WholeFace.h"

#include "app/SynthController.h"
#include "ui/frontpanel/JunoPanel.h"
#include "ui/keyboard/KeyboardView.h"
#include "ui/keyboard/TypeKeysSetting.h"
#include "ui/shell/PanelHeader.h"
#include "ui/support/Palette.h"
#include "ui/support/ShownOnScreen.h"

namespace q51
{

namespace
{
// Float copies of the layout margins for the float arithmetic in resized().
constexpr float side = static_cast<float>(wholeface::side);
constexpr float gapAbove = static_cast<float>(wholeface::gapAbove);
} // namespace

WholeFace::WholeFace(const PanelContext& context, std::function<void()> onMenu)
    : context_(context), synth_(context.synth), typeKeys_(context.settings),
      header_(std::make_unique<PanelHeader>(
          context, [this] { showTape_ = true; }, std::move(onMenu))),
      relay_(context.synth.changes, [this] { refresh(); })
{
    setOpaque(true);
    addAndMakeVisible(*header_);
    // The front panel waits for a size: its arrangement follows the shape.
    geometry_ = computeGeometry();
    // At construction the size is 0 by 0, which is not wider than high, so the keyboard starts
    // with the portrait keys until resized() retunes it.
    keyboard_ =
        std::make_unique<KeyboardView>(context_, geometry_.keyCount, geometry_.baseOffset, geometry_.typing);
    addAndMakeVisible(*keyboard_);
}

WholeFace::~WholeFace() = default;

wholeface::Geometry WholeFace::computeGeometry() const
{
    return wholeface::geometry(getWidth(), getHeight(), synth_.showPatternEditor(), synth_.patternExpanded(),
                               typeKeys(), synth_.isPlugin());
}

void WholeFace::rebuildForArrangement()
{
    const auto& g = geometry_;
    // A new JunoPanel is made only when the orientation or fader height differs; replacing the
    // pointer destroys the old one, which takes it out of this component.
    if (!panel_ || panel_->isUpright() != g.upright ||
        panel_->faderHeight() != static_cast<float>(g.faderHeight))
    {
        panel_ =
            std::make_unique<JunoPanel>(context_, static_cast<float>(g.faderHeight), g.upright, &typeKeys_);
        // The TYPE key and this face share the setting: the keyboard follows a flip at once.
        panel_->onTypeKeysChanged = [this](bool) { resized(); };
        addAndMakeVisible(*panel_);
    }
    // The keyboard itself is kept and only retuned, whatever changed.
    keyboard_->setKeyCount(g.keyCount);
    keyboard_->setBaseOffset(g.baseOffset);
    keyboard_->setTyping(g.typing);
}

void WholeFace::setPatternBar(juce::Component* bar, int height)
{
    // The same bar at the same height changes nothing; the same bar at a new height only relays
    // out.
    if (patternBar_ == bar && patternBarHeight_ == height) return;
    if (patternBar_ != nullptr && patternBar_ != bar) removeChildComponent(patternBar_);
    patternBar_ = bar;
    patternBarHeight_ = height;
    if (bar != nullptr) addAndMakeVisible(*bar);
    resized();
}

void WholeFace::refresh()
{
    // A pending relay call runs first; its nested refresh finds nothing pending, so the comparison
    // below sees the geometry that call left.
    relay_.flush();
    const auto g = computeGeometry();
    // Only these four fields are compared; a change in fader height alone does not relay out here.
    if (g.upright != geometry_.upright || g.framedPanelHeight != geometry_.framedPanelHeight ||
        g.keyboardHeight != geometry_.keyboardHeight || g.typing != geometry_.typing)
        resized();
    header_->refresh();
}

void WholeFace::paint(juce::Graphics& g)
{
    // JUCE leaves out only what opaque children cover; the scope, opaque and repainted 30 times a
    // second, lies deeper, so its frames would fill its area here first for nothing.
    if (panel_ != nullptr)
        if (const auto& scope = panel_->display().scope(); scope.isOpaque() && shownOnScreen(scope))
            g.excludeClipRegion(getLocalArea(&scope, scope.getLocalBounds()));
    // Everything else, including the gaps between children, gets the background colour.
    g.fillAll(Palette::background());
}

void WholeFace::resized()
{
    geometry_ = computeGeometry();
    rebuildForArrangement();
    const auto& g = geometry_;
    const float width = static_cast<float>(getWidth());

    // Fixed parts first: the header on top, the keyboard and the pattern bar at the bottom.
    const float headerBottom = static_cast<float>(wholeface::headerTop + wholeface::headerHeight);
    // The keyboard's block counts the gap above it and its bottom margin.
    const float keyboardBlock = gapAbove + static_cast<float>(g.keyboardHeight + wholeface::keyboardBottom);
    const float barBlock = patternBar_ != nullptr ? gapAbove + static_cast<float>(patternBarHeight_) : 0.0f;
    // Example: a landscape height of 800 with no bar leaves 800 - 44 - 6 - 0 - 118 = 632 points
    // for the panel.
    const float room = static_cast<float>(getHeight()) - headerBottom - gapAbove - barBlock - keyboardBlock;
    const float panelHeight =
        g.framedPanelHeight > 0.0 ? juce::jmin(room, static_cast<float>(g.framedPanelHeight)) : room;
    // Whatever the framed panel leaves is shared above and below, as a centred stack would.
    const float slack = juce::jmax(0.0f, room - panelHeight) / 2.0f;

    // Example: a framed panel of 500 in a room of 632 gives a slack of 66, so the header starts at
    // 76 instead of 10.
    header_->setBounds(juce::Rectangle<float>(static_cast<float>(wholeface::headerSide),
                                              slack + static_cast<float>(wholeface::headerTop),
                                              width - 2.0f * static_cast<float>(wholeface::headerSide),
                                              static_cast<float>(wholeface::headerHeight))
                           .toNearestInt());
    // y walks down the stack: each part adds its height and each gap adds gapAbove.
    float y = slack + headerBottom + gapAbove;
    // The height is clamped at 0, so a face too short for its fixed parts gives the panel empty
    // bounds.
    panel_->setBounds(
        juce::Rectangle<float>(side, y, width - 2.0f * side, juce::jmax(0.0f, panelHeight)).toNearestInt());
    y += panelHeight;
    if (patternBar_ != nullptr)
    {
        y += gapAbove;
        patternBar_->setBounds(
            juce::Rectangle<float>(side, y, width - 2.0f * side, static_cast<float>(patternBarHeight_))
                .toNearestInt());
        y += static_cast<float>(patternBarHeight_);
    }
    y += gapAbove;
    // The keyboard takes its height from the geometry, not from what is left over.
    keyboard_->setBounds(
        juce::Rectangle<float>(side, y, width - 2.0f * side, static_cast<float>(g.keyboardHeight))
            .toNearestInt());
}

} // namespace q51
