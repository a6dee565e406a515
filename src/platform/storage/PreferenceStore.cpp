#include "platform/storage/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>

#include <cerrno>
#include <climits>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PlayerPrefs.h"

namespace sq {

namespace {

// The CHECK keeps anything but a 32-bit integer out of the table, so a
// value read back is always one the game wrote.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "value INTEGER NOT NULL CHECK (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
    ") WITHOUT ROWID";
constexpr const char* kSelect = "SELECT value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

// A store that gets no answer from another process holding the file waits
// this long before the write is reported as failed.
constexpr int kBusyTimeoutMs = 1000;

// SQLite's own companions of a database file. They belong to the file they
// were written for: a stale log left beside a fresh store would be taken for
// the fresh store's own and replayed into it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Resets a statement on the way out, so the next call starts clean and the
// key it bound without copying is not kept past the call.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
    ~StatementUse()
    {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* s_;
};

enum class Outcome { Ok, Damaged, Unusable };

bool IsDamage(int rc)
{
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

Outcome Failed(sqlite3* db, int rc, std::string_view step, std::string& reason)
{
    reason = std::string(step) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return IsDamage(rc) ? Outcome::Damaged : Outcome::Unusable;
}

Outcome Exec(sqlite3* db, const char* sql, std::string& reason)
{
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? Outcome::Ok : Failed(db, rc, sql, reason);
}

// Runs `sql` and hands back every row's columns as text; only used while
// opening, where a handful of rows is the most there can be.
Outcome Query(sqlite3* db, const char* sql, std::vector<std::vector<std::string>>& rows, std::string& reason)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement s(raw);
    if (rc != SQLITE_OK) return Failed(db, rc, sql, reason);
    rows.clear();
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(raw); ++i) {
            const unsigned char* text = sqlite3_column_text(raw, i);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    }
    return rc == SQLITE_DONE ? Outcome::Ok : Failed(db, rc, sql, reason);
}

// A table named prefs must be ours: a key column of text that is the
// primary key and a value column of integers. Anything else is a file we
// must not write into.
Outcome CheckSchema(sqlite3* db, std::string& reason)
{
    std::vector<std::vector<std::string>> rows;
    if (Outcome o = Query(db, "SELECT type FROM sqlite_master WHERE name = 'prefs'", rows, reason);
        o != Outcome::Ok)
        return o;
    if (rows.empty()) return Outcome::Ok;
    if (rows[0][0] != "table") {
        reason = "schema check: 'prefs' is a " + rows[0][0] + ", not a table";
        return Outcome::Damaged;
    }
    if (Outcome o = Query(db, "SELECT name, upper(type), pk FROM pragma_table_info('prefs') ORDER BY cid",
                          rows, reason);
        o != Outcome::Ok)
        return o;
    const std::vector<std::vector<std::string>> expected = {{"key", "TEXT", "1"}, {"value", "INTEGER", "0"}};
    if (rows != expected) {
        reason =
            "schema check: table 'prefs' does not have the columns (key TEXT PRIMARY KEY, value INTEGER)";
        return Outcome::Damaged;
    }
    return Outcome::Ok;
}

Outcome Prepare(sqlite3* db, const char* sql, Statement& out, std::string& reason)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    return rc == SQLITE_OK ? Outcome::Ok : Failed(db, rc, sql, reason);
}

void BindKey(sqlite3_stmt* s, std::string_view key)
{
    // An empty view may carry a null pointer, which SQLite would bind as NULL
    // rather than as the empty key.
    static constexpr char kEmpty[] = "";
    sqlite3_bind_text64(s, 1, key.data() ? key.data() : kEmpty, key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void LogFailure(sqlite3* db, std::string_view action, std::string_view key)
{
    Debug::LogError("preferences: cannot " + std::string(action) + " '" + std::string(key) +
                    "': " + sqlite3_errmsg(db));
}

std::string ErrnoText(int err)
{
    return std::error_code(err, std::generic_category()).message();
}

// Moves `from` to `to` without ever replacing something already at `to`:
// what is there may be an earlier damaged store that someone still wants.
bool RenameNoReplace(const std::string& from, const std::string& to, int& err)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    err = errno;
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return false;
    // The filesystem cannot refuse to replace; checking first is the best left.
    if (FileSystem::Exists(to)) {
        err = EEXIST;
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    err = errno;
    return false;
}

bool MoveAside(const std::string& path, std::string& aside, std::string& reason)
{
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = path + ".damaged-" + std::to_string(n);
        bool taken = FileSystem::Exists(candidate);
        for (const char* suffix : kCompanionSuffixes)
            taken = taken || FileSystem::Exists(candidate + suffix);
        if (taken) continue;

        int err = 0;
        if (!RenameNoReplace(path, candidate, err)) {
            if (err == EEXIST) continue;
            reason = "cannot rename it to '" + candidate + "': " + ErrnoText(err);
            return false;
        }
        for (const char* suffix : kCompanionSuffixes) {
            const std::string companion = path + suffix;
            if (FileSystem::Exists(companion) && !RenameNoReplace(companion, candidate + suffix, err)) {
                Debug::LogWarning("preferences: cannot move '" + companion + "' beside '" + candidate +
                                  "': " + ErrnoText(err));
            }
        }
        aside = candidate;
        return true;
    }
    reason = "every name up to '" + path + ".damaged-9999' is taken";
    return false;
}

}  // namespace

