#include "ui/display/StrokePixels.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace q51
{
namespace
{
#if defined(__SSE2__)
// Four ARGB pixels down a column, one to a lane of an SSE register.
struct FourDown
{
    std::uint8_t* first;
    int stride;
    int count = 4; // how many to write back, from the first

    __m128i load() const
    {
        const auto at = [this](int i)
        {
            std::int32_t word;
            std::memcpy(&word, first + i * stride, sizeof word);
            return _mm_cvtsi32_si128(word);
        };
        return _mm_unpacklo_epi64(_mm_unpacklo_epi32(at(0), at(1)), _mm_unpacklo_epi32(at(2), at(3)));
    }
    void store(__m128i four) const
    {
        for (int i = 0; i < count; ++i, four = _mm_srli_si128(four, 4))
        {
            const std::int32_t word = _mm_cvtsi128_si32(four);
            std::memcpy(first + i * stride, &word, sizeof word);
        }
    }
};

// The colours at four covers, one to a lane.
__m128i fourOf(const std::array<juce::PixelARGB, 256>& colours, const std::uint8_t* cover)
{
    const auto at = [&](int i)
    { return _mm_cvtsi32_si128(static_cast<std::int32_t>(colours[cover[i]].getNativeARGB())); };
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(at(0), at(1)), _mm_unpacklo_epi32(at(2), at(3)));
}

// PixelARGB::blend on four pixels at once, to the same bits: each channel of the pixel beneath is
// scaled by 256 − the colour's alpha and shifted down a byte, and the colour is added with
// saturation.
__m128i blendFour(__m128i beneath, __m128i colour)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i keep = _mm_sub_epi32(_mm_set1_epi32(256), _mm_srli_epi32(colour, 24));
    keep = _mm_packs_epi32(keep, keep);    // as 16 bits: k0 k1 k2 k3 k0 k1 k2 k3
    keep = _mm_unpacklo_epi16(keep, keep); // k0 k0 k1 k1 k2 k2 k3 k3
    const __m128i low = _mm_mullo_epi16(_mm_unpacklo_epi8(beneath, zero), _mm_unpacklo_epi32(keep, keep));
    const __m128i high = _mm_mullo_epi16(_mm_unpackhi_epi8(beneath, zero), _mm_unpackhi_epi32(keep, keep));
    return _mm_adds_epu8(_mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8)), colour);
}
#endif
} // namespace

StrokePixels::StrokePixels(juce::PixelARGB glow, juce::PixelARGB core, std::optional<juce::PixelARGB> ground)
    : glow_(atEveryCover(glow)), core_(atEveryCover(core))
{
    if (ground)
        for (std::size_t cover = 0; cover < glowOverGround_.size(); ++cover)
        {
            glowOverGround_[cover] = *ground;
            glowOverGround_[cover].blend(glow_[cover]);
        }
}

StrokePixels::AtEveryCover StrokePixels::atEveryCover(juce::PixelARGB colour)
{
    // 255, a whole pixel, takes the colour as it is.
    AtEveryCover scaled;
    for (std::uint32_t cover = 0; cover < 255; ++cover)
    {
        const auto times = [cover](std::uint8_t channel)
        { return static_cast<std::uint8_t>((cover * channel) >> 8); };
        scaled[cover] = juce::PixelARGB(times(colour.getAlpha()), times(colour.getRed()),
                                        times(colour.getGreen()), times(colour.getBlue()));
    }
    scaled[255] = colour;
    return scaled;
}

// Blending at no cover leaves a pixel as it is, and a whole opaque colour leaves nothing of what
// lay beneath, so every pixel takes both blends: no branch on the cover.
void StrokePixels::blendDown(const juce::Image::BitmapData& pixels, std::uint8_t* first, int count,
                             const std::uint8_t* glowCover, const std::uint8_t* coreCover) const
{
    if (pixels.pixelFormat == juce::Image::RGB)
    {
        blendEach<juce::PixelRGB>(pixels, first, count, glowCover, coreCover);
        return;
    }
    const int done = blendFours(pixels, first, count, glowCover, coreCover);
    blendEach<juce::PixelARGB>(pixels, first + done * pixels.lineStride, count - done, glowCover + done,
                               coreCover + done);
}

void StrokePixels::writeOverGround(const juce::Image::BitmapData& pixels, std::uint8_t* first, int count,
                                   const std::uint8_t* glowCover, const std::uint8_t* coreCover) const
{
    int y = 0;
#if defined(__SSE2__)
    // Four at a time, the last four perhaps fewer: their covers may run past the run (see covers in
    // TraceStroke), but only the run's pixels are written.
    for (; y < count; y += 4)
    {
        __m128i four = fourOf(glowOverGround_, glowCover + y);
        // Most of the glow lies off the core line, and blending at no cover changes nothing.
        std::uint32_t core;
        std::memcpy(&core, coreCover + y, sizeof core);
        if (core != 0) four = blendFour(four, fourOf(core_, coreCover + y));
        FourDown{first + y * pixels.lineStride, pixels.lineStride, std::min(4, count - y)}.store(four);
    }
#endif
    for (std::uint8_t* pixel = first + y * pixels.lineStride; y < count; ++y, pixel += pixels.lineStride)
    {
        auto colour = glowOverGround_[glowCover[y]];
        colour.blend(core_[coreCover[y]]);
        reinterpret_cast<juce::PixelARGB*>(pixel)->set(colour);
    }
}

template <class Pixel>
void StrokePixels::blendEach(const juce::Image::BitmapData& pixels, std::uint8_t* pixel, int count,
                             const std::uint8_t* glowCover, const std::uint8_t* coreCover) const
{
    for (int y = 0; y < count; ++y, pixel += pixels.lineStride)
    {
        auto* p = reinterpret_cast<Pixel*>(pixel);
        p->blend(glow_[glowCover[y]]);
        p->blend(core_[coreCover[y]]);
    }
}

// Four rows at a time where SSE2 is there (every x86-64); returns how many rows it blended.
int StrokePixels::blendFours(const juce::Image::BitmapData& pixels, std::uint8_t* first, int count,
                             const std::uint8_t* glowCover, const std::uint8_t* coreCover) const
{
    int y = 0;
#if defined(__SSE2__)
    if (pixels.pixelStride != sizeof(std::uint32_t)) return 0;
    for (; y + 4 <= count; y += 4)
    {
        const FourDown four{first + y * pixels.lineStride, pixels.lineStride};
        four.store(
            blendFour(blendFour(four.load(), fourOf(glow_, glowCover + y)), fourOf(core_, coreCover + y)));
    }
#endif
    return y;
}

} // namespace q51
