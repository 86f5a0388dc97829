#pragma once

#include <functional>

namespace q51
{
// Why a write to a file or a settings suite did not store anything, as far as the player needs to
// know: the disk (or the user's quota) is full, the folder or file can't be written, or something
// else went wrong.
enum class WriteFailure
{
    none,
    diskFull,
    readOnly,
    other
};

// Where a writer tells that a write failed: from the writer's own thread, so it hands the news on
// (to the panel's notices) and returns at once.
using FailureReport = std::function<void(WriteFailure)>;

// From an errno value of a failed file call; 0 gives `none`.
WriteFailure writeFailureFromErrno(int error);
} // namespace q51
