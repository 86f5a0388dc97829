/*
 * Keeps one settings database file and serves reads and writes to it from any thread. Reads and
 * first-try writes use a caller connection under callerLock_. A write that finds the file locked
 * past a short wait, or arrives while earlier ones are still queued, joins waiting_, which a
 * serial writer thread drains through a second connection. Reads look in waiting_ first, so
 * callers see their own pending writes before those reach the file. Checkpoints run on the writer
 * thread, and destruction lands what is queued before it returns.
 */
#include "platform/SettingsSuite.h"

#include "platform/Folders.h"

#include <algorithm>
#include <set>
#include <sqlite3.h>

namespace q51
{
namespace
{
// Restored on the caller connection after each short first attempt in write; it matches the wait
// SettingsConnection starts with, so writer_ keeps the same.
constexpr int busyTimeoutMs = 5000; // the writer thread's wait, and every read's
// The log's size in pages at which the writer thread copies it into the database: SQLite's own
// automatic threshold.
constexpr int checkpointPages = 1000;

WriteFailure failureOf(int rc)
{
    // Masking keeps the primary code, so an extended read-only or cannot-open code still maps to
    // readOnly; busy falls under other.
    switch (rc & 0xff)
    {
    case SQLITE_OK:
        return WriteFailure::none;
    case SQLITE_FULL:
        return WriteFailure::diskFull;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return WriteFailure::readOnly;
    default:
        return WriteFailure::other;
    }
}
} // namespace

// Both connections open the same file and both log hooks call logGrew, so a commit from either can
// trigger a checkpoint.
SettingsSuite::SettingsSuite(std::filesystem::path databaseFile)
    : file_(std::move(databaseFile)),
      caller_(std::make_unique<SettingsConnection>(file_, [this](int pages) { logGrew(pages); })),
      writer_(std::make_unique<SettingsConnection>(file_, [this](int pages) { logGrew(pages); })),
      writerThread_(std::make_unique<SerialQueue>("q51.settings"))
{
    std::lock_guard lock(callerLock_);
    // Opened at once so damage is found and set aside before the first read or write.
    caller_->ensureOpen();
}

SettingsSuite::~SettingsSuite()
{
    {
        std::lock_guard lock(waitingLock_);
        // Set under waitingLock_ because landWaiting reads it there; once set, a write still busy
        // after one more wait is given up.
        closing_ = true;
    }
    // What callers handed over is stored before the suite goes (a write still busy after one
    // more wait is given up).
    writerThread_->async([this] { landWaiting(); });
    // When the queue is already empty the posted landWaiting returns at once and drain just waits
    // for the thread to go idle.
    writerThread_->drain();
}

std::filesystem::path SettingsSuite::groupFile()
{
    return folders::config() / "group.sqlite";
}
std::filesystem::path SettingsSuite::standardFile()
{
    return folders::config() / "standard.sqlite";
}
std::unique_ptr<SettingsSuite> SettingsSuite::openGroup()
{
    return std::make_unique<SettingsSuite>(groupFile());
}
std::unique_ptr<SettingsSuite> SettingsSuite::openStandard()
{
    return std::make_unique<SettingsSuite>(standardFile());
}

bool SettingsSuite::isAvailable() const
{
    std::lock_guard lock(callerLock_);
    // ensureOpen may reopen or set aside a damaged file, so the answer reflects the file as it is
    // now.
    return caller_->ensureOpen();
}

bool SettingsSuite::isReadOnly() const
{
    std::lock_guard lock(callerLock_);
    return caller_->ensureOpen() && caller_->readOnly();
}

// ---- Writes ---------------------------------------------------------------------------------------

bool SettingsSuite::set(std::string_view key, const SettingsValue& value)
{
    Bytes encoded;
    if (value.kind() == SettingsValue::Kind::dictionary)
    {
        // Encoded once here and carried with the write, so the writer thread stores exactly these
        // bytes.
        encoded = encodeSettingsValue(value);
        if (!decodeSettingsValue(encoded)) // nested too deep to read back: refuse it now
            return false;
    }
    return write(key, value, std::move(encoded));
}

bool SettingsSuite::remove(std::string_view key)
{
    return write(key, std::nullopt, {});
}

bool SettingsSuite::write(std::string_view key, std::optional<SettingsValue> value, Bytes encoded)
{
    std::lock_guard lock(callerLock_);
    Waiting waiting{std::string(key), std::move(value), std::move(encoded), {}, {}, {}, false};
    // A direct write now could land before an older queued one for the same key and then be
    // overwritten by it.
    if (hasWaitingWrites())
    {
        // Behind writes still waiting for the lock: stored after them, never before.
        handOver(std::move(waiting));
        return true;
    }
    // Short wait so a caller thread is not held up; if it still finds the file busy, the write is
    // queued and true means accepted, not yet stored.
    caller_->setBusyTimeout(int(callerWait.count()));
    const int rc = waiting.value ? caller_->store(waiting.key, *waiting.value, waiting.encoded)
                                 : caller_->erase(waiting.key);
    caller_->setBusyTimeout(busyTimeoutMs);
    if (rc == SQLITE_OK) return true;
    // Any failure other than busy is final: nothing is queued.
    if (!SettingsConnection::isBusy(rc)) return false;
    handOver(std::move(waiting));
    return true;
}

WriteFailure SettingsSuite::storeNow(std::string_view key, const SettingsValue& value)
{
    Bytes encoded;
    if (value.kind() == SettingsValue::Kind::dictionary)
    {
        encoded = encodeSettingsValue(value);
        if (!decodeSettingsValue(encoded)) return WriteFailure::other;
    }
    // Waiting until the queue is empty keeps an earlier queued write of this key from landing
    // after this one.
    waitForWrites();
    std::lock_guard lock(callerLock_);
    return failureOf(caller_->store(key, value, encoded));
}

int SettingsSuite::damagedFilesSetAside() const
{
    // Both counters are atomics, so no lock is taken.
    return caller_->damagedFilesSetAside() + writer_->damagedFilesSetAside();
}

void SettingsSuite::setInBackground(std::string_view key, SettingsValue value, std::function<void()> landed,
                                    std::function<void(WriteFailure)> outcome)
{
    Bytes encoded;
    if (value.kind() == SettingsValue::Kind::dictionary)
    {
        encoded = encodeSettingsValue(value);
        if (!decodeSettingsValue(encoded)) return;
    }
    // Not under callerLock_: a read on another thread holds it through its file work.
    handOver(Waiting{std::string(key),
                     std::move(value),
                     std::move(encoded),
                     {},
                     std::move(landed),
                     std::move(outcome),
                     false});
}

void SettingsSuite::afterWrites(std::function<void()> task)
{
    if (!task) return;
    {
        std::lock_guard lock(callerLock_);
        // With nothing waiting the task runs at once on the calling thread; otherwise it runs on
        // the writer thread after the writes ahead of it.
        if (hasWaitingWrites())
        {
            handOver(Waiting{{}, std::nullopt, {}, std::move(task), {}, {}, false});
            return;
        }
    }
    task();
}

void SettingsSuite::handOver(Waiting waiting)
{
    std::lock_guard lock(waitingLock_);
    // A run of stores to one key (a fader drag) keeps only its last value: nothing stored between
    // them is overtaken.
    if (!waiting.task && !waiting_.empty())
    {
        auto& last = waiting_.back();
        // Example: three stores to one key queued while the file is locked end as one entry with
        // the third value. A task or an entry already landing breaks the run.
        if (!last.task && !last.landing && last.key == waiting.key)
        {
            if (!waiting.then) waiting.then = std::move(last.then); // its signal still goes out
            if (!waiting.outcome) waiting.outcome = std::move(last.outcome);
            last = std::move(waiting);
            return;
        }
    }
    // Only the push that makes the queue non-empty posts landWaiting; the running call loops until
    // empty, so no entry is left without a drain coming.
    const bool start = waiting_.empty();
    waiting_.push_back(std::move(waiting));
    if (start) writerThread_->async([this] { landWaiting(); });
}

bool SettingsSuite::hasWaitingWrites() const
{
    std::lock_guard lock(waitingLock_);
    return !waiting_.empty();
}

void SettingsSuite::waitForWrites()
{
    // On the writer thread the queue can only empty by this thread returning, so waiting would
    // never end.
    if (writerThread_->isCurrent()) return;
    std::unique_lock lock(waitingLock_);
    landed_.wait(lock, [&] { return waiting_.empty(); });
}

void SettingsSuite::landWaiting()
{
    bool givingUp = false;
    for (;;)
    {
        Waiting next;
        bool closing = false;
        {
            std::lock_guard lock(waitingLock_);
            if (waiting_.empty()) return;
            // Marked so handOver no longer folds newer values into an entry whose copy is being
            // written.
            waiting_.front().landing = true;
            // Copied, not moved: the entry stays visible to get() until it is in the file.
            next = waiting_.front();
            closing = closing_;
        }
        if (next.task)
            next.task();
        else if (!givingUp)
        {
            for (;;)
            {
                const int rc = next.value ? writer_->store(next.key, *next.value, next.encoded)
                                          : writer_->erase(next.key);
                // Busy is retried on writer_, which waits its full busy timeout each try.
                if (!SettingsConnection::isBusy(rc)) // stored, or failed for good
                {
                    if (next.outcome) next.outcome(failureOf(rc));
                    if (next.then) next.then();
                    break;
                }
                if (closing)
                {
                    // This entry and every later write are dropped without outcome or then; queued
                    // tasks still run.
                    givingUp = true; // the rest would wait as long
                    break;
                }
                std::lock_guard lock(waitingLock_);
                // Re-read between tries so a destructor that starts mid-retry is noticed.
                closing = closing_;
            }
        }
        std::lock_guard lock(waitingLock_);
        waiting_.pop_front();
        // Wakes waitForWrites callers, whose predicate is an empty queue.
        if (waiting_.empty()) landed_.notify_all();
    }
}

void SettingsSuite::logGrew(int pages)
{
    // Example: a commit leaving 1200 pages queues one checkpoint; while it is queued, exchange
    // returns true and later commits queue nothing. The flag clears after the checkpoint so the
    // next large log queues another.
    if (pages < checkpointPages || checkpointQueued_.exchange(true)) return;
    writerThread_->async(
        [this]
        {
            writer_->checkpoint();
            checkpointQueued_ = false;
        });
}

// ---- Reads ----------------------------------------------------------------------------------------

std::optional<std::optional<SettingsValue>> SettingsSuite::waitingValue(std::string_view key) const
{
    // Outer none: no pending entry for the key; inner none: a pending removal. Searched newest
    // first so the latest entry wins.
    std::lock_guard lock(waitingLock_);
    for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it)
        if (!it->task && it->key == key) return it->value;
    return std::nullopt;
}

