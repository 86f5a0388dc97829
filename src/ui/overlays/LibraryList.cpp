/*
 * Lists the patch groups as foldable headers, each followed by its patch rows, and builds row
 * components only for the part near the viewport's view. refresh() compares a Shape snapshot
 * (width, folds, user names and timestamps) with the current state and calls layOut() only when
 * something differs. layOut() records the old bounds of headers and made rows, computes every
 * Listed entry's position and the list height, and hands over to placeRowsInView().
 * placeRowsInView() reuses rows whose key and patch still match, makes the others through
 * makeRow() and drops rows out of view; moved() and parentSizeChanged() rerun it on each scroll
 * and viewport resize. When animating, ComponentGlides moves headers and rows, fades new rows in
 * and fades removed ones out.
 */
#include "ui/overlays/LibraryList.h"

#include <algorithm>
#include <map>
#include <set>

#include "app/Notices.h"
#include "app/SynthController.h"
#include "core/FactoryPatches.h"
#include "ui/kit/DarkButton.h"
#include "ui/kit/OrangeButton.h"
#include "ui/kit/StyledTextButton.h"
#include "ui/support/EaseOut.h"
#include "ui/support/FixedColours.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelSymbols.h"
#include "ui/support/PanelText.h"
#include "ui/support/SizedView.h"

namespace q51
{
namespace
{

juce::Font groupFont()
{
    return withKerning(PanelFonts::condensed(10, FontWeight::bold), 1.8f);
}
juce::Font countFont()
{
    return PanelFonts::mono(9, FontWeight::regular);
}
juce::Font nameFont()
{
    return withKerning(PanelFonts::condensed(14, FontWeight::semibold), 0.7f);
}
juce::Font subtitleFont()
{
    return withKerning(PanelFonts::condensed(10, FontWeight::medium), 1.0f);
}

constexpr int headerTopPad = 6;
constexpr int headerLeadPad = 2;
constexpr int headerSpacing = 6;
constexpr int chevronSize = 7;
constexpr int rowPadX = 10;
constexpr int rowPadY = 9;
constexpr int rowSpacing = 8;

// The cloud button of a user row: the "icloud.and.arrow.up" symbol in an outlined 30 × 26 frame.
class CloudButton final : public PanelButton
{
public:
    // The fixed 30 × 26 size matches idealSize() and the size Row::resized() places it at.
    explicit CloudButton(std::function<void()> action) : PanelButton(std::move(action)) { setSize(30, 26); }
    juce::Point<float> idealSize() const override { return {30.0f, 26.0f}; }
    void paint(juce::Graphics& g) override
    {
        const auto bounds = getLocalBounds().toFloat();
        g.setColour(FixedColours::libraryRowEdge());
        g.drawRoundedRectangle(bounds.reduced(0.5f), 5.0f, 1.0f);
        drawSymbol(g, Symbol::icloudAndArrowUp, bounds, 12.0f, FontWeight::semibold, Palette::steel());
    }
};

} // namespace

// A group's header: title, count, a rule to the trailing side and the fold chevron.
class LibraryList::GroupHeader final : public juce::Button
{
public:
    GroupHeader(std::string title, std::function<void()> onTap)
        : juce::Button(juceString(title)), title_(std::move(title)), onTap_(std::move(onTap))
    {
        setWantsKeyboardFocus(false); // the keyboard keeps the keys
    }

