#include "unit/HostParameter.h"

#include <cmath>

#include "unit/HostParameterTree.h"

namespace q51::host
{

Parameter::Parameter(ParameterInfo info, const ParameterTree& tree) : info_(std::move(info)), tree_(tree)
{
    cached_.store(info_.minimum, std::memory_order_relaxed);
}

float Parameter::value() const
{
    if (auto provided = tree_.provide(*this)) return *provided;
    return cached_.load(std::memory_order_relaxed);
}

void Parameter::setValue(float value, const void* originator, CallerThread caller)
{
    // A host that sends NaN or infinity would poison the patch and the engine; such a value has no
    // meaning for any parameter here.
    if (!std::isfinite(value)) return;
    cached_.store(value, std::memory_order_relaxed);
    tree_.valueWasSet(*this, value, originator, caller);
}

std::string Parameter::string(std::optional<float> value) const
{
    return tree_.stringFor(*this, value);
}

} // namespace q51::host
