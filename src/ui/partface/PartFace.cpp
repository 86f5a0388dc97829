#include "ui/partface/PartFace.h"

#include "app/SynthController.h"
#include "ui/display/SoundDisplay.h"
#include "ui/keyboard/KeyboardView.h"
#include "ui/kit/SectionPanel.h"
#include "ui/partface/ArpDrawer.h"
#include "ui/partface/KeyDrawer.h"
#include "ui/partface/PerformanceCluster.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelShapes.h"
#include "ui/support/PanelText.h"

namespace q51
{

namespace
{

constexpr float pad = static_cast<float>(partface::padding);
constexpr float rowSpacing = 6.0f; // between the panels of a row
constexpr float chipSpacing = 6.0f;

juce::Font pageFont()
{
    return withKerning(PanelFonts::condensed(11.0f, FontWeight::semibold), 0.88f);
}

SectionPanel::Options panelOptions(double trackHeight, double sliderWidth)
{
    SectionPanel::Options o;
    o.trackHeight = static_cast<float>(trackHeight);
    o.compactSwitches = false;
    o.cycleSwitches = true;
    o.scrollable = false;
    o.sliderW = static_cast<float>(sliderWidth);
    o.bareTitle = false;
    return o;
}

// Widens every share below its minimum, taking the difference from the shares with room to spare
// in proportion to that room. Shares that add up to less than the minimums stay at the minimums.
void fitWidths(std::vector<float>& widths, const std::vector<float>& minimums)
{
    float deficit = 0.0f, spare = 0.0f;
    for (std::size_t i = 0; i < widths.size(); ++i)
    {
        deficit += std::max(minimums[i] - widths[i], 0.0f);
        spare += std::max(widths[i] - minimums[i], 0.0f);
    }
    if (deficit <= 0.0f) return;
    const float take = spare > 0.0f ? std::min(deficit / spare, 1.0f) : 0.0f;
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] =
            widths[i] < minimums[i] ? minimums[i] : std::floor(widths[i] - (widths[i] - minimums[i]) * take);
}

} // namespace

PageChip::PageChip(juce::String label, bool lit, std::function<void()> action)
    : PanelButton(std::move(action)), label_(std::move(label)), lit_(lit)
{
}

void PageChip::setLit(bool lit)
{
    if (lit == lit_) return;
    lit_ = lit;
    repaint();
}

juce::Point<float> PageChip::idealSize() const
{
    return {textLineWidth(pageFont(), label_) + 8.0f, height};
}

juce::Point<float> PageChip::minimumSize() const
{
    return {textLineWidth(pageFont(), label_) * 0.7f + 8.0f, height};
}

void PageChip::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto shape = roundedRect(bounds, 4.0f);
    juce::Graphics::ScopedSaveState clip(g);
    g.reduceClipRegion(shape);
    g.setColour(lit_ ? Palette::accent() : Palette::chipFill());
    g.fillPath(shape);
    g.setColour(Palette::chipEdge());
    g.strokePath(shape, juce::PathStrokeType(1.0f));
    g.setColour(lit_ ? Palette::litText() : Palette::label());
    drawLine(g, label_, pageFont(), bounds.reduced(4.0f, 0.0f), juce::Justification::centred, 0.7f);
}

PartFace::PartFace(const PanelContext& context)
    : synth_(context.synth),
      cluster_(std::make_unique<PerformanceCluster>(context.synth, drawers_, [this] { drawersChanged(); })),
      keyboard_(std::make_unique<KeyboardView>(context, 13, 0, false)),
      relay_(context.synth.changes, [this] { refresh(); })
{
    setOpaque(true);
    addAndMakeVisible(*cluster_);
    addAndMakeVisible(*keyboard_);
}

PartFace::~PartFace() = default;

void PartFace::setPartPage(int page)
{
    if (page == partPage_) return;
    partPage_ = page;
    resized();
    repaint();
}

void PartFace::drawersChanged()
{
    followDrawers();
    resized();
    repaint();
}

