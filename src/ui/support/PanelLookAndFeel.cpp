#include "ui/support/PanelLookAndFeel.h"

#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51
{

PanelLookAndFeel::PanelLookAndFeel()
    : juce::LookAndFeel_V4(juce::LookAndFeel_V4::ColourScheme{Palette::sectionFill(), // window background
                                                              Palette::background(),  // widget background
                                                              Palette::carbon(),      // menu background
                                                              Palette::chipEdge(),    // outline
                                                              Palette::label(),       // default text
                                                              Palette::chipFill(),    // default fill
                                                              Palette::litText(),     // highlighted text
                                                              Palette::accent(),      // highlighted fill
                                                              Palette::bright()})     // menu text
{
    setColour(juce::PopupMenu::backgroundColourId, Palette::sectionFill());
    setColour(juce::PopupMenu::textColourId, Palette::bright());
    setColour(juce::PopupMenu::headerTextColourId, Palette::label());
    setColour(juce::PopupMenu::highlightedBackgroundColourId, Palette::accent());
    setColour(juce::PopupMenu::highlightedTextColourId, Palette::litText());
    setColour(juce::TextButton::buttonColourId, Palette::carbon());
    setColour(juce::TextButton::buttonOnColourId, Palette::accent());
    setColour(juce::TextButton::textColourOffId, Palette::silver());
    setColour(juce::TextButton::textColourOnId, Palette::litText());
    setColour(juce::ComboBox::outlineColourId, Palette::chipEdge());
    setColour(juce::AlertWindow::backgroundColourId, Palette::sectionFill());
    setColour(juce::AlertWindow::textColourId, Palette::bright());
    setColour(juce::AlertWindow::outlineColourId, Palette::sectionEdge());
    setColour(juce::ScrollBar::thumbColourId, Palette::graphite());
}

juce::Font PanelLookAndFeel::getPopupMenuFont()
{
    return PanelFonts::condensed(14.0f, FontWeight::semibold);
}

juce::Font PanelLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    return PanelFonts::condensed(juce::jmin(14.0f, static_cast<float>(buttonHeight) * 0.6f),
                                 FontWeight::semibold);
}

juce::Font PanelLookAndFeel::getAlertWindowTitleFont()
{
    return PanelFonts::condensed(15.0f, FontWeight::bold);
}

juce::Font PanelLookAndFeel::getAlertWindowMessageFont()
{
    return PanelFonts::plain(13.0f);
}

juce::Font PanelLookAndFeel::getAlertWindowFont()
{
    return PanelFonts::plain(12.0f);
}

} // namespace q51
