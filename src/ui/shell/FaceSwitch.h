#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/ChangeRelay.h"

namespace q51
{
class ContentView;
class FaceMode;

// The hosted root: shows the panel in the chosen face on black. The whole face is laid out at
// 1224 × 676 and scaled uniformly by min(w / 1224, h / 676), centred; the part face fills the
// view. Follows the face mode. Main thread.
class FaceSwitch : public juce::Component
{
public:
    static constexpr int wholeWidth = 1224;
    static constexpr int wholeHeight = 676;

    FaceSwitch(FaceMode& mode, ContentView& content);
    ~FaceSwitch() override;

    // The whole face's scale and its placement in a view of `width` × `height`.
    static float wholeScale(int width, int height);
    static juce::AffineTransform wholeTransform(int width, int height);

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    FaceMode& mode_;
    ContentView& content_;
    ChangeRelay relay_;
};

} // namespace q51
