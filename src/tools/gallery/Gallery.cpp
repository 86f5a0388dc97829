/*
 * Keeps every gallery page in one function-local list: the addGalleryPages calls made at start-up
 * append to it, and galleryPages hands it out for reading. paintedBy wraps a paint function in a
 * component so that a page can draw without a class of its own.
 */
#include "Gallery.h"

namespace q51::gallery
{
namespace
{

std::vector<GalleryPage>& registry()
{
    // A function-local static is built on first use, so registrations made from other files'
    // namespace-scope constants find the vector ready, whatever order those files are initialised
    // in.
    static std::vector<GalleryPage> pages;
    return pages;
}

class PaintedComponent final : public juce::Component
{
public:
    explicit PaintedComponent(std::function<void(juce::Graphics&, juce::Rectangle<float>)> paint)
        : paint_(std::move(paint))
    {
    }
    void paint(juce::Graphics& g) override { paint_(g, getLocalBounds().toFloat()); }

private:
    std::function<void(juce::Graphics&, juce::Rectangle<float>)> paint_;
};

} // namespace

bool addGalleryPages(std::vector<GalleryPage> pages)
{
    for (auto& page : pages)
        registry().push_back(std::move(page));
    // Always true: the result exists only so that a call can initialise a namespace-scope bool.
    return true;
}

const std::vector<GalleryPage>& galleryPages()
{
    return registry();
}

std::unique_ptr<juce::Component> paintedBy(std::function<void(juce::Graphics&, juce::Rectangle<float>)> paint)
{
    return std::make_unique<PaintedComponent>(std::move(paint));
}

} // namespace q51::gallery