std::optional<SettingsValue> SettingsSuite::get(std::string_view key) const
{
    // Writes still waiting are this suite's latest word; one that lands meanwhile is in the file
    // before it leaves the queue.
    if (auto waiting = waitingValue(key)) return *waiting;
    std::optional<SettingsValue> value;
    std::lock_guard lock(callerLock_);
    // Any load failure reads as an absent key.
    return caller_->load(key, value) == SQLITE_OK ? value : std::nullopt;
}

bool SettingsSuite::contains(std::string_view key) const
{
    return get(key).has_value();
}

std::vector<std::string> SettingsSuite::keys() const
{
    std::vector<std::pair<std::string, bool>> waiting; // key, stored (false: removed)
    {
        std::lock_guard lock(waitingLock_);
        for (const auto& w : waiting_)
            if (!w.task) waiting.emplace_back(w.key, w.value.has_value());
    }
    std::vector<std::string> stored;
    {
        std::lock_guard lock(callerLock_);
        // If listing fails, only keys from pending writes are returned.
        if (caller_->list(stored) != SQLITE_OK) stored.clear();
    }
    std::set<std::string> keys(stored.begin(), stored.end());
    // Applied in queue order, so a later store or removal overrides an earlier one for the same
    // key.
    for (const auto& [key, present] : waiting)
        if (present)
            keys.insert(key);
        else
            keys.erase(key);
    return {keys.begin(), keys.end()};
}

