#pragma once

#include <filesystem>
#include <sqlite3.h>

namespace q51::test
{

// Another process's connection to a settings database that takes the write lock and keeps it
// until released (or destroyed). The file must exist.
class SettingsLock
{
public:
    explicit SettingsLock(const std::filesystem::path& file)
    {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~SettingsLock()
    {
        release();
        sqlite3_close_v2(db_);
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    bool locked() const { return locked_; }
    void release()
    {
        if (locked_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        locked_ = false;
    }

private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

} // namespace q51::test
