#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/shell/ContentView.h"
#include "ui/support/ChangeRelay.h"

namespace q51
{
class FaceMode;

// The hosted root: shows the panel in the chosen face on black. The whole face is laid out at
// 1224 × 676 (taller while the pattern bar shows) and scaled uniformly to fit, centred; the part
// face fills the view. Follows the face mode and the whole face's height. Main thread.
class FaceSwitch : public juce::Component
{
public:
    static constexpr int wholeWidth = ContentView::wholeWidth;
    static constexpr int wholeHeight = ContentView::wholeHeight;

    FaceSwitch(FaceMode& mode, ContentView& content);
    ~FaceSwitch() override;

    // The whole face's scale and its placement in a view of `width` × `height`, for a face
    // `faceHeight` high.
    static float wholeScale(int width, int height, int faceHeight = wholeHeight);
    static juce::AffineTransform wholeTransform(int width, int height, int faceHeight = wholeHeight);

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    // Shows the face the mode chooses (built only when it changes) and lays it out.
    void followMode();
    // The whole pixels the content covers, in this view's coordinates.
    juce::Rectangle<int> coveredPixels() const;

    FaceMode& mode_;
    ContentView& content_;
    ChangeRelay relay_;
};

} // namespace q51
