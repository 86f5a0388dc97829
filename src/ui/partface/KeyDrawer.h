#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/partface/DrawerParts.h"

namespace q51
{
class SectionTitle;
class SynthController;
class Tag;

// The KEY drawer: its title, a scrolling row of the twelve roots, a scrolling row of OFF and the
// thirteen scales, and a hint naming the chosen scale's notes. The chips light from the
// controller at refresh(); a tap goes through the controller. Main thread only.
class KeyDrawer final : public PanelDrawer
{
public:
    explicit KeyDrawer(SynthController& synth);
    ~KeyDrawer() override;

    void refresh();

    Tag& rootChip(int pitchClass) const { return *roots_.at(static_cast<std::size_t>(pitchClass)); }
    Tag& offChip() const { return *off_; }
    // Chip of scale i of the scale list.
    Tag& scaleChip(int index) const { return *scales_.at(static_cast<std::size_t>(index)); }
    const juce::String& hint() const { return hint_.text(); }
    DrawerRow& rootRow() { return rootRow_; }
    DrawerRow& scaleRow() { return scaleRow_; }

private:
    SynthController& synth_;
    std::unique_ptr<SectionTitle> title_;
    DrawerRow rootRow_, scaleRow_;
    std::vector<Tag*> roots_, scales_;
    Tag* off_ = nullptr;
    DrawerText hint_;
    // The choices last brought into view.
    int shownRoot_ = -1;
    std::optional<std::string> shownScale_;
};

} // namespace q51
