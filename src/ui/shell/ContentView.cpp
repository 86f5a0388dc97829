#include "ui/shell/ContentView.h"

#include "app/LayPattern.h"
#include "app/MainThread.h"
#include "app/OstrelPatternFile.h"
#include "app/SynthController.h"
#include "ui/keyboard/KeyboardView.h"
#include "ui/manual/UserManualView.h"
#include "ui/overlays/LibraryOverlay.h"
#include "ui/overlays/PanelNotice.h"
#include "ui/overlays/PatchSheetOverlay.h"
#include "ui/overlays/SaveOverlay.h"
#include "ui/partface/PartFace.h"
#include "ui/pattern/PatternBar.h"
#include "ui/shell/PanelHeader.h"
#include "ui/shell/WholeFace.h"
#include "ui/shell/WholeFaceLayout.h"
#include "ui/support/Palette.h"
#include "ui/support/ShownOnScreen.h"

namespace q51
{

ContentView::ContentView(const PanelContext& context, FaceMode* containerFace)
    : context_(context), menu_(context.synth, containerFace, [this] { chooseAndImportPattern(); }),
      notice_(std::make_unique<PanelNotice>(context.main)), relay_(context.synth.changes, [this] { sync(); })
{
    setLookAndFeel(&look_);
    setWantsKeyboardFocus(true);
    buildFace();
    addChildComponent(*notice_);
    // Presses on the panel's background come here (long press); right clicks on its controls
    // reach the menu through the listener.
    addMouseListener(&popupListener_, true);
    juce::Desktop::getInstance().addFocusChangeListener(this);
    sync();
}

ContentView::~ContentView()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    removeMouseListener(&popupListener_);
    setLookAndFeel(nullptr);
}

bool ContentView::focusIsIdle() const
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused == nullptr || focused == this || focused->isParentOf(this);
}

void ContentView::globalFocusChanged(juce::Component*)
{
    // An overlay, sheet, menu or chooser that had the focus went away (or a press on the panel
    // took it): it goes back home. With the save dialog up a press elsewhere keeps it there.
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || (focusIsIdle() && !save_)) returnFocus();
}

void ContentView::returnFocus()
{
    if (!shownOnScreen(*this)) return;
    if (save_)
        save_->focusName();
    else if (manualSheet_)
    {
        if (shownOnScreen(*manualSheet_) && !manualSheet_->hasKeyboardFocus(true))
            manualSheet_->grabKeyboardFocus();
    }
    else if (whole_)
        whole_->keyboard().claimFocus();
}

void ContentView::setPartFace(bool part)
{
    if (part == partFace_) return;
    partFace_ = part;
    menu_.setOffersPatternEditor(!part);
    buildFace();
    sync();
    resized();
}

void ContentView::buildFace()
{
    if (patternBar_ && whole_) whole_->setPatternBar(nullptr, 0);
    patternBar_.reset();
    whole_.reset();
    part_.reset();
    juce::Component* face = nullptr;
    if (partFace_)
        face = (part_ = std::make_unique<PartFace>(context_)).get();
    else
        face = (whole_ = std::make_unique<WholeFace>(context_,
                                                     [this]
                                                     {
                                                         if (!anyOverlay()) menu_.show(*this);
                                                     }))
                   .get();
    // Presses on the face's background fall through to this view (the long press for the menu).
    face->setInterceptsMouseClicks(false, true);
    addAndMakeVisible(*face);
    // Nothing behind the field manual takes the focus while it is up.
    if (whole_) whole_->keyboard().setFocusGate([this] { return manualSheet_ == nullptr; });
    face->toBack();
    face->setBounds(getLocalBounds());
}

int ContentView::wholeFaceHeight() const
{
    if (partFace_ || !context_.synth.showPatternEditor()) return wholeHeight;
    return wholeHeight + static_cast<int>(wholeface::gapAbove) + PatternBar::heightFor(true);
}

