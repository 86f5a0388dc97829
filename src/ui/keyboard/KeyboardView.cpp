/*
 * Draws the playing keyboard and feeds its mouse and typing events into a KeyboardPlayer whose
 * note calls go to the synth. refresh(), run at construction and on each synth change, copies the
 * octave, range shift, key count, MIDI and sequencer notes and the scale; repaintChanges() then
 * compares each key's sounding state and tint with the last painted snapshot and repaints only
 * what changed. For typing, down_ tracks the platform's keys down: key events, focus changes, a
 * per-frame check and key listeners on the top-level and modal components bring it up to date and
 * pass new presses and releases to the player. Ending a text edit starts FocusReclaim, which takes
 * the focus back afterwards.
 */
#include "ui/keyboard/KeyboardView.h"
#include "ui/support/PanelGestures.h"

#include "app/SynthController.h"
#include "core/ScaleType.h"
#include "ui/support/FixedColours.h"
#include "ui/support/FrontPanelPaint.h"
#include "ui/support/JunoWidgetMaths.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PatchReadings.h"
#include "ui/support/WindowFocus.h"

namespace q51
{
namespace
{

} // namespace

KeyboardView::KeyboardView(const PanelContext& context, int keyCount, int baseOffset, bool typing)
    : synth_(context.synth), keyCount_(keyCount), baseOffset_(baseOffset),
      reclaim_(context.main, [this] { claimFocus(); }), relay_(context.synth.changes, [this] { refresh(); })
{
    auto& synth = context.synth;
    setOpaque(false);
    // The callbacks are set before setBaseMidi and setKeyCount, which end held notes and redraw
    // through them.
    player_.noteOn = [this](int note, float velocity) { synth_.noteOn(note, velocity); };
    player_.noteOff = [this](int note) { synth_.noteOff(note); };
    player_.redraw = [this] { repaintChanges(); };
    // Octave 0 with offset 0 gives 48; octave 1 gives 60.
    player_.setBaseMidi(12 * synth.octave() + 48 + baseOffset_);
    rangeShift_ = readings::rangeShift(synth.patch());
    player_.setKeyCount(keyCount_);
    setTyping(typing);
    refresh();
}

KeyboardView::~KeyboardView()
{
    // Listeners, the frame callback and the key state are detached first, so no event reaches the
    // view while it is destroyed; redraw is cleared before releaseAllHeld sends the last
    // note-offs.
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    listenTo(nullptr, nullptr);
    frames_.reset();
    if (keys_) keys_->detach();
    player_.redraw = nullptr;
    player_.releaseAllHeld();
}

void KeyboardView::requestRepaint()
{
    // The snapshot taken here is what the next repaintChanges compares against.
    shown_ = shownNow();
    ++repaints_;
    repaint();
}

std::vector<KeyboardView::ShownKey> KeyboardView::shownNow() const
{
    std::vector<ShownKey> shown;
    for (auto& key : keys())
    {
        const bool sounding = player_.heldNotes().contains(key.midi) || externalNotes_.contains(key.midi);
        const auto tint = keyboard::scaleTint(key.midi, key.isBlack, scalePitchClasses_, scaleRoot_);
        shown.push_back({std::move(key), sounding, tint});
    }
    return shown;
}

void KeyboardView::repaintChanges()
{
    auto now = shownNow();
    // When the keys themselves differ (another base, count or size), every rectangle may have
    // moved, so the whole view is repainted.
    if (now.size() != shown_.size() || !std::equal(now.begin(), now.end(), shown_.begin(),
                                                   [](const auto& a, const auto& b) { return a.sameKey(b); }))
    {
        requestRepaint();
        return;
    }
    juce::Rectangle<int> area;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i].sounding != shown_[i].sounding || now[i].tint != shown_[i].tint)
        {
            const auto& r = now[i].key.rect;
            // A pixel round the key for its outline's anti-aliasing.
            area = area.getUnion(
                juce::Rectangle<double>(r.x, r.y, r.w, r.h).getSmallestIntegerContainer().expanded(1));
        }
    // Nothing visible changed, so shown_ is left as it was.
    if (area.isEmpty()) return;
    shown_ = std::move(now);
    ++repaints_;
    repaint(area);
}

