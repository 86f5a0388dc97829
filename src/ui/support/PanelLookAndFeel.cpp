/*
 * Draws JUCE's stock pieces (popup menus, text buttons, alert windows, a document window's title
 * bar and its buttons) in the panel's palette and fonts by overriding LookAndFeel_V4 hooks. The
 * constructor seeds V4's colour scheme and then sets individual colour IDs over it, which the draw
 * overrides read back through findColour. createAlertWindow pins each new alert to this look, so
 * drawAlertBox and the alert fonts below apply to it. PanelLookAsDefault installs one shared
 * instance as JUCE's default look and takes it back out when the last holder is destroyed.
 */
#include "ui/support/PanelLookAndFeel.h"

#include "ui/support/FixedColours.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelShapes.h"

namespace q51
{

namespace
{

// A button of a window's title bar, drawn as the bar is: its ground, the rule along its bottom
// edge, and a glyph stroked in the bar's text colour.
class TitleBarButton final : public juce::Button
{
public:
    // The glyph may be drawn in any units: paintButton scales it to fit its square. `closes` only
    // picks the accent chip and lit text for hover and press.
    TitleBarButton(const juce::String& name, juce::Path glyph, bool closes)
        : juce::Button(name), glyph_(std::move(glyph)), closes_(closes)
    {
    }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        const auto bounds = getLocalBounds().toFloat();
        g.setColour(Palette::background());
        g.fillRect(bounds);
        g.setColour(Palette::sectionEdge());
        // A one-point strip along the bottom, matching the rule drawDocumentWindowTitleBar draws
        // at h - 1, so the rule runs on under the buttons.
        g.fillRect(bounds.withTop(bounds.getBottom() - 1.0f));

        // The glyph in a square of 40 % of the bar's height, centred.
        const float side = std::round(bounds.getHeight() * 0.4f);
        // Snapping the square to whole points lets the 0.5 inset below put the strokes on pixel
        // centres; for a bar 24 high, side = round(9.6) = 10.
        const auto square =
            juce::Rectangle<float>(side, side).withCentre(bounds.getCentre()).toNearestInt().toFloat();
        // A button outside any DocumentWindow counts as active, see isWindowActive.
        auto ink = isWindowActive() ? Palette::label() : Palette::dim();
        if (highlighted || down)
        {
            // The chip reaches 0.45 × side beyond the square on each side: with side 10 it is 19 ×
            // 19, corners 4.
            const auto chip = roundedRect(square.expanded(side * 0.45f), 4.0f);
            const auto fill = closes_ ? Palette::accent() : Palette::chipFill();
            g.setColour(down ? fill.brighter(0.2f) : fill);
            g.fillPath(chip);
            // The ink switches so it contrasts with the chip's fill.
            ink = closes_ ? Palette::litText() : Palette::bright();
        }
        // Disabled, the ink keeps its colour at half alpha.
        g.setColour(isEnabled() ? ink : ink.withMultipliedAlpha(0.5f));
        // One-point strokes on pixel centres: the glyph's straight edges stay crisp at 1x.
        g.strokePath(glyph_, juce::PathStrokeType(1.0f),
                     glyph_.getTransformToScaleToFit(square.reduced(0.5f), false));
    }

private:
    bool isWindowActive() const
    {
        const auto* window = findParentComponentOfClass<juce::DocumentWindow>();
        return window == nullptr || window->isActiveWindow();
    }

    juce::Path glyph_;
    bool closes_;
};

} // namespace

// ColourScheme takes its colours in V4's fixed order; each trailing comment names the slot it
// fills.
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
    // These set IDs after the scheme has filled them in, so they win: the menu, for one, is drawn
    // on the section fill rather than the scheme's menu background.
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
    setColour(juce::AlertWindow::outlineColourId, FixedColours::overlayFrameEdge());
    setColour(juce::DocumentWindow::textColourId, Palette::label());
    setColour(juce::ScrollBar::thumbColourId, Palette::graphite());
}

