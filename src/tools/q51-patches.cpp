// Lists the factory patches by category, one "NAME  CATEGORY" line each.
#include <array>
#include <cstdio>
#include <string_view>

#include "core/FactoryPatches.h"

int main()
{
    constexpr std::array<std::string_view, 4> categories{"PAD", "BASS", "LEAD", "KEYS"};
    for (std::string_view category : categories)
    {
        std::printf("%.*s\n", static_cast<int>(category.size()), category.data());
        for (const q51::Patch& p : q51::factoryPatchesInCategory(category))
            std::printf("  %-16s %.*s\n", p.name.c_str(), static_cast<int>(category.size()), category.data());
    }
    return 0;
}
