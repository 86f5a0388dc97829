// A seeded random walk over the typing state: keys pressed, repeated and released wherever the
// key focus is (the keyboard, a field of an overlay or the manual, a menu, another application),
// the octave keys, a finger on the keys, the focus moving between them, the octave changed on the
// panel and the face switched (a new keyboard). After every step the notes queued for the engine
// are checked against a simple model: a note sounds while a key pressed at the keyboard or a
// finger holds it, every note-on has one note-off, and a key that went down anywhere else never
// sounds. A failing walk prints its steps up to the failure, the shortest first.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "XKeyFeed.h"
#include "ui/keyboard/KeyboardView.h"
#include "ui/keyboard/TypingKeys.h"

using namespace q51;
using namespace q51::test;

namespace
{
// Where the keys go.
enum class Target
{
    keyboard, // the keyboard has the focus
    field,    // a field of ours has it (the save dialog's name, the manual's search): it takes presses
    menu,     // a menu or an alert of ours blocks the keyboard: its key listener hears everything
    outside,  // another application has it
};

const char* nameOf(Target t)
{
    switch (t)
    {
    case Target::keyboard:
        return "keyboard";
    case Target::field:
        return "field";
    case Target::menu:
        return "menu";
    case Target::outside:
        return "outside";
    }
    return "?";
}

class TypingWalk : public UiControllerFixture
{
protected:
    static constexpr int keyCount = 61, baseOffset = -12, width = 1208, height = 104;
    XKeyFeed x;
    unsigned long time = 1000;
    std::vector<std::pair<int, bool>> queued;
    std::unique_ptr<KeyboardView> view;

    // The model.
    Target target = Target::keyboard;
    std::map<char32_t, int> typed; // keys pressed at the keyboard and the notes they hold
    std::optional<int> finger;     // the note under the finger
    std::unique_ptr<MouseGesture> touch;
    int octave = 0; // the typed octave
    int panelOctave = 0;
    std::vector<std::string> steps;

    void buildView()
    {
        view = std::make_unique<KeyboardView>(PanelContext{*controller, main, *standard}, keyCount,
                                              baseOffset, true);
        view->setKeyState(x.keyState());
        view->setSize(width, height);
    }

    void start()
    {
        if (!controller) make();
        controller->setOctave(0);
        controller->onNoteQueued = [this](int midi, bool on) { queued.emplace_back(midi, on); };
        x = XKeyFeed{};
        buildView();
        queued.clear();
        target = Target::keyboard;
        typed.clear();
        finger.reset();
        touch.reset();
        octave = 0;
        panelOctave = 0;
        steps.clear();
    }

    int base() const { return 12 * panelOctave + 48 + baseOffset + 24; }
    static int codeFor(char32_t key) { return codeOf(key); }

    // Every note whose note-ons outnumber its note-offs, or an error when a note went below none
    // or above one.
    std::optional<std::set<int>> sounding(std::string& error) const
    {
        std::map<int, int> balance;
        for (const auto& [note, on] : queued)
        {
            balance[note] += on ? 1 : -1;
            if (balance[note] < 0 || balance[note] > 1)
            {
                error =
                    "note " + std::to_string(note) + (on ? " queued on twice" : " queued off without an on");
                return std::nullopt;
            }
        }
        std::set<int> notes;
        for (const auto& [note, b] : balance)
            if (b == 1) notes.insert(note);
        return notes;
    }

    std::set<int> expected() const
    {
        std::set<int> notes;
        for (const auto& [key, note] : typed)
            notes.insert(note);
        if (finger) notes.insert(*finger);
        return notes;
    }

    void endAllHeld()
    {
        typed.clear();
        finger.reset();
    }

    // ---- Steps ------------------------------------------------------------------------------------
    void press(char32_t key)
    {
        const int code = codeFor(key);
        const bool repeat = x.isServerDown(code);
        steps.push_back(std::string(repeat ? "repeat " : "press ") + static_cast<char>(key) + " (" +
                        nameOf(target) + ")");
        switch (target)
        {
        case Target::keyboard:
            x.deliver(*view, {{true, code, time += 20}});
            if (repeat) return;
            if (const auto use = typing::useOf(key))
            {
                if (use->action == typing::Action::octaveDown || use->action == typing::Action::octaveUp)
                {
                    typed.clear();
                    octave = std::clamp(octave + (use->action == typing::Action::octaveUp ? 1 : -1), -3, 3);
                }
                else if (use->action == typing::Action::note)
                {
                    const int note = base() + 12 * octave + use->semitone;
                    if (note >= 0 && note <= 127) typed[key] = note;
                }
            }
            return;
        case Target::field:
            x.elsewhere(code, true); // the field takes it: nothing goes on to the window
            return;
        case Target::menu:
            x.elsewhere(code, true);
            view->heardElsewhere();
            return;
        case Target::outside:
            x.outside(code, true);
            return;
        }
    }

    void release(char32_t key)
    {
        const int code = codeFor(key);
        steps.push_back(std::string("release ") + static_cast<char>(key) + " (" + nameOf(target) + ")");
        switch (target)
        {
        case Target::keyboard:
            x.deliver(*view, {{false, code, time += 20}});
            break;
        case Target::field:
        case Target::menu:
            x.elsewhere(code, false);
            view->heardElsewhere(); // a release goes on to the window, or reaches the menu
            break;
        case Target::outside:
            x.outside(code, false);
            break;
        }
        typed.erase(key);
    }

