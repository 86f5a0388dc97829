/*
 * Places the records lock file in the configuration folder.
 */
#include "app/RecordMerge.h"

#include "platform/Folders.h"

namespace q51
{

std::filesystem::path recordsLockFile()
{
    return folders::config() / "q51-records.lock";
}

} // namespace q51
