#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/Patch.h"
#include "ui/PanelButton.h"

namespace q51
{
class LibraryOverlay;
class SynthController;

// The library overlay's scrolling list: a header per group ("USER", then the factory categories)
// with its count and fold chevron, and a row per patch of each open group. Rebuilt by refresh().
// Main thread.
class LibraryList : public juce::Component
{
public:
    static constexpr int spacing = 6;
    static constexpr const char* factoryGroups[] = {"BASS", "LEAD", "PAD", "KEYS"};

    LibraryList(LibraryOverlay& owner, SynthController& synth);
    ~LibraryList() override;

    // Rebuilds headers and rows for the current library and folds, `width` points wide.
    void refresh(int width);

    void paint(juce::Graphics& g) override;

    // A row of a patch: its name and subtitle, and its buttons.
    struct Row;
    const std::vector<std::unique_ptr<Row>>& rows() const { return rows_; }
    juce::Button* groupHeader(const std::string& title) const;

private:
    class GroupHeader;

    SynthController& synth_;
    LibraryOverlay& owner_;
    std::vector<std::unique_ptr<GroupHeader>> headers_;
    std::vector<std::unique_ptr<Row>> rows_;
    juce::Rectangle<int> emptyLine_; // "SAVED PATCHES LAND HERE", when shown
};

struct LibraryList::Row : public juce::Component
{
    Row(Patch patch, bool user, std::function<void()> onLoad, std::function<void()> onDelete,
        std::function<void()> onCloud);
    ~Row() override;

    static int height();
    void paint(juce::Graphics& g) override;
    void resized() override;

    Patch patch;
    bool user;
    std::unique_ptr<PanelButton> cloud; // user rows only
    std::unique_ptr<PanelButton> load;
    std::unique_ptr<PanelButton> remove; // user rows only
};

} // namespace q51
