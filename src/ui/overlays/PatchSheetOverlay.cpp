/*
 * Puts the patch sheet card in a scrolling paper panel over the synth panel, and exports the sheet
 * as PNG. The scrim and the card's CLOSE both dismiss by clearing the controller's showSheet flag,
 * and the card's PNG button starts exportImage. refresh() follows the controller's patch, and
 * layoutCard sizes the card to the viewport's width and its laid-out height. Export keeps the
 * patch and card width, asks for a file asynchronously, and renders a fresh card at twice the
 * scale.
 */
#include "ui/overlays/PatchSheetOverlay.h"

#include "app/Notices.h"
#include "app/SynthController.h"
#include "ui/support/HiddenArea.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelText.h"

namespace q51
{

PatchSheetOverlay::PatchSheetOverlay(SynthController& synth)
    : synth_(synth), scrim_([this] { dismiss(); }),
      card_(
          synth.patch(), [this] { exportImage(); }, [this] { dismiss(); })
{
    // The viewport is not given ownership, because card_ is a member of this overlay.
    viewport_.setViewedComponent(&card_, false);
    viewport_.setWantsKeyboardFocus(false); // a press on the sheet leaves the keys with the keyboard
    viewport_.setScrollBarsShown(true, false);
    viewport_.setScrollBarThickness(6);
    viewport_.getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId,
                                               Palette::paperInk().withAlpha(0.35f));
    panel_.addAndMakeVisible(viewport_);
    addAndMakeVisible(scrim_);
    scrim_.setContent(panel_,
                      [](juce::Rectangle<int> space)
                      {
                          // The width is capped at maxPanelWidth, and the height is the space less
                          // panelPadY above and below, never negative.
                          return juce::Rectangle<int>(std::min(maxPanelWidth, space.getWidth()),
                                                      std::max(space.getHeight() - 2 * panelPadY, 0));
                      });
}

PatchSheetOverlay::~PatchSheetOverlay() = default;

void PatchSheetOverlay::refresh()
{
    // Any change of the panel comes here (each note played among them); only the patch shows.
    if (card_.patch() == synth_.patch()) return;
    card_.setPatch(synth_.patch());
    layoutCard();
}

juce::RectangleList<int> PatchSheetOverlay::hiddenUnder() const
{
    return HiddenArea::underRoundedPanel(getLocalArea(&panel_, panel_.getLocalBounds()), cornerRadius);
}

void PatchSheetOverlay::dismiss()
{
    synth_.setShowSheet(false);
}

void PatchSheetOverlay::resized()
{
    scrim_.setBounds(getLocalBounds());
    viewport_.setBounds(panel_.getLocalBounds());
    // Runs after the viewport is sized, since the card's width is taken from it.
    layoutCard();
}

void PatchSheetOverlay::layoutCard()
{
    const int width = viewport_.getMaximumVisibleWidth();
    card_.setSize(width, card_.heightForWidth(width));
    // The scroll bar appears only when the card is taller: lay out again for the width left.
    if (viewport_.getMaximumVisibleWidth() != width)
    {
        const int narrower = viewport_.getMaximumVisibleWidth();
        card_.setSize(narrower, card_.heightForWidth(narrower));
    }
}

void PatchSheetOverlay::Panel::paint(juce::Graphics& g)
{
    // The paper fill under the card; the card paints no background of its own, so this shows
    // through.
    g.setColour(Palette::paper());
    g.fillRoundedRectangle(getLocalBounds().toFloat(), cornerRadius);
}

juce::Image PatchSheetOverlay::renderImage(const Patch& patch, int width)
{
    // This card is made without actions, so it has no buttons and its title takes the full width.
    PatchSheetCard card(patch);
    card.setSize(width, card.heightForWidth(width));
    // The image is twice the card's size in pixels, transparent, then filled with paper and scaled
    // by 2. For example, a 380 × 900 card gives 760 × 1800 pixels.
    juce::Image image(juce::Image::ARGB, width * 2, card.getHeight() * 2, true);
    juce::Graphics g(image);
    g.fillAll(Palette::paper());
    g.addTransform(juce::AffineTransform::scale(2.0f));
    card.paintEntireComponent(g, false);
    return image;
}

bool PatchSheetOverlay::writePng(const Patch& patch, int width, const juce::File& file)
{
    const auto image = renderImage(patch, width);
    // Writing to "<name>.part" and then moving it means a failed write leaves any existing file at
    // the chosen name untouched. The inner scope closes the stream before the move.
    const auto temp = file.getSiblingFile(file.getFileName() + ".part");
    {
        juce::FileOutputStream out(temp);
        if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, out)) return false;
        out.flush();
        if (out.getStatus().failed()) return false;
    }
    return temp.moveFileTo(file);
}

void PatchSheetOverlay::exportImage()
{
    const auto name = juce::File::createLegalFileName(juce::String::fromUTF8(synth_.patch().name.c_str()));
    auto folder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    // Falls back to the home folder when there is no documents folder.
    if (!folder.isDirectory()) folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    chooser_ = std::make_unique<juce::FileChooser>("Save the patch sheet as PNG",
                                                   folder.getChildFile(name + " PATCH SHEET.png"), "*.png");
    // Taken now, so what is written is the sheet as it was when export was pressed.
    const Patch patch = synth_.patch();
    const int width = card_.getWidth();
    // The chooser belongs to this overlay: closing the overlay ends it, and then nothing is written.
    chooser_->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::warnAboutOverwriting,
                          [patch, width, self = juce::Component::SafePointer<PatchSheetOverlay>(this)](
                              const juce::FileChooser& chooser)
                          {
                              auto file = chooser.getResult();
                              // A cancelled chooser gives an empty File, and then nothing is
                              // written.
                              if (file == juce::File()) return;
                              // Adds the extension when the user left it out: "Bass" becomes
                              // "Bass.png".
                              if (!file.hasFileExtension("png")) file = file.withFileExtension("png");
                              if (!writePng(patch, width, file))
                                  // Drawn in the panel's look when the overlay is still there.
                                  juce::AlertWindow::showAsync(
                                      juce::MessageBoxOptions()
                                          .withIconType(juce::MessageBoxIconType::WarningIcon)
                                          .withTitle(juceString(noticeText(Notice::pngNotSavedTitle)))
                                          .withMessage(juceString(noticeText(
                                              Notice::pngNotSaved, {file.getFullPathName().toStdString()})))
                                          .withButton("OK")
                                          .withAssociatedComponent(self.getComponent()),
                                      nullptr);
                          });
}

} // namespace q51
