/*
 * Builds and lays out the part face from its own size. resized(), a page chip, a drawer change and
 * a controller change all end in layOut(placedGeometry()). That call asks PartFaceLayout for a
 * Geometry, places the display from the top and the keyboard, cluster and open drawer from the
 * bottom, and leaves the rest to the page chips and section rows. The player's place is kept as a
 * section title in place_, so placedGeometry() turns each new geometry to whichever page holds
 * that title. Every child is made in the constructor except the drawers, which followDrawers()
 * makes and drops; layout only shows, hides and bounds the children.
 */
#include "ui/partface/PartFace.h"

#include <algorithm>
#include <utility>

#include "app/SynthController.h"
#include "ui/display/SoundDisplay.h"
#include "ui/keyboard/KeyboardView.h"
#include "ui/kit/SectionPanel.h"
#include "ui/partface/ArpDrawer.h"
#include "ui/partface/KeyDrawer.h"
#include "ui/partface/PerformanceCluster.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51
{

namespace
{

constexpr float pad = static_cast<float>(partface::padding);
constexpr float rowSpacing = 6.0f; // between the panels of a row
constexpr float chipSpacing = 6.0f;

// The page chips: 11 pt semibold condensed, 4 pt in from the sides, 26 pt high; lit in the accent.
LitChip::Look pageChipLook()
{
    return {withKerning(PanelFonts::condensed(11.0f, FontWeight::semibold), 0.88f),
            {4.0f, 0.0f},
            static_cast<float>(partface::chipRowHeight),
            {Palette::chipFill(), Palette::chipEdge(), Palette::label()},
            {Palette::accent(), Palette::chipEdge(), Palette::litText()},
            {}};
}

// The fader sizes follow the face's size: resized() sets them.
SectionPanel::Options panelOptions()
{
    SectionPanel::Options o;
    o.compactSwitches = false;
    o.cycleSwitches = true;
    o.scrollable = false;
    o.bareTitle = false;
    return o;
}

// Widens every share below its minimum, taking the difference from the shares with room to spare
// in proportion to that room. Shares that add up to less than the minimums stay at the minimums.
void fitWidths(std::vector<float>& widths, const std::vector<float>& minimums)
{
    // Example: widths {100, 300} with minimums {150, 200} give deficit 50, spare 100 and take 0.5.
    // The first width becomes 150 and the second floor(300 - 100 * 0.5) = 250, so the total of 400
    // is kept. When spare is smaller than the deficit, take caps at 1 and every share ends at its
    // minimum, so the row comes out wider than the widths given.
    float deficit = 0.0f, spare = 0.0f;
    for (std::size_t i = 0; i < widths.size(); ++i)
    {
        deficit += std::max(minimums[i] - widths[i], 0.0f);
        spare += std::max(widths[i] - minimums[i], 0.0f);
    }
    // Nothing is below its minimum, so the widths stay exactly as given and are not floored.
    if (deficit <= 0.0f) return;
    const float take = spare > 0.0f ? std::min(deficit / spare, 1.0f) : 0.0f;
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] =
            widths[i] < minimums[i] ? minimums[i] : std::floor(widths[i] - (widths[i] - minimums[i]) * take);
}

} // namespace

// The cluster is handed drawers_ and a callback into drawersChanged(), and the relay calls
// refresh() when the controller announces changes.
PartFace::PartFace(const PanelContext& context)
    : synth_(context.synth),
      cluster_(std::make_unique<PerformanceCluster>(context.synth, drawers_, [this] { drawersChanged(); })),
      keyboard_(std::make_unique<KeyboardView>(context, 13, 0, false)),
      display_(std::make_unique<SoundDisplay>(context.synth, true)),
      sound_(std::make_unique<SectionPanel>(context.synth, partface::soundSection(), panelOptions())),
      relay_(context.synth.changes, [this] { refresh(); })
{
    // Until a grid is first laid out, the place is the first section of the narrow grouping; the
    // wide grouping's first row starts with the same title.
    place_ = std::string(partface::grouping(0.0).front().front());
    setOpaque(true);
    addAndMakeVisible(*cluster_);
    addAndMakeVisible(*keyboard_);
    // Added hidden: layOut() shows it only when the geometry gives it height.
    addChildComponent(*display_);
    // One chip for each row of the longest grouping (four), since a page holds at least one row; a
    // chip's tap turns to its own index.
    for (int i = 0; i < partface::mostRows(); ++i)
    {
        chips_.push_back(
            std::make_unique<LitChip>(pageChipLook(), juce::String(), [this, i] { setPartPage(i); }));
        addChildComponent(*chips_.back());
    }
    // sections_ is filled in panelSections() order, which panelFor() relies on to find a panel by
    // index.
    for (const auto& def : panelSections())
    {
        sections_.push_back(std::make_unique<SectionPanel>(synth_, def, panelOptions()));
        sections_.back()->setName(juce::String(std::string(def.title)));
        addChildComponent(*sections_.back());
    }
    sound_->setName(juce::String(std::string(partface::soundSection().title)));
    addChildComponent(*sound_);
}

