/*
 * Does the file-system half of the cloud exchange. It resolves the named container, builds
 * container/Documents/Q-51/PATCHES (making folders as it goes), and writes or reads patch files
 * there. Writes go through fileOne, which compares the file's current bytes first, so an unchanged
 * patch is reported as already there instead of being rewritten. writeICloudPatch and
 * sendAllWorker turn the three filing outcomes into notice texts or counts, and sendAllSummary
 * turns those counts into one line. scanICloudFolder lists the patch folder and leniently decodes
 * each matching file, skipping any that fail.
 */
#include "app/CloudFiles.h"

#include <algorithm>
#include <cctype>

#include "app/FileIO.h"
#include "app/Notices.h"
#include "app/PatchNames.h"
#include "app/SafeFileName.h"
#include "core/LenientDecoding.h"

namespace q51::cloud
{
namespace
{
std::string lowerCase(std::string s)
{
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

enum class Filing
{
    same,
    written,
    failed
};

// The file's bytes equal `data` already, or it was (or wasn't) replaced whole with them.
Filing fileOne(const std::filesystem::path& file, std::string_view data, const WriteFaults* faults)
{
    // Only an exact byte match counts as same; a missing or unreadable file falls through to the
    // write.
    if (const auto existing = readWholeFile(file, data.size()); existing && *existing == data)
        return Filing::same;
    return writeFileAtomically(file, data, faults) ? Filing::written : Filing::failed;
}

// The patch folder inside the container, made if it can be; none without a container.
std::optional<std::filesystem::path> madePatchFolder(const std::optional<std::filesystem::path>& container)
{
    const auto docs = iCloudDocumentsURL(container);
    if (!docs) return std::nullopt;
    auto folder = patchFolder(*docs);
    makeFolder(folder); // a failure shows in the write that follows
    return folder;
}
} // namespace

std::optional<std::filesystem::path> containerFolder(const std::optional<std::string>& named)
{
    if (!named || named->empty()) return std::nullopt;
    std::error_code ec;
    // The error_code overload keeps a permission or I/O error from throwing; any such error counts
    // as no container.
    if (!std::filesystem::is_directory(*named, ec)) return std::nullopt;
    return std::filesystem::path(*named);
}

std::string_view noContainer(const std::optional<std::string>& named)
{
    // Example: unset or "" gives noCloudFolder, while a named path that is not a directory gives
    // cloudFolderMissing.
    return noticeText(named && !named->empty() ? Notice::cloudFolderMissing : Notice::noCloudFolder);
}

std::optional<std::filesystem::path> iCloudDocumentsURL(const std::optional<std::filesystem::path>& container)
{
    if (!container) return std::nullopt;
    auto docs = *container / "Documents";
    // Unlike the container itself, the Documents folder is created here, on both the write path
    // and the scan path.
    makeFolder(docs);
    return docs;
}

std::filesystem::path patchFolder(const std::filesystem::path& documents)
{
    return documents / "Q-51" / "PATCHES";
}

std::string exportFileName(std::string_view name)
{
    // Example: "bass one" gives "Q-51 BASS ONE PATCH.q51patch".
    return "Q-51 " + upperCased(name) + " PATCH.q51patch";
}

std::string writeICloudPatch(const std::optional<std::filesystem::path>& container, std::string_view fileName,
                             std::string_view data, const WriteFaults* faults)
{
    const auto folder = madePatchFolder(container);
    if (!folder) return std::string(noticeText(Notice::noCloudFolder));
    // Any failure to write, including one forced through faults, ends at couldNotFileIt after the
    // switch.
    switch (fileOne(fileInFolder(*folder, fileName, ""), data, faults))
    {
    case Filing::same:
        return std::string(noticeText(Notice::alreadyOnTheShelf));
    case Filing::written:
        return std::string(noticeText(Notice::filed));
    case Filing::failed:
        break;
    }
    return std::string(noticeText(Notice::couldNotFileIt));
}

std::optional<SendAllCounts> sendAllWorker(const std::optional<std::filesystem::path>& container,
                                           const std::vector<Patch>& patches, const WriteFaults* faults)
{
    const auto folder = madePatchFolder(container);
    if (!folder) return std::nullopt;
    SendAllCounts counts;
    for (const auto& patch : patches)
    {
        const auto data = patch.encode();
        if (!data)
        {
            // A patch that won't encode counts as failed instead of stopping the batch, so the
            // loop visits every patch.
            ++counts.failed;
            continue;
        }
        // The file name comes from the patch name alone. Two patches with the same name write the
        // same file, and the second is compared against the first one's bytes.
        switch (fileOne(fileInFolder(*folder, exportFileName(patch.name), ""), *data, faults))
        {
        case Filing::same:
            ++counts.same;
            break;
        case Filing::written:
            ++counts.sent;
            break;
        case Filing::failed:
            ++counts.failed;
            break;
        }
    }
    return counts;
}

std::string sendAllSummary(const SendAllCounts& c)
{
    const auto count = [](int n) { return std::to_string(n); };
    // Order matters: nothing sent and nothing failed is the all-already-there case, and any
    // failure outranks the mixed text. E.g. sent 3, failed 0, same 2 gives sentAlreadyThere with 3
    // and 2.
    if (c.sent == 0 && c.failed == 0) return noticeText(Notice::allAlreadyOnTheShelf, {count(c.same)});
    if (c.failed > 0) return noticeText(Notice::sentSomeFailed, {count(c.sent), count(c.failed)});
    return noticeText(Notice::sentAlreadyThere, {count(c.sent), count(c.same)});
}

std::vector<Patch> scanICloudFolder(const std::optional<std::filesystem::path>& container)
{
    std::vector<Patch> found;
    const auto docs = iCloudDocumentsURL(container);
    if (!docs) return found;
    std::error_code ec;
    std::filesystem::directory_iterator it(patchFolder(*docs), ec);
    // Without a patch folder the scan returns empty; the error_code form keeps a vanished or
    // unreadable folder from throwing.
    if (ec) return found;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec))
    {
        // An error while advancing ends the scan with whatever was found so far.
        if (ec) break;
        const auto name = it->path().filename().string();
        // Hidden names are skipped first, and the extension test ignores case, so "A.Q51PATCH"
        // also matches.
        if (name.starts_with('.') || !lowerCase(name).ends_with(".q51patch")) continue;
        const auto data = readWholeFile(it->path());
        if (!data) continue;
        // Files that read but don't decode are dropped without a notice.
        if (auto patch = decodePatchLeniently(*data)) found.push_back(std::move(*patch));
    }
    return found;
}

} // namespace q51::cloud