struct PreferenceStore::Impl {
    // Declared before the statements so it is closed after they are finalized.
    Db db;
    Statement select;
    Statement upsert;
    Statement remove;
    Statement removeAll;
    std::string path;

    Outcome PrepareAll(std::string& reason)
    {
        sqlite3* c = db.get();
        for (auto [sql, statement] : {std::pair{kSelect, &select}, std::pair{kUpsert, &upsert},
                                      std::pair{kDelete, &remove}, std::pair{kDeleteAll, &removeAll}}) {
            if (Outcome o = Prepare(c, sql, *statement, reason); o != Outcome::Ok) return o;
        }
        return Outcome::Ok;
    }

    Outcome OpenFile(const std::string& file, std::string& reason)
    {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        Db candidate(raw);
        if (rc != SQLITE_OK) return Failed(raw, rc, "open", reason);
        sqlite3_busy_timeout(raw, kBusyTimeoutMs);
        // Closing the last connection folds the log into the file and
        // deletes it, even when the file turns out to be damaged. Until the
        // file has passed its checks, closing must leave everything as found.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        // A file that is not a database fails here already; one with broken
        // pages answers with something other than "ok".
        std::vector<std::vector<std::string>> rows;
        if (Outcome o = Query(raw, "PRAGMA quick_check", rows, reason); o != Outcome::Ok) return o;
        if (rows.empty() || rows[0].empty() || rows[0][0] != "ok") {
            reason = "integrity check: " + (rows.empty() || rows[0].empty() ? "no answer" : rows[0][0]);
            return Outcome::Damaged;
        }
        if (Outcome o = CheckSchema(raw, reason); o != Outcome::Ok) return o;
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

        // WAL with synchronous=NORMAL: a commit is written to the log before
        // the call returns, so a crash of the game never loses it; only an OS
        // crash or power loss can drop the last few commits, and even then
        // the file stays consistent. FULL would add an fsync to every single
        // write, which a game that saves on every pickup cannot afford.
        if (Outcome o = Query(raw, "PRAGMA journal_mode=WAL", rows, reason); o != Outcome::Ok) return o;
        const bool wal = !rows.empty() && !rows[0].empty() && rows[0][0] == "wal";
        if (!wal) {
            // Without WAL, NORMAL may leave a rollback journal unsynced, so
            // a power loss could corrupt the file; FULL is the safe price.
            Debug::LogWarning("preferences: '" + file +
                              "' cannot use write-ahead logging here; every write will be synced");
        }
        if (Outcome o = Exec(raw, wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", reason);
            o != Outcome::Ok)
            return o;
        // The log is folded into the file only by Save(), which the engine
        // calls on focus loss and quit and the game at its commit points: an
        // automatic checkpoint would land inside some random write and hold
        // that frame for its syncs (9 to 27 ms measured on a laptop disk).
        if (wal) sqlite3_wal_autocheckpoint(raw, 0);
        if (Outcome o = Exec(raw, kCreateTable, reason); o != Outcome::Ok) return o;

        Impl fresh;
        fresh.db = std::move(candidate);
        if (Outcome o = fresh.PrepareAll(reason); o != Outcome::Ok) return o;
        fresh.path = file;
        Swap(fresh);
        return Outcome::Ok;
    }

    Outcome OpenMemory(std::string& reason)
    {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        Impl fresh;
        fresh.db.reset(raw);
        if (rc != SQLITE_OK) return Failed(raw, rc, "open in memory", reason);
        if (Outcome o = Exec(raw, kCreateTable, reason); o != Outcome::Ok) return o;
        if (Outcome o = fresh.PrepareAll(reason); o != Outcome::Ok) return o;
        Swap(fresh);
        return Outcome::Ok;
    }

    void Swap(Impl& other)
    {
        std::swap(db, other.db);
        std::swap(select, other.select);
        std::swap(upsert, other.upsert);
        std::swap(remove, other.remove);
        std::swap(removeAll, other.removeAll);
        std::swap(path, other.path);
    }
};

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& filePath)
{
    auto impl = std::make_unique<Impl>();
    std::string reason;
    Outcome outcome = impl->OpenFile(filePath, reason);

    if (outcome == Outcome::Damaged) {
        std::string aside;
        std::string moveReason;
        if (MoveAside(filePath, aside, moveReason)) {
            Debug::LogError("preferences: '" + filePath + "' is damaged (" + reason + "); moved it to '" +
                            aside + "' and started a fresh store");
            outcome = impl->OpenFile(filePath, reason);
        } else {
            reason += "; it could not be moved aside: " + moveReason;
        }
    }

    if (outcome != Outcome::Ok) {
        Debug::LogError("preferences: cannot use '" + filePath + "' (" + reason +
                        "); keeping preferences in memory, they will be lost when the game closes");
        if (impl->OpenMemory(reason) != Outcome::Ok) {
            // Only an exhausted machine gets here; the store then answers
            // every read with its default, as a detached PlayerPrefs does.
            Debug::LogError("preferences: cannot keep preferences in memory either (" + reason + ")");
        }
    }
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(impl)));
}

