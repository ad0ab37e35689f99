#include "engine/prefs.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/db_pages.hpp"
#include "engine/file_io.hpp"
#include "engine/log.hpp"

namespace lumi {

namespace fs = std::filesystem;

namespace {

constexpr int kSchemaVersion = 1;
// The type column holds the index of the Value alternative.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;
// Salvage probes rowids one by one past a damaged page; a page holds far fewer rows.
constexpr std::int64_t kSalvageGap = 4096;

using Values = std::map<std::string, Prefs::Value, std::less<>>;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

Stmt prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    return Stmt(s);
}

std::string errnoText(int err) {
    return std::generic_category().message(err);
}

// Holds "<file>.lock" with flock for as long as this process uses the file.
class LockFile {
public:
    enum class State { Held, Busy, Unavailable };

    LockFile() = default;
    LockFile(LockFile&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    LockFile& operator=(LockFile&&) = delete;
    ~LockFile() {
        if (fd_ >= 0) ::close(fd_);
    }

    // On Unavailable, `error` says why the lock file could not be opened.
    State take(const std::string& path, std::string& error) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // Another user's lock file still locks through a read-only descriptor.
        if (fd_ < 0 && errno == EACCES) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            error = errnoText(errno);
            return State::Unavailable;
        }
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return State::Held;
        if (errno == EWOULDBLOCK) return State::Busy;
        // A file system without flock: nothing to hold, so go on unguarded.
        return State::Held;
    }

private:
    int fd_ = -1;
};

// What could be read from a save file, and what state it was in.
struct ReadResult {
    enum class State { Missing, Intact, Damaged, NotADatabase, Unreadable, Newer };
    State state = State::Missing;
    Values values;
    std::string detail;  // why damaged or unreadable
    int version = 0;
    int skipped = 0;
    std::string firstSkipped;
    std::string note;  // what of the file could not be read, though it is not damaged
};

using db_pages::Field;

Field column(sqlite3_stmt* s, int col) {
    Field f;
    switch (sqlite3_column_type(s, col)) {
        case SQLITE_INTEGER:
            f.type = Field::Type::Integer;
            f.integer = sqlite3_column_int64(s, col);
            break;
        case SQLITE_FLOAT:
            f.type = Field::Type::Real;
            f.real = sqlite3_column_double(s, col);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            f.type =
                sqlite3_column_type(s, col) == SQLITE_TEXT ? Field::Type::Text : Field::Type::Blob;
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, col));
            if (bytes)
                f.bytes.assign(bytes, static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
            break;
        }
        default:
            break;
    }
    return f;
}

// Turns one (key, type, value) row into a value; nullopt for a row the game cannot use.
std::optional<std::pair<std::string, Prefs::Value>> decodeRow(Field& key, const Field& type,
                                                              Field& value) {
    using Type = Field::Type;
    if (key.type != Type::Text || type.type != Type::Integer) return std::nullopt;
    switch (type.integer) {
        case kTypeInt:
            if (value.type != Type::Integer ||
                value.integer < std::numeric_limits<std::int32_t>::min() ||
                value.integer > std::numeric_limits<std::int32_t>::max())
                return std::nullopt;
            return std::pair{std::move(key.bytes),
                             Prefs::Value(static_cast<std::int32_t>(value.integer))};
        case kTypeFloat: {
            // SQLite keeps NaN as NULL.
            if (value.type == Type::Null)
                return std::pair{std::move(key.bytes),
                                 Prefs::Value(std::numeric_limits<float>::quiet_NaN())};
            if (value.type != Type::Real && value.type != Type::Integer) return std::nullopt;
            const double v =
                value.type == Type::Real ? value.real : static_cast<double>(value.integer);
            if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return std::nullopt;
            return std::pair{std::move(key.bytes), Prefs::Value(static_cast<float>(v))};
        }
        case kTypeString:
            if (value.type != Type::Text) return std::nullopt;
            return std::pair{std::move(key.bytes), Prefs::Value(std::move(value.bytes))};
        default:
            return std::nullopt;
    }
}