PartFace::~PartFace() = default;

void PartFace::setPartPage(int page)
{
    // The page shown chosen again keeps the player's row.
    if (!geometry_.grid)
        chosenPage_ = page;
    else if (std::clamp(page, 0, geometry_.pages - 1) != geometry_.page)
        takePlace(geometry_, page);
    // With no grid, the page waits in chosenPage_ until placedGeometry() first sees a grid. Either
    // way the face is laid out again, so the chips relight.
    layOut(placedGeometry());
    repaint();
}

void PartFace::takePlace(const partface::Geometry& g, int page)
{
    const auto& rows = partface::grouping(g.width);
    // Example: a width under 700 gives four rows; with two rows a page, page 1 starts at row 2, so
    // the place becomes "ENVELOPE". A page past the last is clamped to the last.
    const auto row = static_cast<std::size_t>(std::clamp(page, 0, g.pages - 1) * g.rowsPerPage);
    if (row < rows.size() && !rows[row].empty()) place_ = std::string(rows[row].front());
}

void PartFace::setDrawers(DrawerState drawers)
{
    drawers_ = drawers;
    drawersChanged();
}

void PartFace::drawersChanged()
{
    // The drawer has to exist before placedGeometry() runs, because drawerHeight() reads its ideal
    // height.
    followDrawers();
    layOut(placedGeometry());
    repaint();
}

partface::Geometry PartFace::placedGeometry()
{
    // Computed on page 0; the page actually shown is chosen below from the place, not from the
    // page shown before.
    const auto g = partface::geometry(getWidth(), getHeight(), drawerHeight(), 0);
    if (!g.grid) return g;
    // A page chosen while no grid showed is used once, then cleared.
    if (chosenPage_) takePlace(g, *std::exchange(chosenPage_, std::nullopt));
    // Example: "FILTER" is row 1 of the four narrow rows, which at two rows a page is page 0. At a
    // width of 700 or more it sits in row 0 of two rows, page 0 again.
    return partface::onPage(
        g, partface::pageShowingRow(g, partface::rowHolding(partface::grouping(g.width), place_)));
}

void PartFace::followDrawers()
{
    // Drawers go under the display and the sections, where a face too small for both lets them meet.
    const int under = getIndexOfChildComponent(keyboard_.get()) + 1;
    // A drawer is made or dropped only when its open state flips, so an open drawer survives every
    // later layout. Inserting at the index just above the keyboard puts it beneath the display,
    // chips and sections, which were added after the keyboard.
    if (drawers_.keyOpen != (keyDrawer_ != nullptr))
    {
        keyDrawer_ = drawers_.keyOpen ? std::make_unique<KeyDrawer>(synth_) : nullptr;
        if (keyDrawer_) addAndMakeVisible(*keyDrawer_, under);
    }
    if (drawers_.arpOpen != (arpDrawer_ != nullptr))
    {
        arpDrawer_ = drawers_.arpOpen ? std::make_unique<ArpDrawer>(synth_) : nullptr;
        if (arpDrawer_) addAndMakeVisible(*arpDrawer_, under);
    }
}

float PartFace::drawerHeight() const
{
    // The open drawer's ideal height, or 0 when none is open; with both open, the arp drawer's
    // height is the one returned.
    float height = 0.0f;
    for (PanelDrawer* drawer :
         {static_cast<PanelDrawer*>(keyDrawer_.get()), static_cast<PanelDrawer*>(arpDrawer_.get())})
        if (drawer != nullptr) height = drawer->idealHeight();
    return height;
}

