#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/Patch.h"

// The 18 sounds the instrument ships with, in four categories. Built once on first use, from any
// thread; read-only afterwards.
namespace q51
{

// The categories, in the order in which the library and the tools list them.
inline constexpr std::array<std::string_view, 4> factoryCategories{"BASS", "LEAD", "PAD", "KEYS"};

struct FactoryPatches
{
    std::vector<Patch> patches;                                 // preset order
    std::map<std::string, std::string, std::less<>> categories; // patch name -> category
};

const FactoryPatches& factoryPatches();

// The factory patches whose category equals `category` exactly, in list order.
std::vector<Patch> factoryPatchesInCategory(std::string_view category);

} // namespace q51
