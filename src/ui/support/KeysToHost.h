#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// In a plugin host the editor's window lies inside the host's, and X hands it the keys typed while
// the pointer is over it even when the host's window holds the key focus: the host's shortcuts
// (Ctrl+S, Ctrl+Q) then die in the editor, which does not use them. While one of these lives, the
// component's window asks the X server for key events only while it holds the key focus itself
// (after a press on it, for the save dialog's name and Escape); otherwise they go on to the host's
// window. Looked at on every focus change (one round trip). Does nothing off X11. Main thread.
class KeysToHost final : private juce::FocusChangeListener, private juce::ComponentListener
{
public:
    explicit KeysToHost(juce::Component& editor);
    ~KeysToHost() override;
    KeysToHost(const KeysToHost&) = delete;
    KeysToHost& operator=(const KeysToHost&) = delete;

private:
    void globalFocusChanged(juce::Component*) override { follow(); }
    void componentParentHierarchyChanged(juce::Component&) override { follow(); }
    void componentVisibilityChanged(juce::Component&) override { follow(); }
    void follow();

    juce::Component& editor_;
};

} // namespace q51
