#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// The scope's two strokes written into an image's pixels down one column at a time, each pixel
// blended as JUCE's software renderer blends a colour over a shape's edge.
class StrokePixels
{
public:
    // The glow's and the core line's colours (premultiplied, as the renderer keeps them), and
    // the opaque ground they are mostly drawn over, when there is one.
    StrokePixels(juce::PixelARGB glow, juce::PixelARGB core, std::optional<juce::PixelARGB> ground = {});

    // Blends the glow, then the core line, at each pixel's cover (0 … 255) onto `count` pixels
    // down a column of an ARGB or RGB image, from `first` on.
    void blendDown(const juce::Image::BitmapData& pixels, std::uint8_t* first, int count,
                   const std::uint8_t* glowCover, const std::uint8_t* coreCover) const;
    // The same onto pixels known to hold the ground given at construction, in an ARGB image of
    // 4-byte pixels: their colours follow from the covers alone, so none is read. The covers must
    // be readable three bytes past the run (their values there unused).
    void writeOverGround(const juce::Image::BitmapData& pixels, std::uint8_t* first, int count,
                         const std::uint8_t* glowCover, const std::uint8_t* coreCover) const;

private:
    // A colour at each cover, as the renderer scales it before blending it onto a pixel.
    using AtEveryCover = std::array<juce::PixelARGB, 256>;
    static AtEveryCover atEveryCover(juce::PixelARGB colour);

    template <class Pixel>
    void blendEach(const juce::Image::BitmapData& pixels, std::uint8_t* pixel, int count,
                   const std::uint8_t* glowCover, const std::uint8_t* coreCover) const;
    int blendFours(const juce::Image::BitmapData& pixels, std::uint8_t* first, int count,
                   const std::uint8_t* glowCover, const std::uint8_t* coreCover) const;

    AtEveryCover glow_, core_;
    AtEveryCover glowOverGround_{}; // the ground with the glow blended at each cover
};

} // namespace q51
