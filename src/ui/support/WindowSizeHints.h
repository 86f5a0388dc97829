#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// Tells the window system the smallest size of the window that shows `content`: the content's own
// smallest size plus what the window puts around it (a title bar drawn by JUCE, nothing in a host's
// socket). Does nothing off screen or away from X11. Main thread only.
void publishMinimumSize(juce::Component& content, juce::Point<int> smallest);

// Keeps the window system told while it lives, whatever window shows the content. JUCE tells it
// nothing for a window that draws its own title bar or sits in a host's socket, and writes the
// window's size hints afresh each time it moves or sizes the window: this follows the content into
// its window and says it again after each change. Main thread only.
class MinimumSizeHints final : private juce::ComponentListener
{
public:
    MinimumSizeHints(juce::Component& content, juce::Point<int> smallest);
    ~MinimumSizeHints() override;
    MinimumSizeHints(const MinimumSizeHints&) = delete;
    MinimumSizeHints& operator=(const MinimumSizeHints&) = delete;

    // JUCE sizes a new window again as it first paints it, without telling its listeners: the
    // content calls this from its paint(), which says it again once after each change of window.
    void contentPainted();

private:
    void componentMovedOrResized(juce::Component&, bool moved, bool resized) override;
    void componentParentHierarchyChanged(juce::Component&) override;
    // A window sized before it shows tells its listeners when it shows.
    void componentVisibilityChanged(juce::Component&) override;
    void componentBeingDeleted(juce::Component&) override;
    // Listens to the content's window of now, then tells the window system.
    void follow();

    juce::Component& content_;
    juce::Point<int> smallest_;
    juce::Component* window_ = nullptr;
    bool firstPaint_ = true;
};

} // namespace q51
