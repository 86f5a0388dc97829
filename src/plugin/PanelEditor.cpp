/*
 * Builds the instrument's window around the view controller's panel. The constructor loads the
 * view first. If a controller then exists, it builds the content and wraps it in the face switch,
 * which fills the editor on every resize. It then sets the size limits, adds key forwarding only
 * inside a host, and always adds the minimum-size hints.
 */
#include "plugin/PanelEditor.h"

#include "app/Q51AUViewController.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/FaceSwitch.h"
#include "ui/support/KeysToHost.h"
#include "ui/support/WindowSizeHints.h"
#include "unit/SharedDefaults.h"

namespace q51
{

PanelEditor::PanelEditor(juce::AudioProcessor& processor, Q51AUViewController& viewController,
                         bool containerApp)
    : juce::AudioProcessorEditor(processor), viewController_(viewController), containerApp_(containerApp)
{
    setOpaque(true);
    // Must come before controller(): loading the panel is what makes the controller; without one
    // no views are built.
    viewController_.viewDidLoad();
    if (auto* controller = viewController_.controller())
    {
        content_ = std::make_unique<ContentView>(
            PanelContext{*controller, viewController_.mainThread(), standardDefaults()},
            containerApp ? &viewController_.face() : nullptr);
        root_ = std::make_unique<FaceSwitch>(viewController_.face(), *content_);
        addAndMakeVisible(*root_);
    }
    setResizable(true, true);
    setResizeLimits(ContentView::smallestWidth, ContentView::smallestHeight, 4096, 4096);
    setSize(Q51AUViewController::preferredWidth, Q51AUViewController::preferredHeight);
    if (!containerApp) keysToHost_ = std::make_unique<KeysToHost>(*this);
    sizeHints_ = std::make_unique<MinimumSizeHints>(
        *this, juce::Point<int>(ContentView::smallestWidth, ContentView::smallestHeight));
}

PanelEditor::~PanelEditor()
{
    // Helpers built on *this go first, then root_ before content_, because root_ was built holding
    // a reference to *content_.
    keysToHost_.reset();
    sizeHints_.reset();
    root_.reset();
    content_.reset();
}

void PanelEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void PanelEditor::paintOverChildren(juce::Graphics&)
{
    // Called on every paint, also where the face covers this view (paint() is then skipped).
    if (sizeHints_) sizeHints_->contentPainted();
}

bool PanelEditor::keyPressed(const juce::KeyPress& key)
{
    // With no content built, the key is reported as not handled.
    return content_ != nullptr && content_->keyPressed(key);
}

void PanelEditor::parentHierarchyChanged()
{
    auto* window = getTopLevelComponent();
    // Nothing to do inside a host, or while the editor is still its own top-level component with
    // no window around it.
    if (!containerApp_ || window == this) return;
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child))
        {
            button->setWantsKeyboardFocus(false);
            button->setMouseClickGrabsKeyboardFocus(false);
        }
}

void PanelEditor::resized()
{
    if (root_) root_->setBounds(getLocalBounds());
}

} // namespace q51
