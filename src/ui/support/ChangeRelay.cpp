/*
 * Coalesces a model's broadcasts into one later callback through JUCE's AsyncUpdater; flush runs
 * it early.
 */
#include "ui/support/ChangeRelay.h"

#include "ui/support/XEventDrain.h"

namespace q51
{

ChangeRelay::ChangeRelay(Observable& model, std::function<void()> onChange)
    : onChange_(std::move(onChange)), subscription_(model.subscribe([this] { triggerAsyncUpdate(); }))
{
}

ChangeRelay::~ChangeRelay()
{
    // Unsubscribing first stops new triggers before the pending one is cancelled.
    subscription_.reset();
    cancelPendingUpdate();
}

void ChangeRelay::flush()
{
    if (!isUpdatePending()) return;
    cancelPendingUpdate();
    if (onChange_) onChange_();
}

void ChangeRelay::handleAsyncUpdate()
{
    // A weak copy shows whether handing on input destroyed this relay, in which case nothing more
    // is touched.
    const std::weak_ptr<bool> alive = alive_;
    XEventDrain::handOnArrivedInput();
    if (alive.expired()) return;
    if (onChange_) onChange_();
}

} // namespace q51
