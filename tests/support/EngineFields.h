#pragma once

#include <variant>
#include <vector>

#include "core/Patch.h"
#include "dsp/EngineParamMap.h"
#include "dsp/SynthEngine.h"

namespace q51::test
{
// Every live engine parameter a patch sets, in one list: two engines play the same patch when
// their lists are equal.
inline std::vector<double> patchFields(const SynthEngine& engine)
{
    const auto& q = engine.params;
    std::vector<double> fields;
    for (const auto& row : engineParamRows())
    {
        if (const auto* f = std::get_if<EngineParamRow::FloatField>(&row.field))
            fields.push_back((q.**f).load());
        else
            fields.push_back((q.*std::get<EngineParamRow::SwitchField>(row.field)).load());
    }
    for (const auto& n : q.seqNotes)
        fields.push_back(n.load());
    for (const auto* f : {&q.seqBPM, &q.smpRootHz, &q.smpLoopA, &q.smpLoopB})
        fields.push_back(f->load());
    return fields;
}

// The list an engine holds once `patch` is applied to it.
inline std::vector<double> patchFields(const Patch& patch)
{
    SynthEngine engine;
    engine.applyPatch(patch);
    return patchFields(engine);
}
} // namespace q51::test
