#pragma once

#include "platform/SerialQueue.h"
#include "platform/SettingsConnection.h"
#include "platform/SettingsValue.h"
#include "platform/WriteFailure.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A named store of typed settings values, shared by every process of the user: one SQLite
// database in WAL mode. Each write is its own transaction; a crash of any process loses nothing
// stored before (a power cut may lose the last few writes, never the file).
//
// Writes never hold their caller long. A write waits at most `callerWait` for another process's
// lock; when that is not enough it is handed to the suite's own writer thread, and so is every
// later write of this suite until the writer has stored them all, so stores land in the order
// they were made. The writer waits as long as the other process holds the lock, retrying every
// 5 s. This suite reads its own writes at once either way; other connections see a handed-over
// write once it lands. `afterWrites` runs a task once the writes made before it have landed.
// The log is copied into the database (a checkpoint, with its syncs) on the writer thread, never
// inside a caller's write.
//
// A damaged database file is moved aside (renamed "<file>.damaged-<time>") and the suite starts
// empty; one that can be read but not written is opened read-only; when the file can't be opened
// at all (e.g. it is missing and the folder can't be written) the suite is unavailable: writes
// return false and are dropped, reads find nothing, and each later call tries to open it again.
// Thread-safe: every member may be called from any thread but the render thread (file I/O).
namespace q51
{
class SettingsSuite
{
public:
    // Opens (creating as needed, folders included) the database at `databaseFile`.
    explicit SettingsSuite(std::filesystem::path databaseFile);
    ~SettingsSuite();
    SettingsSuite(const SettingsSuite&) = delete;
    SettingsSuite& operator=(const SettingsSuite&) = delete;

    // The application group's suite, shared by every instance and the standalone app, and the
    // standard suite of this program, both under folders::config(). Each call opens a new
    // connection; several connections to one file see each other's writes.
    static std::filesystem::path groupFile();    // folders::config() / "group.sqlite"
    static std::filesystem::path standardFile(); // folders::config() / "standard.sqlite"
    static std::unique_ptr<SettingsSuite> openGroup();
    static std::unique_ptr<SettingsSuite> openStandard();

    const std::filesystem::path& file() const { return file_; }
    bool isAvailable() const; // the database is open (tries to open it when it is not)
    // The database is there and read, but can't be written (a read-only folder or file): what it
    // holds shows, and every write fails as read-only.
    bool isReadOnly() const;

    // How long a write waits on its caller's thread for another process's lock.
    static constexpr auto callerWait = std::chrono::milliseconds(2);

    // False: not stored (unavailable, disk full, a dictionary nested too deep). True: stored, or
    // handed to the writer thread behind other writes.
    bool set(std::string_view key, const SettingsValue& value);
    bool remove(std::string_view key); // false: the store failed
    // Hands the write to the writer thread at once, so the caller never waits on the file; this
    // suite reads it at once, and `landed` runs on the writer thread once it is stored (or failed
    // for good), after `outcome` has been told how it went (WriteFailure::none: stored). A later
    // such write of the same key that finds this one still waiting takes its place, callbacks
    // included: a run of edits faster than the disk stores its last value and signals once.
    void setInBackground(std::string_view key, SettingsValue value, std::function<void()> landed,
                         std::function<void(WriteFailure)> outcome = {});

    // Stores on the calling thread once the writes still waiting have landed, waiting as long as
    // another process holds the lock (up to 5 s): for a writer thread of the caller's own, which
    // needs to know the value is stored (or why it is not) before it goes on.
    WriteFailure storeNow(std::string_view key, const SettingsValue& value);

    // How many damaged database files were moved aside since the suite was opened.
    int damagedFilesSetAside() const;

    // Runs `task` once every write made before this call has landed: at once on this thread when
    // none is waiting, else on the writer thread right after them.
    void afterWrites(std::function<void()> task);
    // Blocks until every write handed to the writer thread has landed (or been given up).
    void waitForWrites();
    bool hasWaitingWrites() const;
    std::optional<SettingsValue> get(std::string_view key) const;
    bool contains(std::string_view key) const;
    std::vector<std::string> keys() const; // sorted

    // Strict readers: the value only when stored with that kind.
    std::optional<Bytes> data(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<SettingsDictionary> dictionary(std::string_view key) const;

    // Converting readers in the manner of user defaults: numbers convert into each other, a bool
    // reads as 0 or 1, a string is parsed ("true"/"yes" read as true for bools); anything
    // else, and an absent key, reads as 0 / false.
    double doubleValue(std::string_view key) const;
    std::int64_t integerValue(std::string_view key) const;
    bool boolValue(std::string_view key) const;
    // Decoding readers (readNumber, readFlag): none when the key is absent or its value does not
    // read as a number or a flag, so the caller keeps its default.
    std::optional<double> number(std::string_view key) const;
    std::optional<bool> flag(std::string_view key) const;

private:
    // A write (or an afterWrites task) handed to the writer thread, in store order.
    struct Waiting
    {
        std::string key;
        std::optional<SettingsValue> value;        // none: remove the key
        Bytes encoded;                             // a dictionary's stored form
        std::function<void()> task;                // set for an afterWrites task
        std::function<void()> then;                // a background write's follow-up, once stored
        std::function<void(WriteFailure)> outcome; // a background write's result, before `then`
        bool landing = false;                      // the writer is storing it; no longer replaced
    };

    bool write(std::string_view key, std::optional<SettingsValue> value, Bytes encoded);
    void handOver(Waiting waiting); // under callerLock_, or by a background write
    void landWaiting();             // writer thread
    void logGrew(int pages);        // any thread in a commit
    std::optional<std::optional<SettingsValue>> waitingValue(std::string_view key) const;

    std::filesystem::path file_;
    mutable std::mutex callerLock_;                    // the callers' connection
    const std::unique_ptr<SettingsConnection> caller_; // under callerLock_
    const std::unique_ptr<SettingsConnection> writer_; // writer thread only
    mutable std::mutex waitingLock_;
    std::condition_variable landed_;
    std::deque<Waiting> waiting_; // under waitingLock_
    bool closing_ = false;        // under waitingLock_: give up a write still busy
    std::atomic<bool> checkpointQueued_{false};
    const std::unique_ptr<SerialQueue> writerThread_; // last: stops before what its tasks use
};
} // namespace q51
