#pragma once

#include "platform/SettingsValue.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A named store of typed settings values, shared by every process of the user: one SQLite
// database in WAL mode. Each write is its own transaction, seen by every connection once `set`
// returns; a crash of any process loses nothing stored before (a power cut may lose the last few
// writes, never the file). Writers wait up to 5 s for each other. A damaged database file is
// moved aside (renamed "<file>.damaged-<time>") and the suite starts empty; when the file can't
// be opened at all (e.g. the folder can't be written) the suite is unavailable: writes return
// false and are dropped, reads find nothing, and each later call tries to open it again.
// Thread-safe: one connection guarded by a mutex. Blocking file I/O: never call it on the render
// thread.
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

    bool set(std::string_view key, const SettingsValue& value); // false: not stored
    bool remove(std::string_view key);                          // false: the store failed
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

private:
    class Connection;

    // Runs `op` on the open connection under the lock; on a damaged or moved database it reopens
    // and tries once more. `fallback` is the result when the suite is unavailable.
    template <class R, class Op> R withConnection(R fallback, Op op) const;
    bool ensureOpenLocked() const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<Connection> connection_;
};
} // namespace q51
