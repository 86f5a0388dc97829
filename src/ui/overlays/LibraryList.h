#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/Patch.h"
#include "ui/kit/PanelButton.h"

namespace q51
{
class SynthController;

// The library overlay's scrolling list: a header per group ("USER", then the factory categories)
// with its count and fold chevron, and a row per patch of each open group. Rebuilt by refresh().
// Main thread.
class LibraryList : public juce::Component
{
public:
    static constexpr int spacing = 6;

    // What the list asks of the overlay that holds it.
    struct Owner
    {
        std::function<std::set<std::string>()> foldedGroups;             // the groups folded now
        std::function<void(const std::string&)> toggleFolded;            // a group header's tap
        std::function<void(const Patch&)> fileToCloud;                   // a user row's cloud button
        std::function<std::string(std::optional<double>)> savedDateText; // a user row's date
    };

    LibraryList(Owner owner, SynthController& synth);
    ~LibraryList() override;

    // A fold opens or closes with an ease-out of this long.
    static constexpr int foldMilliseconds = 150;

    // Rebuilds headers and rows for the current library and folds, `width` points wide. With
    // `animate` (a fold toggled) headers and rows glide to their places, new rows fade in and
    // rows that go fade out.
    void refresh(int width, bool animate = false);

    void paint(juce::Graphics& g) override;

    // A row of a patch: its name and subtitle, and its buttons.
    struct Row;
    const std::vector<std::unique_ptr<Row>>& rows() const { return rows_; }
    juce::Button* groupHeader(const std::string& title) const;

private:
    class GroupHeader;

    SynthController& synth_;
    Owner owner_;
    std::vector<std::unique_ptr<GroupHeader>> headers_;
    std::vector<std::unique_ptr<Row>> rows_;
    juce::Rectangle<int> emptyLine_; // where the empty library's hint stands, when shown
};

struct LibraryList::Row : public juce::Component
{
    Row(Patch patch, bool user, std::string savedDate, std::function<void()> onLoad,
        std::function<void()> onDelete, std::function<void()> onCloud);
    ~Row() override;

    static int height();
    // Tells rows apart across rebuilds: user or factory, and the name.
    std::string key() const { return (user ? "user " : "factory ") + patch.name; }
    void paint(juce::Graphics& g) override;
    void resized() override;

    Patch patch;
    bool user;
    std::string savedDate;              // user rows: the day it was saved, as the subtitle prints it
    std::unique_ptr<PanelButton> cloud; // user rows only
    std::unique_ptr<PanelButton> load;
    std::unique_ptr<PanelButton> remove; // user rows only
};

} // namespace q51
