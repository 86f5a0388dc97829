#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/Patch.h"
#include "ui/kit/DarkButton.h"
#include "ui/overlays/OverlayFrame.h"
#include "ui/overlays/Scrim.h"
#include "ui/support/PanelContext.h"

namespace q51
{
class SettingsSuite;
class SynthController;
class LibraryList;

// The patch library over the panel: the user's saved patches and the factory patches under
// foldable group headers; LOAD, delete, file to the cloud and send all. Which groups are folded
// is a view setting kept in the standard suite under "q51.library.folded". Shown while the
// controller's showLibrary is set; CLOSE, the backdrop and LOAD end it. Results of cloud requests
// show in a note line; a result arriving after the overlay closed touches nothing. Main thread.
class LibraryOverlay : public juce::Component
{
public:
    static constexpr std::string_view foldedKey = "q51.library.folded";
    static constexpr int maxPanelWidth = 420;
    static constexpr int maxPanelHeight = 620;
    static constexpr int padding = 16;
    static constexpr int spacing = 12;

    // Over the context's controller; the folds are kept in its settings and glide on its main thread.
    explicit LibraryOverlay(const PanelContext& context);
    ~LibraryOverlay() override;

    // Follows the controller's library; `animate` lets a fold glide.
    void refresh(bool animate = false);

    void resized() override;

    // The folded groups of a stored text: split at ",", empty pieces dropped.
    static std::set<std::string> foldedGroups(std::string_view csv);
    // The stored text after folding or unfolding `name`: sorted, joined with ",".
    static std::string toggledFolded(std::string_view csv, const std::string& name);
    // The user row's date: the short local date of `ts` seconds after 1970, "" when absent.
    static std::string savedDateText(std::optional<double> ts);

    std::string foldedCSV() const;
    void toggleFolded(const std::string& name);
    const juce::String& note() const { return note_; }

    juce::Component* sendAllButton() const { return sendAll_.get(); }
    juce::Component& closeButton() const { return *close_; }
    LibraryList& list() const { return *list_; }
    juce::Viewport& viewport() { return viewport_; }
    juce::Component& panel() { return panel_; }
    // What this overlay hides of the panel under it, in its coordinates: its card but the corners.
    juce::RectangleList<int> hiddenUnder() const;

private:
    class Panel : public OverlayFrame
    {
    public:
        explicit Panel(LibraryOverlay& owner) : owner_(owner) {}
        void paintContent(juce::Graphics& g) override;
        void resized() override;

    private:
        LibraryOverlay& owner_;
    };

    void close();
    void sendAll();
    void fileToCloud(const Patch& patch);
    void setNote(const juce::String& text);

    SynthController& synth_;
    SettingsSuite& settings_;
    Scrim scrim_;
    Panel panel_{*this};
    std::unique_ptr<DarkButton> sendAll_;
    std::unique_ptr<DarkButton> close_;
    juce::Viewport viewport_;
    std::unique_ptr<LibraryList> list_;
    juce::String note_;
};

} // namespace q51
