#include "ui/shell/ContentView.h"

#include "app/MainThread.h"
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
#include "ui/shell/PatternFileImport.h"
#include "ui/shell/WholeFace.h"
#include "ui/shell/WholeFaceLayout.h"
#include "ui/support/Palette.h"
#include "ui/support/ShownOnScreen.h"
#include "ui/support/WindowFocus.h"

namespace q51
{

ContentView::ContentView(const PanelContext& context, FaceMode* containerFace)
    : context_(context), menu_(context.synth, containerFace, [this] { import_->chooseAndImport(); }),
      notice_(std::make_unique<PanelNotice>(context.main)),
      import_(std::make_unique<PatternFileImport>(context.synth, *notice_)),
      press_(context.main, longPress, [this] { menu_.show(*this); }),
      relay_(context.synth.changes, [this] { sync(); })
{
    setLookAndFeel(&look_.look());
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

bool ContentView::focusIsMisplaced() const
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto inside = [focused](const juce::Component& c)
    { return focused == &c || c.isParentOf(focused); };
    if (save_) return !inside(*save_);
    if (manualSheet_) return !inside(*manualSheet_);
    return focused == nullptr || focused == this || focused->isParentOf(this);
}

bool ContentView::keyboardTypes() const
{
    return whole_ != nullptr && whole_->keyboard().typing();
}

void ContentView::followKeyboardTyping()
{
    // JUCE gives a press's key focus to the nearest enclosing view that wants it. While the
    // keyboard takes typing this view wants none, so a press on the panel leaves the focus with the
    // keyboard; otherwise it takes it, so that Ctrl+S and Escape reach the panel.
    setWantsKeyboardFocus(!keyboardTypes());
}

void ContentView::globalFocusChanged(juce::Component*)
{
    // An overlay, sheet, menu or chooser that had the focus went away, or the window, given the
    // focus back, handed it to what held it before the dialog or the manual came up: it goes
    // where it belongs. When another application took the focus, returnFocus leaves it there.
    if (focusIsMisplaced()) returnFocus();
}

void ContentView::returnFocus()
{
    if (!shownOnScreen(*this) || !mayMoveKeyFocus(*this)) return;
    if (save_)
        save_->focusName();
    else if (manualSheet_)
    {
        if (!manualSheet_->hasKeyboardFocus(true)) takeKeyFocusIfAllowed(*manualSheet_);
    }
    else if (keyboardTypes())
        whole_->keyboard().claimFocus();
    else if (!hasKeyboardFocus(true))
        grabKeyboardFocus();
}

bool ContentView::closeTopOverlay()
{
    auto& synth = context_.synth;
    if (manualSheet_)
        synth.setShowManual(false);
    else if (save_)
        synth.setShowSave(false);
    else if (library_)
        synth.setShowLibrary(false);
    else if (sheet_)
        synth.setShowSheet(false);
    else
        return false;
    return true;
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
    hidden_.reset();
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
    if (whole_)
    {
        // Nothing behind the field manual takes the focus while it is up.
        whole_->keyboard().setFocusGate([this] { return manualSheet_ == nullptr; });
        whole_->keyboard().onTypingChanged = [this] { followKeyboardTyping(); };
    }
    followKeyboardTyping();
    face->toBack();
    face->setBounds(getLocalBounds());
    hidden_ = std::make_unique<HiddenArea>(*face);
    hideUnderOverlays();
}

void ContentView::hideUnderOverlays()
{
    if (!hidden_) return;
    hidden_->uncover();
    const auto cover = [this](auto* over)
    {
        if (over != nullptr) hidden_->cover(*over, [over] { return over->hiddenUnder(); });
    };
    cover(sheet_.get());
    cover(library_.get());
    cover(save_.get());
    cover(manualSheet_.get());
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

    // A store that did not reach the disk (or settings found damaged) is told once, here.
    if (synth.storageNotice()) notice_->show(juce::String::fromUTF8(synth.takeStorageNotice()->c_str()));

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
    bool closed = false, opened = false;
    const auto follow = [&](auto& overlay, bool wanted, auto make)
    {
        if (wanted == (overlay != nullptr)) return;
        if (wanted)
        {
            overlay = make();
            addAndMakeVisible(*overlay);
            opened = true;
        }
        else
        {
            overlay.reset();
            closed = true;
        }
        changedLayout = true;
    };
    follow(sheet_, synth.showSheet(), [&] { return std::make_unique<PatchSheetOverlay>(synth); });
    follow(library_, synth.showLibrary(), [&] { return std::make_unique<LibraryOverlay>(context_); });
    follow(save_, synth.showSave(), [&] { return std::make_unique<SaveOverlay>(synth); });
    // Only a new overlay is out of order. Moving one that is in place still repaints the whole
    // window behind it, so a note played behind an overlay would paint everything.
    if (opened)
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
    if (opened || closed || manualWasUp != (manualSheet_ != nullptr)) hideUnderOverlays();
    // Whatever went away, the focus it held (or left idle) comes back at once.
    if (closed && focusIsMisplaced()) returnFocus();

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
    if (key == juce::KeyPress::escapeKey) return closeTopOverlay();
    if (key == juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0) ||
        key == juce::KeyPress('S', juce::ModifierKeys::commandModifier, 0))
    {
        // Already open: the name being typed stays. The manual lies over the whole panel, so a
        // dialog opened under it could be neither seen nor closed.
        if (!context_.synth.showSave() && !manualSheet_) PanelMenu::openSave(context_.synth);
        return true;
    }
    return false;
}

void ContentView::PopupListener::mouseDown(const juce::MouseEvent& e)
{
    // The view's own presses arrive through its mouseDown; a press on the menu's shield only
    // dismisses the menu.
    if (e.eventComponent != &view && e.eventComponent != &view.menu_.shield() && e.mods.isPopupMenu() &&
        !view.anyOverlay() && !view.inHeader(e.eventComponent))
        view.menu_.show(view);
}

void ContentView::mouseDown(const juce::MouseEvent& e)
{
    press_.cancel();
    if (anyOverlay()) return;
    if (e.mods.isPopupMenu())
    {
        menu_.show(*this);
        return;
    }
    press_.press(e.position);
}

void ContentView::mouseDrag(const juce::MouseEvent& e)
{
    press_.drag(e.position);
}

void ContentView::mouseUp(const juce::MouseEvent&)
{
    press_.cancel();
}

bool ContentView::isInterestedInFileDrag(const juce::StringArray& files)
{
    for (const auto& path : files)
        if (PatternFileImport::isPatternFile(juce::File(path))) return true;
    return false;
}

void ContentView::filesDropped(const juce::StringArray& files, int, int)
{
    for (const auto& path : files)
        if (PatternFileImport::isPatternFile(juce::File(path)))
        {
            import_->importFile(juce::File(path));
            return;
        }
}

void ContentView::importPatternFile(const juce::File& file)
{
    import_->importFile(file);
}

} // namespace q51