void addRow(Field key, const Field& type, Field value, ReadResult& r) {
    if (auto row = decodeRow(key, type, value)) {
        r.values.insert_or_assign(std::move(row->first), std::move(row->second));
    } else if (r.skipped++ == 0) {
        // A failed decode leaves the key as it was.
        r.firstSkipped = key.type == Field::Type::Text ? key.bytes : "(no key)";
    }
}

void addRow(sqlite3_stmt* s, int col, ReadResult& r) {
    addRow(column(s, col), column(s, col + 1), column(s, col + 2), r);
}

// "ok", or the first problem quick_check finds (on one line), or the error that stopped it.
std::string quickCheck(sqlite3* db, int& rc) {
    Stmt s = prepare(db, "PRAGMA quick_check(1)");
    rc = s ? sqlite3_step(s.get()) : sqlite3_errcode(db);
    if (rc != SQLITE_ROW) return sqlite3_errmsg(db);
    rc = SQLITE_OK;
    std::string text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    if (text.starts_with("*** ")) text.erase(0, text.find('\n') + 1);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

int userVersion(sqlite3* db) {
    Stmt s = prepare(db, "PRAGMA user_version");
    return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : 0;
}

bool hasOtherTables(sqlite3* db) {
    Stmt s = prepare(db,
                     "SELECT count(*) FROM sqlite_schema WHERE type='table' AND name<>'prefs' "
                     "AND name NOT LIKE 'sqlite_%'");
    return s && sqlite3_step(s.get()) == SQLITE_ROW && sqlite3_column_int(s.get(), 0) > 0;
}

bool hasPrefsTable(sqlite3* db) {
    Stmt s = prepare(db, "SELECT 1 FROM sqlite_schema WHERE type='table' AND name='prefs'");
    return s && sqlite3_step(s.get()) == SQLITE_ROW;
}

// Reads every row of an intact file: SQLITE_DONE, or the error that stopped it.
int loadAll(sqlite3* db, ReadResult& r) {
    Stmt s = prepare(db, "SELECT key, type, value FROM prefs");
    if (!s) return sqlite3_errcode(db) & 0xff;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) addRow(s.get(), 0, r);
    return rc;
}

// True when the prefs table has our columns and key is its primary key, which saving needs.
bool prefsTableIsOurs(sqlite3* db) {
    Stmt s = prepare(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid");
    if (!s) return false;
    static constexpr std::array<std::pair<std::string_view, int>, 3> kColumns = {
        {{"key", 1}, {"type", 0}, {"value", 0}}};
    std::size_t n = 0;
    for (; sqlite3_step(s.get()) == SQLITE_ROW; ++n) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        if (n >= kColumns.size() || !name || name != kColumns[n].first ||
            sqlite3_column_int(s.get(), 1) != kColumns[n].second)
            return false;
    }
    return n == kColumns.size();
}

// Reads what is left of a damaged table through its b-tree: scans by rowid and, where a page
// fails, probes the rowids after it one by one until rows read again. Rows keep their rowid
// when updated, so they sit densely from 1.
void salvageThroughTree(sqlite3* db, ReadResult& r) {
    Stmt range = prepare(db, "SELECT rowid, key, type, value FROM prefs WHERE rowid>=?");
    Stmt point = prepare(db, "SELECT rowid, key, type, value FROM prefs WHERE rowid=?");
    if (!range || !point) return;
    std::int64_t next = 1;
    for (;;) {
        sqlite3_reset(range.get());
        sqlite3_bind_int64(range.get(), 1, next);
        int rc;
        while ((rc = sqlite3_step(range.get())) == SQLITE_ROW) {
            // Out of order means a broken page; probing past it keeps `next` rising.
            const std::int64_t rowid = sqlite3_column_int64(range.get(), 0);
            if (rowid < next) {
                rc = SQLITE_CORRUPT;
                break;
            }
            addRow(range.get(), 1, r);
            next = rowid + 1;
        }
        if (rc == SQLITE_DONE) return;
        bool found = false;
        for (std::int64_t misses = 0; misses < kSalvageGap && !found; ++misses, ++next) {
            sqlite3_reset(point.get());
            sqlite3_bind_int64(point.get(), 1, next);
            if (sqlite3_step(point.get()) == SQLITE_ROW) {
                addRow(point.get(), 1, r);
                found = true;
            }
        }
        if (!found) return;
    }
}