void KeyboardView::setTyping(bool on)
{
    if (on == player_.typing()) return;
    player_.setTyping(on);
    setWantsKeyboardFocus(on);
    if (on)
    {
        // Watching text editing is set up once and kept.
        juce::Desktop::getInstance().removeFocusChangeListener(this);
        juce::Desktop::getInstance().addFocusChangeListener(this);
        typingKeys().attach(*this);
        // Keys already down play nothing until released.
        down_ = typingKeys().keysDown();
        // Each frame checks for modal components and follows the keys while the focus is
        // elsewhere.
        frames_ = std::make_unique<juce::VBlankAttachment>(this, [this] { frame(); });
        // No modal component yet; frame() adds one when it appears.
        listenTo(getTopLevelComponent(), nullptr);
        claimFocus();
    }
    else
    {
        reclaim_.cancel();
        frames_.reset();
        listenTo(nullptr, nullptr);
        if (keys_) keys_->detach();
        if (hasKeyboardFocus(false)) giveAwayKeyboardFocus();
    }
    if (onTypingChanged) onTypingChanged();
}

void KeyboardView::setKeyState(std::unique_ptr<TypingKeyState> state)
{
    if (keys_) keys_->detach();
    keys_ = std::move(state);
    if (player_.typing())
    {
        // A replacement is attached only while typing; otherwise setTyping attaches it later
        // through typingKeys().
        keys_->attach(*this);
        down_ = keys_->keysDown();
    }
}

TypingKeyState& KeyboardView::typingKeys()
{
    // Created on first use, unless setKeyState supplied one.
    if (!keys_) keys_ = platformTypingKeys();
    return *keys_;
}

void KeyboardView::setKeyCount(int count)
{
    keyCount_ = count;
    refresh();
}

void KeyboardView::setBaseOffset(int offset)
{
    baseOffset_ = offset;
    refresh();
}

void KeyboardView::refresh()
{
    // setBaseMidi ends the held notes, so it runs only on a real change; a synth change that keeps
    // the octave lets the notes sound on.
    const int baseMidi = 12 * synth_.octave() + 48 + baseOffset_;
    if (baseMidi != player_.baseMidi()) player_.setBaseMidi(baseMidi);

    rangeShift_ = readings::rangeShift(synth_.patch());
    if (keyCount_ != player_.keyCount()) player_.setKeyCount(keyCount_);

    auto external = synth_.midiHeldNotes();
    // A negative value stands for no sequencer note.
    if (synth_.seqSoundingNote() >= 0) external.insert(synth_.seqSoundingNote());
    externalNotes_ = std::move(external);

    std::optional<std::set<int>> pitchClasses;
    std::optional<int> root;
    if (const auto scale = synth_.currentScale())
    {
        pitchClasses = scale->second.pitchClasses(scale->first);
        root = pitchClass(scale->first); // a stored root outside 0…11 names its pitch class
    }
    scalePitchClasses_ = std::move(pitchClasses);
    scaleRoot_ = root;
    repaintChanges();
}

std::vector<keyboard::Key> KeyboardView::keys() const
{
    // Laid out anew from the current size on every call, so the layout follows resizing without
    // being stored.
    return keyboard::layoutKeys(player_.baseMidi(), player_.keyCount(), rangeShift_, getWidth(), getHeight());
}

std::optional<keyboard::Hit> KeyboardView::hitAt(juce::Point<float> p) const
{
    return keyboard::keyAt(keys(), p.x, p.y);
}

