// Lists the factory patches by category, in the library's order: each category's name, then one
// "  NAME  CATEGORY" line per patch.
#include <cstdio>
#include <string_view>

#include "core/FactoryPatches.h"

namespace
{
// Both a bad option and --help print this text, one to stderr and the other to stdout.
constexpr std::string_view usage = "usage: q51-patches [--help]\n"
                                   "Lists the factory patches by category, in the library's order: each\n"
                                   "category's name, then one \"NAME  CATEGORY\" line per patch.\n";
}

int main(int argc, char** argv)
{
    // Any argument stops the listing. "--help" or "-h" print the usage to stdout and exit 0;
    // anything else is reported as unknown, the usage goes to stderr and the exit code is 2.
    // Arguments after the first are ignored.
    if (argc > 1)
    {
        const std::string_view arg = argv[1];
        const bool help = arg == "--help" || arg == "-h";
        if (!help) std::fprintf(stderr, "q51-patches: unknown option %s\n", argv[1]);
        std::fputs(usage.data(), help ? stdout : stderr);
        return help ? 0 : 2;
    }
    for (std::string_view category : q51::factoryCategories)
    {
        // "%.*s" with the view's size is used because a string_view need not end in a null
        // character.
        std::printf("%.*s\n", static_cast<int>(category.size()), category.data());
        // Each patch line repeats the category after the name, which is padded to at least 16
        // columns; longer names push the category right.
        for (const q51::Patch& p : q51::factoryPatchesInCategory(category))
            std::printf("  %-16s %.*s\n", p.name.c_str(), static_cast<int>(category.size()), category.data());
    }
    return 0;
}