void PartFace::followDrawers()
{
    if (drawers_.keyOpen != (keyDrawer_ != nullptr))
    {
        keyDrawer_ = drawers_.keyOpen ? std::make_unique<KeyDrawer>(synth_) : nullptr;
        if (keyDrawer_) addAndMakeVisible(*keyDrawer_);
    }
    if (drawers_.arpOpen != (arpDrawer_ != nullptr))
    {
        arpDrawer_ = drawers_.arpOpen ? std::make_unique<ArpDrawer>(synth_) : nullptr;
        if (arpDrawer_) addAndMakeVisible(*arpDrawer_);
    }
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

std::vector<SectionPanel*> PartFace::sectionPanels() const
{
    std::vector<SectionPanel*> shown;
    for (const auto& p : panels_)
        shown.push_back(p.get());
    return shown;
}

void PartFace::paint(juce::Graphics& g)
{
    g.fillAll(Palette::background());
}

void PartFace::buildSections(const std::string& signature,
                             const std::vector<std::vector<partface::RowCell>>& rows)
{
    if (signature != panelSignature_)
    {
        panels_.clear();
        for (const auto& row : rows)
            for (const auto& cell : row)
            {
                panels_.push_back(std::make_unique<SectionPanel>(
                    synth_, cell.def, panelOptions(cell.trackHeight, cell.sliderWidth)));
                panels_.back()->setName(juce::String(std::string(cell.def.title)));
                addAndMakeVisible(*panels_.back());
            }
        panelSignature_ = signature;
    }
}

PartFace::ShownSections PartFace::shownSections() const
{
    const auto& g = geometry_;
    ShownSections shown;
    if (!g.sectionsShown) return shown;
    if (!g.grid)
    {
        const auto track = g.soundTrackHeight(), slider = g.soundSliderWidth();
        const auto width = getLocalBounds().toFloat().reduced(pad).getWidth();
        shown.signature = "sound " + std::to_string(track) + " " + std::to_string(slider);
        shown.rows = {{partface::RowCell{partface::soundSection(), track, slider, width}}};
        return shown;
    }
    const double w = getWidth();
    const auto& grouping = partface::grouping(w);
    shown.signature = "grid";
    for (int r = g.firstRow; r < g.endRow; ++r)
    {
        shown.rows.push_back(partface::layoutRow(
            partface::resolve(grouping[static_cast<std::size_t>(r)], panelSections()),
            w - 2 * partface::padding, static_cast<double>(static_cast<float>(g.rowHeight))));
        for (const auto& cell : shown.rows.back())
            shown.signature += " " + std::string(cell.def.title) + ":" + std::to_string(cell.trackHeight) +
                               ":" + std::to_string(cell.sliderWidth);
    }
    return shown;
}

void PartFace::followGeometry(const ShownSections& shown)
{
    const auto& g = geometry_;
    if (g.display > 0.0)
    {
        if (!display_ || display_->isCompact() != g.compactDisplay)
        {
            display_ = std::make_unique<SoundDisplay>(synth_, g.compactDisplay);
            addAndMakeVisible(*display_);
        }
    }
    else
        display_.reset();

    // Page chips. A chip stays while its page is chosen (it is the one being tapped), only its
    // light moves.
    std::string chipSignature;
    if (g.sectionsShown && g.grid && g.showsChips())
        chipSignature = std::to_string(g.pages) + "/" + std::to_string(static_cast<double>(getWidth()));
    if (chipSignature != chipSignature_)
    {
        chips_.clear();
        const auto& rows = partface::grouping(getWidth());
        for (int i = 0; !chipSignature.empty() && i < g.pages; ++i)
        {
            chips_.push_back(std::make_unique<PageChip>(
                juce::String::fromUTF8(partface::pageLabel(rows, i, g.rowsPerPage).c_str()), i == g.page,
                [this, i] { setPartPage(i); }));
            addAndMakeVisible(*chips_.back());
        }
        chipSignature_ = chipSignature;
    }
    for (std::size_t i = 0; i < chips_.size(); ++i)
        chips_[i]->setLit(static_cast<int>(i) == g.page);

    buildSections(shown.signature, shown.rows);
}

void PartFace::resized()
{
    followDrawers();
    float drawerHeight = 0.0f;
    for (PanelDrawer* drawer :
         {static_cast<PanelDrawer*>(keyDrawer_.get()), static_cast<PanelDrawer*>(arpDrawer_.get())})
        if (drawer != nullptr) drawerHeight = drawer->idealHeight();
    geometry_ = partface::geometry(getWidth(), getHeight(), drawerHeight, partPage_);
    const auto shown = shownSections();
    // The size decides which children there are; they are made here, then placed.
    followGeometry(shown);

    const auto& g = geometry_;
    auto area = getLocalBounds().toFloat().reduced(pad);

    // Display on top.
    if (display_)
    {
        display_->setBounds(area.removeFromTop(static_cast<float>(g.display)).toNearestInt());
        area.removeFromTop(pad);
    }

    // Keyboard, cluster and the open drawer from the bottom up.
    keyboard_->setKeyCount(g.keyCount);
    keyboard_->setBounds(area.removeFromBottom(static_cast<float>(g.keyboard)).toNearestInt());
    area.removeFromBottom(pad);
    cluster_->setBounds(area.removeFromBottom(PerformanceCluster::height).toNearestInt());
    area.removeFromBottom(pad);
    for (PanelDrawer* drawer :
         {static_cast<PanelDrawer*>(keyDrawer_.get()), static_cast<PanelDrawer*>(arpDrawer_.get())})
        if (drawer != nullptr)
        {
            drawer->setBounds(area.removeFromBottom(drawer->idealHeight()).toNearestInt());
            area.removeFromBottom(pad);
        }

    if (!g.sectionsShown) return;
    if (!g.grid)
    {
        panels_.front()->setBounds(area.toNearestInt());
        return;
    }

    if (!chips_.empty())
    {
        auto chipRow = area.removeFromTop(static_cast<float>(partface::chipRowHeight));
        area.removeFromTop(pad);
        const float chipW = (chipRow.getWidth() - chipSpacing * static_cast<float>(chips_.size() - 1)) /
                            static_cast<float>(chips_.size());
        for (auto& chip : chips_)
        {
            chip->setBounds(chipRow.removeFromLeft(chipW).toNearestInt());
            chipRow.removeFromLeft(chipSpacing);
        }
    }

    // The shown rows.
    const float rowHeight = static_cast<float>(g.rowHeight);
    std::size_t next = 0;
    float y = area.getY();
    for (const auto& row : shown.rows)
    {
        // The row's shares, each at least as wide as its panel needs; the rest give the difference.
        std::vector<float> widths, minimums;
        for (std::size_t i = 0; i < row.size(); ++i)
        {
            widths.push_back(static_cast<float>(row[i].width));
            minimums.push_back(std::ceil(panels_[next + i]->minimumSize().x));
        }
        fitWidths(widths, minimums);
        float total = rowSpacing * static_cast<float>(row.empty() ? 0 : row.size() - 1);
        for (const auto width : widths)
            total += width;
        float x = area.getX() + (area.getWidth() - total) / 2.0f;
        for (const auto width : widths)
        {
            panels_[next++]->setBounds(juce::Rectangle<float>(x, y, width, rowHeight).toNearestInt());
            x += width + rowSpacing;
        }
        y += rowHeight + pad;
    }
}

} // namespace q51
