#pragma once

#include <vector>

#include "ui/partface/DrawerParts.h"

namespace q51
{
class MiniHSlider;
class SectionTitle;
class SynthController;
class Tag;

// The ARP drawer: its title; a scrolling row of OFF, the three modes, a dot and the three ranges;
// GLIDE with POLY and SOLO; TILT with its three destinations. Chips light from the patch at
// refresh(); every tap and slide goes through the controller. Main thread only.
class ArpDrawer final : public PanelDrawer
{
public:
    explicit ArpDrawer(SynthController& synth);
    ~ArpDrawer() override;

    void refresh();

    Tag& offChip() const { return *off_; }
    Tag& modeChip(int i) const { return *modes_.at(static_cast<std::size_t>(i)); }
    Tag& rangeChip(int i) const { return *ranges_.at(static_cast<std::size_t>(i)); }
    Tag& polyChip() const { return *poly_; }
    Tag& soloChip() const { return *solo_; }
    Tag& destChip(int i) const { return *dests_.at(static_cast<std::size_t>(i)); }
    MiniHSlider& glideSlider() const { return *glide_; }
    MiniHSlider& tiltSlider() const { return *tilt_; }

private:
    SynthController& synth_;
    std::unique_ptr<SectionTitle> title_;
    DrawerRow modeRow_, glideRow_, tiltRow_;
    Tag* off_ = nullptr;
    std::vector<Tag*> modes_, ranges_, dests_;
    Tag *poly_ = nullptr, *solo_ = nullptr;
    MiniHSlider *glide_ = nullptr, *tilt_ = nullptr;
};

} // namespace q51