    const std::string& title() const { return title_; }
    // layOut() calls this on every layout. The repaint shows a new count, and turn() picks up the
    // new fold state on that paint.
    void set(std::size_t count, bool folded)
    {
        count_ = count;
        folded_ = folded;
        repaint();
    }
    // The chevron's turn now: -90° folded, 0° open, gliding between them on screen.
    double turn() { return turn_.follow(folded_ ? -juce::MathConstants<double>::halfPi : 0.0, isShowing()); }
    // The header height is the top pad plus one group-font line; layOut() uses it both for the
    // header's bounds and to advance y.
    static int height() { return headerTopPad + roundedLineHeight(groupFont()); }

private:
    void paintButton(juce::Graphics& g, bool, bool) override
    {
        // From the left: the title at its measured width, a gap, the count at its measured width,
        // and a gap. The chevron takes a fixed box at the right with a gap before it, and the
        // space left between holds a 1-pixel rule centred vertically.
        auto area = getLocalBounds().withTrimmedTop(headerTopPad).withTrimmedLeft(headerLeadPad);
        g.setFont(groupFont());
        g.setColour(Palette::label());
        g.drawText(getButtonText(), area.removeFromLeft(roundedTextWidth(groupFont(), getButtonText())),
                   juce::Justification::centredLeft, false);
        area.removeFromLeft(headerSpacing);
        const auto count = juce::String(static_cast<juce::int64>(count_));
        g.setFont(countFont());
        g.setColour(Palette::dim());
        g.drawText(count, area.removeFromLeft(roundedTextWidth(countFont(), count)),
                   juce::Justification::centredLeft, false);
        area.removeFromLeft(headerSpacing);
        const auto chevron = area.removeFromRight(chevronSize + 2);
        area.removeFromRight(headerSpacing);
        g.setColour(Palette::graphite());
        g.fillRect(area.withSizeKeepingCentre(area.getWidth(), 1));
        // "chevron.down", turned to point to the trailing side while folded.
        const auto box = chevron.toFloat();
        // The saved state limits the rotation to the chevron and restores the transform when the
        // paint returns.
        juce::Graphics::ScopedSaveState turned(g);
        g.addTransform(
            juce::AffineTransform::rotation(static_cast<float>(turn()), box.getCentreX(), box.getCentreY()));
        drawSymbol(g, Symbol::chevronDown, box, chevronSize, FontWeight::bold, Palette::dim());
    }
    void clicked() override { onTap_(); }

    std::string title_;
    std::function<void()> onTap_;
    std::size_t count_ = 0;
    bool folded_ = false;
    // The ease-out lasts foldMilliseconds (0.15 s), the same as the fold glides, and repaints each
    // step, so the chevron turns in step with the moving rows.
    EaseOut turn_{[this] { repaint(); }, LibraryList::foldMilliseconds / 1000.0};
};

LibraryList::Row::Row(Patch p, bool isUser, std::string date, std::function<void()> onLoad,
                      std::function<void()> onDelete, std::function<void()> onCloud)
    : patch(std::move(p)), user(isUser), savedDate(std::move(date))
{
    // Only user rows get the cloud and delete buttons. Factory rows leave those pointers null,
    // which paint() and resized() check.
    if (user)
    {
        cloud = std::make_unique<CloudButton>(std::move(onCloud));
        addAndMakeVisible(*cloud);
    }
    load = std::make_unique<OrangeButton>("LOAD", std::move(onLoad));
    addAndMakeVisible(*load);
    if (user)
    {
        remove = std::make_unique<DarkButton>(juce::String::fromUTF8("\u2715"), std::move(onDelete));
        addAndMakeVisible(*remove);
    }
}

LibraryList::Row::~Row() = default;

int LibraryList::Row::height()
{
    // Fonts and the button's look are fixed: worked out once, not per row laid out.
    static const int rowHeight = []
    {
        // The row height is the taller of the two-line text block (name line, 2 pixels, subtitle
        // line) and a LOAD button's whole height, plus rowPadY (9) above and below. Example: a
        // 30-pixel block and a 26-pixel button give 30 + 18 = 48.
        const int text = roundedLineHeight(nameFont()) + 2 + roundedLineHeight(subtitleFont());
        return std::max(text, wholeSize(OrangeButton("LOAD", {})).getHeight()) + 2 * rowPadY;
    }();
    return rowHeight;
}

void LibraryList::Row::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(FixedColours::libraryRowFill());
    g.fillRoundedRectangle(bounds, 5.0f);
    g.setColour(FixedColours::libraryRowEdge());
    g.drawRoundedRectangle(bounds.reduced(0.5f), 5.0f, 1.0f);

