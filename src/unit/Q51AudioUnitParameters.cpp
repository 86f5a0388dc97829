#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/ParamTable.h"
#include "unit/Q51AudioUnit.h"

namespace q51
{
namespace
{
constexpr double unchangedWithin = 1e-6;

host::ParameterInfo specFor(const ParamTable::Def& def)
{
    using host::ParameterFlags;
    host::ParameterInfo info;
    info.address = std::uint64_t(def.address);
    info.identifier = std::string(def.id);
    info.name = std::string(def.name);
    info.minimum = 0.0f;
    if (def.isSwitch())
    {
        info.maximum = float(def.options.size() - 1);
        info.unit = host::ParameterUnit::indexed;
        info.flags = ParameterFlags::readable | ParameterFlags::writable;
        for (auto option : def.options)
            info.valueStrings.emplace_back(option);
    }
    else
    {
        info.maximum = 1.0f;
        info.unit = host::ParameterUnit::generic;
        info.flags = ParameterFlags::readable | ParameterFlags::writable | ParameterFlags::canRamp;
    }
    return info;
}

// Shown for a value that is not a number or is infinite.
constexpr const char* nonFiniteText = "--";
} // namespace

void Q51AudioUnit::buildParameterTree()
{
    std::vector<host::ParameterInfo> infos;
    for (const auto& def : ParamTable::all())
        infos.push_back(specFor(def));
    auto tree = std::make_shared<host::ParameterTree>(infos);

    // The engine hears every value at once. Off the audio thread the value is also stored in the
    // patch; on it, the value waits in `pending` and is stored shortly after on another thread, so
    // the audio thread never takes the patch lock or runs the patch-applied callback.
    tree->setImplementorValueObserver(
        [state = state_, pending = pending_, weak = weak_from_this()](const host::Parameter& p, float value,
                                                                      host::CallerThread caller)
        {
            state->engine->setParameter(p.address(), value);
            if (caller == host::CallerThread::audio)
            {
                pending->post(p.address(), value);
                return;
            }
            if (auto unit = weak.lock()) unit->storeParameter(p.address(), value);
        });
    tree->setImplementorValueProvider(
        [weak = weak_from_this()](const host::Parameter& p)
        {
            auto unit = weak.lock();
            return unit ? unit->provideParameter(p.address()) : 0.0f;
        });
    tree->setImplementorStringFromValue(
        [weak = weak_from_this()](const host::Parameter& p, std::optional<float> value)
        {
            auto unit = weak.lock();
            return unit ? unit->parameterString(p, value) : std::string();
        });
    setParameterTree(std::move(tree));
}

void Q51AudioUnit::storeParameter(std::uint64_t address, float value)
{
    const auto def = ParamTable::def(int(address));
    if (address >= std::uint64_t(ParamTable::count) || !def) return;
    Patch changed;
    {
        // Read, compare and write in one locked section, so two parameters set at once from two
        // threads can't undo each other.
        std::lock_guard lock(patchLock_);
        // This value is newer than one the audio thread left waiting: that one must not follow it.
        pending_->discard(address);
        if (std::abs(patch_.value(def->id) - double(value)) <= unchangedWithin) return;
        patch_.setValue(def->id, double(value));
        unread_.reset();
        changed = patch_;
    }
    hostDroveState_.store(true, std::memory_order_relaxed);
    patchApplied(changed, PatchOrigin::parameter);
}

void Q51AudioUnit::syncPendingParameters()
{
    bool moved = false;
    Patch changed;
    {
        // Taken under the lock: a reader that no longer finds a value waiting then waits for it to
        // be stored instead of reading the patch's older value.
        std::lock_guard lock(patchLock_);
        std::uint64_t bits = pending_->take();
        for (std::uint64_t address = 0; bits; ++address, bits >>= 1)
        {
            const auto def = ParamTable::def(int(address));
            if (!(bits & 1) || !def) continue;
            const float value = pending_->value(address);
            if (std::abs(patch_.value(def->id) - double(value)) <= unchangedWithin) continue;
            patch_.setValue(def->id, double(value));
            moved = true;
        }
        if (moved)
        {
            unread_.reset();
            changed = patch_;
        }
    }
    if (!moved) return;
    hostDroveState_.store(true, std::memory_order_relaxed);
    patchApplied(changed, PatchOrigin::parameter);
}

float Q51AudioUnit::provideParameter(std::uint64_t address) const
{
    const auto def = ParamTable::def(int(address));
    if (address >= std::uint64_t(ParamTable::count) || !def) return 0.0f;
    // A value set on the audio thread and not yet stored is already the parameter's value.
    if (auto waiting = pending_->peek(address)) return *waiting;
    // The one field, read under the lock: hosts read every parameter often, and a copy of the
    // patch would copy its name, pattern and sample name each time.
    std::lock_guard lock(patchLock_);
    return float(patch_.value(def->id));
}

std::string Q51AudioUnit::parameterString(const host::Parameter& p, std::optional<float> value) const
{
    const double v = value ? double(*value) : double(p.value());
    if (!std::isfinite(v)) return nonFiniteText;
    const auto def =
        p.address() < std::uint64_t(ParamTable::count) ? ParamTable::def(int(p.address())) : std::nullopt;
    if (def && def->isSwitch())
    {
        const double last = double(def->options.size() - 1);
        const double index = std::round(std::clamp(v, 0.0, last)); // halves away from zero
        return std::string(def->options[std::size_t(index)]);
    }
    // Percent of the range, no unit sign: 0.55 shows "55".
    const double percent = std::round(v * 100.0) + 0.0; // + 0.0 turns -0 into 0
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", percent);
    return text;
}

void Q51AudioUnit::pushParameterValues()
{
    auto tree = parameterTree();
    if (!tree) return;
    const Patch patch = currentPatch();
    for (const auto& def : ParamTable::all())
        if (auto* parameter = tree->parameter(std::uint64_t(def.address)))
        {
            // Only what moved: a host records every value it is told of as automation, and one it
            // set itself must not come back to it.
            const float value = float(patch.value(def.id));
            if (parameter->lastSetValue() != value) parameter->setValue(value);
        }
}

} // namespace q51
