/*
 * Wraps SQLite's default file system so a test can make writes fail with SQLITE_FULL. The first
 * call to installed() builds the one instance and registers its copy of the old default as the new
 * default. Each open lets the old default open the real file in space just past the wrapper's
 * header. It then points the file at one method table, copied from the first real file, where
 * every call forwards to the real file and only xWrite checks `full`.
 */
#pragma once

#include <atomic>
#include <cstring>
#include <mutex>

#include <sqlite3.h>

namespace q51::test
{
// SQLite's default file system with a switch: while `full` is set every write fails as a full
// disk would. Made the default once; connections opened afterwards use it.
class FullDiskVfs
{
public:
    static FullDiskVfs& installed()
    {
        static FullDiskVfs vfs;
        return vfs;
    }
    // Atomic because xWrite reads it on whatever thread SQLite writes from, while the test sets it
    // on its own thread.
    std::atomic<bool> full{false};

private:
    struct File
    {
        // Must come first: SQLite and the casts treat a File* as the sqlite3_file it hands out.
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    FullDiskVfs()
    {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "q51-full-disk";
        // SQLite allocates this many bytes for each open file, so the real file's state fits after
        // the header: with an old default size of n, each block is sizeof(File) + n.
        vfs_.szOsFile = int(sizeof(File)) + base_->szOsFile;
        // Lets the static open() find this instance.
        vfs_.pAppData = this;
        vfs_.xOpen = &open;
        sqlite3_vfs_register(&vfs_, 1);
    }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto& self = *static_cast<FullDiskVfs*>(vfs->pAppData);
        auto* file = reinterpret_cast<File*>(f);
        // file + 1 is the first byte after the header, the space reserved through szOsFile.
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        const int rc = self.base_->xOpen(self.base_, name, file->real, flags, outFlags);
        if (rc != SQLITE_OK || file->real->pMethods == nullptr)
        {
            // A null pMethods tells SQLite nothing was opened, so it won't call xClose on this
            // file.
            f->pMethods = nullptr;
            return rc;
        }
        // Only the first successful open copies the methods, even when several connections open
        // files at once.
        std::call_once(self.once_, [&] { self.wrap(*file->real->pMethods); });
        f->pMethods = &self.methods_;
        return SQLITE_OK;
    }

    // Every call passed on to the real file, but for writes while the disk is full.
    void wrap(const sqlite3_io_methods& realMethods)
    {
        methods_ = realMethods; // the same for every file of the default system
        auto& self = *this;
        // The lambdas capture nothing, so they convert to plain function pointers; they reach the
        // real file through real() and the switch through installed().
        self.methods_.xClose = [](sqlite3_file* f)
        {
            const int rc = real(f)->pMethods->xClose(real(f));
            f->pMethods = nullptr;
            return rc;
        };
        self.methods_.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at)
        { return real(f)->pMethods->xRead(real(f), p, n, at); };
        self.methods_.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at)
        {
            // Checked on every write, so setting `full` also hits files already open; the real
            // file is left untouched.
            if (installed().full) return SQLITE_FULL;
            return real(f)->pMethods->xWrite(real(f), p, n, at);
        };
        self.methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size)
        { return real(f)->pMethods->xTruncate(real(f), size); };
        self.methods_.xSync = [](sqlite3_file* f, int flags)
        { return real(f)->pMethods->xSync(real(f), flags); };
        self.methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size)
        { return real(f)->pMethods->xFileSize(real(f), size); };
        self.methods_.xLock = [](sqlite3_file* f, int lock)
        { return real(f)->pMethods->xLock(real(f), lock); };
        self.methods_.xUnlock = [](sqlite3_file* f, int lock)
        { return real(f)->pMethods->xUnlock(real(f), lock); };
        self.methods_.xCheckReservedLock = [](sqlite3_file* f, int* out)
        { return real(f)->pMethods->xCheckReservedLock(real(f), out); };
        self.methods_.xFileControl = [](sqlite3_file* f, int op, void* arg)
        { return real(f)->pMethods->xFileControl(real(f), op, arg); };
        self.methods_.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        self.methods_.xDeviceCharacteristics = [](sqlite3_file* f)
        { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
        self.methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** p)
        { return real(f)->pMethods->xShmMap(real(f), page, size, extend, p); };
        self.methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags)
        { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); };
        self.methods_.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        self.methods_.xShmUnmap = [](sqlite3_file* f, int drop)
        { return real(f)->pMethods->xShmUnmap(real(f), drop); };
        self.methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** p)
        { return real(f)->pMethods->xFetch(real(f), at, n, p); };
        self.methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p)
        { return real(f)->pMethods->xUnfetch(real(f), at, p); };
    }

    sqlite3_vfs* base_;
    sqlite3_vfs vfs_;
    std::once_flag once_;
    sqlite3_io_methods methods_{};
};
} // namespace q51::test
