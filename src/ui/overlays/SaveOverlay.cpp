#include "ui/overlays/SaveOverlay.h"

#include "app/SynthController.h"
#include "ui/kit/StyledTextButton.h"
#include "ui/support/FixedColours.h"
#include "ui/support/HiddenArea.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/ShownOnScreen.h"
#include "ui/support/SizedView.h"
#include "ui/support/WindowFocus.h"

namespace q51
{
namespace
{

// Every character typed or pasted becomes a capital, as the name is saved in capitals.
class Capitals final : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText(juce::TextEditor&, const juce::String& text) override
    {
        return text.toUpperCase();
    }
};

juce::Font titleFont()
{
    return withKerning(PanelFonts::condensed(14, FontWeight::bold), 2.8f);
}

juce::Font fieldFont()
{
    return withKerning(PanelFonts::mono(14, FontWeight::regular), 1.12f);
}

constexpr int fieldPadX = 12;
constexpr int fieldPadY = 10;
constexpr int buttonGap = 8;

} // namespace

SaveOverlay::SaveOverlay(SynthController& synth) : synth_(synth), scrim_([this] { cancel(); })
{
    cancel_ = std::make_unique<DarkButton>("CANCEL", [this] { cancel(); });
    save_ = std::make_unique<OrangeButton>("SAVE", [this] { synth_.saveCurrentPatch(); });

    nameField_.setFont(fieldFont());
    nameField_.setMultiLine(false);
    nameField_.setReturnKeyStartsNewLine(false);
    nameField_.setInputFilter(new Capitals(), true);
    nameField_.setTextToShowWhenEmpty("PATCH NAME", Palette::dim());
    nameField_.setColour(juce::TextEditor::textColourId, Palette::red());
    nameField_.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    nameField_.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    nameField_.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    nameField_.setColour(juce::TextEditor::highlightColourId, Palette::accent().withAlpha(0.35f));
    nameField_.setColour(juce::CaretComponent::caretColourId, Palette::red());
    nameField_.setIndents(0, 0);
    nameField_.setBorder({});
    nameField_.setText(juce::String::fromUTF8(synth_.saveName().c_str()), false);
    // The proposed name is selected, as a desktop's dialogs do: typing replaces it, an arrow key
    // keeps it. Once, at the opening; a focus coming back later leaves the caret where it was.
    nameField_.setCaretPosition(0);
    nameField_.moveCaretToEnd(true); // the caret at its end, as a desktop's select-all leaves it
    known_ = synth_.saveName();
    nameField_.onTextChange = [this]
    {
        known_ = nameField_.getText().toStdString();
        synth_.setSaveName(known_);
    };
    nameField_.onEscapeKey = [this] { cancel(); };

    panel_.addAndMakeVisible(nameField_);
    panel_.addAndMakeVisible(*cancel_);
    panel_.addAndMakeVisible(*save_);
    addAndMakeVisible(scrim_);
    scrim_.setContent(panel_,
                      [this](juce::Rectangle<int> space) {
                          return juce::Rectangle<int>(std::min(panelWidth, space.getWidth()), panelHeight());
                      });
}

SaveOverlay::~SaveOverlay() = default;

void SaveOverlay::refresh()
{
    // The field tells its text a message later than it takes a key, and the panel hands on waiting
    // keys before it follows a change: the name the controller holds may lag the field's. Only a
    // name written elsewhere is taken, so no letter typed meanwhile is overwritten.
    if (synth_.saveName() == known_) return;
    known_ = synth_.saveName();
    nameField_.setText(juce::String::fromUTF8(known_.c_str()), false);
}

juce::RectangleList<int> SaveOverlay::hiddenUnder() const
{
    return HiddenArea::underRoundedPanel(getLocalArea(&panel_, panel_.getLocalBounds()),
                                         OverlayFrame::cornerRadius);
}

void SaveOverlay::cancel()
{
    synth_.setShowSave(false);
}

int SaveOverlay::panelHeight() const
{
    return padding + roundedLineHeight(titleFont()) + spacing + roundedLineHeight(fieldFont()) +
           2 * fieldPadY + spacing + wholeSize(*save_).getHeight() + padding;
}

void SaveOverlay::resized()
{
    scrim_.setBounds(getLocalBounds());
}

void SaveOverlay::parentHierarchyChanged()
{
    // The field has the keyboard focus as soon as the dialog shows.
    if (!focused_ && shownOnScreen(*this))
    {
        focused_ = true;
        focusName();
    }
}

void SaveOverlay::focusName()
{
    takeKeyFocusIfAllowed(nameField_);
}

void SaveOverlay::Panel::paintContent(juce::Graphics& g)
{
    auto inner = getLocalBounds().reduced(padding);
    g.setFont(titleFont());
    g.setColour(Palette::accent());
    g.drawText("SAVE PATCH", inner.removeFromTop(roundedLineHeight(titleFont())),
               juce::Justification::centredLeft, true);

    const auto field = owner_.nameField_.getBounds().expanded(fieldPadX, fieldPadY).toFloat();
    g.setColour(Palette::displayFill());
    g.fillRoundedRectangle(field, 4.0f);
    g.setColour(Palette::displayEdge());
    g.drawRoundedRectangle(field.reduced(0.5f), 4.0f, 1.0f);
}

void SaveOverlay::Panel::resized()
{
    auto inner = getLocalBounds().reduced(padding);
    inner.removeFromTop(roundedLineHeight(titleFont()) + spacing);
    auto field = inner.removeFromTop(roundedLineHeight(fieldFont()) + 2 * fieldPadY);
    owner_.nameField_.setBounds(field.reduced(fieldPadX, fieldPadY));
    inner.removeFromTop(spacing);
    auto row = inner.removeFromTop(wholeSize(*owner_.save_).getHeight());
    owner_.save_->setBounds(row.removeFromRight(wholeSize(*owner_.save_).getWidth()));
    row.removeFromRight(buttonGap);
    owner_.cancel_->setBounds(row.removeFromRight(wholeSize(*owner_.cancel_).getWidth()));
}

} // namespace q51
