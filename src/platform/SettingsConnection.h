#pragma once

#include "platform/SettingsValue.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// One SQLite connection to a settings database (WAL, synchronous NORMAL, one table of typed
// values) that follows its file: it reopens when another process moved the file aside, and moves
// a damaged file aside ("<file>.damaged-<time>") and starts a fresh one. A file it may read but not
// write is opened for reading only. Automatic checkpoints
// are off: the connection reports the log's size after each commit and its owner decides where
// the checkpoint runs. Not thread-safe: the owner serialises every call.
namespace q51
{
class SettingsConnection
{
public:
    // Told the write-ahead log's size in pages after each commit made through this connection.
    using LogGrew = std::function<void(int pages)>;

    SettingsConnection(std::filesystem::path file, LogGrew logGrew);
    ~SettingsConnection();
    SettingsConnection(const SettingsConnection&) = delete;
    SettingsConnection& operator=(const SettingsConnection&) = delete;

    // How long a statement waits for another connection's lock before it fails as busy.
    void setBusyTimeout(int milliseconds);

    bool ensureOpen(); // opens (or reopens) the database when needed; false when it can't

    // Each returns an SQLite result code: SQLITE_OK, or why the call failed (a busy code when
    // another connection held the lock past the busy timeout). The file is already open and
    // damage handled: on damage or a moved file they reopen once and try again.
    int store(std::string_view key, const SettingsValue& value, const Bytes& encodedDictionary);
    int erase(std::string_view key);
    int load(std::string_view key, std::optional<SettingsValue>& out);
    int list(std::vector<std::string>& out);
    // Copies the log into the database without waiting for anyone (a passive checkpoint).
    int checkpoint();

    static bool isBusy(int resultCode);

    // How many damaged files this connection has moved aside; any thread.
    int damagedFilesSetAside() const { return setAside_.load(std::memory_order_relaxed); }
    // The database is open for reading only: it is there but can't be written. Any thread.
    bool readOnly() const { return readOnly_.load(std::memory_order_relaxed); }

private:
    struct Open;
    template <class Op> int run(Op op);
    static int walHook(void* self, sqlite3*, const char*, int pages);
    void setAside();

    const std::filesystem::path file_;
    const LogGrew logGrew_;
    int busyTimeoutMs_;
    std::unique_ptr<Open> open_;
    std::atomic<int> setAside_{0};
    std::atomic<bool> readOnly_{false};
};
} // namespace q51
