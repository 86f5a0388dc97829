#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "core/Patch.h"
#include "dsp/EngineParams.h"

namespace q51
{

// The one map between a patch, the host's parameter addresses and the engine's live parameters:
// each row names a Patch key, the Params field it feeds and what an absent optional reads as. The
// host address of a row is the address the shared parameter table gives its key. applyPatch walks
// the rows; setParameter finds one by address. The fields whose values are computed from the patch
// (loop points, root pitch, tempo, sequence) are not rows: applyPatch derives them itself.
// Constant data; any thread.
struct EngineParamRow
{
    using FloatField = EngineParams::F EngineParams::*;
    using SwitchField = EngineParams::I EngineParams::*;
    using Source = std::variant<double Patch::*, std::optional<double> Patch::*, std::int64_t Patch::*,
                                std::optional<std::int64_t> Patch::*>;

    std::string_view key; // Patch key
    std::variant<FloatField, SwitchField> field;
    Source source;
    double absent = 0.0;
};

std::span<const EngineParamRow> engineParamRows();
// The row of a host parameter address, or null for an address the host does not know.
const EngineParamRow* engineParamRow(std::uint64_t address);

// Writes a patch value into a continuous field; non-finite values leave it unchanged.
void storeContinuous(EngineParams::F& field, double value);
// Writes a patch value into a switch, saturated to 32 bits.
void storeSwitch(EngineParams::I& field, std::int64_t value);
// Writes a host value into a switch: rounded half away from zero, saturated; NaN leaves it unchanged.
void storeSwitchPosition(EngineParams::I& field, float value);

} // namespace q51