    // The text stops rowSpacing (8) before the leftmost button present: the cloud button on user
    // rows, LOAD on factory rows. The max() keeps a very narrow row from giving a negative width.
    int textRight = getWidth() - rowPadX;
    for (auto* b : {cloud.get(), load.get(), remove.get()})
        if (b != nullptr) textRight = std::min(textRight, b->getX() - rowSpacing);
    auto text = juce::Rectangle<int>(rowPadX, 0, std::max(textRight - rowPadX, 0), getHeight());
    const int block = roundedLineHeight(nameFont()) + 2 + roundedLineHeight(subtitleFont());
    // Centres the name-plus-subtitle block vertically, the same block height used in height().
    text = text.withSizeKeepingCentre(text.getWidth(), block);
    g.setFont(nameFont());
    g.setColour(FixedColours::libraryNameInk());
    g.drawText(juceString(patch.name), text.removeFromTop(roundedLineHeight(nameFont())),
               juce::Justification::centredLeft, true);
    text.removeFromTop(2);
    // User rows show their saved date after a middle dot; factory rows show only "FACTORY".
    const auto subtitle =
        user ? juce::String::fromUTF8("USER \u00b7 ") + juceString(savedDate) : juce::String("FACTORY");
    g.setFont(subtitleFont());
    g.setColour(Palette::steel());
    g.drawText(subtitle, text, juce::Justification::centredLeft, true);
}

void LibraryList::Row::resized()
{
    auto area = getLocalBounds().reduced(rowPadX, rowPadY);
    // place() takes a w-wide slot off the right of the padded area, centres a w × h box in it
    // vertically, and then gives up rowSpacing before the next button.
    const auto place = [&](juce::Component& c, int w, int h)
    {
        c.setBounds(area.removeFromRight(w).withSizeKeepingCentre(w, h));
        area.removeFromRight(rowSpacing);
    };
    // Right to left: "✕", "LOAD", the cloud button.
    if (remove != nullptr)
    {
        const auto size = wholeSize(*remove);
        place(*remove, size.getWidth(), size.getHeight());
    }
    const auto size = wholeSize(*load);
    place(*load, size.getWidth(), size.getHeight());
    if (cloud != nullptr) place(*cloud, 30, 26);
}

LibraryList::LibraryList(Owner owner, SynthController& synth, MainThread& main)
    : synth_(synth), owner_(std::move(owner)), glides_(main, std::chrono::milliseconds(foldMilliseconds))
{
    // The group order is fixed here: "USER" first, then each factory category. headers_ and
    // factory_ follow the same order, so group index i names the same group in both.
    std::vector<std::string> titles{"USER"};
    for (const std::string_view category : factoryCategories)
        titles.emplace_back(category);
    for (auto& title : titles)
    {
        // The title is captured by copy because `titles` is local and gone once the constructor
        // returns.
        auto header = std::make_unique<GroupHeader>(title, [this, title] { owner_.toggleFolded(title); });
        addAndMakeVisible(*header);
        headers_.push_back(std::move(header));
    }
    // The empty entry at index 0 keeps factory_[group] aligned with headers_; the user group is
    // read from synth_.userLibrary() instead.
    factory_.emplace_back(); // "USER" reads the library
    for (const std::string_view category : factoryCategories)
        factory_.push_back(factoryPatchesInCategory(category));
}

LibraryList::~LibraryList() = default;

// The user entries as their rows show them (name and save time), the folds and the width.
struct LibraryList::Shape
{
    int width = -1;
    std::set<std::string> folded;
    // Each user patch's name and timestamp, in library order. A rename, reorder, new save time,
    // addition or removal makes shapeChanged() report a change.
    std::vector<std::pair<std::string, std::optional<double>>> user;
};

juce::Button* LibraryList::groupHeader(const std::string& title) const
{
    for (const auto& h : headers_)
        if (h->title() == title) return h.get();
    return nullptr;
}

bool LibraryList::shapeChanged(int width, const std::set<std::string>& folded) const
{
    // With no snapshot yet (the first call), shapeChanged() always reports a change.
    if (shape_ == nullptr || shape_->width != width || shape_->folded != folded) return true;
    const auto& library = synth_.userLibrary();
    if (library.size() != shape_->user.size()) return true;
    for (std::size_t i = 0; i < library.size(); ++i)
        if (library[i].name != shape_->user[i].first || library[i].ts != shape_->user[i].second) return true;
    return false;
}

