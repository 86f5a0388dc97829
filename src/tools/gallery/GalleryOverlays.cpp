// Pages of the panel's hosting: the three overlays, the patch sheet card, the pattern bar in both
// layouts and the root view in both faces.
#include "Gallery.h"
#include "app/FaceMode.h"
#include "app/ManualMainThread.h"
#include "app/SynthController.h"
#include "core/FactoryPatches.h"
#include "platform/SettingsSuite.h"
#include "ui/overlays/LibraryOverlay.h"
#include "ui/overlays/PatchSheetOverlay.h"
#include "ui/overlays/SaveOverlay.h"
#include "ui/pattern/PatternBar.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/FaceSwitch.h"
#include "ui/support/Palette.h"

namespace q51::gallery
{
namespace
{

// Owns what a view is built over beyond the controller, shows the view over the panel's
// background, and lays it out to fill.
class Holder final : public juce::Component
{
public:
    // The ground colour defaults to the panel's background; the patch sheet card page passes the
    // paper colour instead.
    explicit Holder(SynthController& synth, juce::Colour fill = Palette::background())
        : synth_(synth), fill_(fill)
    {
    }

    // The context refers to the holder's own main thread and settings, so any view built from it
    // depends on members that live exactly as long as the holder.
    PanelContext context() { return {synth_, main_, *settings_}; }
    template <class View> View& hold(std::unique_ptr<View> view, juce::Rectangle<int> inset = {})
    {
        // The reference is taken before the move, because `view` is empty once ownership passes to
        // `view_`.
        auto& v = *view;
        // Holding a second view replaces the first, whose pointer is destroyed here.
        view_ = std::move(view);
        inset_ = inset;
        addAndMakeVisible(v);
        return v;
    }
    void paint(juce::Graphics& g) override { g.fillAll(fill_); }
    // The inset is read as four margins, not as a rectangle: x is the left margin, y the top,
    // width the right and height the bottom. For example, {8, 6, 8, 0} on the 1224×110 wide
    // pattern bar page gives bounds at (8, 6) of 1208×104.
    void resized() override
    {
        // The holder can be laid out before any view is held.
        if (view_ == nullptr) return;
        auto area = getLocalBounds();
        area.removeFromLeft(inset_.getX());
        area.removeFromTop(inset_.getY());
        area.removeFromRight(inset_.getWidth());
        area.removeFromBottom(inset_.getHeight());
        view_->setBounds(area);
    }
    SynthController& synth() { return synth_; }
    // Public so that the face page can hand the same mode to both the content view and the face
    // switch.
    FaceMode face;

private:
    SynthController& synth_;
    juce::Colour fill_;
    // Declared before `view_`, so the main thread and settings are built before any view and
    // destroyed after it.
    ManualMainThread main_;
    std::unique_ptr<SettingsSuite> settings_ = SettingsSuite::openStandard();
    std::unique_ptr<juce::Component> view_;
    juce::Rectangle<int> inset_;
};

// A sound with a sequence and two saved patches, so the pages show filled states.
void populate(SynthController& synth)
{
    // Starts from a copy of the third factory patch and replaces its sixteen-step pattern, tempo
    // and gate.
    Patch p = factoryPatches().patches[2];
    p.pattern = std::vector<std::int64_t>{48, -1, 55, 60, -1, 63, 60, -1, 48, 48, -1, 67, 65, -1, 63, 60};
    p.seqTempo = 0.5;
    p.seqGate = 0.35;
    synth.setPatch(p);
    // Each save takes the name set just before it, so the library lists two patches.
    synth.setSaveName("DUSTY KEYS");
    synth.saveCurrentPatch();
    synth.setSaveName("NIGHT DRIVE BASS");
    synth.saveCurrentPatch();
    // Stores the pattern into slots 0 and 5 and selects step 3, so the bar shows stored slots and
    // a selected step.
    synth.storePatternSlot(0);
    synth.storePatternSlot(5);
    synth.setSeqSelectedStep(3);
}

// The `wide` flag picks the layout. Both pages' heights are 6 more than the bar's height, which
// matches the 6-point top margin given here.
std::unique_ptr<juce::Component> patternBar(GalleryContext& c, bool wide)
{
    populate(c.controller);
    auto holder = std::make_unique<Holder>(c.controller);
    holder->hold(std::make_unique<PatternBar>(holder->context(), wide), {8, 6, 8, 0});
    return holder;
}

// The registration runs during static initialisation. Each entry gives an id, a width, a height
// and a factory, with an optional trailing number.
const bool registered = addGalleryPages({
    {"overlay-save", 800, 420,
     [](GalleryContext& c)
     {
         // The name is set before the overlay is built, so it is in place when the overlay reads
         // the controller.
         c.controller.setSaveName("WARM PAD 2");
         auto holder = std::make_unique<Holder>(c.controller);
         holder->hold(std::make_unique<SaveOverlay>(c.controller));
         // The holder is converted to the base component type that the page factory returns.
         return std::unique_ptr<juce::Component>(std::move(holder));
     }},
    {"overlay-library", 700, 676,
     [](GalleryContext& c)
     {
         populate(c.controller);
         auto holder = std::make_unique<Holder>(c.controller);
         holder->hold(std::make_unique<LibraryOverlay>(holder->context()));
         return std::unique_ptr<juce::Component>(std::move(holder));
     }},
    {"overlay-library-empty-folded", 700, 500,
     [](GalleryContext& c)
     {
         auto holder = std::make_unique<Holder>(c.controller);
         // This is the holder's own settings suite. The folded key is written before the overlay
         // is built, and the controller is left unpopulated.
         auto& settings = holder->context().settings;
         settings.set(LibraryOverlay::foldedKey, SettingsValue(std::string("LEAD,PAD")));
         holder->hold(std::make_unique<LibraryOverlay>(holder->context()));
         return std::unique_ptr<juce::Component>(std::move(holder));
     }},
    {"overlay-sheet", 800, 676,
     [](GalleryContext& c)
     {
         populate(c.controller);
         auto holder = std::make_unique<Holder>(c.controller);
         holder->hold(std::make_unique<PatchSheetOverlay>(c.controller));
         return std::unique_ptr<juce::Component>(std::move(holder));
     }},
    {"patch-sheet-card", 520, 1400,
     [](GalleryContext& c)
     {
         populate(c.controller);
         auto holder = std::make_unique<Holder>(c.controller, Palette::paper());
         // Both callbacks are empty, so the card's actions do nothing on this page.
         holder->hold(std::make_unique<PatchSheetCard>(
             c.controller.patch(), [] {}, [] {}));
         return std::unique_ptr<juce::Component>(std::move(holder));
     },
     1.0f},
    {"pattern-bar-wide", 1224, 6 + 104, [](GalleryContext& c) { return patternBar(c, true); }},
    {"pattern-bar-narrow", 620, 6 + PatternBar::narrowHeight,
     [](GalleryContext& c) { return patternBar(c, false); }},
    {"face-whole-pattern-editor", 1102, 608,
     [](GalleryContext& c)
     {
         populate(c.controller);
         // The pattern editor is turned on before the content view is built.
         c.controller.setShowPatternEditor(true);
         auto holder = std::make_unique<Holder>(c.controller);
         // The content view and the face switch share the holder's `face`, which outlives both of
         // them.
         auto content = std::make_unique<ContentView>(holder->context(), &holder->face);
         struct Root final : juce::Component
         {
             // `content` is declared before `face`, so it is initialised first and `*content` is
             // valid when the switch is built.
             Root(FaceMode& face, std::unique_ptr<ContentView> v)
                 : content(std::move(v)), face(face, *content)
             {
                 // Written as `this->face` because the constructor's parameter shadows the member.
                 addAndMakeVisible(this->face);
             }
             void resized() override { face.setBounds(getLocalBounds()); }
             std::unique_ptr<ContentView> content;
             FaceSwitch face;
         };
         holder->hold(std::make_unique<Root>(holder->face, std::move(content)));
         return std::unique_ptr<juce::Component>(std::move(holder));
     },
     1.0f},
});

} // namespace
} // namespace q51::gallery
