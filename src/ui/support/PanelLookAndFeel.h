#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// JUCE's own pieces the panel shows (its menu, the alerts, the file chooser's buttons, scroll
// bars, a window's title bar) drawn in the panel's palette and fonts instead of JUCE's default
// grey. Main thread only.
class PanelLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    PanelLookAndFeel();

    juce::Font getPopupMenuFont() override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& background,
                              bool highlighted, bool down) override;

    // JUCE makes an alert with this look but leaves the window itself on the default one; the
    // window made here keeps this look, so it draws as the panel's overlays do.
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                         int numButtons, juce::Component* associatedComponent) override;
    // The overlays' card: section fill, their outline, an accent rule on the left for a warning
    // or a question, no JUCE icon.
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon,
                                    bool drawTitleTextOnLeft) override;
    // The title bar's close, minimise and maximise buttons: a thin glyph on the bar's own ground,
    // the bar's rule running under them; hovered, a chip behind the glyph (the accent for close).
    juce::Button* createDocumentWindowButton(int buttonType) override;
};

// While one of these lives, the panel's look is JUCE's default one too, so that the windows no
// panel view owns (the file chooser, alerts, the standalone's title bar, Options menu and audio
// settings) wear it as well. All of them share one look, which goes with the last of them.
// Main thread only.
class PanelLookAsDefault
{
public:
    PanelLookAsDefault();
    ~PanelLookAsDefault();
    PanelLookAsDefault(const PanelLookAsDefault&) = delete;
    PanelLookAsDefault& operator=(const PanelLookAsDefault&) = delete;

    PanelLookAndFeel& look() { return look_.get(); }

private:
    juce::SharedResourcePointer<PanelLookAndFeel> look_;
};

} // namespace q51
