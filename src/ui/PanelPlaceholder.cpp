/*
 * Shows the current sound's name in a rounded display, with a button on each side that steps to
 * the previous or next sound, all on the panel's background. The name is read from the controller
 * on each paint and gets a trailing asterisk while the sound is edited. A click on the name asks
 * the controller to show the library. The name box and both steppers are placed from nameArea on
 * each resize.
 */
#include "ui/PanelPlaceholder.h"

#include "app/SynthController.h"
#include "ui/Palette.h"
#include "ui/PanelFonts.h"
#include "ui/StyledTextButton.h"

namespace q51
{
namespace
{
juce::Font nameFont()
{
    return withKerning(PanelFonts::condensed(22, FontWeight::bold), 1.1f);
}
constexpr int nameWidth = 320;
constexpr int stepSize = 34;
} // namespace

PanelPlaceholder::PanelPlaceholder(SynthController& synth) : synth_(synth)
{
    // The component takes no clicks itself but its children do, so clicks on the background reach
    // what lies beneath.
    setInterceptsMouseClicks(false, true);
    // Clicking these buttons does not grab keyboard focus, which stays where it was.
    name_.setMouseClickGrabsKeyboardFocus(false);
    addAndMakeVisible(name_);
    for (auto* b : {&previous_, &next_})
    {
        b->setColour(juce::TextButton::buttonColourId, Palette::carbon());
        b->setColour(juce::TextButton::textColourOffId, Palette::silver());
        b->setMouseClickGrabsKeyboardFocus(false);
        addAndMakeVisible(*b);
    }
    previous_.onClick = [this] { synth_.stepSound(-1); };
    next_.onClick = [this] { synth_.stepSound(1); };
}

PanelPlaceholder::~PanelPlaceholder() = default;

juce::Rectangle<int> PanelPlaceholder::nameArea() const
{
    // The box is 320 wide, centred horizontally, 16 taller than the name font's rounded line and
    // set 24 below the top. For example, a line height of 26 gives a box 42 high.
    return getLocalBounds().withSizeKeepingCentre(nameWidth, roundedLineHeight(nameFont()) + 16).withY(24);
}

void PanelPlaceholder::paint(juce::Graphics& g)
{
    g.fillAll(Palette::background());
}

void PanelPlaceholder::NameDisplay::paintButton(juce::Graphics& g, bool, bool)
{
    const auto area = getLocalBounds();
    g.setColour(Palette::displayFill());
    g.fillRoundedRectangle(area.toFloat(), 6.0f);
    g.setColour(Palette::displayEdge());
    g.drawRoundedRectangle(area.toFloat().reduced(0.5f), 6.0f, 1.0f);
    g.setFont(nameFont());
    g.setColour(Palette::red());
    auto name = juce::String::fromUTF8(synth_.patch().name.c_str());
    if (synth_.isEdited()) name += " *";
    g.drawText(name, area.reduced(10, 0), juce::Justification::centred, true);
}

void PanelPlaceholder::NameDisplay::clicked()
{
    synth_.setShowLibrary(true);
}

void PanelPlaceholder::resized()
{
    const auto area = nameArea();
    name_.setBounds(area);
    // Each stepper is a 34-point square, 8 points outside the box and centred on its middle. For
    // example, a box starting at x 100 puts the previous button at x 58.
    previous_.setBounds(area.getX() - 8 - stepSize, area.getCentreY() - stepSize / 2, stepSize, stepSize);
    next_.setBounds(area.getRight() + 8, area.getCentreY() - stepSize / 2, stepSize, stepSize);
}

} // namespace q51