void PartFace::refresh()
{
    relay_.flush();
    cluster_->refresh();
    if (keyDrawer_) keyDrawer_->refresh();
    if (arpDrawer_) arpDrawer_->refresh();
    // The section panels' controls and the display read the controller when they paint.
    repaint();
}

SoundDisplay* PartFace::display() const
{
    // layOut() hides the display when the geometry gives it no height, so callers get null rather
    // than a hidden view.
    return display_->isVisible() ? display_.get() : nullptr;
}

std::vector<LitChip*> PartFace::pageChips() const
{
    std::vector<LitChip*> shown;
    for (const auto& chip : chips_)
        if (chip->isVisible()) shown.push_back(chip.get());
    return shown;
}

void PartFace::paint(juce::Graphics& g)
{
    g.fillAll(Palette::background());
}

std::vector<std::vector<partface::RowCell>> PartFace::shownRows() const
{
    const auto& g = geometry_;
    // Empty when the open drawer has taken the sections' place, so placeSections() shows no panel
    // at all.
    if (!g.sectionsShown) return {};
    // Compact layout: one SOUND cell spanning the padded width, with fader sizes taken from the
    // geometry.
    if (!g.grid)
        return {{partface::RowCell{partface::soundSection(), g.soundTrackHeight(), g.soundSliderWidth(),
                                   getLocalBounds().toFloat().reduced(pad).getWidth()}}};
    // Rows come from the current width's grouping, limited to the page's range [firstRow, endRow),
    // each laid across the width less both paddings.
    const double w = getWidth();
    const auto& grouping = partface::grouping(w);
    std::vector<std::vector<partface::RowCell>> rows;
    for (int r = g.firstRow; r < g.endRow; ++r)
        rows.push_back(partface::layoutRow(
            partface::resolve(grouping[static_cast<std::size_t>(r)], panelSections()),
            w - 2 * partface::padding, static_cast<double>(static_cast<float>(g.rowHeight))));
    return rows;
}

SectionPanel& PartFace::panelFor(const SectionDef& def) const
{
    // def must name a section of panelSections(). Because sections_ was built in that table's
    // order, the match's index is its panel's index; a title missing from the table makes at()
    // throw.
    const auto table = panelSections();
    const auto it =
        std::find_if(table.begin(), table.end(), [&](const SectionDef& s) { return s.title == def.title; });
    return *sections_.at(static_cast<std::size_t>(it - table.begin()));
}

void PartFace::resized()
{
    layOut(placedGeometry());
}

void PartFace::layOut(const partface::Geometry& geometry)
{
    // Stored first, because placeChips(), shownRows() and placeSections() read geometry_ rather
    // than the argument.
    geometry_ = geometry;
    const auto& g = geometry_;
    auto area = getLocalBounds().toFloat().reduced(pad);

    // Display on top, in the form the height calls for.
    if (g.display > 0.0)
    {
        display_->setCompact(g.compactDisplay);
        display_->setBounds(area.removeFromTop(static_cast<float>(g.display)).toNearestInt());
        // This gap, with those below the keyboard and the cluster, is the 24 points geometry()
        // subtracts when a display shows (16 without).
        area.removeFromTop(pad);
    }
    display_->setVisible(g.display > 0.0);

    // Keyboard, cluster and the open drawer from the bottom up.
    keyboard_->setKeyCount(g.keyCount);
    keyboard_->setBounds(area.removeFromBottom(static_cast<float>(g.keyboard)).toNearestInt());
    area.removeFromBottom(pad);
    cluster_->setBounds(area.removeFromBottom(PerformanceCluster::height).toNearestInt());
    area.removeFromBottom(pad);
    // A drawer that took the sections' place takes their height too, so no empty band is left.
    for (PanelDrawer* drawer :
         {static_cast<PanelDrawer*>(keyDrawer_.get()), static_cast<PanelDrawer*>(arpDrawer_.get())})
        if (drawer != nullptr)
        {
            const float height = g.sectionsShown ? drawer->idealHeight() : area.getHeight();
            drawer->setBounds(area.removeFromBottom(height).toNearestInt());
            area.removeFromBottom(pad);
        }

    // The chips take their row from the top of what is left; the sections get the remainder.
    placeChips(area);
    placeSections(area, shownRows());
}

