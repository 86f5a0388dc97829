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

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/Folders.h"
#include "plugin/Q51Processor.h"
#include "plugin/standalone/QuitSignals.h"
#include "ui/support/PanelLookAndFeel.h"

namespace q51
{
namespace
{

// What the instrument was handed to store, landed on a thread of its own so the message thread
// goes on meanwhile; another program holding the files' lock may keep it waiting. The processor
// and its panel must stay while it runs.
class WritesLanding
{
public:
    explicit WritesLanding(Q51Processor* processor)
        : thread_(
              [this, processor]
              {
                  if (processor != nullptr) processor->landWrites();
                  landed_ = true;
              })
    {
    }
    ~WritesLanding() { thread_.join(); }
    bool landed() const { return landed_; }

private:
    std::atomic<bool> landed_{false};
    std::thread thread_;
};

class StandaloneApp final : public juce::JUCEApplication, private juce::Timer
{
public:
    // How long a quit waits for the writes before it says what is lost and ends anyway.
    static constexpr auto landingTime = std::chrono::seconds(4);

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
        // A logout, `kill` or Ctrl-C ends the app as its close button does.
        signals_ = std::make_unique<QuitSignals>([this] { systemRequestedQuit(); });
    }

    void shutdown() override
    {
        window_ = nullptr;
        look_ = nullptr;
        properties_.saveIfNeeded();
        signals_ = nullptr;
    }

    // Every way out (the close button, the signals, the desktop) comes here: the instrument's
    // state is kept, the writes it was handed land, and then the app quits.
    void systemRequestedQuit() override
    {
        if (landing_ != nullptr) return; // on its way out already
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
            return;
        }
        properties_.saveIfNeeded();
        auto* processor =
            window_ != nullptr ? dynamic_cast<Q51Processor*>(window_->getAudioProcessor()) : nullptr;
        landing_ = std::make_unique<WritesLanding>(processor);
        landingDue_ = std::chrono::steady_clock::now() + landingTime;
        startTimer(10);
    }

private:
    void timerCallback() override
    {
        if (landing_->landed())
        {
            stopTimer();
            quit();
            return;
        }
        if (std::chrono::steady_clock::now() < landingDue_) return;
        // Another program holds what the writes wait for: waiting longer could hang a logout.
        std::fprintf(stderr, "Q-51: quitting before every change was stored: another program holds the "
                             "settings or pattern files; changes made in the last moments may be lost\n");
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }

    juce::ApplicationProperties properties_;
    std::unique_ptr<PanelLookAsDefault> look_;
    std::unique_ptr<StandaloneWindow> window_;
    std::unique_ptr<QuitSignals> signals_;
    std::unique_ptr<WritesLanding> landing_; // while quitting
    std::chrono::steady_clock::time_point landingDue_;
};

} // namespace
} // namespace q51

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new q51::StandaloneApp();
}
