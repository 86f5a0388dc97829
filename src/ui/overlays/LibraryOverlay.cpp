/*
 * Shows the patch library as a panel over a scrim: a title row with CLOSE and SEND ALL, a
 * scrolling LibraryList, and an optional status note at the bottom. The folded groups live in
 * settings as a comma-separated string. foldedGroups() parses it, toggledFolded() writes back the
 * sorted set, and the list reads it through the Owner callbacks wired in the constructor.
 * refresh() is the single entry for panel changes and repaints only when SEND ALL's visibility or
 * the list's layout changed. Cloud actions set a note first, then replace it with the text their
 * completion callback delivers, provided the overlay still exists.
 */
#include "ui/overlays/LibraryOverlay.h"

#include <algorithm>
#include <ctime>
#include <locale.h>

#include "app/Notices.h"
#include "app/SynthController.h"
#include "platform/SettingsSuite.h"
#include "ui/kit/StyledTextButton.h"
#include "ui/overlays/LibraryList.h"
#include "ui/support/FixedColours.h"
#include "ui/support/HiddenArea.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelText.h"
#include "ui/support/SizedView.h"

namespace q51
{
namespace
{

juce::Font titleFont()
{
    return withKerning(PanelFonts::condensed(14, FontWeight::bold), 2.8f);
}

juce::Font noteFont()
{
    return withKerning(PanelFonts::condensed(10, FontWeight::medium), 1.0f);
}

constexpr int headerGap = 8;

} // namespace

std::set<std::string> LibraryOverlay::foldedGroups(std::string_view csv)
{
    std::set<std::string> groups;
    std::size_t start = 0;
    // `start <= csv.size()` lets the loop visit the piece after a trailing comma, and empty pieces
    // are skipped. Example: "A,,B" yields "A" (0–1), skips the empty piece at 2, yields "B" (3–4),
    // then exits at start 5; "" yields nothing.
    while (start <= csv.size())
    {
        const auto end = std::min(csv.find(',', start), csv.size());
        if (end > start) groups.emplace(csv.substr(start, end - start));
        start = end + 1;
    }
    return groups;
}

std::string LibraryOverlay::toggledFolded(std::string_view csv, const std::string& name)
{
    auto groups = foldedGroups(csv);
    // erase() returns the number removed. Zero means the name was not folded, so it is added.
    // Example: toggling "B" in "A,C" gives "A,B,C"; toggling "A" gives "C".
    if (!groups.erase(name)) groups.insert(name);
    std::string joined;
    for (const auto& g : groups) // a std::set is in ascending order
        joined += (joined.empty() ? "" : ",") + g;
    return joined;
}

std::string LibraryOverlay::savedDateText(std::optional<double> ts)
{
    if (!ts || !std::isfinite(*ts)) return {};
    // Non-finite values returned empty above. The clamp keeps the double-to-time_t conversion
    // within a bounded range for very large stored values.
    const auto seconds = static_cast<std::time_t>(std::clamp(*ts, -6.0e10, 6.0e10));
    std::tm local{};
    // localtime_r converts in the local time zone; a failure gives an empty date.
    if (localtime_r(&seconds, &local) == nullptr) return {};
    char text[64];
    // The user's short date (LC_ALL, LC_TIME or LANG), without a time, read through a locale of
    // our own: a host's process locale stays as it is.
    static const locale_t user = []
    {
        // The locale is built on the first call and kept for the process. If the environment's
        // locale cannot be made, the C locale is used.
        const locale_t fromEnvironment = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
        return fromEnvironment != static_cast<locale_t>(nullptr)
                   ? fromEnvironment
                   : ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    // strftime_l returns 0 when the date does not fit the 64-byte buffer, which gives an empty
    // string.
    const auto n = ::strftime_l(text, sizeof text, "%x", &local, user);
    return std::string(text, n);
}

LibraryOverlay::LibraryOverlay(const PanelContext& context)
    : synth_(context.synth), settings_(context.settings), scrim_([this] { close(); })
{
    close_ = std::make_unique<DarkButton>("CLOSE", [this] { close(); });
    sendAll_ = std::make_unique<DarkButton>("SEND ALL", [this] { sendAll(); });
    list_ = std::make_unique<LibraryList>(
        LibraryList::Owner{[this] { return foldedGroups(foldedCSV()); },
                           [this](const std::string& name) { toggleFolded(name); },
                           [this](const Patch& patch) { fileToCloud(patch); }, savedDateText},
        synth_, context.main);
    // `false` keeps ownership with list_, so the viewport does not delete the list.
    viewport_.setViewedComponent(list_.get(), false);
    viewport_.setWantsKeyboardFocus(false); // a press on the list leaves the keys with the keyboard
    viewport_.setScrollBarsShown(true, false);
    viewport_.setScrollBarThickness(6);
    viewport_.getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId, Palette::dim());
    panel_.addAndMakeVisible(*close_);
    // addChildComponent leaves SEND ALL hidden until refresh() finds user patches.
    panel_.addChildComponent(*sendAll_);
    panel_.addAndMakeVisible(viewport_);
    addAndMakeVisible(scrim_);
    // The panel is at most maxPanelWidth × maxPanelHeight and shrinks to the space available.
    scrim_.setContent(panel_,
                      [](juce::Rectangle<int> space)
                      {
                          return juce::Rectangle<int>(std::min(maxPanelWidth, space.getWidth()),
                                                      std::min(maxPanelHeight, space.getHeight()));
                      });
    refresh();
}

LibraryOverlay::~LibraryOverlay() = default;

std::string LibraryOverlay::foldedCSV() const
{
    return settings_.string(foldedKey).value_or(std::string());
}

void LibraryOverlay::toggleFolded(const std::string& name)
{
    // The new string is stored before refresh(), because the list reads the folds back from
    // settings through foldedGroups.
    settings_.set(foldedKey, SettingsValue(toggledFolded(foldedCSV(), name)));
    refresh(true); // the fold glides
}

void LibraryOverlay::refresh(bool animate)
{
    // Any change of the panel comes here (each note played among them): only a change of the
    // library or the folds lays anything out or paints.
    const bool sendAllShown = !synth_.userLibrary().empty();
    bool changed = sendAll_->isVisible() != sendAllShown;
    if (changed)
    {
        sendAll_->setVisible(sendAllShown);
        panel_.resized();
    }
    // The call comes before `|| changed`, so the list's refresh always runs.
    changed = list_->refresh(viewport_.getMaximumVisibleWidth(), animate) || changed;
    // With a scroll bar now shown the list has less width.
    if (list_->getWidth() != viewport_.getMaximumVisibleWidth())
        list_->refresh(viewport_.getMaximumVisibleWidth(), animate);
    if (changed) panel_.repaint();
}

void LibraryOverlay::resized()
{
    scrim_.setBounds(getLocalBounds());
    refresh();
}

juce::RectangleList<int> LibraryOverlay::hiddenUnder() const
{
    // The panel's bounds in overlay coordinates, minus its rounded corners.
    return HiddenArea::underRoundedPanel(getLocalArea(&panel_, panel_.getLocalBounds()),
                                         OverlayFrame::cornerRadius);
}

void LibraryOverlay::close()
{
    // Close only clears the controller's library flag; nothing in this class removes the overlay.
    synth_.setShowLibrary(false);
}

void LibraryOverlay::setNote(const juce::String& text)
{
    note_ = text;
    // Laid out again because a note appearing or disappearing changes the viewport's height.
    panel_.resized();
    panel_.repaint();
}

void LibraryOverlay::sendAll()
{
    setNote(juceString(noticeText(Notice::sending)));
    // SafePointer becomes null if the overlay is deleted before the send completes, so a late
    // result is dropped instead of reaching a destroyed component.
    synth_.sendAllToICloud(
        [self = juce::Component::SafePointer<LibraryOverlay>(this)](std::string text)
        {
            if (self != nullptr) self->setNote(juce::String::fromUTF8(text.c_str()));
        });
}

void LibraryOverlay::fileToCloud(const Patch& patch)
{
    setNote(juceString(noticeText(Notice::filing)));
    synth_.fileToICloud(patch,
                        [self = juce::Component::SafePointer<LibraryOverlay>(this)](std::string text)
                        {
                            if (self != nullptr) self->setNote(juce::String::fromUTF8(text.c_str()));
                        });
}

void LibraryOverlay::Panel::paintContent(juce::Graphics& g)
{
    auto inner = getLocalBounds().reduced(padding);
    // The header height is the taller of the title line and CLOSE, the same value resized() uses,
    // so the title and the buttons share one row.
    const int headerHeight = std::max(roundedLineHeight(titleFont()), wholeSize(*owner_.close_).getHeight());
    g.setFont(titleFont());
    g.setColour(Palette::accent());
    g.drawText("PATCH LIBRARY", inner.removeFromTop(headerHeight), juce::Justification::centredLeft, false);
    if (owner_.note_.isNotEmpty())
    {
        g.setFont(noteFont());
        g.setColour(Palette::steel());
        // The note takes the bottom line, the same space Panel::resized() keeps free below the
        // viewport.
        g.drawText(owner_.note_, inner.removeFromBottom(roundedLineHeight(noteFont())),
                   juce::Justification::centred, true);
    }
}

void LibraryOverlay::Panel::resized()
{
    auto inner = getLocalBounds().reduced(padding);
    auto header =
        inner.removeFromTop(std::max(roundedLineHeight(titleFont()), wholeSize(*owner_.close_).getHeight()));
    owner_.close_->setBounds(header.removeFromRight(wholeSize(*owner_.close_).getWidth())
                                 .withSizeKeepingCentre(wholeSize(*owner_.close_).getWidth(),
                                                        wholeSize(*owner_.close_).getHeight()));
    header.removeFromRight(headerGap);
    // SEND ALL sits left of CLOSE with headerGap (8) between them. It is placed even while hidden,
    // so showing it needs only the resized() call in refresh().
    owner_.sendAll_->setBounds(header.removeFromRight(wholeSize(*owner_.sendAll_).getWidth())
                                   .withSizeKeepingCentre(wholeSize(*owner_.sendAll_).getWidth(),
                                                          wholeSize(*owner_.sendAll_).getHeight()));
    inner.removeFromTop(spacing);
    if (owner_.note_.isNotEmpty()) inner.removeFromBottom(roundedLineHeight(noteFont()) + spacing);
    owner_.viewport_.setBounds(inner);
    // Laid out again only when the width changed: a note arriving mid-click keeps its buttons.
    owner_.list_->refresh(owner_.viewport_.getMaximumVisibleWidth());
}

} // namespace q51
