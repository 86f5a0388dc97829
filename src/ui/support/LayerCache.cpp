#include "ui/support/LayerCache.h"

#include <cmath>

namespace q51
{
namespace
{
// JUCE keeps the software renderer's transform in its protected state stack; a derived class may
// name that member, and the member pointer then reads it from any renderer.
struct RendererTransform : juce::LowLevelGraphicsSoftwareRenderer
{
    static juce::AffineTransform of(juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        constexpr auto stack = &RendererTransform::stack;
        return (renderer.*stack)->transform.getTransform();
    }
};

// Two maps place a layer's pixels alike when they differ by far less than a pixel's 1/256 steps.
bool samePlace(const juce::AffineTransform& a, const juce::AffineTransform& b)
{
    constexpr float tolerance = 1.0e-3f;
    return std::abs(a.mat00 - b.mat00) < tolerance && std::abs(a.mat01 - b.mat01) < tolerance &&
           std::abs(a.mat02 - b.mat02) < tolerance && std::abs(a.mat10 - b.mat10) < tolerance &&
           std::abs(a.mat11 - b.mat11) < tolerance && std::abs(a.mat12 - b.mat12) < tolerance;
}
} // namespace

std::optional<juce::AffineTransform> LayerCache::deviceTransform(juce::Graphics& g)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*>(&g.getInternalContext());
    if (software == nullptr) return std::nullopt;
    return RendererTransform::of(*software);
}

std::optional<LayerCache::Placement> LayerCache::placementOf(juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto device = deviceTransform(g);
    // A copy lands on whole pixels only under a scale and a shift.
    if (!device || device->mat01 != 0.0f || device->mat10 != 0.0f || device->mat00 <= 0.0f ||
        device->mat11 <= 0.0f)
        return std::nullopt;
    const auto pixels = area.toFloat().transformedBy(*device).getSmallestIntegerContainer();
    if (pixels.isEmpty()) return std::nullopt;
    return Placement{
        area, *device, pixels,
        device->translated(static_cast<float>(-pixels.getX()), static_cast<float>(-pixels.getY()))};
}

bool LayerCache::matches(const Placement& placement, std::uint64_t state) const
{
    return image_.isValid() && state == state_ && placement.area == placement_.area &&
           placement.pixels.getWidth() == image_.getWidth() &&
           placement.pixels.getHeight() == image_.getHeight() &&
           samePlace(placement.toImage, placement_.toImage);
}

juce::Image& LayerCache::prepare(const Placement& placement, std::uint64_t state)
{
    const int w = placement.pixels.getWidth(), h = placement.pixels.getHeight();
    if (image_.isValid() && image_.getWidth() == w && image_.getHeight() == h)
        image_.clear(image_.getBounds());
    else
        image_ = juce::Image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    placement_ = placement;
    state_ = state;
    return image_;
}

void LayerCache::blit(juce::Graphics& g, const Placement& placement) const
{
    // The image's pixels onto the whole pixels it covers now, mapped back into the caller's
    // coordinates; the 1/64-pixel bias keeps float rounding on JUCE's untransformed copy.
    juce::Graphics::ScopedSaveState saved(g);
    g.setOpacity(1.0f);
    g.drawImageTransformed(
        image_, juce::AffineTransform::translation(static_cast<float>(placement.pixels.getX()) + 1.0f / 64.0f,
                                                   static_cast<float>(placement.pixels.getY()) + 1.0f / 64.0f)
                    .followedBy(placement.device.inverted()));
}

} // namespace q51
