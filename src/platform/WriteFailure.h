#pragma once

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

// From an errno value of a failed file call; 0 gives `none`.
WriteFailure writeFailureFromErrno(int error);
} // namespace q51