bool LibraryList::refresh(int width, bool animate)
{
    auto folded = owner_.foldedGroups();
    // When nothing changed this returns before touching any component. That makes it cheap to call
    // on every panel change.
    if (!shapeChanged(width, folded)) return false;
    layOut(width, folded, animate);
    // The snapshot is taken only after layOut(), so the next comparison is against what was
    // actually laid out.
    auto shape = std::make_unique<Shape>();
    shape->width = width;
    shape->folded = std::move(folded);
    for (const auto& patch : synth_.userLibrary())
        shape->user.emplace_back(patch.name, patch.ts);
    shape_ = std::move(shape);
    return true;
}

void LibraryList::layOut(int width, const std::set<std::string>& folded, bool animate)
{
    // Where each header and made row stood, to glide from.
    std::map<std::string, juce::Rectangle<int>> before;
    // Headers are keyed "header <title>" and rows by Row::key() ("user " or "factory " plus the
    // name), so a header and a row never share a key.
    for (const auto& h : headers_)
        before["header " + h->title()] = h->getBounds();
    for (const auto& r : rows_)
        before[r->key()] = r->getBounds();

    listed_.clear();
    // Cleared so the empty-library hint disappears once USER has patches or is folded.
    emptyLine_ = {};
    const int rowHeight = Row::height();
    int y = 0;
    for (std::size_t group = 0; group < headers_.size(); ++group)
    {
        auto& header = *headers_[group];
        // spacing (6) separates the groups, and each row or hint from what lies above it. Example:
        // header height H with USER open and two 48-pixel rows puts the rows at H+6 and H+60, and
        // the next header at H+114.
        if (group > 0) y += spacing;
        const bool isUser = group == 0;
        const auto& patches = isUser ? synth_.userLibrary() : factory_[group];
        const bool isFolded = folded.count(header.title()) > 0;
        header.set(patches.size(), isFolded);
        const juce::Rectangle<int> to{0, y, width, GroupHeader::height()};
        const auto from = before.find("header " + header.title());
        // A header glides only when animating, when it had non-empty bounds before, and when those
        // differ from its target. The first layout and unmoved headers are set directly.
        if (animate && from != before.end() && !from->second.isEmpty() && from->second != to)
            glides_.glide(header, to, 1.0f);
        else
            header.setBounds(to);
        y += GroupHeader::height();
        // A folded group adds only its header. Its rows are not listed, so placeRowsInView() drops
        // them, or fades them out when animating.
        if (isFolded) continue;
        // Only USER shows the empty hint; an empty factory category shows just its header with a
        // count of 0.
        if (isUser && patches.empty())
        {
            y += spacing;
            emptyLine_ = {2, y, std::max(width - 2, 0), roundedLineHeight(subtitleFont())};
            y += emptyLine_.getHeight();
            continue;
        }
        for (std::size_t i = 0; i < patches.size(); ++i)
        {
            y += spacing;
            listed_.push_back({group, i, patches[i].name, {0, y, width, rowHeight}});
            y += rowHeight;
        }
    }
    // The list is as tall as all groups together, so the viewport can scroll over rows that are
    // not made yet.
    setSize(width, y);
    placeRowsInView(animate, before);
    repaint();
}

juce::Rectangle<int> LibraryList::areaInView() const
{
    const auto* parent = getParentComponent();
    // The parent's bounds, converted to list coordinates, are the visible part. Without a parent,
    // the whole list counts as in view.
    const auto view = parent != nullptr ? getLocalArea(parent, parent->getLocalBounds()) : getLocalBounds();
    // A row's height either side, so that a scroll step shows rows already made.
    return view.expanded(0, Row::height() + spacing).getIntersection(getLocalBounds());
}

const Patch* LibraryList::patchOf(const Listed& item) const
{
    const auto& patches = item.user() ? synth_.userLibrary() : factory_[item.group];
    // The library may have changed since the layout; its next refresh lays it out again.
    if (item.index >= patches.size() || patches[item.index].name != item.name) return nullptr;
    // The match is by index and name together, so a shifted library yields null instead of a
    // different patch.
    return &patches[item.index];
}

