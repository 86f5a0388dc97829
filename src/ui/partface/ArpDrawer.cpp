/*
 * Builds the arpeggiator drawer as a title over three chip rows and keeps the lit chips in step
 * with the patch. Each chip is made once, held by a raw pointer into the row that owns it, and
 * calls a performance action with the controller when tapped. refresh() reads the patch back
 * through readArp, so the chips show what the patch holds rather than what was last tapped.
 */
#include "ui/partface/ArpDrawer.h"
#include "ui/support/PanelText.h"

#include "app/SynthController.h"
#include "ui/kit/MiniHSlider.h"
#include "ui/kit/SectionTitle.h"
#include "ui/kit/Tag.h"
#include "ui/partface/PerformanceActions.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51
{

namespace
{

constexpr float spacing = 6.0f;

template <class Action> std::unique_ptr<Tag> tag(juce::String label, Action action)
{
    return std::make_unique<Tag>(std::move(label), false, Palette::accent(), true, std::move(action));
}

Tag& addTag(DrawerRow& row, std::unique_ptr<Tag> t)
{
    const auto size = t->idealSize();
    return row.add(std::move(t), size);
}

} // namespace

ArpDrawer::ArpDrawer(SynthController& synth)
    : synth_(synth), title_(std::make_unique<SectionTitle>("ARP", false, nullptr)),
      modeRow_(spacing, 1.0f, true), glideRow_(spacing, 0.0f, false), tiltRow_(spacing, 0.0f, false)
{
    using namespace performance;
    // Only the mode row scrolls, with 1 point of padding at its ends; the glide and tilt rows lay
    // out in place with none.
    off_ = &addTag(modeRow_, tag("OFF", [this] { arpOff(synth_); }));
    // Chip i captures the index i, and refresh() compares that same index with r.mode, so the
    // chips must stay in arpModeNames order.
    for (int i = 0; i < static_cast<int>(arpModeNames.size()); ++i)
        modes_.push_back(&addTag(modeRow_, tag(juceString(arpModeNames[static_cast<std::size_t>(i)]),
                                               [this, i] { pickArpMode(synth_, i); })));
    auto dot = std::make_unique<DrawerText>(PanelFonts::mono(9.0f), Palette::dim(), 1.0f);
    dot->setText(juce::String::fromUTF8("\u00B7"));
    const juce::Point<float> dotSize{dot->idealWidth(), dot->idealHeight()};
    // The dot only separates modes from ranges. It is sized by its own text, and it draws without
    // taking clicks.
    modeRow_.add(std::move(dot), dotSize);
    for (const int n : arpRanges)
        ranges_.push_back(&addTag(
            modeRow_, tag(juce::String(n) + " OCT", [this, n] { setChoice(synth_, "arpRange", n); })));

    auto glide = std::make_unique<MiniHSlider>(synth_, "GLIDE", "glide",
                                               [](double v) { return juceString(glideDisplay(v)); });
    const auto glideSize = glide->idealSize();
    glide_ = &glideRow_.add(std::move(glide), glideSize);
    poly_ = &addTag(glideRow_, tag("POLY", [this] { setSolo(synth_, 0); }));
    solo_ = &addTag(glideRow_, tag("SOLO", [this] { setSolo(synth_, 1); }));

    auto tilt = std::make_unique<MiniHSlider>(synth_, "TILT", "tiltAmt",
                                              [](double v) { return juceString(tiltDisplay(v)); });
    const auto tiltSize = tilt->idealSize();
    tilt_ = &tiltRow_.add(std::move(tilt), tiltSize);
    for (int i = 0; i < static_cast<int>(tiltDestNames.size()); ++i)
        dests_.push_back(&addTag(tiltRow_, tag(juceString(tiltDestNames[static_cast<std::size_t>(i)]),
                                               [this, i] { setChoice(synth_, "tiltDest", i); })));

    addRow(*title_, title_->idealSize().y);
    addRow(modeRow_, modeRow_.idealHeight());
    // Each slider row gets its content width, so the frame does not stretch it past its items; a
    // drawer narrower than that clips it instead.
    addRow(glideRow_, glideRow_.idealHeight(), glideRow_.contentWidth());
    addRow(tiltRow_, tiltRow_.idealHeight(), tiltRow_.contentWidth());
    refresh();
}

ArpDrawer::~ArpDrawer() = default;

void ArpDrawer::refresh()
{
    const auto r = performance::readArp(synth_.patch());
    // OFF lights only while the arp is off, and a mode chip only while it is on and matches, so at
    // most one of them is lit.
    off_->setActive(!r.on);
    for (int i = 0; i < static_cast<int>(modes_.size()); ++i)
        modes_[static_cast<std::size_t>(i)]->setActive(r.on && i == r.mode);
    // ranges_ was filled from arpRanges in order, so index i names the same range in both.
    for (std::size_t i = 0; i < ranges_.size(); ++i)
        ranges_[i]->setActive(performance::arpRanges[i] == r.range);
    poly_->setActive(!r.solo);
    solo_->setActive(r.solo);
    for (int i = 0; i < static_cast<int>(dests_.size()); ++i)
        dests_[static_cast<std::size_t>(i)]->setActive(i == r.dest);
    // The sliders are only repainted; nothing here hands them a value.
    glide_->repaint();
    tilt_->repaint();
}

} // namespace q51
