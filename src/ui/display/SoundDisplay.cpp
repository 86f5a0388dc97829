/*
 * Lays out and paints the panel's display: a live scope child plus filter, envelope and echo
 * pictures drawn from the controller's patch. All layout flows from two cell functions: lowerCell
 * splits the full form's bottom row into three cells, and compactCell splits the compact form into
 * a stretching scope cell and two fixed cells. resized places the scope from them, and the area
 * getters return their pictures. paint hands a Look to the layer cache, whose callback
 * paintDisplay draws the frame and then paintFull or paintCompact, each drawing a part only where
 * the clip reaches it.
 */
#include "ui/display/SoundDisplay.h"

#include "app/SynthController.h"
#include "dsp/SynthEngine.h"
#include "ui/display/DisplayReadouts.h"
#include "ui/support/FrontPanelPaint.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PatchReadings.h"

namespace q51
{
namespace
{
juce::Font titleFont()
{
    return withKerning(PanelFonts::mono(8.0f, FontWeight::semibold), 2.0f);
}
juce::Font valueFont()
{
    return PanelFonts::mono(9.0f, FontWeight::regular);
}
juce::Font captionFont()
{
    return withKerning(PanelFonts::mono(7.0f, FontWeight::semibold), 1.6f);
}
// headerSide insets header text from both sides of a cell (and trims the echo picture), headerTop
// lies above the header text, and pictureGap separates a header row from its picture.
constexpr float headerSide = 9.0f, headerTop = 7.0f, pictureGap = 2.0f;
// Space between the full form's scope and the header above it, and between the scope and the lower
// row's divider below it.
constexpr float scopePad = 4.0f;

void divider(juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour(Palette::slate());
    g.fillRect(r);
}

// The full form's scope stands clear of the rounded corners and can paint its own ground; the
// compact one reaches the bottom corner and draws over the display's clipped ground.
std::optional<juce::Colour> scopeGround(bool compact)
{
    return compact ? std::nullopt : std::optional<juce::Colour>(Palette::track());
}

// Whether the clip reaches any of `area`: a part the clip leaves out is not drawn at all.
bool reaches(const juce::Graphics& g, juce::Rectangle<float> area)
{
    // Rounded outwards to whole pixels, so a clip touching only a fraction of a pixel of the area
    // still counts.
    return g.clipRegionIntersects(area.getSmallestIntegerContainer());
}
} // namespace

// The scope's wide flag and its own ground both follow the full form.
SoundDisplay::SoundDisplay(SynthController& synth, bool compact)
    : synth_(synth), compact_(compact),
      scope_(std::make_unique<ScopeTrace>(synth.engine().scope(), !compact, scopeGround(compact)))
{
    // The display only shows: presses on it are the panel's (its long press opens the menu).
    setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*scope_);
}

void SoundDisplay::setCompact(bool compact)
{
    if (compact == compact_) return;
    // Set before resized, whose layout branches on it.
    compact_ = compact;
    scope_->setForm(!compact, scopeGround(compact));
    resized();
    repaint();
}

float SoundDisplay::headerHeight() const
{
    // Example: a title font 10 pt high and a value font 11 pt high give 7 + 11 = 18.
    return headerTop + std::max(titleFont().getHeight(), valueFont().getHeight());
}

float SoundDisplay::captionHeight() const
{
    // The 5 pt matches the top trim in captionArea, so the caption text starts right where the
    // row's spacing ends.
    return 5.0f + captionFont().getHeight();
}

SoundDisplay::Cell SoundDisplay::lowerCell(int index) const
{
    const auto bounds = getLocalBounds().toFloat();
    const float top = bounds.getBottom() - lowerRowHeight;
    // Example: a width of 302 gives cells 100 wide at x 0, 101 and 202, with dividers at 100 and
    // 201.
    const float width = (bounds.getWidth() - 2.0f) / 3.0f; // two 1-pt dividers
    const juce::Rectangle<float> cell(bounds.getX() + static_cast<float>(index) * (width + 1.0f), top, width,
                                      lowerRowHeight);
    const auto header = cell.withHeight(headerHeight());
    auto picture = cell.withTrimmedTop(header.getHeight() + pictureGap);
    // Only the echo picture is inset from its cell's sides and bottom; the filter and envelope
    // pictures keep the cell's full width.
    if (index == 2)
        picture = picture.withTrimmedLeft(headerSide).withTrimmedRight(headerSide).withTrimmedBottom(4.0f);
    return {cell, header, picture};
}

SoundDisplay::Cell SoundDisplay::compactCell(int index) const
{
    const auto bounds = getLocalBounds().toFloat();
    // Example: a width of 400 leaves the scope 400 − 2 × 105 = 190; cell 1 starts at 191 and cell
    // 2 at 296, ending at 400. Below 210 the scope's width clamps to 0.
    const float scopeWidth = std::max(0.0f, bounds.getWidth() - 2.0f * (compactCellWidth + 1.0f));
    float x = bounds.getX();
    float width = scopeWidth;
    if (index > 0)
    {
        x += scopeWidth + 1.0f + static_cast<float>(index - 1) * (compactCellWidth + 1.0f);
        width = compactCellWidth;
    }
    const juce::Rectangle<float> cell(x, bounds.getY(), width, bounds.getHeight());
    const auto header = cell.withHeight(captionHeight());
    // In the compact form the picture starts right under the caption row, with no gap.
    return {cell, header, cell.withTrimmedTop(header.getHeight())};
}