bool ContentView::inHeader(const juce::Component* c) const
{
    if (!whole_ || c == nullptr) return false;
    auto& header = whole_->header();
    return c == &header || header.isParentOf(c);
}

void ContentView::placePatternBar()
{
    if (!whole_) return;
    if (!patternBar_)
    {
        whole_->setPatternBar(nullptr, 0);
        return;
    }
    const bool wide = getWidth() > getHeight();
    patternBar_->setWide(wide);
    whole_->setPatternBar(patternBar_.get(), PatternBar::heightFor(wide));
}

void ContentView::sync()
{
    auto& synth = context_.synth;
    bool changedLayout = false;

    const bool wantBar = synth.showPatternEditor() && !partFace_;
    if (wantBar != (patternBar_ != nullptr))
    {
        if (wantBar)
            patternBar_ = std::make_unique<PatternBar>(context_, getWidth() > getHeight());
        else
        {
            if (whole_) whole_->setPatternBar(nullptr, 0);
            patternBar_.reset();
        }
        changedLayout = true;
    }
    if (patternBar_) patternBar_->refresh();

    // Overlays, bottom to top: patch sheet, library, save. Each is made afresh when shown.
    bool closed = false;
    const auto follow = [&](auto& overlay, bool wanted, auto make)
    {
        if (wanted == (overlay != nullptr)) return;
        if (wanted)
        {
            overlay = make();
            addAndMakeVisible(*overlay);
        }
        else
        {
            overlay.reset();
            closed = true;
        }
        changedLayout = true;
    };
    follow(sheet_, synth.showSheet(), [&] { return std::make_unique<PatchSheetOverlay>(synth); });
    follow(library_, synth.showLibrary(),
           [&] { return std::make_unique<LibraryOverlay>(synth, context_.settings); });
    follow(save_, synth.showSave(), [&] { return std::make_unique<SaveOverlay>(synth); });
    for (juce::Component* c :
         {static_cast<juce::Component*>(sheet_.get()), static_cast<juce::Component*>(library_.get()),
          static_cast<juce::Component*>(save_.get()), static_cast<juce::Component*>(notice_.get())})
        if (c != nullptr) c->toFront(false);

    // Only the whole face presents the field manual.
    const bool manualWasUp = manualSheet_ != nullptr;
    if (partFace_)
        manualSheet_.reset();
    else
        UserManualSheet::follow(getParentComponent() != nullptr ? *getParentComponent() : *this, synth,
                                manualSheet_);
    closed = closed || (manualWasUp && manualSheet_ == nullptr);
    // Whatever went away, the focus it held (or left idle) comes back at once.
    if (closed && focusIsIdle()) returnFocus();

    if (sheet_) sheet_->refresh();
    if (library_) library_->refresh();
    if (save_) save_->refresh();
    if (changedLayout) resized();
    if (wholeFaceHeight() != laidWholeHeight_)
    {
        laidWholeHeight_ = wholeFaceHeight();
        if (onWholeFaceHeightChanged) onWholeFaceHeightChanged();
    }
}

void ContentView::paint(juce::Graphics& g)
{
    g.fillAll(Palette::background());
}

void ContentView::resized()
{
    // The whole face places the pattern bar between its front panel and its keyboard.
    placePatternBar();
    if (whole_) whole_->setBounds(getLocalBounds());
    if (part_) part_->setBounds(getLocalBounds());
    for (auto* overlay :
         {static_cast<juce::Component*>(sheet_.get()), static_cast<juce::Component*>(library_.get()),
          static_cast<juce::Component*>(save_.get())})
        if (overlay != nullptr) overlay->setBounds(getLocalBounds());
    if (notice_->isVisible())
        notice_->setBounds(getLocalBounds()
                               .withSizeKeepingCentre(notice_->naturalWidth(), PanelNotice::naturalHeight())
                               .withY(noticeTop));
}

