#include "ui/shell/FaceSwitch.h"

#include <algorithm>

#include "app/FaceMode.h"
#include "ui/shell/ContentView.h"

namespace q51
{

FaceSwitch::FaceSwitch(FaceMode& mode, ContentView& content)
    : mode_(mode), content_(content), relay_(mode.changes, [this] { resized(); })
{
    setOpaque(true);
    addAndMakeVisible(content_);
}

FaceSwitch::~FaceSwitch() = default;

float FaceSwitch::wholeScale(int width, int height)
{
    return std::max(
        0.0f, std::min(static_cast<float>(width) / wholeWidth, static_cast<float>(height) / wholeHeight));
}

juce::AffineTransform FaceSwitch::wholeTransform(int width, int height)
{
    const float scale = wholeScale(width, height);
    return juce::AffineTransform::scale(scale).translated((width - wholeWidth * scale) / 2.0f,
                                                          (height - wholeHeight * scale) / 2.0f);
}

void FaceSwitch::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void FaceSwitch::resized()
{
    const bool part = mode_.part();
    content_.setPartFace(part);
    if (part)
    {
        content_.setTransform({});
        content_.setBounds(getLocalBounds());
    }
    else
    {
        content_.setBounds(0, 0, wholeWidth, wholeHeight);
        content_.setTransform(wholeTransform(getWidth(), getHeight()));
    }
}

} // namespace q51
