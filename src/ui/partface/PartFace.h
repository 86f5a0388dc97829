#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/kit/LitChip.h"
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

// The part face: whatever space the host gives, laid out from its size. On top the sound display
// when there is room, then the section grid in rows and pages (or, when space is short, one SOUND
// panel), the open drawer, the performance cluster and a keyboard whose key count follows the
// width. Keeps the face's own state: the open drawer and the player's place. Follows the controller by
// itself. Its children are made once (a drawer when it opens); the size only shows, hides and
// places them. Main thread only.
class PartFace final : public juce::Component
{
public:
    explicit PartFace(const PanelContext& context);
    ~PartFace() override;

    // Takes the controller's state now (the face does it by itself on a later turn).
    void refresh();

    const partface::Geometry& geometry() const { return geometry_; }
    const DrawerState& drawers() const { return drawers_; }
    // Opens and closes drawers as `drawers` says (at most one open), then lays the face out again.
    void setDrawers(DrawerState drawers);
    // The page shown.
    int partPage() const { return geometry_.page; }
    // Shows page `page` (the last when beyond it). Its first row is then the player's place, which
    // the face keeps in view through every later resize and drawer (a face that shows no grid yet
    // takes the page when it first does).
    void setPartPage(int page);
    // The section whose row the player is on: the first of the page they last chose.
    const std::string& place() const { return place_; }

    // The sound display while it shows, else null.
    SoundDisplay* display() const;
    // The section panels shown, row by row; the SOUND panel in the compact layout.
    const std::vector<SectionPanel*>& sectionPanels() const { return shownPanels_; }
    // The page chips shown, one a page: the titles of its rows, lit while its page shows.
    std::vector<LitChip*> pageChips() const;
    KeyDrawer* keyDrawer() const { return keyDrawer_.get(); }
    ArpDrawer* arpDrawer() const { return arpDrawer_.get(); }
    PerformanceCluster& cluster() const { return *cluster_; }
    KeyboardView& keyboard() const { return *keyboard_; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void drawersChanged();
    // The geometry of the face's size and drawer, on the page that holds the player's place.
    partface::Geometry placedGeometry();
    // Makes the first row of page `page` of `g` (the last page when beyond it) the player's place.
    void takePlace(const partface::Geometry& g, int page);
    // Places the children as `geometry` says and keeps it.
    void layOut(const partface::Geometry& geometry);
    // Makes the drawer that opened and drops the one that closed.
    void followDrawers();
    float drawerHeight() const;
    // The section rows the geometry shows.
    std::vector<std::vector<partface::RowCell>> shownRows() const;
    // The grid's panel of a section.
    SectionPanel& panelFor(const SectionDef& def) const;
    void placeChips(juce::Rectangle<float>& area);
    void placeSections(juce::Rectangle<float> area, const std::vector<std::vector<partface::RowCell>>& rows);

    SynthController& synth_;
    DrawerState drawers_;
    // The player's place is kept as a section, not a page or row number: the pages and the rows
    // both change with the size.
    std::string place_;
    std::optional<int> chosenPage_; // chosen while no grid showed
    partface::Geometry geometry_;

    std::unique_ptr<PerformanceCluster> cluster_;
    std::unique_ptr<KeyboardView> keyboard_;
    std::unique_ptr<SoundDisplay> display_;
    std::vector<std::unique_ptr<LitChip>> chips_;         // one for each page the grid can take
    std::vector<std::unique_ptr<SectionPanel>> sections_; // one for each section of the grid
    std::unique_ptr<SectionPanel> sound_;                 // the compact layout's one panel
    std::vector<SectionPanel*> shownPanels_;
    std::unique_ptr<KeyDrawer> keyDrawer_;
    std::unique_ptr<ArpDrawer> arpDrawer_;
    ChangeRelay relay_;
};

} // namespace q51