PreferenceStore::PreferenceStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PreferenceStore::~PreferenceStore()
{
    // The facade holds a plain pointer; letting it dangle would turn the
    // game's next read into a use of freed memory.
    if (PlayerPrefs::store() == this) PlayerPrefs::Use(nullptr);
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue)
{
    sqlite3_stmt* s = impl_->select.get();
    if (!s) return defaultValue;
    StatementUse use(s);
    BindKey(s, key);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return defaultValue;
    if (rc != SQLITE_ROW) {
        LogFailure(impl_->db.get(), "read", key);
        return defaultValue;
    }
    if (sqlite3_column_type(s, 0) == SQLITE_INTEGER) {
        sqlite3_int64 value = sqlite3_column_int64(s, 0);
        if (value >= INT_MIN && value <= INT_MAX) return static_cast<int>(value);
    }
    Debug::LogWarning("preferences: the stored value of '" + std::string(key) +
                      "' is not a 32-bit integer; using the default " + std::to_string(defaultValue));
    return defaultValue;
}

void PreferenceStore::SetInt(std::string_view key, int value)
{
    sqlite3_stmt* s = impl_->upsert.get();
    if (!s) return;
    StatementUse use(s);
    BindKey(s, key);
    sqlite3_bind_int(s, 2, value);
    if (sqlite3_step(s) != SQLITE_DONE) LogFailure(impl_->db.get(), "store", key);
}

bool PreferenceStore::HasKey(std::string_view key)
{
    sqlite3_stmt* s = impl_->select.get();
    if (!s) return false;
    StatementUse use(s);
    BindKey(s, key);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogFailure(impl_->db.get(), "look up", key);
    return rc == SQLITE_ROW;
}

void PreferenceStore::DeleteKey(std::string_view key)
{
    sqlite3_stmt* s = impl_->remove.get();
    if (!s) return;
    StatementUse use(s);
    BindKey(s, key);
    if (sqlite3_step(s) != SQLITE_DONE) LogFailure(impl_->db.get(), "delete", key);
}

void PreferenceStore::DeleteAll()
{
    sqlite3_stmt* s = impl_->removeAll.get();
    if (!s) return;
    StatementUse use(s);
    if (sqlite3_step(s) != SQLITE_DONE) {
        Debug::LogError(std::string("preferences: cannot delete all keys: ") +
                        sqlite3_errmsg(impl_->db.get()));
    }
}

void PreferenceStore::Save()
{
    if (impl_->path.empty() || !impl_->db) return;
    // With synchronous=NORMAL a checkpoint syncs the log before copying it
    // and the main file after, which is what makes it survive a power loss.
    int rc =
        sqlite3_wal_checkpoint_v2(impl_->db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Debug::LogWarning("preferences: cannot checkpoint '" + impl_->path +
                          "': " + sqlite3_errmsg(impl_->db.get()));
    }
}

const std::string& PreferenceStore::filePath() const
{
    return impl_->path;
}

bool PreferenceStore::IsInMemory() const
{
    return impl_->path.empty();
}

}  // namespace sq
