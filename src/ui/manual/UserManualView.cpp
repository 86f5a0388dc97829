/*
 * Builds the manual view by filling OstrelManualPages with this instrument's plate, colours,
 * search hint, figures and the shared book. It also builds a sheet that lays that view over the
 * whole editor. follow() creates or destroys the sheet to match the controller's manual flag.
 * Escape, a backdrop click and an indicator drag all reach dismiss(), which only clears that flag,
 * and the view's dismiss callback is bound to it too; the sheet goes on the next follow() call.
 * One panel rectangle from panelBounds() drives painting, layout, the hit tests and hiddenUnder().
 */
#include "ui/manual/UserManualView.h"

#include "app/SynthController.h"
#include "ui/support/HiddenArea.h"
#include "ui/support/Palette.h"
#include "ui/support/WindowFocus.h"

namespace q51
{

OstrelManualInk UserManualView::ink()
{
    return {Palette::accent(), Palette::accentSoft(), Palette::litText()};
}

UserManualView::UserManualView(std::function<void()> dismiss)
    : pages_({plate, ink(), hint, manualFigureIDs(), std::move(dismiss),
              [](OstrelManualPages::JumpTo) { return std::unique_ptr<juce::Component>(); },
              [](const std::string& id) { return manualFigure(id); }, OstrelManualBook::shared()})
{
    addAndMakeVisible(pages_);
}

void UserManualView::resized()
{
    pages_.setBounds(getLocalBounds());
}

// ---- The sheet ----------------------------------------------------------------------------------

namespace
{
constexpr float cornerRadius = 12.0f;
constexpr int indicatorTop = 5, indicatorWidth = 36, indicatorHeight = 5, indicatorSpace = 14;
} // namespace

UserManualSheet::UserManualSheet(SynthController& controller)
    : controller_(controller), view_([this] { dismiss(); })
{
    setWantsKeyboardFocus(true);
    addAndMakeVisible(view_);
}

void UserManualSheet::follow(juce::Component& editor, SynthController& controller,
                             std::unique_ptr<UserManualSheet>& slot)
{
    // The slot check stops repeated change callbacks, with the flag still set, from building a
    // second sheet. The else branch destroys an existing sheet only once.
    if (controller.showManual() && slot == nullptr)
    {
        slot = std::make_unique<UserManualSheet>(controller);
        editor.addAndMakeVisible(*slot);
        slot->setBounds(editor.getLocalBounds());
        slot->toFront(false);
        takeKeyFocusIfAllowed(*slot);
    }
    else if (!controller.showManual() && slot != nullptr)
        slot.reset();
}

void UserManualSheet::dismiss()
{
    // Runs from the sheet's own button or keys: the owner removes the sheet on the change that follows.
    controller_.setShowManual(false);
}

juce::Rectangle<int> UserManualSheet::panelBounds() const
{
    // The width is capped at maxPanelWidth and centred; the height is 97% of the sheet, flush with
    // the bottom. Example: a 1000 × 600 sheet gives w = 820 and h = 582, placed at (90, 18).
    const int w = std::min(getWidth(), maxPanelWidth);
    const int h = juce::roundToInt(static_cast<float>(getHeight()) * 0.97f);
    return {(getWidth() - w) / 2, getHeight() - h, w, h};
}

juce::RectangleList<int> UserManualSheet::hiddenUnder() const
{
    return HiddenArea::underRoundedPanel(panelBounds(), cornerRadius);
}

void UserManualSheet::resized()
{
    // The top indicatorSpace (14) pixels of the panel stay free for the painted drag indicator,
    // and onIndicator() uses the same strip for grabbing.
    view_.setBounds(panelBounds().withTrimmedTop(indicatorSpace));
}

void UserManualSheet::parentSizeChanged()
{
    // Keeps the sheet covering the whole editor when the editor is resized after follow() set the
    // first bounds.
    if (auto* parent = getParentComponent()) setBounds(parent->getLocalBounds());
}

void UserManualSheet::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black.withAlpha(0.45f));
    const auto panel = panelBounds().toFloat();
    juce::Path shape;
    // Only the two top corners are rounded; the bottom ones stay square because the panel sits on
    // the editor's bottom edge.
    shape.addRoundedRectangle(panel.getX(), panel.getY(), panel.getWidth(), panel.getHeight(), cornerRadius,
                              cornerRadius, true, true, false, false);
    g.setColour(OstrelManualShade::page());
    g.fillPath(shape);
    g.setColour(OstrelManualShade::dim().withAlpha(0.5f));
    g.fillRoundedRectangle(juce::Rectangle<float>(panel.getCentreX() - indicatorWidth / 2.0f,
                                                  panel.getY() + indicatorTop, indicatorWidth,
                                                  indicatorHeight),
                           indicatorHeight / 2.0f);
}

bool UserManualSheet::onIndicator(juce::Point<int> p) const
{
    return panelBounds().withHeight(indicatorSpace).contains(p);
}

void UserManualSheet::mouseUp(const juce::MouseEvent& e)
{
    const auto down = e.getMouseDownPosition();
    // A drag never counts as a backdrop click. It closes the sheet only when it started on the
    // indicator strip and went more than 60 pixels down; any other drag is ignored.
    if (e.mouseWasDraggedSinceMouseDown())
    {
        // Pulling the sheet down by its indicator strip puts it away.
        if (onIndicator(down) && e.getDistanceFromDragStartY() > 60) dismiss();
        return;
    }
    // A plain click whose press landed outside the panel, on the dimmed backdrop, closes the
    // sheet.
    if (!panelBounds().contains(down)) dismiss();
}

bool UserManualSheet::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        dismiss();
        return true;
    }
    return false;
}

} // namespace q51