bool ContentView::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0) ||
        key == juce::KeyPress('S', juce::ModifierKeys::commandModifier, 0))
    {
        // Already open: the name being typed stays.
        if (!context_.synth.showSave()) PanelMenu::openSave(context_.synth);
        return true;
    }
    return false;
}

void ContentView::PopupListener::mouseDown(const juce::MouseEvent& e)
{
    // The view's own presses arrive through its mouseDown.
    if (e.eventComponent != &view && e.mods.isPopupMenu() && !view.anyOverlay() &&
        !view.inHeader(e.eventComponent))
        view.menu_.show(view);
}

void ContentView::mouseDown(const juce::MouseEvent& e)
{
    pressTimer_.reset();
    if (shownOnScreen(*this)) grabKeyboardFocus(); // so that Ctrl+S reaches the panel
    if (anyOverlay()) return;
    if (e.mods.isPopupMenu())
    {
        menu_.show(*this);
        return;
    }
    pressAt_ = e.getPosition();
    pressTimer_ = context_.main.startTimer(longPress,
                                           [this]
                                           {
                                               if (pressTimer_ == nullptr) return;
                                               // Stopped before the menu runs: it may outlive this press.
                                               context_.main.post(
                                                   [self = juce::Component::SafePointer<ContentView>(this)]
                                                   {
                                                       if (self == nullptr || self->pressTimer_ == nullptr)
                                                           return;
                                                       self->pressTimer_.reset();
                                                       self->menu_.show(*self);
                                                   });
                                           });
}

void ContentView::mouseDrag(const juce::MouseEvent& e)
{
    if (pressTimer_ && e.getPosition().getDistanceFrom(pressAt_) > longPressSlop) pressTimer_.reset();
}

void ContentView::mouseUp(const juce::MouseEvent&)
{
    pressTimer_.reset();
}

bool ContentView::isInterestedInFileDrag(const juce::StringArray& files)
{
    for (const auto& path : files)
        if (juce::File(path).hasFileExtension("mid;midi;smf")) return true;
    return false;
}

void ContentView::filesDropped(const juce::StringArray& files, int, int)
{
    for (const auto& path : files)
        if (juce::File(path).hasFileExtension("mid;midi;smf"))
        {
            importPatternFile(juce::File(path));
            return;
        }
}

void ContentView::importPatternFile(const juce::File& file)
{
    auto& synth = context_.synth;
    juce::MemoryBlock bytes;
    const bool readable =
        file.existsAsFile() && file.getSize() <= maxPatternFileBytes && file.loadFileAsData(bytes);
    std::optional<std::string> slot;
    if (readable)
        slot = layPattern(synth, {static_cast<const std::uint8_t*>(bytes.getData()), bytes.getSize()}, 0);
    if (slot)
    {
        notice_->show("PATTERN IN " + juce::String(*slot));
        return;
    }
    if (!readable)
        notice_->show("COULD NOT READ THAT FILE");
    else if (!OstrelPatternFile::read({static_cast<const std::uint8_t*>(bytes.getData()), bytes.getSize()}))
        notice_->show("NOT A MIDI FILE");
    else if (synth.patterns().filledSlots(SynthController::part).size() >= 8)
        notice_->show("NO SLOT FILLED: ALL 8 PATTERN SLOTS HOLD PATTERNS");
    else
        notice_->show("NO SLOT FILLED: NO NOTES IN THAT FILE");
}

void ContentView::chooseAndImportPattern()
{
    auto folder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    if (!folder.isDirectory()) folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    chooser_ = std::make_unique<juce::FileChooser>("Import a pattern (Standard MIDI File)", folder,
                                                   "*.mid;*.midi;*.smf");
    // The chooser belongs to this view: when the view goes, so does the request.
    chooser_->launchAsync(
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [self = juce::Component::SafePointer<ContentView>(this)](const juce::FileChooser& chooser)
        {
            const auto file = chooser.getResult();
            if (self != nullptr && file != juce::File()) self->importPatternFile(file);
        });
}

} // namespace q51
