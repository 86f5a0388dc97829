#include "platform/SettingsConnection.h"

#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <sys/stat.h>
#include <system_error>

namespace q51
{
namespace
{
bool isDamage(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Another process moved the file aside (or it was deleted): this connection must be reopened.
bool isMoved(int rc)
{
    return rc == SQLITE_READONLY_DBMOVED;
}

struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::filesystem::path& file)
{
    struct stat st
    {
    };
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

// Renames a damaged database and its log so that nothing is lost for good and a fresh file can
// take its place; the shared-memory index is derived data and goes.
void moveAside(const std::filesystem::path& file)
{
    std::error_code ec;
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    auto target = file;
    target += std::string(".damaged-") + stamp;
    for (int n = 2; std::filesystem::exists(target, ec); ++n)
    {
        target = file;
        target += std::string(".damaged-") + stamp + "-" + std::to_string(n);
    }
    std::filesystem::rename(file, target, ec);
    auto wal = file, walTarget = target;
    wal += "-wal";
    walTarget += "-wal";
    std::filesystem::rename(wal, walTarget, ec);
    auto shm = file;
    shm += "-shm";
    std::filesystem::remove(shm, ec);
}

class Statement
{
public:
    Statement(sqlite3* db, const char* sql, int& rc)
    {
        rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds and hands out the statement; resets it (and clears bindings) when the use ends.
    struct Use
    {
        sqlite3_stmt* stmt;
        ~Use()
        {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    };
    Use use() { return Use{stmt_}; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

int bindKey(sqlite3_stmt* stmt, std::string_view key)
{
    return sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

int bindBytes(sqlite3_stmt* stmt, int index, const Bytes& bytes)
{
    if (bytes.empty()) // a null pointer would bind NULL rather than an empty blob
        return sqlite3_bind_zeroblob(stmt, index, 0);
    return sqlite3_bind_blob(stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

Bytes columnBytes(sqlite3_stmt* stmt, int column)
{
    auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, column));
    return p ? Bytes(p, p + sqlite3_column_bytes(stmt, column)) : Bytes{};
}

// A value as read back; none for a kind this build doesn't know (a later version's) or a
// dictionary that doesn't decode.
std::optional<SettingsValue> columnValue(sqlite3_stmt* stmt)
{
    switch (static_cast<SettingsValue::Kind>(sqlite3_column_int(stmt, 0)))
    {
    case SettingsValue::Kind::bytes:
        return SettingsValue(columnBytes(stmt, 1));
    case SettingsValue::Kind::real:
        return SettingsValue(sqlite3_column_double(stmt, 1));
    case SettingsValue::Kind::boolean:
        return SettingsValue(sqlite3_column_int64(stmt, 1) != 0);
    case SettingsValue::Kind::integer:
        return SettingsValue(static_cast<std::int64_t>(sqlite3_column_int64(stmt, 1)));
    case SettingsValue::Kind::string:
    {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        return SettingsValue(p ? std::string(p, sqlite3_column_bytes(stmt, 1)) : std::string());
    }
    case SettingsValue::Kind::dictionary:
    {
        auto value = decodeSettingsValue(columnBytes(stmt, 1));
        return value && value->as<SettingsDictionary>() ? value : std::nullopt;
    }
    }
    return std::nullopt;
}

int finish(int rc)
{
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// An SQLite URI naming `file` as it stands, whatever its characters.
std::string fileURI(const std::filesystem::path& file)
{
    std::string uri = "file:";
    for (const char c : file.string())
    {
        if (c == '%' || c == '?' || c == '#')
        {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        }
        else
            uri += c;
    }
    return uri;
}

// Read and write access failed for want of permission or a writable folder (not damage).
bool isAccessDenied(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
           primary == SQLITE_AUTH || primary == SQLITE_IOERR;
}

// How a database is opened: for reading and writing (made when missing), for reading only, or
// for reading a file nothing else can change (its log and index ignored: a folder that can't be
// written can't take the index a WAL reader needs).
enum class Access
{
    readWrite,
    readOnly,
    immutable,
};
} // namespace

// The open database with its prepared statements.
struct SettingsConnection::Open
{
    // Result code of the first step that failed, or SQLITE_OK.
    static int open(const std::filesystem::path& file, SettingsConnection& owner, std::unique_ptr<Open>& out,
                    Access access = Access::readWrite)
    {
        auto c = std::make_unique<Open>();
        int rc = SQLITE_OK;
        switch (access)
        {
        case Access::readWrite:
            rc = sqlite3_open_v2(file.c_str(), &c->db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
            break;
        case Access::readOnly:
            rc = sqlite3_open_v2(file.c_str(), &c->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            break;
        case Access::immutable:
            rc = sqlite3_open_v2((fileURI(file) + "?immutable=1").c_str(), &c->db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
            break;
        }
        if (rc != SQLITE_OK) return rc;
        sqlite3_extended_result_codes(c->db, 1);
        sqlite3_busy_timeout(c->db, owner.busyTimeoutMs_);
        c->readOnly = access != Access::readWrite;
        // NORMAL in WAL mode: a crashed process loses nothing committed; only a power cut can drop
        // the last commits, and never corrupts the file. FULL would fsync on every fader move.
        if (!c->readOnly)
            for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                                    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, "
                                    "kind INTEGER NOT NULL, value) WITHOUT ROWID"})
                if ((rc = sqlite3_exec(c->db, sql, nullptr, nullptr, nullptr)) != SQLITE_OK) return rc;
        if ((rc = c->quickCheck()) != SQLITE_OK) return rc;
        // Replaces SQLite's automatic checkpoint, which would copy the log (and sync twice) inside
        // whichever write happens to cross its threshold.
        sqlite3_wal_hook(c->db, &SettingsConnection::walHook, &owner);
        c->identity = identityOf(file);
        c->select = std::make_unique<Statement>(c->db, "SELECT kind, value FROM settings WHERE key = ?1", rc);
        if (rc == SQLITE_OK)
            c->upsert = std::make_unique<Statement>(
                c->db, "INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?1, ?2, ?3)", rc);
        if (rc == SQLITE_OK)
            c->erase = std::make_unique<Statement>(c->db, "DELETE FROM settings WHERE key = ?1", rc);
        if (rc == SQLITE_OK)
            c->list = std::make_unique<Statement>(c->db, "SELECT key FROM settings ORDER BY key", rc);
        if (rc == SQLITE_OK) out = std::move(c);
        return rc;
    }

    ~Open()
    {
        select.reset();
        upsert.reset();
        erase.reset();
        list.reset();
        sqlite3_close_v2(db);
    }

    int quickCheck()
    {
        bool ok = false;
        auto onRow = [](void* flag, int columns, char** values, char**)
        {
            *static_cast<bool*>(flag) = columns == 1 && values[0] && std::string_view(values[0]) == "ok";
            return 0;
        };
        const int rc = sqlite3_exec(db, "PRAGMA quick_check", onRow, &ok, nullptr);
        return rc != SQLITE_OK ? rc : ok ? SQLITE_OK : SQLITE_CORRUPT;
    }

    sqlite3* db = nullptr;
    bool readOnly = false;
    std::unique_ptr<Statement> select, upsert, erase, list;
    std::optional<FileIdentity> identity; // of the file when opened
};

SettingsConnection::SettingsConnection(std::filesystem::path file, LogGrew logGrew)
    : file_(std::move(file)), logGrew_(std::move(logGrew)), busyTimeoutMs_(5000)
{
}

SettingsConnection::~SettingsConnection() = default;

void SettingsConnection::setBusyTimeout(int milliseconds)
{
    if (milliseconds == busyTimeoutMs_) return;
    busyTimeoutMs_ = milliseconds;
    if (open_) sqlite3_busy_timeout(open_->db, milliseconds);
}

bool SettingsConnection::isBusy(int resultCode)
{
    return (resultCode & 0xff) == SQLITE_BUSY;
}

int SettingsConnection::walHook(void* self, sqlite3*, const char*, int pages)
{
    const auto& owner = *static_cast<SettingsConnection*>(self);
    if (owner.logGrew_) owner.logGrew_(pages);
    return SQLITE_OK;
}

void SettingsConnection::setAside()
{
    moveAside(file_);
    setAside_.fetch_add(1, std::memory_order_relaxed);
}

bool SettingsConnection::ensureOpen()
{
    // Another process may have moved a damaged file aside, or someone deleted it, while this
    // connection stayed open: writes would go to the old file and be lost. A stat per call is
    // cheap against the SQLite work.
    if (open_ && (!open_->identity || identityOf(file_) != open_->identity)) open_.reset();
    if (open_) return true;
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) return false;
    int rc = Open::open(file_, *this, open_);
    if (isDamage(rc))
    {
        open_.reset();
        setAside();
        rc = Open::open(file_, *this, open_);
    }
    // A database that is there but can't be written (a read-only folder or file) is still read,
    // so what was stored shows; its writes then fail as read-only.
    if (rc != SQLITE_OK && isAccessDenied(rc) && std::filesystem::is_regular_file(file_, ec))
        for (const auto access : {Access::readOnly, Access::immutable})
        {
            open_.reset();
            if ((rc = Open::open(file_, *this, open_, access)) == SQLITE_OK) break;
        }
    if (rc != SQLITE_OK) open_.reset();
    readOnly_.store(rc == SQLITE_OK && open_->readOnly, std::memory_order_relaxed);
    return rc == SQLITE_OK;
}

template <class Op> int SettingsConnection::run(Op op)
{
    int rc = SQLITE_CANTOPEN;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (!ensureOpen()) return SQLITE_CANTOPEN;
        rc = op(*open_);
        if (rc == SQLITE_OK) return rc;
        if (!isDamage(rc) && !isMoved(rc))
            return rc; // busy beyond the timeout, disk full...: this call fails, the file stays
        open_.reset();
        if (isDamage(rc)) setAside();
    }
    return rc;
}

int SettingsConnection::store(std::string_view key, const SettingsValue& value,
                              const Bytes& encodedDictionary)
{
    return run(
        [&](Open& c)
        {
            auto use = c.upsert->use();
            auto* stmt = use.stmt;
            int rc = bindKey(stmt, key);
            if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, static_cast<int>(value.kind()));
            if (rc == SQLITE_OK)
                rc = std::visit(
                    [&](const auto& v)
                    {
                        using T = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<T, Bytes>)
                            return bindBytes(stmt, 3, v);
                        else if constexpr (std::is_same_v<T, double>)
                            return sqlite3_bind_double(stmt, 3, v);
                        else if constexpr (std::is_same_v<T, bool>)
                            return sqlite3_bind_int(stmt, 3, v ? 1 : 0);
                        else if constexpr (std::is_same_v<T, std::int64_t>)
                            return sqlite3_bind_int64(stmt, 3, v);
                        else if constexpr (std::is_same_v<T, std::string>)
                            return sqlite3_bind_text(stmt, 3, v.data(), static_cast<int>(v.size()),
                                                     SQLITE_TRANSIENT);
                        else
                            return bindBytes(stmt, 3, encodedDictionary);
                    },
                    value.storage);
            return rc == SQLITE_OK ? finish(sqlite3_step(stmt)) : rc;
        });
}

int SettingsConnection::erase(std::string_view key)
{
    return run(
        [&](Open& c)
        {
            auto use = c.erase->use();
            const int rc = bindKey(use.stmt, key);
            return rc == SQLITE_OK ? finish(sqlite3_step(use.stmt)) : rc;
        });
}

int SettingsConnection::load(std::string_view key, std::optional<SettingsValue>& out)
{
    out.reset();
    return run(
        [&](Open& c)
        {
            auto use = c.select->use();
            auto* stmt = use.stmt;
            int rc = bindKey(stmt, key);
            if (rc != SQLITE_OK) return rc;
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW)
            {
                out = columnValue(stmt);
                return SQLITE_OK;
            }
            return finish(rc);
        });
}

int SettingsConnection::list(std::vector<std::string>& out)
{
    return run(
        [&](Open& c)
        {
            out.clear();
            auto use = c.list->use();
            int rc;
            while ((rc = sqlite3_step(use.stmt)) == SQLITE_ROW)
            {
                auto* p = reinterpret_cast<const char*>(sqlite3_column_text(use.stmt, 0));
                out.emplace_back(p ? std::string(p, sqlite3_column_bytes(use.stmt, 0)) : std::string());
            }
            return finish(rc);
        });
}

int SettingsConnection::checkpoint()
{
    if (!ensureOpen()) return SQLITE_CANTOPEN;
    return sqlite3_wal_checkpoint_v2(open_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}
} // namespace q51
