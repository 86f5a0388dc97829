/*
 * Tests the file layer under the patch library: escaping of names, Unicode capitals and cutting,
 * atomic writes with injected failures and fsync order, bounded reads, the local preset folder,
 * and the cloud folder's filing, bulk sending and scanning. A process-wide fsync override notes
 * which paths are synced while FsyncLog is started. This lets a test check the order in which the
 * file and its folder are synced. The file tests each build their own TestHome and check results
 * only through files on disk.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "TestHome.h"
#include "app/CloudFiles.h"
#include "app/FileIO.h"
#include "app/PatchNames.h"
#include "app/PresetFiles.h"
#include "app/SafeFileName.h"
#include "core/Patch.h"

// Every fsync of this program goes through here: while a test records, the path of each file or
// folder synced is noted, in order.
namespace
{
// The log is on only between start and stop; an empty optional means fsync records nothing. Both
// function-local statics are built on first use, so the override works even when it is called
// before any test has started.
struct FsyncLog
{
    static std::mutex& lock()
    {
        static std::mutex m;
        return m;
    }
    static std::optional<std::vector<std::filesystem::path>>& paths()
    {
        static std::optional<std::vector<std::filesystem::path>> p;
        return p;
    }
    static void start()
    {
        std::lock_guard guard(lock());
        paths().emplace();
    }
    static std::vector<std::filesystem::path> stop()
    {
        std::lock_guard guard(lock());
        // A stop with no start hands back an empty list, and the log stays off.
        auto taken = paths().value_or(std::vector<std::filesystem::path>{});
        paths().reset();
        return taken;
    }
};
} // namespace

// The descriptor's path is read from its /proc/self/fd link. Because the error_code form of
// read_symlink is used, a failed lookup records an empty path instead of throwing inside fsync.
extern "C" int fsync(int fd)
{
    {
        std::lock_guard guard(FsyncLog::lock());
        if (FsyncLog::paths())
        {
            std::error_code ec;
            FsyncLog::paths()->push_back(
                std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec));
        }
    }
    // The real sync goes through syscall directly, because calling fsync by name would land back
    // in this function.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace q51
{
namespace
{
using test::TestHome;
namespace fs = std::filesystem;

void writeText(const fs::path& file, std::string_view text)
{
    // Missing parent folders are made first, so tests can write deep paths in one call.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string readText(const fs::path& file)
{
    return readWholeFile(file).value_or("<none>");
}

Patch named(std::string name)
{
    Patch p;
    p.name = std::move(name);
    return p;
}

TEST(SafeFileName, OrdinaryNamesStayAndDangerousOnesAreEscaped)
{
    const struct
    {
        std::string in, out;
    } cases[] = {
        {"BASS", "BASS"},
        {"50% WET", "50% WET"},
        {"..HIDDEN", "..HIDDEN"},
        {"A/B", "A%2FB"},
        {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd"},
        {"/abs", "%2Fabs"},
        {".", "%2E"},
        {"..", "%2E%2E"},
        {std::string("A\0B", 3), "A%00B"},
        {"5%/x", "5%25%2Fx"},
    };
    // In these cases '/', NUL and names that are wholly '.' or '..' are escaped, each character as
    // % and two hex digits, while a leading '..' before other text stays. A '%' stays in a name
    // with nothing else to escape ('50% WET') but becomes %25 once another escape is made
    // ('5%/x').
    for (const auto& c : cases)
        EXPECT_EQ(safeFileName(c.in), c.out) << c.in;
}

TEST(SafeFileName, FileInFolderIsAlwaysADirectChildOfTheFolder)
{
    const fs::path folder = "/some/folder";
    // Whatever the name, including empty, NUL, '/' or a path with '..' inside, the result's parent
    // is the folder itself, and its file name is never '..'.
    for (const std::string& name :
         std::vector<std::string>{"../x", "..", ".", "", "a/../../b", std::string("\0", 1), "/", "x"})
    {
        const auto file = fileInFolder(folder, name, ".q51patch");
        EXPECT_EQ(file.parent_path(), folder) << name;
        EXPECT_NE(file.filename(), "..");
    }
    // With no extension added, '..' still comes out escaped, as %2E%2E.
    EXPECT_EQ(fileInFolder(folder, "..", ""), folder / "%2E%2E");
}

TEST(PatchNames, CapitalsFollowUnicode)
{
    // upperCased applies full Unicode case mapping, so one letter may become two (ß to SS). Bytes
    // that are not valid UTF-8 pass through, and the ASCII beside them is still capitalised.
    EXPECT_EQ(upperCased("bass 2"), "BASS 2");
    EXPECT_EQ(upperCased("crème brûlée"), "CRÈME BRÛLÉE");
    EXPECT_EQ(upperCased("straße"), "STRASSE");
    EXPECT_EQ(upperCased("ω"), "Ω");
    EXPECT_EQ(upperCased("\xff"
                         "a"),
              "\xff"
              "A"); // malformed bytes kept
}

TEST(PatchNames, FirstCharactersCountsWhatAPersonSees)
{
    // firstCharacters counts what a reader sees as one character. A letter with a combining
    // accent, a flag made of two regional indicators, a joined sequence and an emoji with a
    // skin-tone modifier each count as one, and the cut never splits them.
    EXPECT_EQ(firstCharacters("ABCDEFGHIJKLMNOPQRSTUVWXY", 18), "ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(firstCharacters("AB", 18), "AB");
    EXPECT_EQ(firstCharacters("e\u0301e\u0301e\u0301", 2), "e\u0301e\u0301"); // combining accents
    EXPECT_EQ(firstCharacters("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 1),
              "\U0001F1EB\U0001F1F7"); // flags
    EXPECT_EQ(firstCharacters("\U0001F469\u200D\U0001F4BB!", 1), "\U0001F469\u200D\U0001F4BB");
    EXPECT_EQ(firstCharacters("\U0001F44D\U0001F3FD!", 1), "\U0001F44D\U0001F3FD"); // skin tone
    EXPECT_EQ(firstCharacters("ÉTÉ", 2), "ÉT");
}

TEST(PatchNames, SavedNameIsTheCapitalsOfTheFirstEighteenAsTheWholeWouldGive)
{
    const std::string cases[] = {"my pad",
                                 "straße straße straße straße",
                                 "ßßßßßßßßßßßßßßßßßßßß",
                                 "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"
                                 "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301",
                                 "",
                                 std::string(100000, 'a')};
    // The cases cover names shorter than the limit, names that grow when capitalised, a name made
    // of combining sequences, an empty name and a 100000-byte name.
    for (const auto& typed : cases)
        EXPECT_EQ(savedName(typed), firstCharacters(upperCased(typed), savedNameLength))
            << typed.substr(0, 40);
    // Capitals are made before the cut: twenty ß become forty S, and eighteen of them are kept.
    // Cutting first would keep eighteen ß, which is thirty-six S.
    EXPECT_EQ(savedName("ßßßßßßßßßßßßßßßßßßßß"), "SSSSSSSSSSSSSSSSSS");
}

TEST(FileIO, AtomicWriteReplacesWholeAndAFailureKeepsTheOldFile)
{
    TestHome home;
    const auto file = home.root / "f.q51patch";
    ASSERT_TRUE(writeFileAtomically(file, "one"));
    ASSERT_TRUE(writeFileAtomically(file, "two, longer"));
    EXPECT_EQ(readText(file), "two, longer");

    // A target that can't be replaced (a non-empty folder) fails and leaves no temporary behind.
    const auto blocked = home.root / "blocked.q51patch";
    fs::create_directories(blocked / "inside");
    // A non-empty folder can't be replaced by a file, so the write must fail.
    EXPECT_FALSE(writeFileAtomically(blocked, "data"));
    // A parent folder that does not exist also fails the write.
    EXPECT_FALSE(writeFileAtomically(home.root / "missing" / "x", "data"));
    int entries = 0;
    // Dot-named entries weigh 100 and others weigh 1, so the sum stays under 100 only while no
    // dot-named entry, which the test takes for a leftover temporary, exists. Here f.q51patch and
    // the blocked folder give 2.
    for (const auto& e : fs::directory_iterator(home.root))
        entries += e.path().filename().string().starts_with(".") ? 100 : 1;
    EXPECT_LT(entries, 100) << "a temporary file was left behind";
}

// A test's faults fail the writes and removals given them, before the disk is touched; others go on.
TEST(FileIO, WriteFaultsFailWhatTheyAreGivenAndLeaveTheFileAsItWas)
{
    TestHome home;
    const auto folder = home.root / "faults";
    fs::create_directories(folder);
    const auto file = folder / "f.q51patch";
    ASSERT_TRUE(writeFileAtomically(file, "old"));
    WriteFaults faults;
    faults.failWith(EROFS);
    // EROFS is reported as WriteFailure::readOnly. writeFileAtomically turns the same failure into
    // false.
    EXPECT_EQ(replaceFile(file, "new", true, &faults), WriteFailure::readOnly);
    EXPECT_FALSE(writeFileAtomically(file, "new", &faults));
    EXPECT_EQ(removeFile(file, &faults), WriteFailure::readOnly);
    EXPECT_EQ(readText(file), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "nothing but the file: no temporary was made";
    EXPECT_EQ(replaceFile(file, "other", false), WriteFailure::none) << "a write not given them lands";

    // After clear, the same faults object lets writes and removals through.
    faults.clear();
    EXPECT_EQ(replaceFile(file, "new", true, &faults), WriteFailure::none);
    EXPECT_EQ(readText(file), "new");
    EXPECT_EQ(removeFile(file, &faults), WriteFailure::none);
    EXPECT_FALSE(fs::exists(file));
}

TEST(FileIO, AReplacedFileTakesTheUmaskAndItsFolderIsSyncedAfterTheRename)
{
    TestHome home;
    const auto file = home.root / "f.q51patch";
    // With umask 027 a new file gets 0666 & ~027 = 0640. The umask is put back before any ASSERT,
    // since an early return would otherwise leave 027 in force for later tests.
    const mode_t before = ::umask(027);
    FsyncLog::start();
    const bool written = writeFileAtomically(file, "one");
    const auto synced = FsyncLog::stop();
    ::umask(before);
    ASSERT_TRUE(written);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "0666 less the umask, as any file the user writes";
    // The folder is compared in canonical form because the /proc links give resolved paths.
    ASSERT_EQ(synced.size(), 2u) << "the new file, then its folder";
    EXPECT_EQ(synced.back(), fs::canonical(home.root));

    FsyncLog::start();
    // With false as replaceFile's third argument, no fsync is recorded at all.
    EXPECT_EQ(replaceFile(file, "two", false), WriteFailure::none);
    EXPECT_TRUE(FsyncLog::stop().empty()) << "a copy that is kept elsewhere waits for no disk";
}

TEST(FileIO, ReadSkipsFoldersPipesAndOversizedFiles)
{
    TestHome home;
    // A folder gives no contents, and a FIFO must fail at once instead of waiting for a writer.
    // The size limit is inclusive: the 100-byte file fails at 99 and reads at 100.
    EXPECT_FALSE(readWholeFile(home.root));
    const auto pipe = home.root / "p.q51patch";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(readWholeFile(pipe)); // must not block
    writeText(home.root / "big", std::string(100, 'x'));
    EXPECT_FALSE(readWholeFile(home.root / "big", 99));
    EXPECT_EQ(readWholeFile(home.root / "big", 100)->size(), 100u);
}

TEST(PresetFiles, PrimaryFolderWinsOverTheOlderOneOnceItExists)
{
    TestHome home;
    // patchesFolderURL gives home.patches() while neither folder exists, and Presets under
    // documents while only that one exists. Once home.patches() is created it wins again. Writes
    // and removals follow whichever folder it gives.
    EXPECT_EQ(presets::patchesFolderURL(), home.patches());
    fs::create_directories(home.documents() / "Presets");
    EXPECT_EQ(presets::patchesFolderURL(), home.documents() / "Presets");
    ASSERT_EQ(presets::writePresetFiles(std::vector{named("OLD")}), WriteFailure::none);
    EXPECT_TRUE(fs::exists(home.documents() / "Presets" / "OLD.q51patch"));
    EXPECT_EQ(presets::removePresetFilesOf("OLD"), WriteFailure::none);
    EXPECT_FALSE(fs::exists(home.documents() / "Presets" / "OLD.q51patch"));
    fs::create_directories(home.patches());
    EXPECT_EQ(presets::patchesFolderURL(), home.patches());
}

TEST(PresetFiles, ReadingTakesEveryPatchFileAndSkipsTheRest)
{
    TestHome home;
    const auto json = [](std::string name) { return *named(std::move(name)).encode(); };
    // Patch files are chosen by extension in any case, and hidden names are read too. Other
    // extensions, bad JSON and a folder named like a patch file are skipped. A file with only some
    // fields still yields its patch, P.
    writeText(home.patches() / "A.q51patch", json("A"));
    writeText(home.patches() / "B.Q51PATCH", json("B"));
    writeText(home.patches() / ".hidden.q51patch", json("H"));
    writeText(home.patches() / "C.json", json("C"));
    writeText(home.patches() / "broken.q51patch", "{not json");
    writeText(home.patches() / "partial.q51patch", R"({"name":"P","vcfFreq":0.9})");
    fs::create_directories(home.patches() / "dir.q51patch");
    std::set<std::string> names;
    for (const auto& p : presets::readPresetFolder())
        names.insert(p.name);
    EXPECT_EQ(names, (std::set<std::string>{"A", "B", "H", "P"}));
}

TEST(PresetFiles, NoNameWritesReadsOrDeletesOutsideTheFolder)
{
    TestHome home;
    writeText(home.documents() / "victim.q51patch", "keep me");
    // '../victim' is escaped to '..%2Fvictim', so both the write and the removal act inside
    // home.patches(), and the file one level up is untouched.
    ASSERT_EQ(presets::writePresetFiles(std::vector{named("../victim")}), WriteFailure::none);
    EXPECT_EQ(readText(home.documents() / "victim.q51patch"), "keep me");
    EXPECT_TRUE(fs::exists(home.patches() / "..%2Fvictim.q51patch"));
    EXPECT_EQ(presets::removePresetFilesOf("../victim"), WriteFailure::none);
    EXPECT_EQ(readText(home.documents() / "victim.q51patch"), "keep me");
    EXPECT_FALSE(fs::exists(home.patches() / "..%2Fvictim.q51patch"));

    const auto back = presets::readPresetFolder();
    EXPECT_TRUE(back.empty());
    // The file name is escaped, but the name read back from the contents keeps its slash.
    ASSERT_EQ(presets::writePresetFiles(std::vector{named("A/B")}), WriteFailure::none);
    ASSERT_EQ(presets::readPresetFolder().size(), 1u);
    EXPECT_EQ(presets::readPresetFolder()[0].name, "A/B"); // the name inside stays as it was
}

TEST(CloudFiles, ExportNameAndContainer)
{
    TestHome home;
    // exportFileName capitalises the name and puts a fixed prefix and suffix around it.
    EXPECT_EQ(cloud::exportFileName("bass"), "Q-51 BASS PATCH.q51patch");
    // containerFolder gives nothing for no path, an empty path or a folder that does not exist.
    // After iCloudDocumentsURL, Documents exists as a folder under the container.
    EXPECT_FALSE(cloud::containerFolder(std::nullopt));
    EXPECT_FALSE(cloud::containerFolder(std::string()));
    EXPECT_FALSE(cloud::containerFolder((home.root / "not-there").string()));
    EXPECT_EQ(cloud::containerFolder(home.cloud.string()), home.cloud);
    EXPECT_EQ(cloud::iCloudDocumentsURL(home.cloud), home.cloud / "Documents");
    EXPECT_TRUE(fs::is_directory(home.cloud / "Documents"));
}

TEST(CloudFiles, FilingReportsWrittenThenAlreadyThereAndNoFolder)
{
    TestHome home;
    const auto data = *named("bass").encode();
    const auto fileName = cloud::exportFileName("bass");
    // Filing answers with fixed texts. Contents identical to the file already there give ALREADY
    // ON THE SHELF, while changed contents are filed again.
    EXPECT_EQ(cloud::writeICloudPatch(std::nullopt, fileName, data), "NO CLOUD FOLDER SET");
    EXPECT_EQ(cloud::writeICloudPatch(home.cloud, fileName, data), "FILED IN THE CLOUD FOLDER");
    EXPECT_EQ(readText(home.cloudPatches() / "Q-51 BASS PATCH.q51patch"), data);
    EXPECT_EQ(cloud::writeICloudPatch(home.cloud, fileName, data), "ALREADY ON THE SHELF");
    const auto changed =
        *[]
    {
        auto p = named("bass");
        p.vcfFreq = 0.1;
        return p;
    }()
             .encode();
    EXPECT_EQ(cloud::writeICloudPatch(home.cloud, fileName, changed), "FILED IN THE CLOUD FOLDER");

    // A folder where the patch folder should be: nothing can be filed.
    TestHome other;
    // A plain file sits at the path the patch folder needs, so no patch folder can be made there.
    writeText(other.cloud / "Documents" / "Q-51", "a file, not a folder");
    EXPECT_EQ(cloud::writeICloudPatch(other.cloud, fileName, data), "COULD NOT FILE IT");
}

TEST(CloudFiles, FilingANameWithSeparatorsStaysInThePatchFolder)
{
    TestHome home;
    const auto data = *named("../../../x").encode();
    EXPECT_EQ(cloud::writeICloudPatch(home.cloud, cloud::exportFileName("../../../x"), data),
              "FILED IN THE CLOUD FOLDER");
    // The escape is made after capitalising, so the slashes become %2F and x becomes X, and the
    // file stays directly inside the patch folder.
    EXPECT_TRUE(fs::exists(home.cloudPatches() / "Q-51 ..%2F..%2F..%2FX PATCH.q51patch"));
}

TEST(CloudFiles, SendAllCountsAndSummaries)
{
    TestHome home;
    std::vector<Patch> three = {named("A"), named("B"), named("C")};
    // sendAllWorker files each patch and returns counts, or nothing when no folder is given. On
    // the second pass all three are unchanged. After vcfRes changes on one patch, one is sent and
    // two are already there.
    auto counts = cloud::sendAllWorker(home.cloud, three);
    ASSERT_TRUE(counts);
    EXPECT_EQ(cloud::sendAllSummary(*counts), "SENT 3 \u00B7 0 ALREADY THERE");
    EXPECT_EQ(cloud::sendAllSummary(*cloud::sendAllWorker(home.cloud, three)), "ALL 3 ALREADY ON THE SHELF");
    three[0].vcfRes = 0.9;
    EXPECT_EQ(cloud::sendAllSummary(*cloud::sendAllWorker(home.cloud, three)),
              "SENT 1 \u00B7 2 ALREADY THERE");
    EXPECT_FALSE(cloud::sendAllWorker(std::nullopt, three));

    Patch bad = named("BAD");
    bad.vcfFreq = std::numeric_limits<double>::infinity(); // does not encode
    // A patch that fails to encode counts as failed without stopping the rest, so D is still sent.
    EXPECT_EQ(cloud::sendAllSummary(*cloud::sendAllWorker(home.cloud, {bad, named("D")})),
              "SENT 1 \u00B7 1 FAILED");
    // With nothing sent and nothing failed, the summary takes the ALL n form, even for n = 0.
    EXPECT_EQ(cloud::sendAllSummary({0, 0, 0}), "ALL 0 ALREADY ON THE SHELF");
}

TEST(CloudFiles, ScanTakesPatchFilesAndSkipsDotNamesAndDamage)
{
    TestHome home;
    // Unlike readPresetFolder, the cloud scan skips dot-named files. It also skips other
    // extensions and JSON that is not a patch object, and it matches the extension in any case.
    EXPECT_TRUE(cloud::scanICloudFolder(std::nullopt).empty());
    EXPECT_TRUE(cloud::scanICloudFolder(home.cloud).empty()); // no patch folder yet
    writeText(home.cloudPatches() / "Q-51 A PATCH.q51patch", *named("A").encode());
    writeText(home.cloudPatches() / "B.Q51Patch", *named("B").encode());
    writeText(home.cloudPatches() / ".C.q51patch", *named("C").encode());
    writeText(home.cloudPatches() / "D.txt", *named("D").encode());
    writeText(home.cloudPatches() / "E.q51patch", "[1,2]");
    std::set<std::string> names;
    for (const auto& p : cloud::scanICloudFolder(home.cloud))
        names.insert(p.name);
    EXPECT_EQ(names, (std::set<std::string>{"A", "B"}));
}

} // namespace
} // namespace q51
