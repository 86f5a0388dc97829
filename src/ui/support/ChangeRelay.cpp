#include "ui/support/ChangeRelay.h"

namespace q51
{

ChangeRelay::ChangeRelay(Observable& model, std::function<void()> onChange)
    : onChange_(std::move(onChange)), subscription_(model.subscribe([this] { triggerAsyncUpdate(); }))
{
}

ChangeRelay::~ChangeRelay()
{
    subscription_.reset();
    cancelPendingUpdate();
}

void ChangeRelay::handleAsyncUpdate()
{
    if (onChange_) onChange_();
}

} // namespace q51
