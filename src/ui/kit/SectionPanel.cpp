/*
 * Sizes and lays out one section card: the title above a row of blocks, centred inside the card
 * less `inset`. rowBlocks turns the sliders and switches into blocks and measures them for a given
 * fader track. layout() places every child from those blocks, and sizeWithTrack() reports the card
 * size behind idealSize() and minimumSize(). resized() applies layout() and fittedTrack() to the
 * children. setFaderSizes() only records new sizes and sets refitted_, so the next place() runs
 * resized() even when the bounds keep their size.
 */
#include "ui/kit/SectionPanel.h"
#include "ui/support/PanelText.h"

#include "ui/kit/CyclePanelSwitch.h"
#include "ui/kit/PanelSlider.h"
#include "ui/kit/PanelSwitch.h"
#include "ui/kit/SectionTitle.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelShapes.h"

namespace q51
{

namespace
{
// A SizedView reports its ideal size; any other component is measured by its current width and
// height, the bottom-right corner of its local bounds.
juce::Point<float> sizeOf(const juce::Component& c)
{
    if (auto* sized = dynamic_cast<const SizedView*>(&c)) return sized->idealSize();
    return c.getLocalBounds().toFloat().getBottomRight();
}
} // namespace

// A block of the row: one control, or columns of switches stacked with `columnSpacing` between
// them, each column a vertical stack with `spacing`, columns aligned at the top or centred.
struct SectionPanel::Block
{
    bool isSlider = false;
    std::vector<std::vector<int>> columns; // switch indices per column (one column for one switch)
    float spacing = 0.0f;
    float columnSpacing = 0.0f;
    bool topAligned = false;
    juce::Point<float> size;
};

SectionPanel::SectionPanel(SynthController& synth, SectionDef def, Options options)
    : synth_(synth), def_(def), options_(std::move(options))
{
    // Presses on the card between the controls are the panel's (its long press opens the menu).
    setInterceptsMouseClicks(false, true);
    title_ = std::make_unique<SectionTitle>(juceString(def_.title), options_.bareTitle, options_.onTitleTap);
    addAndMakeVisible(*title_);
    for (const auto& s : def_.sliders)
    {
        sliders_.push_back(makeSlider(s));
        addAndMakeVisible(*sliders_.back());
    }
    for (const auto& s : def_.switches)
    {
        // The option applies to the whole section: every switch is a cycle switch or none is.
        if (options_.cycleSwitches)
            switches_.push_back(std::make_unique<CyclePanelSwitch>(synth_, s));
        else
            switches_.push_back(std::make_unique<PanelSwitch>(synth_, s));
        addAndMakeVisible(*switches_.back());
    }
}

SectionPanel::~SectionPanel() = default;

void SectionPanel::setFaderSizes(float trackHeight, float sliderWidth)
{
    // Unchanged sizes return early, so refitted_ stays as it was and place() does not force a
    // relayout.
    if (trackHeight == options_.trackHeight && sliderWidth == options_.sliderW) return;
    options_.trackHeight = trackHeight;
    options_.sliderW = sliderWidth;
    // Each entry of sliders_ was made by makeSlider in the constructor, so it is a PanelSlider.
    // The track height is not set here; resized() sets it from fittedTrack() at the next place().
    for (auto& s : sliders_)
        static_cast<PanelSlider&>(*s).setColumnWidth(sliderWidth);
    refitted_ = true;
    repaint();
}

void SectionPanel::place(juce::Rectangle<int> bounds)
{
    // JUCE lays a component out again only when its size changes.
    const bool sameSize = bounds.getWidth() == getWidth() && bounds.getHeight() == getHeight();
    setBounds(bounds);
    // A new size makes setBounds run resized() itself, so the call is only needed for the same
    // size. resized() clears refitted_, so later place() calls at that size do nothing more.
    if (sameSize && refitted_) resized();
}

std::unique_ptr<PanelSlider> SectionPanel::makeSlider(SliderDef slider) const
{
    PanelSlider::Sizes sizes;
    sizes.trackHeight = options_.trackHeight;
    sizes.colW = options_.sliderW;
    // Only the track height and column width follow the options; track and cap dimensions are
    // fixed.
    sizes.trackW = 30.0f;
    sizes.capW = 24.0f;
    sizes.capH = 15.0f;
    return std::make_unique<PanelSlider>(synth_, slider, sizes, options_.scrollable);
}

std::pair<int, int> SectionPanel::switchColumns(int n)
{
    n = std::max(n, 0);
    // For example, n = 5 gives {3, 2}, n = 1 gives {1, 0}, and a negative n is treated as 0,
    // giving {0, 0}.
    const int first = (n + 1) / 2;
    return {first, n - first};
}

float SectionPanel::rowSpacing() const
{
    return options_.sliderW >= 33.0f ? 4.0f : 3.0f;
}

std::vector<SectionPanel::Block> SectionPanel::rowBlocks(float track) const
{
    std::vector<Block> blocks;
    for (size_t i = 0; i < sliders_.size(); ++i)
    {
        Block b;
        b.isSlider = true;
        // Sliders come first, one block each in their own order; the column holds the slider's
        // index into sliders_.
        b.columns = {{static_cast<int>(i)}};
        blocks.push_back(b);
    }
    const int n = static_cast<int>(switches_.size());
    // Builds one block holding every switch, in order: all in one column, or split by
    // switchColumns into two columns 5 pt apart.
    auto stacked = [&](bool twoColumns, float spacing, bool topAligned)
    {
        Block b;
        b.spacing = spacing;
        b.columnSpacing = 5.0f;
        b.topAligned = topAligned;
        const int first = twoColumns ? switchColumns(n).first : n;
        b.columns.emplace_back();
        for (int i = 0; i < first; ++i)
            b.columns.back().push_back(i);
        if (twoColumns)
        {
            b.columns.emplace_back();
            for (int i = first; i < n; ++i)
                b.columns.back().push_back(i);
        }
        blocks.push_back(b);
    };
    // Cycle switches always share one block, split into two centred columns from three switches
    // on, 8 pt apart vertically. Three or more compact switches share two top-aligned columns, 6
    // apart. Otherwise each switch is its own block, e.g. two compact switches stay two separate
    // blocks.
    if (n > 0 && options_.cycleSwitches)
        stacked(n >= 3, 8.0f, false);
    else if (n >= 3 && options_.compactSwitches)
        stacked(true, 6.0f, true);
    else
        for (int i = 0; i < n; ++i)
        {
            Block b;
            b.columns = {{i}};
            blocks.push_back(b);
        }

    // A column is as wide as its widest member and as tall as its members plus `spacing` between
    // them. A block's width is its column widths plus `columnSpacing` between; its height is its
    // tallest column. For example, columns 40 and 36 wide give 40 + 5 + 36 = 81.
    for (auto& b : blocks)
    {
        float width = 0.0f, height = 0.0f;
        for (const auto& column : b.columns)
        {
            float cw = 0.0f, ch = 0.0f;
            for (size_t k = 0; k < column.size(); ++k)
            {
                // Sliders are measured from the options and the given track, not from their
                // current component size.
                const auto s = b.isSlider
                                   ? juce::Point<float>(options_.sliderW, PanelSlider::chromeHeight() + track)
                                   : sizeOf(*switches_[static_cast<size_t>(column[k])]);
                cw = std::max(cw, s.x);
                ch += s.y + (k > 0 ? b.spacing : 0.0f);
            }
            width += cw + (width > 0.0f ? b.columnSpacing : 0.0f);
            height = std::max(height, ch);
        }
        b.size = {width, height};
    }
    return blocks;
}

SectionPanel::Layout SectionPanel::layout(juce::Rectangle<float> bounds) const
{
    Layout out;
    out.sliders.resize(sliders_.size());
    out.switches.resize(switches_.size());
    const auto inner = bounds.reduced(inset);
    // The track is fitted to the full height; fittedTrack already subtracts both insets.
    const float track = fittedTrack(bounds.getHeight());
    const auto blocks = rowBlocks(track);
    const float spacing = rowSpacing();
    float rowW = 0.0f, rowH = 0.0f;
    for (const auto& b : blocks)
    {
        rowW += b.size.x;
        rowH = std::max(rowH, b.size.y);
    }
    // One `spacing` gap between each pair of neighbouring blocks.
    if (!blocks.empty()) rowW += spacing * static_cast<float>(blocks.size() - 1);

    const float titleH = sizeOf(*title_).y;
    const float stackH = titleH + stackSpacing + rowH;
    // The title and the row are centred together vertically within the inner area.
    const float top = inner.getY() + (inner.getHeight() - stackH) * 0.5f;
    out.title = {inner.getX(), top, inner.getWidth(), titleH};

    const float rowTop = top + titleH + stackSpacing;
    float x = inner.getX() + (inner.getWidth() - rowW) * 0.5f;
    for (const auto& b : blocks)
    {
        // Each block is centred vertically within the tallest block's height.
        const float blockTop = rowTop + (rowH - b.size.y) * 0.5f;
        float columnX = x;
        for (const auto& column : b.columns)
        {
            float cw = 0.0f, ch = 0.0f;
            std::vector<juce::Point<float>> sizes;
            for (size_t k = 0; k < column.size(); ++k)
            {
                sizes.push_back(
                    b.isSlider ? juce::Point<float>(options_.sliderW, PanelSlider::chromeHeight() + track)
                               : sizeOf(*switches_[static_cast<size_t>(column[k])]));
                cw = std::max(cw, sizes.back().x);
                ch += sizes.back().y + (k > 0 ? b.spacing : 0.0f);
            }
            // Top-aligned blocks start every column at the block's top; otherwise each column is
            // centred in the block, so a shorter column sits in the middle.
            float y = b.topAligned ? blockTop : blockTop + (b.size.y - ch) * 0.5f;
            for (size_t k = 0; k < column.size(); ++k)
            {
                // Each control is centred horizontally within its column's width.
                const juce::Rectangle<float> r{columnX + (cw - sizes[k].x) * 0.5f, y, sizes[k].x, sizes[k].y};
                (b.isSlider ? out.sliders : out.switches)[static_cast<size_t>(column[k])] = r;
                y += sizes[k].y + b.spacing;
            }
            columnX += cw + b.columnSpacing;
        }
        x += b.size.x + spacing;
    }
    return out;
}

juce::Point<float> SectionPanel::sizeWithTrack(float track) const
{
    float rowW = 0.0f, rowH = 0.0f;
    const auto blocks = rowBlocks(track);
    for (const auto& b : blocks)
    {
        rowW += b.size.x;
        rowH = std::max(rowH, b.size.y);
    }
    if (!blocks.empty()) rowW += rowSpacing() * static_cast<float>(blocks.size() - 1);
    const auto title = sizeOf(*title_);
    // The card is as wide as the wider of the row and the title, plus an inset at each side.
    return {std::max(rowW, title.x) + 2.0f * inset, title.y + stackSpacing + rowH + 2.0f * inset};
}

float SectionPanel::fittedTrack(float height) const
{
    const float wanted = options_.trackHeight;
    // The shortest track is minimumTrack, unless the wanted track is shorter still.
    const float shortest = std::min(PanelSlider::minimumTrack, wanted);
    const float chrome = sizeOf(*title_).y + stackSpacing + 2.0f * inset + PanelSlider::chromeHeight();
    // The room left after the title, the gap, both insets and the slider chrome, floored and
    // clamped. For example, if the title were 16 high and the chrome 40, a 190 pt panel gives
    // floor(190 − 74) = 116.
    return std::clamp(std::floor(height - chrome), shortest, wanted);
}

juce::Point<float> SectionPanel::idealSize() const
{
    return sizeWithTrack(options_.trackHeight);
}

juce::Point<float> SectionPanel::minimumSize() const
{
    return sizeWithTrack(std::min(PanelSlider::minimumTrack, options_.trackHeight));
}

void SectionPanel::resized()
{
    refitted_ = false;
    const auto l = layout(getLocalBounds().toFloat());
    // This is the same height layout() used, so the slider rectangles and their tracks agree.
    const float track = fittedTrack(static_cast<float>(getHeight()));
    for (auto& s : sliders_)
        static_cast<PanelSlider&>(*s).setTrackHeight(track);
    auto place = [](juce::Component& c, juce::Rectangle<float> r)
    { c.setBounds(r.getSmallestIntegerContainer()); };
    place(*title_, l.title);
    for (size_t i = 0; i < sliders_.size(); ++i)
        place(*sliders_[i], l.sliders[i]);
    for (size_t i = 0; i < switches_.size(); ++i)
        place(*switches_[i], l.switches[i]);
}

void SectionPanel::paint(juce::Graphics& g)
{
    // Clipping to the card cuts the outer half of the 1 pt stroke, so the edge shows inside the
    // card.
    const auto card = roundedRect(getLocalBounds().toFloat(), 6.0f);
    juce::Graphics::ScopedSaveState clip(g);
    g.reduceClipRegion(card);
    g.setColour(Palette::sectionFill());
    g.fillPath(card);
    g.setColour(Palette::sectionEdge());
    g.strokePath(card, juce::PathStrokeType(1.0f));
}

} // namespace q51
