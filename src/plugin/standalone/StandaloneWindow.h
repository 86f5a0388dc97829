#pragma once

// The standalone app's window: JUCE's own, whose Options menu reads a saved state only from a
// regular file, opened without blocking. JUCE's own reader would open a FIFO or a device chosen
// there and hold the app until something wrote to it. The rest of the menu is JUCE's.
// Included once, by the app: JUCE's window header is meant for one translation unit.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstddef>
#include <memory>

#include "app/FileIO.h"
#include "plugin/Q51Processor.h"

namespace q51
{

class StandaloneWindow final : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

    // A saved state holds one sound; a file larger than this is none of ours.
    static constexpr std::size_t maxStateBytes = std::size_t{16} << 20;
    static constexpr const char* notAState =
        "That file is not a saved state of Q-51: the sound stays as it was.";

    // The close button quits as every other way out does: through the app, which lands the
    // writes first (JUCE's own would quit at once).
    void closeButtonPressed() override
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance()) app->systemRequestedQuit();
    }

private:
    enum Item
    {
        audioSettings = 1,
        saveState,
        loadState,
        reset
    };

    // The menu JUCE shows, the same items in the same order.
    void buttonClicked(juce::Button*) override
    {
        juce::PopupMenu menu;
        menu.addItem(audioSettings, TRANS("Audio/MIDI Settings..."));
        menu.addSeparator();
        menu.addItem(saveState, TRANS("Save current state..."));
        menu.addItem(loadState, TRANS("Load a saved state..."));
        menu.addSeparator();
        menu.addItem(reset, TRANS("Reset to default state"));
        menu.showMenuAsync(juce::PopupMenu::Options(),
                           [window = juce::Component::SafePointer<StandaloneWindow>(this)](int item)
                           {
                               if (window == nullptr || item == 0) return;
                               if (item == loadState)
                                   window->chooseStateToLoad();
                               else if (item == reset)
                                   window->resetToDefaultSound();
                               else
                                   window->handleMenuResult(item);
                           });
    }

    void chooseStateToLoad()
    {
        chooser_ =
            std::make_unique<juce::FileChooser>(TRANS("Load a saved state"), pluginHolder->getLastFile());
        // The chooser goes with the window, and with it this callback.
        chooser_->launchAsync(
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            [this](const juce::FileChooser& chooser)
            {
                const auto file = chooser.getResult();
                if (file == juce::File()) return;
                pluginHolder->setLastFile(chooser);
                const auto bytes = readWholeFile(file.getFullPathName().toStdString(), maxStateBytes);
                auto* processor = dynamic_cast<Q51Processor*>(pluginHolder->processor.get());
                if (!bytes || processor == nullptr)
                    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon,
                                                           TRANS("Error whilst loading"),
                                                           TRANS("Couldn't read from the specified file!"));
                else if (!processor->restoreState(bytes->data(), static_cast<int>(bytes->size())))
                    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon,
                                                           TRANS("Error whilst loading"), TRANS(notAState));
            });
    }

    // JUCE's reset makes the instrument anew, which keeps the stored sound; the player asked for
    // the default one. The panel stays.
    void resetToDefaultSound()
    {
        if (auto* settings = pluginHolder->settings.get()) settings->removeValue("filterState");
        if (auto* processor = dynamic_cast<Q51Processor*>(pluginHolder->processor.get()))
            processor->resetToDefaultSound();
    }

    std::unique_ptr<juce::FileChooser> chooser_;
};

} // namespace q51
