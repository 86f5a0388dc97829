#pragma once

#include "app/PatternEvent.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The JSON forms of the pattern store's two files:
//   "q51-patterns.json"     {"0_0":[{"step":0,"pad":36,"velocity":0.5,"len":2}, …], …}
//   "q51-patternBars.json"  {"0_2":2, …}
// Decoding is all or nothing: one malformed event fails the whole file. Keys are returned as
// stored (the store rewrites older ones). Pure functions; any thread.
namespace q51
{

using PatternMap = std::map<std::string, std::vector<PatternEvent>>;
using PatternBarMap = std::map<std::string, std::int64_t>;

std::optional<PatternMap> decodePatternMap(std::string_view json);
std::string encodePatternMap(const PatternMap& patterns);

std::optional<PatternBarMap> decodePatternBarMap(std::string_view json);
std::string encodePatternBarMap(const PatternBarMap& bars);

} // namespace q51