std::optional<Bytes> SettingsSuite::data(std::string_view key) const
{
    auto value = get(key);
    // Moves the bytes out of the local value instead of copying them again.
    return value && value->as<Bytes>() ? std::optional(std::move(*std::get_if<Bytes>(&value->storage)))
                                       : std::nullopt;
}

std::optional<std::string> SettingsSuite::string(std::string_view key) const
{
    auto value = get(key);
    return value && value->as<std::string>()
               ? std::optional(std::move(*std::get_if<std::string>(&value->storage)))
               : std::nullopt;
}

std::optional<SettingsDictionary> SettingsSuite::dictionary(std::string_view key) const
{
    auto value = get(key);
    return value && value->as<SettingsDictionary>()
               ? std::optional(std::move(*std::get_if<SettingsDictionary>(&value->storage)))
               : std::nullopt;
}

double SettingsSuite::doubleValue(std::string_view key) const
{
    auto value = get(key);
    // An absent key gives 0.0; the integer and bool getters below likewise give 0 and false.
    return value ? readDouble(*value) : 0.0;
}

std::int64_t SettingsSuite::integerValue(std::string_view key) const
{
    auto value = get(key);
    return value ? readInteger(*value) : 0;
}

bool SettingsSuite::boolValue(std::string_view key) const
{
    auto value = get(key);
    return value && readBool(*value);
}

std::optional<double> SettingsSuite::number(std::string_view key) const
{
    auto value = get(key);
    return value ? readNumber(*value) : std::nullopt;
}

std::optional<bool> SettingsSuite::flag(std::string_view key) const
{
    auto value = get(key);
    return value ? readFlag(*value) : std::nullopt;
}
} // namespace q51
