#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/keyboard/TypeKeysSetting.h"
#include "ui/shell/WholeFaceLayout.h"
#include "ui/support/ChangeRelay.h"
#include "ui/support/PanelContext.h"

namespace q51
{
class JunoPanel;
class KeyboardView;
class PanelHeader;

// The whole face: the header, the front panel, the pattern bar while its owner shows one, and the
// playing keyboard, stacked from the top. Landscape (wider than high) puts the wide front panel
// over a 61-key keyboard that takes typing when the TYPE setting allows and the program is not a
// plugin; portrait puts the upright panel over a 13-key keyboard. Keeps the face's own state (the
// tape request). Follows the controller by itself. Main thread only.
class WholeFace final : public juce::Component
{
public:
    // The context's settings are the standard suite ("q51.typeKeys"); `onMenu` asks for the
    // panel's menu.
    WholeFace(const PanelContext& context, std::function<void()> onMenu);
    ~WholeFace() override;

    // The pattern bar, owned by the caller, placed between the front panel and the keyboard at
    // `height`; none removes it.
    void setPatternBar(juce::Component* bar, int height);

    // Takes the controller's state now (the face does it by itself on a later turn).
    void refresh();

    const wholeface::Geometry& geometry() const { return geometry_; }
    bool showTape() const { return showTape_; }
    bool typeKeys() const { return typeKeys_.value(); }

    PanelHeader& header() const { return *header_; }
    JunoPanel& frontPanel() const { return *panel_; }
    KeyboardView& keyboard() const { return *keyboard_; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    wholeface::Geometry computeGeometry() const;
    void rebuildForArrangement();

    PanelContext context_;
    SynthController& synth_;
    TypeKeysSetting typeKeys_; // shared with the front panel's TYPE key
    bool showTape_ = false;
    wholeface::Geometry geometry_;
    std::unique_ptr<PanelHeader> header_;
    std::unique_ptr<JunoPanel> panel_;
    std::unique_ptr<KeyboardView> keyboard_;
    juce::Component* patternBar_ = nullptr;
    int patternBarHeight_ = 0;
    ChangeRelay relay_;
};

} // namespace q51
