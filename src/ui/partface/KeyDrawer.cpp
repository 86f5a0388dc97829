/*
 * Builds the key drawer: a title, a scrolling row of twelve root chips, a scrolling row of OFF
 * plus one chip per scale in ScaleType::all(), and a hint line. Taps go to performance actions
 * with the controller. refresh() lights chips from the controller's key root and scale name and
 * scrolls a newly chosen chip into view.
 */
#include "ui/partface/KeyDrawer.h"
#include "ui/support/PanelText.h"

#include "app/SynthController.h"
#include "core/ScaleType.h"
#include "ui/kit/SectionTitle.h"
#include "ui/kit/Tag.h"
#include "ui/partface/PerformanceActions.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51
{

namespace
{

constexpr float chipSpacing = 6.0f;
constexpr float chipPadding = 1.0f;

} // namespace

KeyDrawer::KeyDrawer(SynthController& synth)
    : synth_(synth), title_(std::make_unique<SectionTitle>("KEY", false, nullptr)),
      rootRow_(chipSpacing, chipPadding, true), scaleRow_(chipSpacing, chipPadding, true),
      hint_(withKerning(PanelFonts::mono(10.0f), 1.0f), Palette::dim(), 0.7f)
{
    // Twelve roots, one for each index of keyRootNames(). refresh() indexes roots_ by the same
    // numbers, so the count must stay 12 in both loops.
    for (int i = 0; i < 12; ++i)
    {
        auto tag =
            std::make_unique<Tag>(juceString(keyRootNames()[static_cast<std::size_t>(i)]), false,
                                  Palette::brass(), true, [this, i] { performance::pickKeyRoot(synth_, i); });
        const auto size = tag->idealSize();
        roots_.push_back(&rootRow_.add(std::move(tag), size));
    }

    auto off = std::make_unique<Tag>("OFF", false, Palette::accent(), true,
                                     [this] { performance::clearScale(synth_); });
    const auto offSize = off->idealSize();
    off_ = &scaleRow_.add(std::move(off), offSize);
    for (const auto& scale : ScaleType::all())
    {
        // The name is captured by value, so the chip picks its scale by name, which is also what
        // refresh() compares against.
        const auto name = scale.name;
        auto tag = std::make_unique<Tag>(juceString(name).toUpperCase(), false, Palette::brass(), true,
                                         [this, name] { performance::pickScale(synth_, name); });
        const auto size = tag->idealSize();
        scales_.push_back(&scaleRow_.add(std::move(tag), size));
    }

    addRow(*title_, title_->idealSize().y);
    addRow(rootRow_, rootRow_.idealHeight());
    addRow(scaleRow_, scaleRow_.idealHeight());
    addRow(hint_, hint_.idealHeight());
    refresh();
}

KeyDrawer::~KeyDrawer() = default;

void KeyDrawer::refresh()
{
    for (int i = 0; i < 12; ++i)
        roots_[static_cast<std::size_t>(i)]->setActive(i == synth_.keyRoot());
    const auto& chosen = synth_.keyScaleName();
    const auto all = ScaleType::all();
    for (std::size_t i = 0; i < scales_.size(); ++i)
        scales_[i]->setActive(chosen && *chosen == all[i].name);
    hint_.setText(juceString(performance::scaleHintText(synth_)));

    // A choice made elsewhere, or stored before the drawer opened, is brought into view once; the
    // player's own scrolling is left alone until the choice changes.
    const int root = synth_.keyRoot();
    // The range check keeps a root outside 0–11 from indexing roots_; that root is still
    // remembered.
    if (root != shownRoot_ && root >= 0 && root < 12)
        rootRow_.showItem(*roots_[static_cast<std::size_t>(root)]);
    shownRoot_ = root;
    // Comparing with the last choice seen, including none, scrolls to a change only once.
    if (chosen != shownScale_)
    {
        for (std::size_t i = 0; i < scales_.size(); ++i)
            if (chosen && *chosen == all[i].name) scaleRow_.showItem(*scales_[i]);
        shownScale_ = chosen;
    }
}

} // namespace q51
