#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/Patch.h"
#include "ui/kit/PanelButton.h"
#include "ui/support/ComponentGlides.h"

namespace q51
{
class SynthController;

// The library overlay's scrolling list: a header per group ("USER", then the factory categories)
// with its count and fold chevron, and a row per patch of each open group. refresh() lays the
// groups out again only when the library, the folds or the width changed; only the rows in the
// viewport's view (and one row's height around it) are made, the rest are places in the layout.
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

    // The folds glide on `main`'s timer and clock.
    LibraryList(Owner owner, SynthController& synth, MainThread& main);
    ~LibraryList() override;

    // A fold opens or closes with an ease-out of this long.
    static constexpr int foldMilliseconds = 150;

    // Lays headers and rows out for the current library and folds, `width` points wide, when one
    // of them changed since the last layout; true when it did. With `animate` (a fold toggled)
    // headers and rows glide to their places, new rows fade in and rows that go fade out.
    bool refresh(int width, bool animate = false);

    void paint(juce::Graphics& g) override;
    // A scroll of the viewport: the rows that come into view are made, those gone are dropped.
    void moved() override;
    void parentSizeChanged() override; // the viewport resized: more or less in view

    // One row of the layout, made or not: a user or factory patch, by its index in its group.
    struct Listed
    {
        std::size_t group; // 0 "USER", then the factory groups in order
        std::size_t index; // in userLibrary(), or in its factory group
        std::string name;
        bool user() const { return group == 0; }
        juce::Rectangle<int> bounds;
        std::string key() const { return (user() ? "user " : "factory ") + name; }
    };
    const std::vector<Listed>& listed() const { return listed_; }

    // A row of a patch: its name and subtitle, and its buttons. Made only while in view.
    struct Row;
    const std::vector<std::unique_ptr<Row>>& rows() const { return rows_; }
    // Rows made since the list was built: its work, for tests and benchmarks.
    std::size_t rowsMade() const { return rowsMade_; }
    juce::Button* groupHeader(const std::string& title) const;
    // The glides of a fold, while they run.
    const ComponentGlides& glides() const { return glides_; }

private:
    class GroupHeader;
    // What a layout was made from; the list is laid out again when it differs.
    struct Shape;

    bool shapeChanged(int width, const std::set<std::string>& folded) const;
    void layOut(int width, const std::set<std::string>& folded, bool animate);
    // Makes the rows of what is in view (keeping those made of the same patch), drops the others.
    void placeRowsInView(bool animate, const std::map<std::string, juce::Rectangle<int>>& before = {});
    juce::Rectangle<int> areaInView() const;
    const Patch* patchOf(const Listed& item) const;
    std::unique_ptr<Row> makeRow(const Listed& item, const Patch& patch);

    SynthController& synth_;
    Owner owner_;
    std::vector<std::unique_ptr<GroupHeader>> headers_;
    std::vector<std::vector<Patch>> factory_; // each factory group's patches, in order
    std::vector<Listed> listed_;
    std::vector<std::unique_ptr<Row>> rows_;
    std::unique_ptr<Shape> shape_;
    std::size_t rowsMade_ = 0;
    juce::Rectangle<int> emptyLine_; // where the empty library's hint stands, when shown
    ComponentGlides glides_;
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
