/*
 * Darkens the space behind an overlay, places the caller's content inside the margin through its
 * sizer, and turns a tap on the backdrop itself into the dismiss callback.
 */
#include "ui/overlays/Scrim.h"
#include "ui/support/FixedColours.h"

namespace q51
{

Scrim::Scrim(std::function<void()> onDismiss) : onDismiss_(std::move(onDismiss)) {}

juce::Colour Scrim::backdrop()
{
    return FixedColours::scrim().withAlpha(0.85f);
}

void Scrim::setContent(juce::Component& content, Sizer sizer)
{
    content_ = &content;
    sizer_ = std::move(sizer);
    addAndMakeVisible(content);
    resized();
}

void Scrim::paint(juce::Graphics& g)
{
    g.fillAll(backdrop());
}

void Scrim::resized()
{
    if (content_ == nullptr) return;
    const auto space = getLocalBounds().reduced(margin);
    auto bounds = sizer_ ? sizer_(space) : space;
    // A size at (0, 0) is centred: 340×200 in the space (14, 14, 600, 400), centred at (314, 214),
    // lands at (144, 114).
    if (bounds.getPosition().isOrigin()) bounds = bounds.withCentre(space.getCentre());
    content_->setBounds(bounds);
}

void Scrim::mouseUp(const juce::MouseEvent& e)
{
    // A tap, not the end of a drag that began elsewhere.
    if (e.eventComponent != this || e.mouseWasDraggedSinceMouseDown()) return;
    if (onDismiss_) onDismiss_();
}

} // namespace q51
