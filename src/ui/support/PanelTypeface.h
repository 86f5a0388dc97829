#pragma once

#include <cstddef>
#include <memory>

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// The font file bytes of one face; the bytes must outlive every typeface made from them (the
// embedded resources live for the whole process).
struct FontFile
{
    const void* data = nullptr;
    std::size_t size = 0;
};

// A typeface that never shows a missing-glyph box: each character comes from the primary face
// when that face has it, else from the fallback face (scaled to the primary's em, narrowed for a
// condensed primary, centred in the cell of a monospaced one), else it draws the fallback's
// replacement character U+FFFD. Point sizes given to juce::Font::withPointHeight are the em.
// Glyph numbers are character codes; those drawn from the fallback carry `fallbackBit`.
// Thread-safe after construction (coverage look-ups are guarded).
class PanelTypeface final : public juce::Typeface
{
public:
    enum class Width
    {
        normal,    // fallback glyphs at their own width
        condensed, // fallback glyphs narrowed to sit among condensed letters
        monospaced // fallback glyphs centred in (and squeezed to) the primary's cell
    };

    static constexpr int fallbackBit = 0x40000000;

    // Named as the primary face (family and style): JUCE's glyph cache tells fonts apart by name
    // and style, so each primary face gets one PanelTypeface.
    PanelTypeface(FontFile primary, FontFile fallback, Width width);
    ~PanelTypeface() override;

    // True when the primary face has a glyph for `c`.
    bool primaryHas(juce::juce_wchar c) const;
    // True when the primary or the fallback face has a glyph for `c` (what draws without U+FFFD).
    bool covers(juce::juce_wchar c) const;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth(const juce::String& text) override;
    void getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs,
                           juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph(int glyphNumber, juce::Path& path) override;

private:
    struct Coverage;

    PanelTypeface(juce::Typeface::Ptr face, FontFile primary, FontFile fallback, Width width);

    float fallbackAdvance(juce::juce_wchar c);
    juce::AffineTransform fallbackTransform(juce::juce_wchar c);
    juce::juce_wchar drawnFromFallback(juce::juce_wchar c) const;

    juce::Typeface::Ptr primary_;
    juce::Typeface::Ptr fallback_;
    std::unique_ptr<Coverage> coverage_;
    Width width_;
    float emScale_ = 1.0f; // fallback units to primary units, em for em
    float heightToPoints_ = 1.0f;
    float cellWidth_ = 0.0f; // the primary's advance of "0", in primary units
};

} // namespace q51
