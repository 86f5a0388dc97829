// Pages of JUCE's own pieces in the panel's look: the SCALE box with the longest name, and the
// windows JUCE makes (an alert, the file chooser, a window with its title bar). Those windows need
// a display: without one their pages say so.
#include <cstdlib>

#include <dlfcn.h>

#include "Gallery.h"
#include "ui/frontpanel/ScaleSelector.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelLookAndFeel.h"

namespace q51::gallery
{
namespace
{

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// JUCE asks a bare X server (no window manager) for properties it lacks; Xlib's default handler
// would end the program on that error, so X errors are ignored, as JUCE's own applications do.
void ignoreXErrors()
{
    using Handler = int (*)(void*, void*);
    if (auto* x11 = dlopen("libX11.so.6", RTLD_NOW))
        if (auto* set = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}

// Shows a window JUCE made, while the panel's look is JUCE's default, centred on the panel's
// background (or a note where there is no display to make it on).
class WindowPage final : public juce::Component
{
public:
    explicit WindowPage(std::function<std::unique_ptr<juce::Component>(PanelLookAndFeel&)> make)
    {
        if (!hasDisplay()) return;
        ignoreXErrors();
        window_ = make(look_.look());
    }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(Palette::background());
        if (window_ == nullptr)
        {
            g.setColour(Palette::label());
            g.setFont(PanelFonts::condensed(14.0f));
            g.drawText("NEEDS A DISPLAY", getLocalBounds(), juce::Justification::centred);
            return;
        }
        const auto image = window_->createComponentSnapshot(window_->getLocalBounds());
        g.drawImageAt(image, (getWidth() - image.getWidth()) / 2, (getHeight() - image.getHeight()) / 2);
    }

private:
    PanelLookAsDefault look_;
    std::unique_ptr<juce::Component> window_;
};

// The SCALE box lit and unlit with the longest scale name, as the front panel's bar shows it.
class ScaleBoxes final : public juce::Component
{
public:
    ScaleBoxes()
    {
        for (const bool lit : {true, false})
        {
            boxes_.push_back(std::make_unique<NameBox>(
                64.0f, [] { return juce::String("HARMONIC MINOR"); }, [lit] { return lit; }));
            addAndMakeVisible(*boxes_.back());
            boxes_.back()->place({lit ? 10.0f : 86.0f, 10.0f, 64.0f, 19.0f});
        }
    }
    void paint(juce::Graphics& g) override { g.fillAll(Palette::sectionFill()); }

private:
    std::vector<std::unique_ptr<NameBox>> boxes_;
};

std::unique_ptr<juce::Component> scaleBoxes(GalleryContext&)
{
    return std::make_unique<ScaleBoxes>();
}

const bool registered = addGalleryPages({
    {"usable-scale-box-harmonic-minor", 160, 40, scaleBoxes, 1.0f},
    {"front-scale-box-harmonic-minor", 160, 40, scaleBoxes, 4.0f},
    {"usable-alert-png-not-saved", 520, 220,
     [](GalleryContext&)
     {
         return std::make_unique<WindowPage>(
             [](PanelLookAndFeel& look) -> std::unique_ptr<juce::Component>
             {
                 return std::unique_ptr<juce::Component>(
                     look.createAlertWindow("PNG not saved",
                                            "The patch sheet could not be written to "
                                            "/home/player/Documents/INIT STRINGS PATCH SHEET.png",
                                            "OK", {}, {}, juce::MessageBoxIconType::WarningIcon, 1, nullptr));
             });
     },
     1.0f},
    {"usable-file-chooser", 640, 540,
     [](GalleryContext&)
     {
         return std::make_unique<WindowPage>(
             [](PanelLookAndFeel&) -> std::unique_ptr<juce::Component>
             {
                 // In the page's own scratch home, with a few pattern files to list.
                 struct Chooser final : juce::Component
                 {
                     static juce::File folder()
                     {
                         const auto* home = std::getenv("Q51_HOME");
                         auto patterns = juce::File(home != nullptr ? home : "").getChildFile("patterns");
                         patterns.createDirectory();
                         for (const char* name : {"BASS LINE 120.mid", "CHORDS IN D.mid", "ARP SKETCH.midi"})
                             patterns.getChildFile(name).create();
                         return patterns;
                     }
                     juce::WildcardFileFilter filter{"*.mid;*.midi;*.smf", "*", "MIDI files"};
                     juce::FileBrowserComponent browser{juce::FileBrowserComponent::openMode |
                                                            juce::FileBrowserComponent::canSelectFiles,
                                                        folder(), &filter, nullptr};
                     juce::FileChooserDialogBox box{
                         "Import a pattern (Standard MIDI File)",
                         {},
                         browser,
                         false,
                         browser.findColour(juce::AlertWindow::backgroundColourId)};
                     Chooser()
                     {
                         setSize(600, 500);
                         box.setBounds(getLocalBounds());
                         addAndMakeVisible(box);
                     }
                 };
                 return std::make_unique<Chooser>();
             });
     },
     1.0f},
    {"usable-window-title-bar", 440, 160,
     [](GalleryContext&)
     {
         return std::make_unique<WindowPage>(
             [](PanelLookAndFeel&) -> std::unique_ptr<juce::Component>
             {
                 // As the standalone makes its window, once the panel's look is the default.
                 auto window = std::make_unique<juce::DocumentWindow>(
                     "Q-51",
                     juce::LookAndFeel::getDefaultLookAndFeel().findColour(
                         juce::ResizableWindow::backgroundColourId),
                     juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
                 window->setSize(400, 120);
                 return window;
             });
     },
     1.0f},
});

} // namespace
} // namespace q51::gallery
