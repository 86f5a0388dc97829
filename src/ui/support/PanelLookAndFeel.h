#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// JUCE's own pieces the panel shows (its menu, the alerts, the file chooser's buttons, scroll
// bars) drawn in the panel's palette and fonts instead of JUCE's default grey. Main thread only.
class PanelLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    PanelLookAndFeel();

    juce::Font getPopupMenuFont() override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
};

} // namespace q51
