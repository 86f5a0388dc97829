#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unit/HostParameter.h"

namespace q51::host
{

// The unit's parameters as one flat list, with the three implementor callbacks and the host's
// observers. Install the callbacks before the tree is shared; after that the tree is read-only
// except for the host-observer list (guarded) and the parameters' atomic values.
class ParameterTree
{
public:
    using ValueObserver = std::function<void(const Parameter&, float value, CallerThread caller)>;
    using ValueProvider = std::function<float(const Parameter&)>;
    using StringFromValue = std::function<std::string(const Parameter&, std::optional<float> value)>;
    // Told the address and new value; a host registers one to follow the unit's own changes.
    using HostObserver = std::function<void(std::uint64_t address, float value)>;
    using ObserverToken = const void*;

    explicit ParameterTree(const std::vector<ParameterInfo>& infos);
    ParameterTree(const ParameterTree&) = delete;
    ParameterTree& operator=(const ParameterTree&) = delete;

    const std::vector<std::unique_ptr<Parameter>>& allParameters() const { return parameters_; }
    Parameter* parameter(std::uint64_t address) const; // none when no parameter has it
    Parameter* parameter(std::string_view identifier) const;

    void setImplementorValueObserver(ValueObserver observer) { observer_ = std::move(observer); }
    void setImplementorValueProvider(ValueProvider provider) { provider_ = std::move(provider); }
    void setImplementorStringFromValue(StringFromValue callback) { stringFromValue_ = std::move(callback); }

    // The token doubles as the originator a host passes to Parameter::setValue to skip its echo.
    ObserverToken addObserver(HostObserver observer);
    void removeObserver(ObserverToken token);

private:
    friend class Parameter;

    void valueWasSet(const Parameter& p, float value, const void* originator, CallerThread caller) const;
    std::optional<float> provide(const Parameter& p) const;
    std::string stringFor(const Parameter& p, std::optional<float> value) const;

    std::vector<std::unique_ptr<Parameter>> parameters_;
    ValueObserver observer_;
    ValueProvider provider_;
    StringFromValue stringFromValue_;

    struct HostObserverEntry
    {
        std::shared_ptr<HostObserver> callback;
    };
    mutable std::mutex observersLock_;
    std::vector<HostObserverEntry> observers_;
};

} // namespace q51::host