void PartFace::placeChips(juce::Rectangle<float>& area)
{
    const auto& g = geometry_;
    // Chips show only for a grid of two or more pages with the sections on view. Otherwise shown
    // is 0, and the loop at the end hides every chip.
    const int shown = g.sectionsShown && g.grid && g.showsChips() ? g.pages : 0;
    if (shown > 0)
    {
        auto chipRow = area.removeFromTop(static_cast<float>(partface::chipRowHeight));
        area.removeFromTop(pad);
        // Example: a 600-point row with three pages gives (600 - 12) / 3 = 196 points a chip.
        const float chipW =
            (chipRow.getWidth() - chipSpacing * static_cast<float>(shown - 1)) / static_cast<float>(shown);
        const auto& rows = partface::grouping(getWidth());
        for (int i = 0; i < shown; ++i)
        {
            auto& chip = *chips_[static_cast<std::size_t>(i)];
            // Labels use the current width's grouping, so each chip names the rows its page shows.
            chip.setLabel(juce::String::fromUTF8(partface::pageLabel(rows, i, g.rowsPerPage).c_str()));
            chip.setLit(i == g.page);
            chip.setBounds(chipRow.removeFromLeft(chipW).toNearestInt());
            chipRow.removeFromLeft(chipSpacing);
        }
    }
    for (std::size_t i = 0; i < chips_.size(); ++i)
        chips_[i]->setVisible(static_cast<int>(i) < shown);
}

void PartFace::placeSections(juce::Rectangle<float> area,
                             const std::vector<std::vector<partface::RowCell>>& rows)
{
    shownPanels_.clear();
    const auto fit = [](SectionPanel& panel, const partface::RowCell& cell)
    {
        panel.setFaderSizes(static_cast<float>(cell.trackHeight), static_cast<float>(cell.sliderWidth));
        return &panel;
    };
    // The SOUND panel is placed only in the compact layout, and only while the sections show;
    // otherwise rows is empty.
    if (!geometry_.grid && !rows.empty())
    {
        shownPanels_.push_back(fit(*sound_, rows.front().front()));
        sound_->place(area.toNearestInt());
    }
    else if (geometry_.grid)
    {
        const float rowHeight = static_cast<float>(geometry_.rowHeight);
        float y = area.getY();
        for (const auto& row : rows)
        {
            // The row's shares, each at least as wide as its panel needs; the rest give the difference.
            std::vector<SectionPanel*> panels;
            std::vector<float> widths, minimums;
            for (const auto& cell : row)
            {
                panels.push_back(fit(panelFor(cell.def), cell));
                widths.push_back(static_cast<float>(cell.width));
                // Minimum widths are rounded up to whole points before the row's shares are fitted
                // to them.
                minimums.push_back(std::ceil(panels.back()->minimumSize().x));
            }
            fitWidths(widths, minimums);
            float total = rowSpacing * static_cast<float>(row.empty() ? 0 : row.size() - 1);
            for (const auto width : widths)
                total += width;
            // The row is centred in the area; when the minimums make it wider than the area, x
            // starts left of the area.
            float x = area.getX() + (area.getWidth() - total) / 2.0f;
            for (std::size_t i = 0; i < panels.size(); ++i)
            {
                panels[i]->place(juce::Rectangle<float>(x, y, widths[i], rowHeight).toNearestInt());
                x += widths[i] + rowSpacing;
            }
            shownPanels_.insert(shownPanels_.end(), panels.begin(), panels.end());
            y += rowHeight + pad;
        }
    }

    // Any panel not placed in this layout is hidden, including the panels of rows on other pages.
    const auto shows = [this](const SectionPanel& panel)
    { return std::find(shownPanels_.begin(), shownPanels_.end(), &panel) != shownPanels_.end(); };
    for (const auto& panel : sections_)
        panel->setVisible(shows(*panel));
    sound_->setVisible(shows(*sound_));
}

} // namespace q51
