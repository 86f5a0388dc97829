/*
 * Owns the unit's parameters and finds them by address or identifier with a linear scan, where the
 * first match wins. Each set value goes to the implementor observer and, except on the audio
 * thread, to every host observer but the one that set it. Value and string requests use the
 * implementor callbacks when they are installed, and otherwise fall back to none or to the
 * parameter's value strings.
 */
#include "unit/HostParameterTree.h"

#include <algorithm>
#include <cmath>

namespace q51::host
{

ParameterTree::ParameterTree(const std::vector<ParameterInfo>& infos)
{
    parameters_.reserve(infos.size());
    for (const auto& info : infos)
        parameters_.push_back(std::make_unique<Parameter>(info, *this));
}

Parameter* ParameterTree::parameter(std::uint64_t address) const
{
    for (const auto& p : parameters_)
        if (p->address() == address) return p.get();
    return nullptr;
}

Parameter* ParameterTree::parameter(std::string_view identifier) const
{
    for (const auto& p : parameters_)
        if (p->identifier() == identifier) return p.get();
    return nullptr;
}

ParameterTree::ObserverToken ParameterTree::addObserver(HostObserver observer)
{
    auto callback = std::make_shared<HostObserver>(std::move(observer));
    // The token is the heap address of the callback, which stays stable while the entry lives, so
    // it identifies the entry for removal and matches the originator in valueWasSet.
    ObserverToken token = callback.get();
    std::lock_guard lock(observersLock_);
    observers_.push_back({std::move(callback)});
    return token;
}

void ParameterTree::removeObserver(ObserverToken token)
{
    std::lock_guard lock(observersLock_);
    std::erase_if(observers_, [token](const HostObserverEntry& e) { return e.callback.get() == token; });
}

void ParameterTree::valueWasSet(const Parameter& p, float value, const void* originator,
                                CallerThread caller) const
{
    if (observer_) observer_(p, value, caller);
    // The audio thread may not lock or allocate; the host that set a value there knows it already.
    if (caller == CallerThread::audio) return;
    // Copying the shared pointers under the lock keeps each callback alive even if it is removed
    // while it is being called.
    std::vector<std::shared_ptr<HostObserver>> targets;
    {
        std::lock_guard lock(observersLock_);
        for (const auto& e : observers_)
            if (e.callback.get() != originator) targets.push_back(e.callback);
    }
    // Called outside the lock so an observer may add or remove observers.
    for (const auto& t : targets)
        (*t)(p.address(), value);
}

std::optional<float> ParameterTree::provide(const Parameter& p) const
{
    if (!provider_) return std::nullopt;
    return provider_(p);
}

std::string ParameterTree::stringFor(const Parameter& p, std::optional<float> value) const
{
    if (stringFromValue_) return stringFromValue_(p, value);
    const float v = value.value_or(p.value());
    const auto& strings = p.valueStrings();
    if (!strings.empty() && std::isfinite(v))
    {
        const float last = float(strings.size() - 1);
        // With three strings, 1.6 clamps to 1.6 and rounds to index 2, while -1 clamps to index 0;
        // a non-finite value falls through to the number.
        return strings[std::size_t(std::lround(std::clamp(v, 0.0f, last)))];
    }
    return std::to_string(v);
}

} // namespace q51::host
