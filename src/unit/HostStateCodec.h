#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "unit/HostState.h"

namespace q51::host
{

// The full state as one byte block for a host's project file, and back. The block carries a
// header, its length and a checksum; decoding checks every length against the bytes at hand and
// gives none for anything short, long, damaged or too deeply nested. Pure functions, any thread.
Bytes encodeState(const StateDictionary& state);
std::optional<StateDictionary> decodeState(std::span<const std::uint8_t> bytes);

} // namespace q51::host