void KeyboardView::paint(juce::Graphics& g)
{
    const auto laid = keys();
    if (laid.empty()) return;
    const auto& held = player_.heldNotes();
    const auto sounding = [&](int note) { return held.contains(note) || externalNotes_.contains(note); };
    const auto rect = [](const keyboard::Rect& r)
    {
        return juce::Rectangle<float>(static_cast<float>(r.x), static_cast<float>(r.y),
                                      static_cast<float>(r.w), static_cast<float>(r.h));
    };
    const auto& edge = FixedColours::keyEdge();
    const auto labelFont = PanelFonts::condensed(9.0f, FontWeight::semibold);
    // Keys outside what is being repainted (all but the played one, mostly) are not drawn at all.
    const auto clip = g.getClipBounds().toFloat();
    // Expanded by 1 to match the extra pixel that repaintChanges adds around a key.
    const auto outside = [&](const juce::Rectangle<float>& area)
    { return !clip.intersects(area.expanded(1.0f)); };

    for (const auto& key : laid)
    {
        if (key.isBlack) continue;
        const auto area = rect(key.rect);
        if (outside(area)) continue;
        // Reduced by half a pixel so the 1-pt stroke stays inside the key.
        const auto shape = frontPaint::roundedBottom(area.reduced(0.5f), 4.0f);
        const double tint =
            keyboard::scaleTint(key.midi, false, scalePitchClasses_, scaleRoot_).value_or(-1.0);
        if (sounding(key.midi))
            frontPaint::fillVertical(
                g, shape, area,
                {FixedColours::whiteKeySoundingTop(), FixedColours::whiteKeySoundingBottom()});
        else
            frontPaint::fillVertical(g, shape, area,
                                     {FixedColours::towardBrass(FixedColours::whiteKeyTop(), tint),
                                      FixedColours::towardBrass(FixedColours::whiteKeyBottom(), tint)});
        g.setColour(edge);
        g.strokePath(shape, juce::PathStrokeType(1.0f));
        if (!key.label.empty())
        {
            const juce::String label(key.label);
            const float w = frontPaint::textWidth(labelFont, label);
            const float h = labelFont.getHeight();
            g.setColour(FixedColours::whiteKeyLabel());
            g.setFont(labelFont);
            // The label is centred across the key, 5 pt above its bottom, one point wider than the
            // measured text so it is not cut.
            g.drawText(label,
                       juce::Rectangle<float>(area.getCentreX() - w / 2.0f, area.getBottom() - h - 5.0f,
                                              w + 1.0f, h),
                       juce::Justification::centredLeft, false);
        }
    }

    // Black keys are drawn in a second pass so they lie over the white keys.
    for (const auto& key : laid)
    {
        if (!key.isBlack) continue;
        const auto area = rect(key.rect);
        if (outside(area)) continue;
        const auto shape = frontPaint::roundedBottom(area, 3.0f);
        if (sounding(key.midi))
        {
            g.setColour(FixedColours::blackKeySounding());
            g.fillPath(shape);
            continue;
        }
        const double tint =
            keyboard::scaleTint(key.midi, true, scalePitchClasses_, scaleRoot_).value_or(-1.0);
        // The lower end gets 85% of the tint; untinted keys keep -1.
        const double bottomTint = tint < 0.0 ? -1.0 : 0.85 * tint;
        frontPaint::fillVertical(g, shape, area,
                                 {FixedColours::towardBrass(FixedColours::blackKeyTop(), tint),
                                  FixedColours::towardBrass(FixedColours::blackKeyBottom(), bottomTint)});
        g.setColour(edge);
        g.strokePath(shape, juce::PathStrokeType(1.0f));
    }
}

void KeyboardView::mouseDown(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // Clicking the keyboard while typing is on takes the focus back, so typing plays again.
    if (player_.typing() && !hasKeyboardFocus(false)) claimFocus();
    // The mouse source index is the touch id, so each finger keeps its own note.
    player_.touchBegan(e.source.getIndex(), hitAt(e.position), e.position.y);
}

void KeyboardView::mouseDrag(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    player_.touchMoved(e.source.getIndex(), hitAt(e.position), e.position.y);
}

void KeyboardView::mouseUp(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    player_.touchEnded(e.source.getIndex());
}

bool KeyboardView::keyPressed(const juce::KeyPress& key)
{
    if (!player_.typing()) return false;
    followKeys(true); // the state change that came with this press, if it came on its own
    const auto mods = key.getModifiers();
    // Presses with modifiers go on to the shortcuts, whether JUCE or the platform's key state
    // reports the modifier.
    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown() || typingKeys().modifiersDown())
        return false;
    // A typing key that is down was used at its press; its repeats are used up here.
    const auto typingKey = typingKeys().keyOf(key);
    return typingKey && down_.contains(*typingKey);
}

bool KeyboardView::keyStateChanged(bool)
{
    if (!player_.typing()) return false;
    // A state change that started or ended a note is used.
    if (followKeys(true)) return true;
    // A held typing key's repeats are used up here too: each would otherwise go on to the window's
    // key listeners (its title bar's shortcut asks the X server whether the window is minimised).
    // A change with a modifier down goes on, for the shortcuts.
    const auto mods = juce::ModifierKeys::currentModifiers;
    return !down_.empty() && !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown() &&
           !typingKeys().modifiersDown();
}

