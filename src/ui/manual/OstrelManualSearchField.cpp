/*
 * Builds the manual's search bar from a capitalising text editor and a cross-shaped clear button,
 * and reports each change of the query through onChange. The editor's focus events set searching_,
 * which paint() reads for the outline and magnifier colours. changed() shows or hides the clear
 * button and calls resized(), so the editor gives up or takes back the button's room.
 */
#include "ui/manual/OstrelManualSearchField.h"

#include "ui/manual/OstrelManualGlyphs.h"
#include "ui/manual/OstrelManualText.h"
#include "ui/support/PanelFonts.h"

namespace q51
{
namespace
{
// Corner radius of the field; the outline is inset half a point with the radius reduced to match.
constexpr float radius = 6.0f;

// Typed letters are shown in capitals, like the panel's own text fields.
class Capitals : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText(juce::TextEditor&, const juce::String& newInput) override
    {
        // upperCased maps each character to exactly one, so typed or pasted text keeps its length.
        return manualtext::upperCased(newInput);
    }
};
} // namespace

void OstrelManualSearchField::Editor::focusGained(FocusChangeType t)
{
    // The base class runs first, so the editor's own focus handling is done before the field
    // repaints in its new state.
    juce::TextEditor::focusGained(t);
    if (onFocus) onFocus(true);
}

void OstrelManualSearchField::Editor::focusLost(FocusChangeType t)
{
    juce::TextEditor::focusLost(t);
    if (onFocus) onFocus(false);
}

void OstrelManualSearchField::ClearButton::mouseUp(const juce::MouseEvent& e)
{
    // Fires only when the release falls inside the button, so a press dragged off the cross does
    // nothing.
    if (getLocalBounds().contains(e.getPosition()) && onClick) onClick();
}

void OstrelManualSearchField::ClearButton::paint(juce::Graphics& g)
{
    manualglyphs::cross(g, getLocalBounds().toFloat().withSizeKeepingCentre(8.0f, 8.0f),
                        OstrelManualShade::dim(), 1.8f);
}

OstrelManualSearchField::OstrelManualSearchField(OstrelManualInk ink) : ink_(ink)
{
    editor_.setFont(PanelFonts::mono(13.0f, FontWeight::medium));
    editor_.setColour(juce::TextEditor::textColourId, OstrelManualShade::bright());
    editor_.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor_.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor_.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor_.setColour(juce::TextEditor::highlightColourId, ink_.accent.withAlpha(0.35f));
    editor_.setColour(juce::CaretComponent::caretColourId, ink_.accent);
    editor_.setTextToShowWhenEmpty("SEARCH", OstrelManualShade::faint());
    // true hands ownership of the filter to the editor, which deletes it.
    editor_.setInputFilter(new Capitals(), true);
    editor_.setIndents(0, 0);
    editor_.setJustification(juce::Justification::centredLeft);
    editor_.setTitle("Search the field manual");
    editor_.onTextChange = [this] { changed(); };
    editor_.onReturnKey = [this] { endSearch(); };
    editor_.onEscapeKey = [this]
    {
        if (onEscape) onEscape();
    };
    editor_.onFocus = [this](bool on)
    {
        searching_ = on;
        repaint();
    };
    addAndMakeVisible(editor_);

    clear_.setTitle("Clear the search");
    // With no keyboard focus of its own, clicking the cross does not take the focus from the
    // editor.
    clear_.setWantsKeyboardFocus(false);
    clear_.onClick = [this] { setQuery({}); };
    // Added hidden; changed() shows it once the text is not empty.
    addChildComponent(clear_);
}

void OstrelManualSearchField::setQuery(const juce::String& text)
{
    // The editor is told not to notify, so onTextChange does not fire and changed() runs once,
    // here.
    editor_.setText(text, false);
    changed();
}

void OstrelManualSearchField::endSearch()
{
    // The focus stays with the nearest enclosing view that takes keys (the page, which closes on
    // Escape); only without one does it go.
    auto* keeper = getParentComponent();
    while (keeper != nullptr && !keeper->getWantsKeyboardFocus())
        keeper = keeper->getParentComponent();
    // The keeper takes the focus only if the editor holds it; otherwise the editor gives it away.
    // searching_ is cleared directly because an editor that never had the focus gets no focus-lost
    // call.
    if (keeper != nullptr && editor_.hasKeyboardFocus(false))
        keeper->grabKeyboardFocus();
    else
        editor_.giveAwayKeyboardFocus();
    searching_ = false;
    repaint();
}

void OstrelManualSearchField::changed()
{
    clear_.setVisible(editor_.getText().isNotEmpty());
    // Whether the clear button shows decides the editor's width, so layout is redone before
    // repainting.
    resized();
    repaint();
    if (onChange) onChange();
}

void OstrelManualSearchField::paint(juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat();
    g.setColour(OstrelManualShade::well());
    g.fillRoundedRectangle(box, radius);
    // Spaces alone do not light the magnifier, in line with a trimmed query that is empty finding
    // nothing.
    const bool lit = searching_ || manualtext::trimmedSpaces(editor_.getText()).isNotEmpty();
    manualglyphs::magnifier(g, juce::Rectangle<float>(12.0f, box.getCentreY() - 7.0f, 14.0f, 14.0f),
                            lit ? ink_.accent : OstrelManualShade::dim(), 1.9f);
    g.setColour(searching_ ? ink_.accent : OstrelManualShade::rule());
    g.drawRoundedRectangle(box.reduced(0.5f), radius - 0.5f, 1.0f);
}

void OstrelManualSearchField::resized()
{
    auto area = getLocalBounds();
    // 36 points: the 12-point margin, the 14-point magnifier that paint() draws at x 12, and a
    // 10-point gap.
    area.removeFromLeft(12 + 14 + 10);
    area.removeFromRight(4);
    if (clear_.isVisible())
    {
        // A 30 by 30 target at the right, 4 points in from the edge, followed by a 10-point gap
        // before the text.
        clear_.setBounds(area.removeFromRight(30).withSizeKeepingCentre(30, 30));
        area.removeFromRight(10);
    }
    editor_.setBounds(area);
}

} // namespace q51
