#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

namespace q51
{
class ContentView;
class FaceSwitch;
class KeysToHost;
class MinimumSizeHints;
class Q51AUViewController;

// The instrument's window: the view of the view controller that the processor keeps. Opening it
// tells the view controller a view has loaded (the panel is embedded at the first opening);
// closing it drops only the views. Resizable; the whole face scales to fit, centred.
// Main thread.
class PanelEditor final : public juce::AudioProcessorEditor
{
public:
    PanelEditor(juce::AudioProcessor& processor, Q51AUViewController& viewController, bool containerApp);
    ~PanelEditor() override;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    // Keys the window gets reach the panel (Ctrl+S, Escape).
    bool keyPressed(const juce::KeyPress& key) override;
    // In the container application, the window's own buttons (Options, minimise, close) take no
    // key focus: after their menu or dialog the keys play the keyboard again.
    void parentHierarchyChanged() override;

    ContentView* content() const { return content_.get(); }

private:
    Q51AUViewController& viewController_;
    bool containerApp_;
    std::unique_ptr<ContentView> content_;
    std::unique_ptr<FaceSwitch> root_;
    // In a host: the keys typed over the editor reach the host unless the editor has the focus.
    std::unique_ptr<KeysToHost> keysToHost_;
    // The window system and the host learn the smallest size, so that a host may shrink the window.
    std::unique_ptr<MinimumSizeHints> sizeHints_;
};

} // namespace q51