juce::Font PanelLookAndFeel::getPopupMenuFont()
{
    return PanelFonts::condensed(14.0f, FontWeight::semibold);
}

juce::Font PanelLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // Sixty per cent of the button's height, capped at 14: a 20-high button gets 12 points, a
    // 30-high one 14.
    return PanelFonts::condensed(juce::jmin(14.0f, static_cast<float>(buttonHeight) * 0.6f),
                                 FontWeight::semibold);
}

void PanelLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                            const juce::Colour& background, bool highlighted, bool down)
{
    // The panel's dark button: corners of 4, a 1-point edge; pressed or hovered it lifts a little.
    const auto shape = roundedRect(button.getLocalBounds().toFloat().reduced(0.5f), 4.0f);
    // A disabled button halves the fill's alpha; pressed then brightens it by 0.25, hovered by
    // 0.1.
    auto fill = background.withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f);
    if (down || highlighted) fill = fill.brighter(down ? 0.25f : 0.1f);
    g.setColour(fill);
    g.fillPath(shape);
    // Keyboard focus shows as an accent edge in place of the usual chip edge.
    g.setColour(button.hasKeyboardFocus(false) ? Palette::accent() : Palette::chipEdge());
    g.strokePath(shape, juce::PathStrokeType(1.0f));
}

juce::AlertWindow* PanelLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                       const juce::String& button1,
                                                       const juce::String& button2,
                                                       const juce::String& button3,
                                                       juce::MessageBoxIconType iconType, int numButtons,
                                                       juce::Component* associatedComponent)
{
    // The base class builds the window, its text and its buttons; only its look is changed
    // afterwards.
    auto* window = juce::LookAndFeel_V4::createAlertWindow(title, message, button1, button2, button3,
                                                           iconType, numButtons, associatedComponent);
    window->setLookAndFeel(this);
    return window;
}

void PanelLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                    juce::TextLayout& textLayout)
{
    // An alert in a window of its own must cover the window: rounded corners would leave the
    // window's corners unpainted (black on screen). Inside a view it is the overlays' rounded card.
    const auto bounds = alert.getLocalBounds().toFloat();
    // Radius 0 makes roundedRect draw a plain rectangle, so an opaque alert is filled to its
    // corners.
    const auto card =
        alert.isOpaque() ? roundedRect(bounds.reduced(0.5f), 0.0f) : roundedRect(bounds.reduced(0.5f), 8.0f);
    g.setColour(alert.findColour(juce::AlertWindow::backgroundColourId));
    g.fillPath(card);
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.strokePath(card, juce::PathStrokeType(1.0f));

    // JUCE keeps 80 points on the left for an icon: a warning or question gets an accent mark
    // there, a ring with its sign, in place of JUCE's triangle.
    int iconSpace = 0;
    // Any icon type other than NoIcon reserves 80 points and draws a 30-point ring at (26, 30);
    // warning gets "!", info "i", anything else "?".
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        iconSpace = 80;
        const auto ring = juce::Rectangle<float>(26.0f, 30.0f, 30.0f, 30.0f);
        g.setColour(Palette::accent());
        g.drawEllipse(ring.reduced(1.0f), 2.0f);
        const auto sign = alert.getAlertType() == juce::MessageBoxIconType::WarningIcon ? "!"
                          : alert.getAlertType() == juce::MessageBoxIconType::InfoIcon  ? "i"
                                                                                        : "?";
        g.setFont(PanelFonts::condensed(20.0f, FontWeight::bold));
        g.drawText(sign, ring, juce::Justification::centred, false);
    }

    // The text starts 30 below the top and stops the button row (30) plus 20 short of the bottom:
    // an alert 200 high leaves 150 for text.
    const auto textArea =
        juce::Rectangle<float>(bounds.getX() + static_cast<float>(iconSpace), 30.0f, bounds.getWidth(),
                               bounds.getHeight() - static_cast<float>(getAlertWindowButtonHeight()) - 20.0f);
    textLayout.draw(g, textArea);
}