// Adds the rows of the file's table leaf pages that the tree walk could not reach (a damaged
// root or interior page hides whole subtrees). A row on a page in use beats one on a free
// page, which may be an older copy.
void salvageLeafPages(const fs::path& file, ReadResult& r) {
    constexpr std::uintmax_t kLargest = std::uintmax_t{1} << 30;
    std::error_code ec;
    if (fs::file_size(file, ec) > kLargest || ec) return;
    const std::vector<unsigned char> bytes = readFile(file).value_or(std::vector<unsigned char>{});
    const std::string_view image(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::map<std::string, std::pair<Prefs::Value, bool>, std::less<>> found;
    for (auto& row : db_pages::tableLeafRows(image, 3)) {
        if (row.fields.size() != 3) continue;
        auto& f = row.fields;
        if (f[0].type != Field::Type::Text || r.values.count(f[0].bytes)) continue;
        auto decoded = decodeRow(f[0], f[1], f[2]);
        if (!decoded) continue;
        const auto it = found.find(decoded->first);
        if (it == found.end()) {
            found.emplace(std::move(decoded->first),
                          std::pair{std::move(decoded->second), row.onFreePage});
        } else if (it->second.second && !row.onFreePage) {
            it->second = {std::move(decoded->second), false};
        }
    }
    for (auto& [key, value] : found) r.values.emplace(key, std::move(value.first));
}

void salvage(sqlite3* db, const fs::path& file, ReadResult& r) {
    r.values.clear();
    r.skipped = 0;
    salvageThroughTree(db, r);
    salvageLeafPages(file, r);
}

// SQLite URI for `path` with `query`, for the fallback read of a file in a read-only folder.
std::string fileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?" + query;
}

// A copy of a save and its WAL in a private temporary folder, removed with this object.
class PrivateCopy {
public:
    PrivateCopy() = default;
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;
    ~PrivateCopy() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // The copy's path, or "" and `error`.
    std::string make(const std::string& file, std::string& error) {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "lumiroad-read-XXXXXX").string();
        if (ec || !::mkdtemp(pattern.data())) {
            error = ec ? ec.message() : errnoText(errno);
            return "";
        }
        dir_ = pattern;
        const fs::path copy = dir_ / "save";
        fs::copy_file(file, copy, ec);
        if (!ec) fs::copy_file(file + "-wal", copy.string() + "-wal", ec);
        if (ec) {
            error = ec.message();
            return "";
        }
        return copy.string();
    }

private:
    fs::path dir_;
};

Db openReadOnly(const std::string& target, bool uri) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READONLY | (uri ? SQLITE_OPEN_URI : 0);
    const int rc = sqlite3_open_v2(target.c_str(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) return nullptr;
    sqlite3_busy_timeout(raw, 100);
    // Lets SQLite read a file shorter than its header claims, so a truncated save can be
    // salvaged. Harmless on a read-only connection.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
    return db;
}