std::unique_ptr<LibraryList::Row> LibraryList::makeRow(const Listed& item, const Patch& patch)
{
    // Counts every row built, including rebuilds after a patch's contents changed under the same
    // name.
    ++rowsMade_;
    // Load and cloud capture a copy of the patch as it was when the row was made; delete goes by
    // name only.
    auto onLoad = [this, patch] { synth_.loadPatch(patch); };
    auto onDelete = [this, name = patch.name] { synth_.deletePatch(name); };
    auto onCloud = [this, patch] { owner_.fileToCloud(patch); };
    // Factory rows get no date text, and their subtitle never shows one.
    auto date = item.user() ? owner_.savedDateText(patch.ts) : std::string();
    return std::make_unique<Row>(patch, item.user(), std::move(date), std::move(onLoad), std::move(onDelete),
                                 std::move(onCloud));
}

void LibraryList::moved()
{
    // Scrolling moves the list inside the viewport. Rows are re-placed without animation.
    placeRowsInView(false);
}

void LibraryList::parentSizeChanged()
{
    placeRowsInView(false);
}

void LibraryList::placeRowsInView(bool animate, const std::map<std::string, juce::Rectangle<int>>& before)
{
    const auto view = areaInView();
    // The listed rows are in order of their tops: find the first that reaches into view.
    const auto first =
        std::lower_bound(listed_.begin(), listed_.end(), view.getY(),
                         [](const Listed& item, int top) { return item.bounds.getBottom() <= top; });
    // All made rows move into `made`. Reused ones are taken back out, and the ones left are
    // destroyed when `made` goes out of scope.
    std::map<std::string, std::unique_ptr<Row>> made;
    for (auto& r : rows_)
        made[r->key()] = std::move(r);
    rows_.clear();
    // Stops at the first entry whose top is at or below the view's bottom.
    for (auto it = first; it != listed_.end() && it->bounds.getY() < view.getBottom(); ++it)
    {
        const auto* patch = patchOf(*it);
        if (patch == nullptr) continue;
        std::unique_ptr<Row> row;
        // Reuse needs the same key and an equal patch. A patch whose contents changed under the
        // same name gets a fresh row, with fresh captured callbacks and text.
        if (const auto kept = made.find(it->key()); kept != made.end() && kept->second->patch == *patch)
        {
            row = std::move(kept->second);
            made.erase(kept);
        }
        else
        {
            row = makeRow(*it, *patch);
            addAndMakeVisible(*row);
        }
        const auto from = before.find(it->key());
        if (animate && from != before.end() && !from->second.isEmpty())
        {
            // A freshly made row has empty bounds. Starting it at the old spot lets it glide from
            // where the previous row of that key stood.
            if (row->getBounds().isEmpty()) row->setBounds(from->second);
            glides_.glide(*row, it->bounds, 1.0f);
        }
        else if (animate && from == before.end())
        {
            // Comes with the fold: fades in where it stops.
            row->setAlpha(0.0f);
            row->setBounds(it->bounds);
            glides_.glide(*row, it->bounds, 1.0f);
        }
        else if (row->getBounds() != it->bounds)
            row->setBounds(it->bounds);
        rows_.push_back(std::move(row));
    }
    // Rows no longer in view go; those a fold took away fade out where they were.
    std::set<std::string> listedKeys;
    // Only when animating are the leftover rows checked against the whole layout. Those absent
    // from it (folded away or deleted) are handed to fadeOut; rows only scrolled out of view are
    // not faded.
    if (animate)
        for (const auto& item : listed_)
            listedKeys.insert(item.key());
    for (auto& [key, row] : made)
        if (animate && listedKeys.count(key) == 0) glides_.fadeOut(*row);
}

void LibraryList::paint(juce::Graphics& g)
{
    // Nothing is painted unless layOut() placed the empty-library hint.
    if (emptyLine_.isEmpty()) return;
    g.setFont(subtitleFont());
    g.setColour(Palette::dim());
    g.drawText(juceString(noticeText(Notice::emptyLibrary)), emptyLine_, juce::Justification::centredLeft,
               true);
}

} // namespace q51
