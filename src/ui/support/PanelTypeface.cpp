/*
 * Lays out and draws text from a primary face, sending each character that face lacks to a
 * fallback face shared between instances. Coverage asks FreeType which face maps a character.
 * getGlyphPositions groups primary characters into runs that the primary typeface measures
 * together, so its kerning holds. It gives each fallback character its own advance and tags its
 * glyph number with fallbackBit. getOutlineForGlyph reads that bit to pick the face, and reshapes
 * fallback outlines with emScale_ and the width mode, both worked out by the constructor before
 * any layout.
 */
#include "ui/support/PanelTypeface.h"

#include <mutex>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace q51
{

namespace
{
constexpr juce::juce_wchar replacement = 0xFFFD;
// Narrowing of fallback glyphs among condensed letters (about the condensed cut's proportion).
constexpr float condensedNarrowing = 0.86f;

bool isControl(juce::juce_wchar c)
{
    // C0 controls, DEL and the C1 range; laid out as a space glyph that adds no advance.
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// One typeface per fallback file, shared by every face it stands behind: JUCE keeps a copy of a
// face's file, and the panel's faces share two fallback cuts. Bounded by the files embedded; kept
// to the process's end (never destroyed, so no exit order matters).
juce::Typeface::Ptr sharedFallback(FontFile file)
{
    static std::mutex mutex;
    static auto* made = new std::vector<std::pair<const void*, juce::Typeface::Ptr>>();
    std::lock_guard lock(mutex);
    // Files are matched by data pointer, not by content, so equal bytes at two addresses make two
    // typefaces.
    for (const auto& [data, face] : *made)
        if (data == file.data) return face;
    auto face = juce::Typeface::createSystemTypefaceFor(file.data, file.size);
    made->emplace_back(file.data, face);
    return face;
}
} // namespace

// FreeType's view of both faces: which characters they map and their vertical metrics. JUCE's own
// FreeType typeface loads glyph 0 (the missing-glyph box) for an unmapped character, so coverage
// is asked here.
struct PanelTypeface::Coverage
{
    struct Face
    {
        FT_Face face = nullptr;
        float upem = 1.0f;
        float span = 1.0f; // ascender − descender, the unit of JUCE's glyph outlines
    };

    Coverage(FontFile p, FontFile f)
    {
        // A failed init leaves library null, so open() returns empty faces and has() answers false
        // for every character.
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
        primary = open(p);
        fallback = open(f);
    }
    ~Coverage()
    {
        if (primary.face) FT_Done_Face(primary.face);
        if (fallback.face) FT_Done_Face(fallback.face);
        if (library) FT_Done_FreeType(library);
    }
    Coverage(const Coverage&) = delete;
    Coverage& operator=(const Coverage&) = delete;

    Face open(FontFile file) const
    {
        Face f;
        if (library == nullptr || file.data == nullptr) return f;
        if (FT_New_Memory_Face(library, static_cast<const FT_Byte*>(file.data),
                               static_cast<FT_Long>(file.size), 0, &f.face) != 0)
            return Face{};
        // Both are held to at least 1 so the constructor's ratios never divide by zero.
        f.upem = static_cast<float>(juce::jmax<int>(1, f.face->units_per_EM));
        f.span = static_cast<float>(juce::jmax<int>(1, f.face->ascender - f.face->descender));
        return f;
    }

    bool has(const Face& f, juce::juce_wchar c) const
    {
        if (f.face == nullptr) return false;
        // Both faces are reachable from any thread using the typeface, so every FreeType look-up
        // goes through this one lock.
        const std::lock_guard lock(mutex);
        return FT_Get_Char_Index(f.face, static_cast<FT_ULong>(c)) != 0;
    }

    FT_Library library = nullptr;
    Face primary;
    Face fallback;
    mutable std::mutex mutex;
};

PanelTypeface::PanelTypeface(FontFile primary, FontFile fallback, Width width)
    : PanelTypeface(juce::Typeface::createSystemTypefaceFor(primary.data, primary.size), primary, fallback,
                    width)
{
}

// Takes the primary typeface made once by the public constructor, because the base class needs its
// name and style before the members are built.
PanelTypeface::PanelTypeface(juce::Typeface::Ptr face, FontFile primary, FontFile fallback, Width width)
    : juce::Typeface(face->getName(), face->getStyle()), primary_(std::move(face)),
      fallback_(sharedFallback(fallback)), coverage_(std::make_unique<Coverage>(primary, fallback)),
      width_(width)
{
    const auto& p = coverage_->primary;
    const auto& f = coverage_->fallback;
    // JUCE outlines measure height in units of span, so an em of 1 is upem / span of them: for
    // upem 1000 and span 1200, 0.833.
    heightToPoints_ = p.upem / p.span;
    // Converts fallback outline units to ems (× f.span / f.upem), then ems to primary units (×
    // p.upem / p.span); for a fallback span of 1200 and a primary span of 1000, both with upem
    // 1000, this gives 1.2.
    emScale_ = (f.span / f.upem) * (p.upem / p.span);
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    primary_->getGlyphPositions("0", glyphs, offsets);
    // Falls back to 0.6 em when "0" yields no second offset to measure.
    cellWidth_ = offsets.size() > 1 ? offsets[1] : 0.6f * heightToPoints_;
}

PanelTypeface::~PanelTypeface() = default;

bool PanelTypeface::primaryHas(juce::juce_wchar c) const
{
    return coverage_->has(coverage_->primary, c);
}

bool PanelTypeface::covers(juce::juce_wchar c) const
{
    return primaryHas(c) || coverage_->has(coverage_->fallback, c);
}

float PanelTypeface::getAscent() const
{
    return primary_->getAscent();
}

float PanelTypeface::getDescent() const
{
    return primary_->getDescent();
}

float PanelTypeface::getHeightToPointsFactor() const
{
    return heightToPoints_;
}

float PanelTypeface::getStringWidth(const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions(text, glyphs, offsets);
    // The last offset is the end of the last glyph; an empty text leaves only the leading 0.
    return offsets.getLast();
}

juce::juce_wchar PanelTypeface::drawnFromFallback(juce::juce_wchar c) const
{
    return coverage_->has(coverage_->fallback, c) ? c : replacement;
}

float PanelTypeface::fallbackAdvance(juce::juce_wchar c)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    fallback_->getGlyphPositions(juce::String::charToString(c), glyphs, offsets);
    // A character with no measured advance counts as 0 wide.
    const float own = (offsets.size() > 1 ? offsets[1] : 0.0f) * emScale_;
    switch (width_)
    {
    case Width::normal:
        return own;
    case Width::condensed:
        return own * condensedNarrowing;
    case Width::monospaced:
        break;
    }
    return cellWidth_;
}

juce::AffineTransform PanelTypeface::fallbackTransform(juce::juce_wchar c)
{
    auto t = juce::AffineTransform::scale(emScale_);
    if (width_ == Width::condensed) return t.scaled(condensedNarrowing, 1.0f);
    if (width_ != Width::monospaced) return t;
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    fallback_->getGlyphPositions(juce::String::charToString(c), glyphs, offsets);
    const float own = (offsets.size() > 1 ? offsets[1] : 0.0f) * emScale_;
    // Only a glyph wider than the cell is squeezed; a narrower one is centred: own 0.4 in a cell
    // of 0.6 shifts it right by 0.1.
    const float squeeze = own > cellWidth_ && own > 0.0f ? cellWidth_ / own : 1.0f;
    return t.scaled(squeeze, 1.0f).translated((cellWidth_ - own * squeeze) * 0.5f, 0.0f);
}

void PanelTypeface::getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs,
                                      juce::Array<float>& xOffsets)
{
    // The leading 0 makes each later entry the end of one glyph and the start of the next, one
    // more entry than glyphs.
    xOffsets.add(0.0f);
    float x = 0.0f;
    juce::String run; // characters of the primary face, measured together to keep its kerning

    auto flushRun = [&]
    {
        if (run.isEmpty()) return;
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        primary_->getGlyphPositions(run, runGlyphs, runOffsets);
        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add(runGlyphs[i]);
            // The run's offsets start at 0, so they are shifted by x, where the run begins.
            xOffsets.add(x + runOffsets[i + 1]);
        }
        // Later runs and fallback glyphs continue after the whole run's width.
        x += runOffsets.getLast();
        run.clear();
    };

    for (auto t = text.getCharPointer(); !t.isEmpty();)
    {
        const auto c = t.getAndAdvance();
        if (isControl(c))
        {
            // The pending run is flushed first so its glyphs keep their place before this one.
            flushRun();
            glyphs.add(' ');
            xOffsets.add(x);
        }
        else if (primaryHas(c))
        {
            run += juce::String::charToString(c);
        }
        else
        {
            flushRun();
            const auto drawn = drawnFromFallback(c);
            x += fallbackAdvance(drawn);
            // Carries the character code, not a glyph index of the fallback face;
            // getOutlineForGlyph strips the bit to recover it.
            glyphs.add(static_cast<int>(drawn) | fallbackBit);
            xOffsets.add(x);
        }
    }
    flushRun();
}

bool PanelTypeface::getOutlineForGlyph(int glyphNumber, juce::Path& path)
{
    if ((glyphNumber & fallbackBit) == 0) return primary_->getOutlineForGlyph(glyphNumber, path);
    const auto c = static_cast<juce::juce_wchar>(glyphNumber & ~fallbackBit);
    if (!fallback_->getOutlineForGlyph(static_cast<int>(c), path)) return false;
    // Brings the outline to the primary's units and applies the narrowing or cell fit.
    path.applyTransform(fallbackTransform(c));
    return true;
}

} // namespace q51