bool KeyboardView::followKeys(bool heardHere)
{
    // Keys released since the last look go to keyUp; new keys go to keyDown only when heardHere,
    // otherwise they are recorded and play nothing until released.
    const auto now = typingKeys().keysDown();
    bool used = false;
    for (auto at = down_.begin(); at != down_.end();)
    {
        if (now.contains(*at))
        {
            ++at;
            continue;
        }
        // keyUp is called before the ||, so it runs even when an earlier key was already used.
        used = player_.keyUp(*at) || used;
        at = down_.erase(at);
    }
    for (const char32_t key : now)
        if (down_.insert(key).second && heardHere)
            used = player_.keyDown(key, typingKeys().modifiersDown()) || used;
    return used;
}

void KeyboardView::takeKeysOnArrival()
{
    // Keys down when the focus arrives are recorded and play nothing; keys no longer down are
    // released.
    const auto now = typingKeys().keysDownOnArrival();
    for (auto at = down_.begin(); at != down_.end();)
    {
        if (now.contains(*at))
        {
            ++at;
            continue;
        }
        player_.keyUp(*at);
        at = down_.erase(at);
    }
    down_.insert(now.begin(), now.end());
}

void KeyboardView::focusGained(FocusChangeType)
{
    if (player_.typing()) takeKeysOnArrival();
}

void KeyboardView::focusLost(FocusChangeType)
{
    // Within the window (an overlay's field, the manual) or in another window of ours (a menu, an
    // alert, a chooser) the keys' releases are still heard: the notes last until them. Elsewhere
    // they are not, and the notes end now.
    if (juce::Component::getCurrentlyFocusedComponent() == nullptr && !typingKeys().focusInOwnWindow())
        player_.releaseTyped();
}

void KeyboardView::parentHierarchyChanged()
{
    // Listening moves to the new top-level window while typing.
    if (player_.typing()) listenTo(getTopLevelComponent(), modalHeard_);
    claimFocus();
}

void KeyboardView::listenTo(juce::Component* top, juce::Component* modal)
{
    // The view is never its own listener target, and a modal component that is also the top-level
    // one is listened to only once.
    if (top == this) top = nullptr;
    if (modal == top) modal = nullptr;
    if (topHeard_ != top)
    {
        if (topHeard_ != nullptr) topHeard_->removeKeyListener(&ear_);
        topHeard_ = top;
        if (top != nullptr) top->addKeyListener(&ear_);
    }
    if (modalHeard_ != modal)
    {
        if (modalHeard_ != nullptr) modalHeard_->removeKeyListener(&ear_);
        modalHeard_ = modal;
        if (modal != nullptr) modal->addKeyListener(&ear_);
    }
}

bool KeyboardView::Ear::keyStateChanged(bool, juce::Component*)
{
    view.heardElsewhere();
    // false lets the key event go on to the component's other listeners.
    return false;
}

void KeyboardView::frame()
{
    // Only a modal component that blocks this view counts.
    juce::Component* modal =
        isCurrentlyBlockedByAnotherModalComponent() ? juce::Component::getCurrentlyModalComponent() : nullptr;
    if (modal != modalHeard_.getComponent())
    {
        listenTo(topHeard_, modal);
        if (modal != nullptr) heardElsewhere(); // what changed before the listener came
    }
    followKeysAway();
}

void KeyboardView::followKeysAway()
{
    // Needed only while typing with keys down and the focus elsewhere or blocked by a modal
    // component.
    if (!player_.typing() || down_.empty() ||
        (hasKeyboardFocus(false) && !isCurrentlyBlockedByAnotherModalComponent()))
        return;
    heardElsewhere();
    if (player_.typedKeys().empty() || juce::Component::getCurrentlyFocusedComponent() != nullptr ||
        typingKeys().focusInOwnWindow())
        return;
    // The focus left for no window: taken back when a window of ours left it there (a menu that
    // closed), else the notes end, their releases unheard.
    claimFocus();
    if (!hasKeyboardFocus(false)) player_.releaseTyped();
}

void KeyboardView::globalFocusChanged(juce::Component* focused)
{
    // The text field may already be gone (deleted with its overlay): what it was is kept here.
    if (lastWasEditing_ && focused != lastFocused_ && player_.typing()) textEditingEnded();
    lastFocused_ = focused;
    // Only a TextEditor counts as editing.
    lastWasEditing_ = dynamic_cast<juce::TextEditor*>(focused) != nullptr;
    if (focused == nullptr) followKeysAway();
}

void KeyboardView::claimFocus()
{
    // An unset focusGate_ allows the claim.
    if (player_.typing() && (!focusGate_ || focusGate_())) takeKeyFocusIfAllowed(*this);
}

} // namespace q51