// Reads a save file without ever writing to it.
ReadResult readStore(const fs::path& file) {
    ReadResult r;
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return r;
    if (ec) {
        r.state = ReadResult::State::Unreadable;
        r.detail = ec.message();
        return r;
    }
    if (status.type() != fs::file_type::regular) {
        r.state = ReadResult::State::NotADatabase;
        return r;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        r.state = ReadResult::State::Unreadable;
        r.detail = errnoText(errno);
        return r;
    }
    std::array<char, 16> header{};
    in.read(header.data(), header.size());
    if (in.gcount() == 0) return r;  // empty: as good as missing
    if (in.gcount() != 16 || std::memcmp(header.data(), "SQLite format 3", 16) != 0) {
        r.state = ReadResult::State::NotADatabase;
        return r;
    }
    in.close();

    const std::string name = file.string();
    Db db = openReadOnly(name, false);
    int rc = SQLITE_CANTOPEN;
    std::string check = db ? quickCheck(db.get(), rc) : "cannot open";
    PrivateCopy copy;
    if (const int primary = rc & 0xff; primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY ||
                                       primary == SQLITE_IOERR || primary == SQLITE_FULL) {
        // Reading a save in WAL mode needs its -shm index beside it, which a read-only folder
        // or a full disk denies. Without a WAL the main file is the whole save; with one, a
        // private copy of both reads right, and failing that the player is told what is old.
        std::error_code walError;
        const bool wal = fs::file_size(name + "-wal", walError) > 0 && !walError;
        std::string copyError;
        const std::string copied = wal ? copy.make(name, copyError) : "";
        if (!copied.empty()) {
            db = openReadOnly(copied, false);
        } else {
            if (wal)
                r.note = fmt::format("its latest changes (in its -wal file) cannot be read ({})",
                                     copyError);
            db = openReadOnly(fileUri(name, "immutable=1"), true);
        }
        check = db ? quickCheck(db.get(), rc) : "cannot open";
    }
    // Only proof of damage moves a file aside; any other failure (locked, out of memory)
    // may pass, so the file is left alone.
    const auto damaged = [](int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; };
    const auto unreadable = [&r](std::string detail) {
        r.values.clear();
        r.state = ReadResult::State::Unreadable;
        r.detail = std::move(detail);
        return r;
    };
    if (!db || (rc != SQLITE_OK && !damaged(rc))) return unreadable(check);
    if (rc == SQLITE_OK && check == "ok") {
        r.state = ReadResult::State::Intact;
        r.version = userVersion(db.get());
        const bool newer = r.version > kSchemaVersion;
        if (!hasPrefsTable(db.get())) {
            if (newer) {
                r.state = ReadResult::State::Newer;
            } else if (hasOtherTables(db.get())) {
                r.state = ReadResult::State::NotADatabase;
                r.detail = "no preferences table";
            }
            return r;
        }
        // A table of an old or foreign build that we could read but never write to.
        if (!newer && !prefsTableIsOurs(db.get())) {
            r.state = ReadResult::State::Damaged;
            r.detail = "its preferences table is not this game's";
            salvage(db.get(), file, r);
            return r;
        }
        rc = loadAll(db.get(), r);
        if (newer) r.state = ReadResult::State::Newer;  // keeps whatever it could read
        if (rc == SQLITE_DONE || newer) return r;
        check = sqlite3_errmsg(db.get());
        if (rc == SQLITE_ERROR) {  // a prefs table, but not with our columns
            r.state = ReadResult::State::NotADatabase;
            r.detail = check;
            return r;
        }
        if (!damaged(rc)) return unreadable(check);
    }
    r.state = ReadResult::State::Damaged;
    r.detail = check;
    salvage(db.get(), file, r);
    return r;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

constexpr std::array<const char*, 2> kCompanions = {"-wal", "-shm"};

// Which of the file's -wal/-shm exist, so those the read itself made can be told apart.
std::array<bool, 2> companionsPresent(const std::string& file) {
    return {exists(file + kCompanions[0]), exists(file + kCompanions[1])};
}

// A read-only connection leaves an empty -wal and a -shm index behind; drops those that were
// not there before the read (the caller holds the lock, so no one else made them).
void dropCompanionsOfTheRead(const std::string& file, std::array<bool, 2> present) {
    std::error_code ec;
    const std::string wal = file + kCompanions[0];
    if (!present[0] && fs::file_size(wal, ec) == 0 && !ec) fs::remove(wal, ec);
    if (!present[1] && !exists(wal)) fs::remove(file + kCompanions[1], ec);
}

// Makes the file's renames and new names survive a power loss.
void syncFolder(const std::string& file) {
    const fs::path dir = fs::path(file).has_parent_path() ? fs::path(file).parent_path() : ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool syncFile(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Gives a damaged `file` a second name, the first free "<file>.damaged-N", and moves its
// -wal and -shm there; the file itself stays in place until its replacement is renamed over
// it, so at every moment the save folder holds either the damaged file or the new one.
// Returns the new name, or "" (and `error`). Nothing of the player's is ever deleted or
// overwritten.
std::string keepAside(const std::string& file, std::string& error) {
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = file + ".damaged-" + std::to_string(n);
        if (exists(aside) || exists(aside + kCompanions[0]) || exists(aside + kCompanions[1]))
            continue;
        std::error_code ec;
        if (::link(file.c_str(), aside.c_str()) != 0) {
            // No hard links here (or not a regular file): a copy of a file does as well, and
            // anything else cannot be replaced in place anyway, so it moves.
            if (fs::is_regular_file(file, ec)) {
                fs::copy_file(file, aside, ec);
                if (!ec && !syncFile(aside)) ec = std::error_code(errno, std::generic_category());
            } else {
                fs::rename(file, aside, ec);
            }
            if (ec) {
                error = ec.message();
                fs::remove(aside, ec);
                return "";
            }
        }
        // The WAL must go before the new file takes the name, or SQLite would replay it there.
        for (const char* companion : kCompanions)
            if (exists(file + companion)) fs::rename(file + companion, aside + companion, ec);
        syncFolder(file);
        return aside;
    }
    error = "no free name";
    return "";
}

std::string count(std::size_t n, const char* what) {
    return fmt::format("{} {}{}", n, what, n == 1 ? "" : "s");
}

std::string describeSkipped(const ReadResult& r) {
    return fmt::format("skipped {} (first key '{}')",
                       count(static_cast<std::size_t>(r.skipped), "unreadable row"),
                       r.firstSkipped);
}

// What could be read from the file, for the one log line of a store that does not save it.
std::string describeRead(const ReadResult& r) {
    using State = ReadResult::State;
    std::string text;
    switch (r.state) {
        case State::Missing:
            return "no saved values yet";
        case State::Unreadable:
            return fmt::format("the file cannot be read ({})", r.detail);
        case State::NotADatabase:
            return "the file is not a save file";
        case State::Damaged:
            text = fmt::format("the file is damaged ({}); salvaged {}", r.detail,
                               count(r.values.size(), "value"));
            break;
        case State::Newer:
            text = fmt::format("written by a newer Lumiroad (version {}); read {}", r.version,
                               count(r.values.size(), "value"));
            break;
        case State::Intact:
            text = "read " + count(r.values.size(), "value");
            break;
    }
    if (r.skipped > 0) text += "; " + describeSkipped(r);
    if (!r.note.empty()) text += "; " + r.note;
    return text;
}

// Why `file` cannot be written, in the player's terms, else `fallback`.
std::string writeProblem(const fs::path& file, const std::string& fallback) {
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (::faccessat(AT_FDCWD, dir.c_str(), W_OK, AT_EACCESS) != 0) return "the folder is read-only";
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return "the file is read-only";
    struct statvfs disk {};
    if (::statvfs(dir.c_str(), &disk) == 0 && disk.f_bavail == 0) return "the disk is full";
    return fallback;
}

// One read-write connection to a save file, with its statements.
struct Connection {
    Db db;
    Stmt begin, upsert, commitTx, rollback;

    enum class Journal {
        // WAL with synchronous=NORMAL: a crash or power loss never corrupts the file and
        // leaves the state of some finished commit; commits do not wait for the disk, so
        // a power loss can cost the last ones.
        Wal,
        // A file built whole before it is renamed into place, synced at its one commit.
        Rollback,
    };

    // Opens `name` for writing (creating it) and prepares the statements; "" on success.
    std::string open(const std::string& name, Journal journal) {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
        db.reset(raw);
        if (rc != SQLITE_OK) return raw ? sqlite3_errmsg(raw) : "out of memory";
        if (sqlite3_db_readonly(raw, "main") == 1) return "read-only";
        sqlite3_busy_timeout(raw, 100);
        rc = sqlite3_exec(raw,
                          journal == Journal::Wal
                              ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                              : "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;",
                          nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(raw,
                              "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type "
                              "INTEGER NOT NULL, value);",
                              nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && userVersion(raw) == 0)
            rc = sqlite3_exec(raw, fmt::format("PRAGMA user_version={}", kSchemaVersion).c_str(),
                              nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return sqlite3_errmsg(raw);
        begin = prepare(raw, "BEGIN");
        upsert = prepare(raw,
                         "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                         "ON CONFLICT(key) DO UPDATE SET type=excluded.type, value=excluded.value");
        commitTx = prepare(raw, "COMMIT");
        rollback = prepare(raw, "ROLLBACK");
        if (!begin || !upsert || !commitTx || !rollback) return sqlite3_errmsg(raw);
        return "";
    }

    // Writes the `keys` of `values` (all of them when null) in one transaction; "" on
    // success, else the reason.
    std::string write(const Values& values, const std::set<std::string, std::less<>>* keys) {
        sqlite3* raw = db.get();
        auto run = [](sqlite3_stmt* s) {
            const int rc = sqlite3_step(s);
            sqlite3_reset(s);
            return rc;
        };
        auto fail = [&]() {
            std::string reason = sqlite3_errmsg(raw);
            if (!sqlite3_get_autocommit(raw)) run(rollback.get());
            return reason;
        };
        if (run(begin.get()) != SQLITE_DONE) return fail();
        sqlite3_stmt* s = upsert.get();
        auto put = [&](const std::string& key, const Prefs::Value& value) {
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_int(s, 2, static_cast<int>(value.index()));
            if (const auto* i = std::get_if<std::int32_t>(&value)) {
                sqlite3_bind_int(s, 3, *i);
            } else if (const auto* f = std::get_if<float>(&value)) {
                sqlite3_bind_double(s, 3, static_cast<double>(*f));
            } else {
                const auto& str = std::get<std::string>(value);
                sqlite3_bind_text(s, 3, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
            }
            const int rc = sqlite3_step(s);
            sqlite3_reset(s);
            return rc == SQLITE_DONE;
        };
        bool ok = true;
        if (keys) {
            for (const auto& key : *keys) {
                const auto it = values.find(key);
                if (it != values.end() && !(ok = put(key, it->second))) break;
            }
        } else {
            for (const auto& [key, value] : values)
                if (!(ok = put(key, value))) break;
        }
        sqlite3_clear_bindings(s);
        if (!ok) return fail();
        if (run(commitTx.get()) != SQLITE_DONE) return fail();
        return "";
    }
};

// The name of the file a salvage builds before it takes the save's place.
std::string rebuildName(const std::string& file) {
    return file + ".new";
}

void removeRebuild(const std::string& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(rebuildName(file) + suffix, ec);
}

// Writes `values` into a new file, syncs it and renames it over `file`; "" on success.
// Killed at any moment before the rename, the old file is still in place.
std::string replaceWith(const std::string& file, const Values& values) {
    const std::string temp = rebuildName(file);
    removeRebuild(file);
    std::string error;
    {
        Connection c;
        error = c.open(temp, Connection::Journal::Rollback);
        if (error.empty()) error = c.write(values, nullptr);
    }
    if (error.empty() && !syncFile(temp)) error = errnoText(errno);
    std::error_code ec;
    if (error.empty()) fs::rename(temp, file, ec);
    if (ec) error = ec.message();
    if (!error.empty()) {
        removeRebuild(file);
        return error;
    }
    syncFolder(file);
    return "";
}

}  // namespace

struct Prefs::Backend {
    LockFile lock;  // declared first, so it is released only after the file is closed
    Connection connection;
    std::string name;
    bool failing = false;
    std::string failure;  // why commits fail, while they do

    static std::unique_ptr<Prefs> open(const fs::path& file, Log& log);
};

std::unique_ptr<Prefs> Prefs::Backend::open(const fs::path& file, Log& log) {
    using State = ReadResult::State;
    const std::string name = file.string();
    auto memoryStore = [&](Values values, std::string why) {
        auto prefs = std::make_unique<Prefs>(log);
        prefs->adopt(std::move(values));
        prefs->notSaving_ = std::move(why);
        return prefs;
    };

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
        log.info("prefs: {}: cannot create its folder ({}); this session will not save", name,
                 ec.message());
        return memoryStore({}, "its folder cannot be created");
    }

    auto backend = std::make_unique<Backend>();
    backend->name = name;
    std::string lockError;
    const auto lockState = backend->lock.take(name + ".lock", lockError);
    if (lockState == LockFile::State::Busy) {
        ReadResult r = readStore(file);
        log.info(
            "prefs: {}: another Lumiroad is running on this data folder; this one will not save "
            "({})",
            name, describeRead(r));
        return memoryStore(std::move(r.values), "another Lumiroad is running on this data folder");
    }
    if (lockState == LockFile::State::Unavailable) {
        ReadResult r = readStore(file);
        const std::string problem =
            writeProblem(file, "cannot open its lock file (" + lockError + ")");
        log.info("prefs: {}: {}; {}; this session will not save", name, problem, describeRead(r));
        return memoryStore(std::move(r.values), problem);
    }

    // From here on the file is ours alone. A salvage that was cut short left its unfinished
    // new file; the damaged one is still in place and is salvaged again.
    removeRebuild(name);
    const auto present = companionsPresent(name);
    ReadResult r = readStore(file);
    dropCompanionsOfTheRead(name, present);
    std::string note;  // what became of the old file, for the one log line
    switch (r.state) {
        case State::Missing:
        case State::Intact:
            break;
        case State::Unreadable:
        case State::Newer:
            log.info("prefs: {}: {}; this session will not save", name, describeRead(r));
            return memoryStore(std::move(r.values), r.state == State::Newer
                                                        ? "the save is from a newer Lumiroad"
                                                        : "the save cannot be read");
        case State::NotADatabase:
        case State::Damaged: {
            std::string error;
            const std::string aside = keepAside(name, error);
            if (aside.empty()) {
                log.info("prefs: {}: {}; cannot move it aside ({}); this session will not save",
                         name, describeRead(r), error);
                return memoryStore(std::move(r.values), "the damaged save cannot be moved aside");
            }
            note = r.state == State::Damaged
                       ? fmt::format("{}; moved the damaged file to {}", describeRead(r), aside)
                       : fmt::format("not a save file{}; moved it to {} and starting fresh",
                                     r.detail.empty() ? "" : " (" + r.detail + ")", aside);
            if (error = replaceWith(name, r.values); !error.empty()) {
                const std::string problem = writeProblem(file, error);
                log.info(
                    "prefs: {}: {}; cannot write the new file ({}); this session will not save",
                    name, note, problem);
                return memoryStore(std::move(r.values), problem);
            }
            break;
        }
    }

    if (const std::string error = backend->connection.open(name, Connection::Journal::Wal);
        !error.empty()) {
        const std::string problem = writeProblem(file, error);
        log.info("prefs: {}: cannot write it ({}); {}; this session will not save", name, problem,
                 note.empty() ? describeRead(r) : note);
        return memoryStore(std::move(r.values), problem);
    }
    if (!note.empty()) {
        log.info("prefs: {}: {}", name, note);
    } else if (!r.note.empty()) {
        log.info("prefs: {}: {}", name, describeRead(r));
    } else if (r.skipped > 0) {
        log.info("prefs: {}: {}", name, describeSkipped(r));
    }

    std::unique_ptr<Prefs> prefs(new Prefs(log, std::move(backend)));
    prefs->adopt(std::move(r.values));
    return prefs;
}

Prefs::Prefs(Log& log) : log_(log) {}

Prefs::Prefs(Log& log, std::unique_ptr<Backend> backend)
    : log_(log), backend_(std::move(backend)) {}

Prefs::~Prefs() = default;

std::unique_ptr<Prefs> Prefs::open(const fs::path& file, Log& log) {
    try {
        return Backend::open(file, log);
    } catch (const std::exception& e) {
        log.info("prefs: {}: {}; this session will not save", file.string(), e.what());
        return std::make_unique<Prefs>(log);
    }
}

bool Prefs::persistent() const {
    return backend_ != nullptr;
}

const std::string& Prefs::notSaving() const {
    return backend_ ? backend_->failure : notSaving_;
}

const Prefs::Value* Prefs::find(std::string_view key) const {
    if (index_.empty()) return nullptr;
    const std::size_t hash = std::hash<std::string_view>{}(key);
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = index_[i];
        if (!slot.value) return nullptr;
        if (slot.hash == hash && slot.key == key) return slot.value;
    }
}

void Prefs::addToIndex(std::string_view key, Value& value) {
    if ((indexed_ + 1) * 2 > index_.size()) {
        const std::vector<Slot> old =
            std::exchange(index_, std::vector<Slot>(std::max<std::size_t>(64, index_.size() * 2)));
        indexed_ = 0;
        for (const Slot& slot : old)
            if (slot.value) addToIndex(slot.key, *slot.value);
    }
    const std::size_t hash = std::hash<std::string_view>{}(key);
    const std::size_t mask = index_.size() - 1;
    std::size_t i = hash & mask;
    while (index_[i].value) i = (i + 1) & mask;
    index_[i] = {hash, key, &value};
    ++indexed_;
}

void Prefs::adopt(Values values) {
    values_ = std::move(values);
    index_.clear();
    indexed_ = 0;
    for (auto& [key, value] : values_) addToIndex(key, value);
}

namespace {

template <typename T>
const char* typeName() {
    if constexpr (std::is_same_v<T, std::int32_t>) return "an int";
    if constexpr (std::is_same_v<T, float>) return "a float";
    return "a string";
}

const char* typeName(const Prefs::Value& v) {
    return std::visit([](const auto& x) { return typeName<std::decay_t<decltype(x)>>(); }, v);
}

}  // namespace

void Prefs::warnMistyped(std::string_view key, const Value& value, std::string_view asType) const {
    try {
        if (typeWarned_.emplace(key).second)
            log_.info("prefs: key '{}' holds {} but is read as {}; reading the default", key,
                      typeName(value), asType);
    } catch (const std::exception& e) {
        // Only memory can run out here (the warning's record or its text), and nothing was
        // changed: the read answers the default, as for an absent key.
        log_.info("prefs: reading '{}' failed ({}); reading the default", key, e.what());
    }
}

// Reads stay lean: the warning for a key read as the wrong type is out of line.
template <typename T>
T Prefs::get(std::string_view key) const {
    const Value* value = find(key);
    if (!value) return T{};
    if (const auto* v = std::get_if<T>(value)) return *v;
    warnMistyped(key, *value, typeName<T>());
    return T{};
}

template <typename T>
void Prefs::set(std::string_view key, T value) {
    using Stored = std::conditional_t<std::is_same_v<T, std::string_view>, std::string, T>;
    try {
        if (Value* found = const_cast<Value*>(find(key))) {
            Value& current = *found;
            if (const auto* old = std::get_if<Stored>(&current)) {
                // Bitwise for floats, so NaN is unchanged and -0 differs from 0.
                if constexpr (std::is_same_v<T, float>) {
                    if (std::bit_cast<std::uint32_t>(*old) == std::bit_cast<std::uint32_t>(value))
                        return;
                } else if (*old == value) {
                    return;
                }
            }
            current = Stored(value);
            if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
        } else {
            auto& [name, stored] = *values_.emplace(std::string(key), Stored(value)).first;
            addToIndex(name, stored);
            dirty_.insert(name);
        }
    } catch (const std::exception& e) {
        // Only memory can run out here; the maps stay valid and at worst this one write is
        // not kept, or not saved until the key changes again.
        log_.info("prefs: writing '{}' failed ({}); the value may not be saved", key, e.what());
    }
}

std::int32_t Prefs::getInt(std::string_view key) const {
    return get<std::int32_t>(key);
}
float Prefs::getFloat(std::string_view key) const {
    return get<float>(key);
}
std::string Prefs::getString(std::string_view key) const {
    return get<std::string>(key);
}
bool Prefs::has(std::string_view key) const {
    return find(key) != nullptr;
}

void Prefs::setInt(std::string_view key, std::int32_t value) {
    set(key, value);
}
void Prefs::setFloat(std::string_view key, float value) {
    set(key, value);
}
void Prefs::setString(std::string_view key, std::string_view value) {
    set(key, value);
}

void Prefs::commit() {
    if (dirty_.empty()) return;
    if (!backend_) {
        dirty_.clear();
        return;
    }
    try {
        std::string error = backend_->connection.write(values_, &dirty_);
        if (error.empty()) {
            dirty_.clear();
            if (backend_->failing) log_.info("prefs: {}: saving works again", backend_->name);
            backend_->failing = false;
            backend_->failure.clear();
        } else if (!backend_->failing) {
            backend_->failing = true;
            backend_->failure = writeProblem(backend_->name, error);
            log_.info("prefs: {}: cannot save ({}); keeping changes in memory and retrying",
                      backend_->name, error);
        }
    } catch (const std::exception& e) {
        // Out of memory while writing: the transaction was not committed and the changes stay
        // dirty, so the next commit writes them.
        log_.info("prefs: saving failed ({}); retrying at the next commit", e.what());
    }
}

}  // namespace lumi
