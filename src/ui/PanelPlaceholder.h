#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{
class SynthController;

// Stands where the panel's header, front panel and keyboard go: the sound's name (a click opens
// the library) with previous and next, on the panel's background. Clicks on the background pass
// through to the view below. Main thread.
class PanelPlaceholder : public juce::Component
{
public:
    explicit PanelPlaceholder(SynthController& synth);
    ~PanelPlaceholder() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::Rectangle<int> nameArea() const;
    juce::Button& nameButton() { return name_; }
    juce::Button& previousButton() { return previous_; }
    juce::Button& nextButton() { return next_; }

private:
    // The sound's name in a display window; a click opens the library.
    class NameDisplay final : public juce::Button
    {
    public:
        explicit NameDisplay(SynthController& synth) : juce::Button("sound name"), synth_(synth) {}
        void paintButton(juce::Graphics& g, bool, bool) override;
        void clicked() override;

    private:
        SynthController& synth_;
    };

    SynthController& synth_;
    NameDisplay name_{synth_};
    juce::TextButton previous_{juce::String::fromUTF8("\u2039")};
    juce::TextButton next_{juce::String::fromUTF8("\u203a")};
};

} // namespace q51
