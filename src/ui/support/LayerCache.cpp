#include "ui/support/LayerCache.h"

#include <cmath>

namespace q51
{

bool LayerCache::matches(juce::Rectangle<int> area, float scale, std::uint64_t state) const
{
    return image_.isValid() && area == area_ && scale == scale_ && state == state_;
}

juce::Image& LayerCache::prepare(juce::Rectangle<int> area, float scale, std::uint64_t state)
{
    const int w = static_cast<int>(std::ceil(static_cast<float>(area.getWidth()) * scale));
    const int h = static_cast<int>(std::ceil(static_cast<float>(area.getHeight()) * scale));
    if (image_.isValid() && image_.getWidth() == w && image_.getHeight() == h)
        image_.clear(image_.getBounds());
    else
        image_ = juce::Image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    area_ = area;
    scale_ = scale;
    state_ = state;
    return image_;
}

void LayerCache::blit(juce::Graphics& g) const
{
    // At the device's scale the image lands on whole pixels and is copied without resampling.
    g.drawImageTransformed(
        image_, juce::AffineTransform::scale(1.0f / scale_)
                    .translated(static_cast<float>(area_.getX()), static_cast<float>(area_.getY())));
}

} // namespace q51
