#include "ui/shell/FaceSwitch.h"

#include <algorithm>
#include <cmath>

#include "app/FaceMode.h"
#include "ui/shell/ContentView.h"

namespace q51
{

FaceSwitch::FaceSwitch(FaceMode& mode, ContentView& content)
    : mode_(mode), content_(content), relay_(mode.changes, [this] { followMode(); })
{
    setOpaque(true);
    addAndMakeVisible(content_);
    content_.onWholeFaceHeightChanged = [this] { resized(); };
    followMode();
}

FaceSwitch::~FaceSwitch()
{
    content_.onWholeFaceHeightChanged = nullptr;
}

float FaceSwitch::wholeScale(int width, int height, int faceHeight)
{
    return std::max(0.0f, std::min(static_cast<float>(width) / wholeWidth,
                                   static_cast<float>(height) / static_cast<float>(faceHeight)));
}

juce::AffineTransform FaceSwitch::wholeTransform(int width, int height, int faceHeight)
{
    const float scale = wholeScale(width, height, faceHeight);
    return juce::AffineTransform::scale(scale).translated(
        (static_cast<float>(width) - wholeWidth * scale) / 2.0f,
        (static_cast<float>(height) - static_cast<float>(faceHeight) * scale) / 2.0f);
}

juce::Rectangle<int> FaceSwitch::coveredPixels() const
{
    if (!content_.isVisible()) return {};
    const auto area = content_.getBounds().toFloat().transformedBy(content_.getTransform());
    return juce::Rectangle<int>::leftTopRightBottom(
        static_cast<int>(std::ceil(area.getX())), static_cast<int>(std::ceil(area.getY())),
        static_cast<int>(std::floor(area.getRight())), static_cast<int>(std::floor(area.getBottom())));
}

void FaceSwitch::paint(juce::Graphics& g)
{
    // The content fills everything it covers, but JUCE looks past no transformed child: black goes
    // only where the face leaves room, so a repaint inside it (the scope's) fills nothing here.
    if (const auto covered = coveredPixels(); !covered.isEmpty()) g.excludeClipRegion(covered);
    g.fillAll(juce::Colours::black);
}

void FaceSwitch::followMode()
{
    content_.setPartFace(mode_.part());
    resized();
}

void FaceSwitch::resized()
{
    // Only lays out: the face is built when the mode changes, never on a resize.
    if (content_.partFace())
    {
        content_.setTransform({});
        content_.setBounds(getLocalBounds());
    }
    else
    {
        const int faceHeight = content_.wholeFaceHeight();
        content_.setBounds(0, 0, wholeWidth, faceHeight);
        content_.setTransform(wholeTransform(getWidth(), getHeight(), faceHeight));
    }
}

} // namespace q51