int PanelLookAndFeel::getAlertWindowButtonHeight()
{
    // Also read by drawAlertBox to keep the text clear of the buttons.
    return 30;
}

juce::Font PanelLookAndFeel::getAlertWindowTitleFont()
{
    // Bold 15 points, spread by 1.5 points per character.
    return withKerning(PanelFonts::condensed(15.0f, FontWeight::bold), 1.5f);
}

juce::Font PanelLookAndFeel::getAlertWindowMessageFont()
{
    return PanelFonts::plain(13.0f);
}

juce::Font PanelLookAndFeel::getAlertWindowFont()
{
    return PanelFonts::plain(12.0f);
}

void PanelLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w,
                                                  int h, int titleSpaceX, int titleSpaceW, const juce::Image*,
                                                  bool)
{
    // A zero-sized bar has nothing to paint, and the fills below would have no area.
    if (w <= 0 || h <= 0) return;
    g.setColour(Palette::background());
    g.fillAll();
    g.setColour(Palette::sectionEdge());
    // The same one-pixel bottom rule each TitleBarButton draws, so the rule is unbroken across the
    // bar.
    g.fillRect(0, h - 1, w, 1);
    // An inactive window's title dims, as its buttons' glyphs do.
    g.setColour(window.isActiveWindow() ? Palette::label() : Palette::dim());
    // The title is half the bar's height with one point of tracking: a 24-high bar gets 12 points;
    // too wide, it is cut with an ellipsis.
    g.setFont(withKerning(PanelFonts::condensed(static_cast<float>(h) * 0.5f, FontWeight::semibold), 1.0f));
    g.drawText(window.getName(), titleSpaceX, 0, titleSpaceW, h, juce::Justification::centred, true);
}

juce::Button* PanelLookAndFeel::createDocumentWindowButton(int buttonType)
{
    // Each glyph lies in the unit square; the button scales it to its own square when painting.
    juce::Path glyph;
    if (buttonType == juce::DocumentWindow::closeButton)
    {
        glyph.startNewSubPath(0.0f, 0.0f);
        glyph.lineTo(1.0f, 1.0f);
        glyph.startNewSubPath(1.0f, 0.0f);
        glyph.lineTo(0.0f, 1.0f);
        return new TitleBarButton("close", glyph, true);
    }
    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        // A bar at the bottom of the square: the path's box keeps the square's height.
        glyph.startNewSubPath(0.0f, 1.0f);
        glyph.lineTo(1.0f, 1.0f);
        // The empty sub-path at (0, 0) stretches the path's bounds to the full unit height, so
        // when scaled to fit, the bar lands on the square's bottom instead of having no height to
        // fit.
        glyph.startNewSubPath(0.0f, 0.0f);
        glyph.closeSubPath();
        return new TitleBarButton("minimise", glyph, false);
    }
    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        // Maximise is the unit square's outline.
        glyph.addRectangle(0.0f, 0.0f, 1.0f, 1.0f);
        return new TitleBarButton("maximise", glyph, false);
    }
    // Only the three types above are handled; any other asserts in debug builds and gets no
    // button.
    jassertfalse;
    return nullptr;
}

// The first holder creates the shared look; each holder installs that same instance as the default
// again.
PanelLookAsDefault::PanelLookAsDefault()
{
    juce::LookAndFeel::setDefaultLookAndFeel(&look_.get());
}

// The count includes this holder, so 1 means no other holder remains; the default is cleared here,
// before look_ releases the instance.
PanelLookAsDefault::~PanelLookAsDefault()
{
    // The last one out gives JUCE its own look back before the shared one goes.
    if (look_.getReferenceCount() == 1) juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

} // namespace q51
