#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// The last line of the manual: the plate, " · " and "VERSION <version> · BUILD <build number>",
// centred in 9-pt monospaced dim text.
class OstrelVersionLine : public juce::Component
{
public:
    explicit OstrelVersionLine(juce::String plate);

    // "VERSION 0.1.0 · BUILD 321": made once per process; "?" for a part the build does not know.
    static const juce::String& text();
    juce::String shown() const; // plate · text

    int heightForWidth(int width) const;
    void paint(juce::Graphics& g) override;

private:
    juce::String plate_;
};

} // namespace q51
