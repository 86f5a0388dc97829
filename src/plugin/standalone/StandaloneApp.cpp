// The standalone app: JUCE's own window and plugin holder, with its settings file (audio setup,
// window place, the instrument's last state) kept in Q-51's settings folder, beside the settings
// suites, instead of the file JUCE would name in ~/.config.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

// JUCE's window (ours around it) and plugin holder, as its own standalone app includes them.
#include "plugin/standalone/StandaloneWindow.h"
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include "platform/Folders.h"
#include "ui/support/PanelLookAndFeel.h"

namespace q51
{
namespace
{

class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        // An absolute folder name stands as it is; JUCE makes the folder when it first saves.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = juce::String(folders::config().string());
        properties_.setStorageParameters(options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8(JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        // The window, its title bar, Options menu, audio settings and file choosers in the panel's
        // look, from the window's own colour on.
        look_ = std::make_unique<PanelLookAsDefault>();
        window_ = std::make_unique<StandaloneWindow>(
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
            properties_.getUserSettings(), false);
        window_->setVisible(true);
    }

    void shutdown() override
    {
        window_ = nullptr;
        look_ = nullptr;
        properties_.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window_ != nullptr) window_->pluginHolder->savePluginState();
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            // A modal dialog closes first; ask again once it has gone.
            juce::Timer::callAfterDelay(100,
                                        []
                                        {
                                            if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                app->systemRequestedQuit();
                                        });
        }
        else
            quit();
    }

private:
    juce::ApplicationProperties properties_;
    std::unique_ptr<PanelLookAsDefault> look_;
    std::unique_ptr<StandaloneWindow> window_;
};

} // namespace
} // namespace q51

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new q51::StandaloneApp();
}
