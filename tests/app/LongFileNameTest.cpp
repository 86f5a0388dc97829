// Names longer than a file name can be still get a file of their own, the same one every time.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/SafeFileName.h"

namespace q51
{
namespace
{
TEST(LongFileNames, FitTheFileSystemAndStayApart)
{
    const std::filesystem::path folder = "/presets";
    const std::string accent = "\u00c9"; // two bytes
    const struct
    {
        std::string name;
        bool kept; // the name is the file name as it stands
    } cases[] = {
        {std::string(231, 'A'), true}, // with ".q51patch": 240 bytes
        {std::string(232, 'A'), false},
        {std::string(300, 'A'), false},
        {std::string(250, 'A') + "/B", false},
        {[&]
         {
             std::string s;
             for (int i = 0; i < 200; ++i)
                 s += accent;
             return s;
         }(),
         false},
    };
    std::set<std::filesystem::path> files;
    for (const auto& c : cases)
    {
        const auto file = fileInFolder(folder, c.name, ".q51patch");
        const auto name = file.filename().string();
        SCOPED_TRACE(c.name.size());
        EXPECT_EQ(file.parent_path(), folder);
        EXPECT_LE(name.size(), 240u) << "room for a temporary name beside it";
        EXPECT_TRUE(name.ends_with(".q51patch"));
        EXPECT_EQ(name == c.name + ".q51patch", c.kept);
        EXPECT_EQ(fileInFolder(folder, c.name, ".q51patch"), file) << "the same every time";
        // Cut at a character: no half of the two-byte letter is left before the hash.
        for (std::size_t i = 0; i + 1 < name.size(); ++i)
        {
            if (static_cast<unsigned char>(name[i]) == 0xC3)
            {
                EXPECT_EQ(static_cast<unsigned char>(name[i + 1]), 0x89);
            }
        }
        files.insert(file);
    }
    EXPECT_EQ(files.size(), std::size(cases)) << "every name its own file";
}
} // namespace
} // namespace q51
