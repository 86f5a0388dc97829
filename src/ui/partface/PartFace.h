#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/kit/PanelButton.h"
#include "ui/partface/PartFaceLayout.h"
#include "ui/partface/PerformanceActions.h"
#include "ui/support/ChangeRelay.h"
#include "ui/support/PanelContext.h"

namespace q51
{
class ArpDrawer;
class KeyDrawer;
class KeyboardView;
class PerformanceCluster;
class SectionPanel;
class SoundDisplay;
class SynthController;

// A page chip of the part face: the titles of its rows, lit while its page shows.
class PageChip final : public PanelButton
{
public:
    static constexpr float height = 26.0f;

    PageChip(juce::String label, bool lit, std::function<void()> action);
    const juce::String& label() const { return label_; }
    void setLit(bool lit);
    bool isLit() const { return lit_; }
    juce::Point<float> idealSize() const override;
    // Its label shrinks to 70 % before it is cut.
    juce::Point<float> minimumSize() const override;
    void paint(juce::Graphics& g) override;

private:
    juce::String label_;
    bool lit_;
};

// The part face: whatever space the host gives, laid out from its size. On top the sound display
// when there is room, then the section grid in rows and pages (or, when space is short, one SOUND
// panel), the open drawer, the performance cluster and a keyboard whose key count follows the
// width. Keeps the face's own state: the open drawer and the page. Follows the controller by
// itself. Main thread only.
class PartFace final : public juce::Component
{
public:
    explicit PartFace(const PanelContext& context);
    ~PartFace() override;

    // Takes the controller's state now (the face does it by itself on a later turn).
    void refresh();

    const partface::Geometry& geometry() const { return geometry_; }
    DrawerState& drawers() { return drawers_; }
    int partPage() const { return partPage_; }
    void setPartPage(int page);

    SoundDisplay* display() const { return display_.get(); }
    // The section panels shown, row by row; the SOUND panel in the compact layout.
    std::vector<SectionPanel*> sectionPanels() const;
    const std::vector<std::unique_ptr<PageChip>>& pageChips() const { return chips_; }
    KeyDrawer* keyDrawer() const { return keyDrawer_.get(); }
    ArpDrawer* arpDrawer() const { return arpDrawer_.get(); }
    PerformanceCluster& cluster() const { return *cluster_; }
    KeyboardView& keyboard() const { return *keyboard_; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void drawersChanged();
    void followDrawers();
    // The section rows the geometry shows, and a signature that changes when any panel would.
    struct ShownSections
    {
        std::string signature;
        std::vector<std::vector<partface::RowCell>> rows;
    };
    ShownSections shownSections() const;
    // Makes and drops the children the geometry calls for: the display, the page chips, the
    // section panels. Only resized() calls it, before it places them.
    void followGeometry(const ShownSections& shown);
    // Makes the section panels afresh when the rows or their sizes changed.
    void buildSections(const std::string& signature, const std::vector<std::vector<partface::RowCell>>& rows);

    SynthController& synth_;
    DrawerState drawers_;
    int partPage_ = 0;
    partface::Geometry geometry_;

    std::unique_ptr<SoundDisplay> display_;
    std::vector<std::unique_ptr<PageChip>> chips_;
    std::string chipSignature_;
    std::vector<std::unique_ptr<SectionPanel>> panels_;
    std::string panelSignature_;
    std::unique_ptr<KeyDrawer> keyDrawer_;
    std::unique_ptr<ArpDrawer> arpDrawer_;
    std::unique_ptr<PerformanceCluster> cluster_;
    std::unique_ptr<KeyboardView> keyboard_;
    ChangeRelay relay_;
};

} // namespace q51