juce::Rectangle<float> SoundDisplay::filterArea() const
{
    return compact_ ? compactCell(1).picture : lowerCell(0).picture;
}
juce::Rectangle<float> SoundDisplay::envelopeArea() const
{
    return compact_ ? compactCell(2).picture : lowerCell(1).picture;
}
juce::Rectangle<float> SoundDisplay::echoArea() const
{
    // The compact form has no echo cell, so its area is empty.
    return compact_ ? juce::Rectangle<float>() : lowerCell(2).picture;
}

void SoundDisplay::resized()
{
    if (compact_)
    {
        // The compact scope is rounded outwards to whole pixels, while the full form's is rounded
        // to the nearest.
        scope_->setBounds(compactCell(0).picture.getSmallestIntegerContainer());
        return;
    }
    const auto bounds = getLocalBounds().toFloat();
    // The full scope runs from below the header to above the lower row's 1-pt divider, with the
    // pad kept on both ends; it is inset 1 pt on each side to clear the frame's side lines, and
    // its height clamps to 0.
    const float scopeTop = headerHeight() + scopePad;
    const float scopeBottom = bounds.getBottom() - lowerRowHeight - 1.0f - scopePad;
    scope_->setBounds(juce::Rectangle<float>(bounds.getX() + 1.0f, scopeTop, bounds.getWidth() - 2.0f,
                                             std::max(0.0f, scopeBottom - scopeTop))
                          .toNearestInt());
}

SoundDisplayShown SoundDisplayShown::of(const Patch& patch)
{
    // Aggregate initialisation: the values must follow the struct's field order.
    return {readouts::cutoffHz(patch),
            patch.value("vcfFreq"),
            patch.value("vcfRes"),
            readouts::filterEnvelopeAmount(patch),
            readings::switchValue(patch, "hpf"),
            patch.value("envA"),
            patch.value("envD"),
            patch.value("envS"),
            patch.value("envR"),
            readouts::delayOn(patch),
            patch.value("dlyTime"),
            patch.value("dlyFeedback"),
            patch.value("dlyLevel")};
}

SoundDisplayShown SoundDisplay::shown() const
{
    // Read afresh on each call; the layer cache compares it with the Look it last drew.
    return SoundDisplayShown::of(synth_.patch());
}

void SoundDisplay::paint(juce::Graphics& g)
{
    // Drawn again only when a setting it shows changes.
    look_.draw(g, getLocalBounds(), Look{shown(), compact_},
               [this](juce::Graphics& layer, const Look& look) { paintDisplay(layer, look); });
}

void SoundDisplay::paintDisplay(juce::Graphics& g, const Look& look) const
{
    const auto bounds = getLocalBounds().toFloat();
    // The corner radius depends on the form, so the same value must be used for the frame's fill,
    // clip and outline below.
    const float radius = look.compact ? 8.0f : 10.0f;
    // Between the corners the frame is a plain box: a repaint there (a scope frame's) fills and
    // outlines it without building the rounded paths.
    const bool betweenCorners = bounds.reduced(0.0f, radius + 1.0f).contains(g.getClipBounds().toFloat());
    const auto frame = betweenCorners ? juce::Path() : frontPaint::rounded(bounds, radius);
    g.setColour(Palette::track());
    if (betweenCorners)
        g.fillRect(bounds);
    else
        g.fillPath(frame);
    {
        juce::Graphics::ScopedSaveState state(g);
        // Only the compact form's cells and the full form's filter picture reach the rounded
        // corners; clipping to the frame costs, so the full form does it for that cell alone.
        if (look.compact)
        {
            // When the clip lies between the corners, no corner can be painted over, so the
            // frame's clip is skipped.
            if (!betweenCorners) g.reduceClipRegion(frame);
            paintCompact(g, look.shown);
        }
        else
            paintFull(g, look.shown);
    }
    g.setColour(Palette::slate());
    // Between the corners the clip excludes the top and bottom edges, so the outline reduces to
    // the two 1-pt side lines.
    if (betweenCorners)
    {
        g.fillRect(bounds.withWidth(1.0f));
        g.fillRect(bounds.withLeft(bounds.getRight() - 1.0f));
    }
    else
        g.strokePath(frontPaint::rounded(bounds.reduced(0.5f), radius), juce::PathStrokeType(1.0f));
}

