#pragma once

#include "ui/kit/PanelButton.h"

namespace q51
{

// A chip-shaped toggle button: 11 pt semibold monospaced text (kerning 1.1), 34 pt high, 12 pt in
// from the sides, corners of radius 6. Active: filled and outlined in `activeColor` with dark
// text; inactive: no fill, a chip-edge outline, label text. Disabled: drawn at 35 % opacity and
// deaf to taps. A tap runs `action`. The caller sets the state; the tag keeps none of its own.
class Tag final : public PanelButton
{
public:
    static constexpr float height = 34.0f;

    Tag(juce::String label, bool active, juce::Colour activeColor, bool enabled,
        std::function<void()> action);

    void setActive(bool active);
    bool isActive() const { return active_; }

    juce::Point<float> idealSize() const override;
    void paint(juce::Graphics& g) override;

private:
    juce::String label_;
    bool active_;
    juce::Colour activeColor_;
};

} // namespace q51