    void moveFocus(Target to)
    {
        steps.push_back(std::string("focus ") + nameOf(target) + " -> " + nameOf(to));
        const Target from = target;
        target = to;
        x.focusInApp = to != Target::outside;
        if (to == Target::outside)
        {
            // JUCE takes the focus from the keyboard (its window lost it) or from the field.
            if (from == Target::keyboard || from == Target::menu)
                view->focusLost(juce::Component::focusChangedDirectly);
            view->followKeysAway(); // the focus change every view hears of
            typed.clear();
            return;
        }
        if (from == Target::outside)
        {
            // The window gets the focus back: JUCE gives it to what had it, then reads the server's
            // keys.
            if (to == Target::keyboard || to == Target::menu)
                x.arrive(*view);
            else
                x.arriveElsewhere();
            return;
        }
        if ((from == Target::keyboard || from == Target::menu) && to == Target::field)
            view->focusLost(juce::Component::focusChangedDirectly);
        else if (from == Target::field && to == Target::keyboard)
            x.arrive(*view);
        else if (from == Target::field && to == Target::menu)
            x.arrive(*view); // the keyboard had the focus back, then a menu came up
        view->followKeysAway();
    }

    void fingerDown(float atX)
    {
        steps.push_back("finger down at " + std::to_string(static_cast<int>(atX)));
        touch = std::make_unique<MouseGesture>(*view, juce::Point<float>(atX, 50.0f));
        if (const auto hit = keyboard::keyAt(view->keys(), atX, 50.0))
            if (hit->midi >= 0 && hit->midi <= 127) finger = hit->midi;
    }

    void fingerUp()
    {
        steps.push_back("finger up");
        touch->release();
        touch.reset();
        finger.reset();
    }

    void panelOctaveTo(int v)
    {
        steps.push_back("panel octave " + std::to_string(v));
        controller->setOctave(v);
        view->refresh();
        if (v != panelOctave) endAllHeld(); // the keys moved under the fingers
        panelOctave = v;
    }

    void switchFace()
    {
        steps.push_back("face switched");
        if (touch) touch.reset(); // the view goes, and the finger's press with it
        view.reset();
        buildView();
        endAllHeld();
        octave = 0; // a new keyboard types from its own octave
        if (target == Target::keyboard) x.arrive(*view);
    }

    // One walk; returns the steps up to the first failure, or nothing when it held throughout.
    std::optional<std::string> walk(unsigned seed, int length)
    {
        start();
        std::mt19937 random(seed);
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        static constexpr char32_t keys[] = {U'a', U's', U'd', U'f', U'w', U'k', U';', U'z', U'x', U'c'};
        for (int i = 0; i < length; ++i)
        {
            const int what = pick(100);
            if (what < 35)
                press(keys[pick(std::size(keys))]);
            else if (what < 65)
            {
                std::vector<char32_t> down;
                for (const char32_t k : keys)
                    if (x.isServerDown(codeFor(k))) down.push_back(k);
                if (down.empty()) continue;
                release(down[static_cast<std::size_t>(pick(static_cast<int>(down.size())))]);
            }
            else if (what < 72)
            {
                if (touch)
                    fingerUp();
                else
                    fingerDown(static_cast<float>(pick(width)));
            }
            else if (what < 92)
            {
                static constexpr Target targets[] = {Target::keyboard, Target::field, Target::menu,
                                                     Target::outside};
                const Target to = targets[pick(4)];
                if (to != target) moveFocus(to);
            }
            else if (what < 96)
                panelOctaveTo(pick(3) - 1);
            else
                switchFace();

            std::string error;
            const auto now = sounding(error);
            if (!now) return report(seed, error);
            if (*now != expected())
                return report(seed, "sounding " + list(*now) + ", expected " + list(expected()));
            if (controller->heldNotes() != *now)
                return report(seed, "the controller holds " + list(controller->heldNotes()));
        }
        // Everything let go: nothing sounds.
        for (const char32_t k : keys)
            if (x.isServerDown(codeFor(k)))
            {
                moveFocus(target == Target::outside ? Target::keyboard : target);
                release(k);
            }
        if (touch) fingerUp();
        std::string error;
        const auto now = sounding(error);
        if (!now) return report(seed, error);
        if (!now->empty()) return report(seed, "every key and finger up, still sounding " + list(*now));
        return std::nullopt;
    }

    std::string report(unsigned seed, const std::string& what) const
    {
        std::ostringstream out;
        out << "seed " << seed << ", " << steps.size() << " steps: " << what << "\n";
        for (const auto& step : steps)
            out << "  " << step << "\n";
        return out.str();
    }

    static std::string list(const std::set<int>& notes)
    {
        std::string s = "{";
        for (const int n : notes)
            s += (s.size() > 1 ? " " : "") + std::to_string(n);
        return s + "}";
    }

    void TearDown() override
    {
        touch.reset();
        view.reset();
    }
};
} // namespace

TEST_F(TypingWalk, EveryNoteOnHasOneNoteOffAndKeysFromElsewhereNeverSound)
{
    std::vector<std::string> failures;
    // Seeds that once failed come first: 56 (a key and a finger on one note queued two note-ons)
    // and 308 (a key pressed in another application sounded when the focus came back).
    std::vector<unsigned> seeds = {56, 308};
    for (unsigned s = 1; s <= 400; ++s)
        seeds.push_back(s);
    for (const unsigned seed : seeds)
        if (auto failure = walk(seed, 120)) failures.push_back(std::move(*failure));
    std::sort(failures.begin(), failures.end(),
              [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    EXPECT_TRUE(failures.empty()) << failures.size() << " walks failed; the shortest:\n"
                                  << (failures.empty() ? "" : failures.front());
}