void SoundDisplay::paintFull(juce::Graphics& g, const SoundDisplayShown& shown) const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto header = [&](juce::Rectangle<float> row, const juce::String& title, const juce::String& value)
    {
        // The header text sits below headerTop and is inset by headerSide on both sides.
        const auto inner = row.withTrimmedTop(headerTop).reduced(headerSide, 0.0f);
        g.setColour(Palette::dim());
        g.setFont(titleFont());
        g.drawText(title, inner, juce::Justification::centredLeft, false);
        const float titleWidth = frontPaint::textWidth(titleFont(), title);
        g.setColour(Palette::accentSoft());
        // The value keeps at least 2 pt from the title (plus the row's spacing of 6 on each side).
        frontPaint::fittedText(g, value, valueFont(), inner.withTrimmedLeft(titleWidth + 14.0f),
                               juce::Justification::centredRight, 1.0f);
    };

    // Each part is drawn only where the clip reaches it: the scope repaints 30 times a second, and
    // at a scale the layer cache can't keep its repaint reaches the display around it.
    if (reaches(g, bounds.withHeight(headerHeight()))) header(bounds.withHeight(headerHeight()), "WAVE", {});
    // Dividers are plain fills, so they are drawn whatever the clip.
    divider(g, {bounds.getX(), bounds.getBottom() - lowerRowHeight - 1.0f, bounds.getWidth(), 1.0f});
    for (int i = 1; i < 3; ++i)
        divider(g, {lowerCell(i).cell.getX() - 1.0f, lowerCell(i).cell.getY(), 1.0f, lowerRowHeight});

    if (const auto filter = lowerCell(0); reaches(g, filter.cell))
    {
        header(filter.header, "FILTER", readouts::cutoff(shown.cutoffHz));
        juce::Graphics::ScopedSaveState state(g);
        // The radius matches the one paintDisplay uses for the full form's frame, so the curve
        // stops exactly at the frame's edge.
        g.reduceClipRegion(frontPaint::rounded(bounds, 10.0f));
        paintFilterCurve(g, filter.picture, shown.vcfFreq, shown.vcfRes, shown.hpf, shown.envelopeAmount);
    }

    if (const auto envelope = lowerCell(1); reaches(g, envelope.cell))
    {
        header(envelope.header, "ENVELOPE", readouts::envelope(shown.envA));
        paintEnvelopeShape(g, envelope.picture, shown.envA, shown.envD, shown.envS, shown.envR);
    }

    if (const auto echo = lowerCell(2); reaches(g, echo.cell))
    {
        header(echo.header, "ECHO", readouts::echo(shown.delayOn, shown.dlyTime));
        paintEchoTrace(g, echo.picture, shown.dlyTime, shown.dlyFeedback, shown.dlyLevel, shown.delayOn);
    }
}

juce::Rectangle<float> SoundDisplay::captionArea(juce::Rectangle<float> header)
{
    // The 5 pt top trim matches captionHeight; the left and right trims are unequal.
    return header.withTrimmedTop(5.0f).withTrimmedLeft(7.0f).withTrimmedRight(3.0f);
}

FittedLine SoundDisplay::fittedCaption(const juce::String& text, juce::Rectangle<float> header)
{
    // Uses the same area, font and minimum scale as paintCompact's caption, so this fit matches
    // what is drawn.
    return fitLine(text, captionFont(), captionArea(header).getWidth(), captionMinimumScale);
}

juce::String SoundDisplay::filterCaption() const
{
    return filterCaption(synth_.patch());
}

juce::String SoundDisplay::filterCaption(const Patch& patch)
{
    return filterCaption(readouts::cutoffHz(patch));
}

juce::String SoundDisplay::filterCaption(double cutoffHz)
{
    // The middle dot is given as UTF-8, so fromUTF8 reads it as one character.
    return juce::String::fromUTF8("FILTER \u00B7 ") + readouts::cutoff(cutoffHz);
}

void SoundDisplay::paintCompact(juce::Graphics& g, const SoundDisplayShown& shown) const
{
    const auto caption = [&](juce::Rectangle<float> row, const juce::String& text)
    {
        g.setColour(Palette::dim());
        frontPaint::fittedText(g, text, captionFont(), captionArea(row), juce::Justification::centredLeft,
                               captionMinimumScale);
    };
    if (reaches(g, compactCell(0).header))
        caption(compactCell(0).header, juce::String::fromUTF8("WAVE \u00B7 LIVE"));
    for (int i = 1; i < 3; ++i)
        divider(g, {compactCell(i).cell.getX() - 1.0f, 0.0f, 1.0f, static_cast<float>(getHeight())});

    if (const auto filter = compactCell(1); reaches(g, filter.cell))
    {
        caption(filter.header, filterCaption(shown.cutoffHz));
        paintFilterCurve(g, filter.picture, shown.vcfFreq, shown.vcfRes, shown.hpf, shown.envelopeAmount);
    }

    if (const auto envelope = compactCell(2); reaches(g, envelope.cell))
    {
        // The compact envelope caption carries no readout, unlike the filter's cutoff.
        caption(envelope.header, "ENVELOPE");
        paintEnvelopeShape(g, envelope.picture, shown.envA, shown.envD, shown.envS, shown.envR);
    }
}

} // namespace q51
