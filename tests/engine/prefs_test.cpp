/*
 * Exercises the preference store through real files: a test opens a store in its own temporary
 * folder, sets and commits values, drops the store, opens the file again and compares the value
 * map and the log lines. Helpers above the fixture compare maps bit for bit and read, damage or
 * query the file behind the store's back. Later tests add outside conditions, namely file modes, a
 * file size limit, a second store and a killed child process. Stores that save must be closed
 * before the same file is reopened or damaged, because a second live store on a file does not
 * save.
 */
#include "engine/prefs.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "engine/log.hpp"

namespace lumi {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, Prefs::Value, std::less<>>;

// Floats are compared by their bits because == gives the wrong answer at two ends: a NaN differs
// from itself, and -0.0f equals 0.0f. The index check comes first, so 5 and 5.0f differ by type
// and std::get<float>(b) cannot throw.
bool same(const Prefs::Value& a, const Prefs::Value& b) {
    if (a.index() != b.index()) return false;
    if (const auto* f = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

// Every value in `got` is in `want` with the same type and bits.
testing::AssertionResult subsetOf(const Values& got, const Values& want) {
    for (const auto& [key, value] : got) {
        const auto it = want.find(key);
        if (it == want.end())
            return testing::AssertionFailure() << "unexpected key '" << key << "'";
        if (!same(value, it->second))
            return testing::AssertionFailure() << "key '" << key << "' has a different value";
    }
    return testing::AssertionSuccess();
}

// Map keys are unique, so equal sizes together with subsetOf mean the two maps hold exactly the
// same entries.
testing::AssertionResult equal(const Values& got, const Values& want) {
    if (got.size() != want.size())
        return testing::AssertionFailure() << got.size() << " values, want " << want.size();
    return subsetOf(got, want);
}

// get_if gives null for a type the variant does not hold, so at most one setter runs and the value
// keeps its stored type.
void put(Prefs& prefs, const std::string& key, const Prefs::Value& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) prefs.setInt(key, *i);
    if (const auto* f = std::get_if<float>(&value)) prefs.setFloat(key, *f);
    if (const auto* s = std::get_if<std::string>(&value)) prefs.setString(key, *s);
}

// A save the size of a long-played game: enough rows for many pages.
Values manyValues(int count) {
    // Keys and values depend only on the index: 0 gives level.0.stars = 0, 1 gives level.1.time =
    // 0.37f, 2 gives level.2.car = "car 2" followed by 40 x's. Tests may therefore write such rows
    // by hand, as the damage case with level.0.stars and level.3.stars does.
    Values v;
    for (int i = 0; i < count; ++i) {
        const std::string key = "level." + std::to_string(i);
        switch (i % 3) {
            case 0:
                v[key + ".stars"] = i;
                break;
            case 1:
                v[key + ".time"] = static_cast<float>(i) * 0.37f;
                break;
            default:
                v[key + ".car"] = "car " + std::to_string(i) + std::string(40, 'x');
                break;
        }
    }
    return v;
}

// A file that is missing or cannot be opened reads as an empty string, so where that matters a
// test has to check existence separately.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before a store opens it.
void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The generator's sequence is fixed by the standard, so a given seed damages a file with the same
// bytes on each run.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// Runs SQL on a file straight through SQLite, as an outside tool would.
void rawExec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // The assertion leaves only this helper, not the test that called it; the calling test goes
    // on, marked as failed.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Gives "ok" for a sound file, otherwise the first problem found, SQLite's error message, or
// "cannot open".
std::string rawQuickCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr);
        // The column text belongs to the statement, so it has to be copied into the string before
        // sqlite3_finalize.
        result = s && sqlite3_step(s) == SQLITE_ROW
                     ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0))
                     : sqlite3_errmsg(db);
        sqlite3_finalize(s);
    }
    // Stays outside the if because a failed open can still hand back a connection that must be
    // closed; closing null does nothing.
    sqlite3_close(db);
    return result;
}

// The prefs table's root page and the file's page size.
std::pair<std::size_t, std::size_t> rootPageOf(const fs::path& file) {
    // The pair stays {0, 0} if the file cannot be opened or has no prefs table.
    sqlite3* db = nullptr;
    std::pair<std::size_t, std::size_t> result{0, 0};
    // Immutable, so the look leaves no -wal or -shm behind.
    const std::string uri = "file:" + file.string() + "?immutable=1";
    // SQLITE_OPEN_URI is what makes SQLite read immutable=1 out of the name. An immutable open
    // ignores a WAL, so the answer holds for a save that was closed and has all its pages in the
    // main file.
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                           "sqlite_schema WHERE name='prefs'",
                           -1, &s, nullptr);
        if (s && sqlite3_step(s) == SQLITE_ROW)
            result = {static_cast<std::size_t>(sqlite3_column_int(s, 0)),
                      static_cast<std::size_t>(sqlite3_column_int(s, 1))};
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

// The base is taken by value, so the caller's map is left alone, and the top map wins on shared
// keys: {laps 3, name Ana} under {laps 5, best 7.5} gives laps 5, name Ana, best 7.5.
Values overlay(Values base, const Values& top) {
    for (const auto& [key, value] : top) base.insert_or_assign(key, value);
    return base;
}

// A set, so two listings compare equal whatever order the directory returns its entries in.
// Subfolders appear by name but are not entered.
std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Gives each test an empty folder, a quiet log whose lines can be counted, and a current file that
// open, save and aside all follow. Tests that loop over cases point file_ at a new folder for
// each, so one case's files cannot affect the next.
class PrefsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "prefs-XXXXXX";
        // mkdtemp replaces the X's in the string itself, so the pattern holds the real folder name
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // mkdtemp makes the folder for its owner alone. The added execute bits let another user
        // pass through it, which the read-only cases need once they have given up root.
        fs::permissions(dir_,
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        // The "save" folder does not exist yet, so a test that opens this path also relies on the
        // store creating the folder.
        file_ = dir_ / "save" / "prefs.db";
        log_.setQuiet(true);
    }
    void TearDown() override {
        std::error_code ec;
        // A test that stops early can leave a folder read-only, and its files could not be deleted
        // then; owner rights are given back before the removal.
        for (const auto& e : fs::recursive_directory_iterator(dir_, ec))
            if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }

    std::unique_ptr<Prefs> open() { return Prefs::open(file_, log_); }
    // Creates the folder up front, for tests that copy files into it before a store has been
    // opened there.
    void useFolder(const std::string& name) {
        file_ = dir_ / name / "prefs.db";
        fs::create_directories(file_.parent_path());
    }
    // The store is closed on return, so its values are in the main file and a test may then damage
    // the file, change its mode or open it again.
    void save(const Values& values) {
        auto prefs = open();
        for (const auto& [key, value] : values) put(*prefs, key, value);
        prefs->commit();
        ASSERT_FALSE(prefs->dirty());
    }
    // Counts lines, not occurrences: a line holding the fragment twice adds one. The log keeps
    // lines from earlier opens, so tests that count them per case call clearRecent first.
    int linesWith(std::string_view fragment) const {
        int n = 0;
        for (const auto& line : log_.recent()) n += line.find(fragment) != std::string::npos;
        return n;
    }
    // Number 1 for prefs.db is prefs.db.damaged-1. Side files keep their ending after the number,
    // as in prefs.db.damaged-1-wal.
    std::string aside(int n) const { return file_.string() + ".damaged-" + std::to_string(n); }

    fs::path dir_;
    fs::path file_;
    Log log_;
};

TEST_F(PrefsTest, ValuesSurviveAReopenBitExact) {
    // Each row could be lost in its own way: -0.0f and NaN by comparing with ==, the denormal by
    // flushing to zero, "a\0b" by stopping at the zero byte, and "Key" beside "key" by ignoring
    // case. The empty key is a valid key too.
    const Values values = {
        {"int.zero", 0},
        {"int.negative", -7},
        {"int.min", std::numeric_limits<std::int32_t>::min()},
        {"int.max", std::numeric_limits<std::int32_t>::max()},
        {"float.speed", 65.5f},
        {"float.tenth", 0.1f},
        {"float.negative_zero", -0.0f},
        {"float.denormal", std::numeric_limits<float>::denorm_min()},
        {"float.max", FLT_MAX},
        {"float.infinity", -std::numeric_limits<float>::infinity()},
        {"float.nan", std::numeric_limits<float>::quiet_NaN()},
        {"string.empty", std::string()},
        {"string.unicode", "Straße ✓ 駐車 🚗"},
        {"string.quotes", R"(it's "quoted"; DROP TABLE prefs;--)"},
        {"string.nul", std::string("a\0b", 3)},
        {"string.long", std::string(100000, 'z')},
        {"Key", 1},
        {"key", 2},
        {"", 3},
    };
    save(values);
    auto prefs = open();
    ASSERT_TRUE(prefs->persistent());
    EXPECT_TRUE(equal(prefs->values(), values));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(prefs->getFloat("float.tenth")),
              std::bit_cast<std::uint32_t>(0.1f));
    EXPECT_EQ(prefs->getFloat("float.speed"), 65.5f);
    EXPECT_EQ(prefs->getInt("int.negative"), -7);
    EXPECT_EQ(prefs->getString("string.unicode"), "Straße ✓ 駐車 🚗");
    EXPECT_EQ(prefs->getInt("key"), 2);
    EXPECT_FALSE(prefs->has("KEY"));
    // Loading must not count as changing: a fresh store has nothing to commit, and a sound file
    // gives no log line.
    EXPECT_FALSE(prefs->dirty());
    EXPECT_TRUE(log_.recent().empty());
}

TEST_F(PrefsTest, AbsentKeysReadDefaults) {
    auto prefs = open();
    EXPECT_FALSE(prefs->has("missing"));
    EXPECT_EQ(prefs->getInt("missing"), 0);
    EXPECT_EQ(prefs->getFloat("missing"), 0.0f);
    EXPECT_EQ(prefs->getString("missing"), "");
    // Asked again after the reads, since a getter that inserted its default would make the key
    // exist and leave something to save.
    EXPECT_FALSE(prefs->has("missing"));
    EXPECT_FALSE(prefs->dirty());
}

TEST_F(PrefsTest, ManyKeysStayFindableAsTheStoreGrows) {
    Prefs prefs(log_);
    for (int i = 0; i < 5000; ++i) prefs.setInt("k" + std::to_string(i), i);
    prefs.commit();
    // Writes the same values over committed ones. A lookup that missed an existing key would show
    // here as a dirty store or as more than 5000 values.
    for (int i = 0; i < 5000; ++i) prefs.setInt("k" + std::to_string(i), i);
    EXPECT_FALSE(prefs.dirty());
    EXPECT_EQ(prefs.values().size(), 5000u);
    for (int i = 0; i < 5000; i += 7) EXPECT_EQ(prefs.getInt("k" + std::to_string(i)), i);
    EXPECT_FALSE(prefs.has("k5000"));
}

// A change is judged by type and bits, not by ==. Setting -0.0f over 0.0f is a change although
// they compare equal, and setting the same NaN is none although it differs from itself. Writing 0
// to an absent key counts as well, even though reading that key already gave 0.
TEST_F(PrefsTest, OnlyRealChangesMarkDirty) {
    const Values base = {
        {"i", 5}, {"f", 0.0f}, {"s", "red"}, {"nan", std::numeric_limits<float>::quiet_NaN()}};
    const struct {
        const char* what;
        std::function<void(Prefs&)> write;
        bool dirty;
    } cases[] = {
        {"same int", [](Prefs& p) { p.setInt("i", 5); }, false},
        {"same float", [](Prefs& p) { p.setFloat("f", 0.0f); }, false},
        {"same string", [](Prefs& p) { p.setString("s", "red"); }, false},
        {"same NaN", [](Prefs& p) { p.setFloat("nan", std::numeric_limits<float>::quiet_NaN()); },
         false},
        {"other int", [](Prefs& p) { p.setInt("i", 6); }, true},
        {"negative zero", [](Prefs& p) { p.setFloat("f", -0.0f); }, true},
        {"other string", [](Prefs& p) { p.setString("s", "Red"); }, true},
        {"zero for an absent key", [](Prefs& p) { p.setInt("new", 0); }, true},
        {"same number, other type", [](Prefs& p) { p.setFloat("i", 5.0f); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own store, and the base values are committed first, so the flag
        // tested below comes from the one write under test.
        Prefs prefs(log_);
        for (const auto& [key, value] : base) put(prefs, key, value);
        prefs.commit();
        c.write(prefs);
        EXPECT_EQ(prefs.dirty(), c.dirty);
    }
}

TEST_F(PrefsTest, CommitSavesOnlyWhatChanged) {
    save({{"laps", 3}});
    auto prefs = open();
    prefs->setInt("laps", 3);
    EXPECT_FALSE(prefs->dirty());
    // An outside edit survives our commits as long as we do not change that key.
    rawExec(file_, "UPDATE prefs SET value=9 WHERE key='laps'");
    // Only "best" has changed, so the commit must leave the outside 9 in place; a commit that
    // wrote the whole map would put laps back to 3.
    prefs->setInt("best", 1);
    prefs->commit();
    // The old store has to go first. In an assignment the right side runs before the old pointer
    // is released, so without this line the new store would open while the old one still held the
    // file, and would not save.
    prefs.reset();
    prefs = open();
    EXPECT_EQ(prefs->getInt("laps"), 9);
    EXPECT_EQ(prefs->getInt("best"), 1);
}

// The two int reads and the float read all miss the stored string, yet share one log line for the
// key. Once an int replaces the string, the roles turn round: after a reopen getInt gives 3 and
// getString gives the empty default.
TEST_F(PrefsTest, TypeMismatchReadsDefaultLogsOnceAndAWriteReplacesIt) {
    auto prefs = open();
    prefs->setString("car.color", "red");
    prefs->commit();
    EXPECT_EQ(prefs->getInt("car.color"), 0);
    EXPECT_EQ(prefs->getInt("car.color"), 0);
    EXPECT_EQ(prefs->getFloat("car.color"), 0.0f);
    EXPECT_EQ(prefs->getString("car.color"), "red");
    EXPECT_EQ(linesWith("'car.color'"), 1);

    prefs->setInt("car.color", 3);
    EXPECT_TRUE(prefs->dirty());
    prefs->commit();
    prefs.reset();
    prefs = open();
    EXPECT_EQ(prefs->getInt("car.color"), 3);
    EXPECT_EQ(prefs->getString("car.color"), "");
}

TEST_F(PrefsTest, InMemoryStoreKeepsValuesAndCommitClearsDirty) {
    Prefs prefs(log_);
    EXPECT_FALSE(prefs.persistent());
    prefs.setFloat("volume", 0.5f);
    EXPECT_TRUE(prefs.dirty());
    prefs.commit();
    // With no file behind it, a commit still clears the flag, so callers need no special case for
    // a store that does not save.
    EXPECT_FALSE(prefs.dirty());
    EXPECT_EQ(prefs.getFloat("volume"), 0.5f);
}

// Each damaged file is moved aside byte for byte, what could be read is kept, and the store
// goes on saving to a new file.
TEST_F(PrefsTest, DamagedFilesAreMovedAsideAndWhatIsReadableIsKept) {
    const Values original = manyValues(3000);
    const auto damageAt = [](double where, std::size_t bytes) {
        // Captures by value, because the parameters are gone by the time the returned function
        // runs. The garbage replaces as many bytes as it brings, so the file keeps its length as
        // long as the range ends inside it: in a file of 200000 bytes, 0.5 and 6000 overwrite
        // bytes 100000 to 105999.
        return [=](const fs::path& f) {
            std::string data = readBytes(f);
            const auto at = static_cast<std::size_t>(static_cast<double>(data.size()) * where);
            data.replace(at, bytes, randomBytes(bytes, 7));
            writeBytes(f, data);
        };
    };
    const struct {
        const char* what;
        bool fromSave;  // start from a real save with `original` in it
        std::function<void(const fs::path&)> damage;
        // A lower bound, since the rows lost depend on which pages the damage hits. The check
        // against `original` covers the other side: whatever is kept must be a real row with its
        // real value.
        std::size_t minKept;
        bool withWal = false;
    } cases[] = {
        {"random bytes", false, [](const fs::path& f) { writeBytes(f, randomBytes(8192, 1)); }, 0},
        {"a text file", false,
         [](const fs::path& f) { writeBytes(f, "volume = 0.8\nname = \"Ana\"\n"); }, 0},
        {"a database of another program", false,
         [](const fs::path& f) {
             // SQLite creates a missing file but not a missing folder.
             fs::create_directories(f.parent_path());
             rawExec(f, "CREATE TABLE scores(name, points); INSERT INTO scores VALUES('a', 1)");
         },
         0},
        {"a preferences table of another layout", false,
         [](const fs::path& f) {
             fs::create_directories(f.parent_path());
             rawExec(f, "CREATE TABLE prefs(name, data); INSERT INTO prefs VALUES('a', 1)");
         },
         0},
        // An old or foreign build's table we could read but never write to.
        {"a preferences table without its primary key", false,
         [](const fs::path& f) {
             fs::create_directories(f.parent_path());
             rawExec(f,
                     "CREATE TABLE prefs(key TEXT, type INTEGER NOT NULL, value);"
                     "INSERT INTO prefs VALUES('level.0.stars', 0, 0), ('level.3.stars', 0, 3)");
         },
         2},
        {"truncated to half", true,
         [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, 1000},
        // Every leaf page is intact, so every row comes back.
        {"the table's root page overwritten", true,
         [](const fs::path& f) {
             const auto [root, pageSize] = rootPageOf(f);
             std::string data = readBytes(f);
             // SQLite numbers pages from 1, hence the minus one: root page 3 with 4096-byte pages
             // starts at byte 8192.
             data.replace((root - 1) * pageSize, pageSize, randomBytes(pageSize, 5));
             writeBytes(f, data);
         },
         3000},
        {"truncated inside the header", true, [](const fs::path& f) { fs::resize_file(f, 50); }, 0},
        {"garbage in the middle", true, damageAt(0.5, 6000), 2500},
        {"garbage in the middle, with a WAL beside it", true, damageAt(0.4, 3000), 2500, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        file_ = dir_ / c.what / "prefs.db";
        if (c.fromSave) save(original);
        c.damage(file_);
        if (c.withWal) writeBytes(file_.string() + "-wal", randomBytes(1000, 3));
        // Read before the store opens, because opening moves the file away; the copy set aside is
        // compared with these bytes.
        const std::string damaged = readBytes(file_);
        log_.clearRecent();

        auto prefs = open();
        EXPECT_TRUE(prefs->persistent());
        // One event gives one line, which names both the save and the place its damaged file went
        // to.
        ASSERT_EQ(log_.recent().size(), 1u);
        EXPECT_EQ(log_.recent().front().find('\n'), std::string::npos);
        EXPECT_EQ(linesWith(file_.string()), 1);
        EXPECT_EQ(linesWith(aside(1)), 1);
        EXPECT_EQ(readBytes(aside(1)), damaged);
        EXPECT_EQ(fs::exists(aside(1) + "-wal"), c.withWal);
        EXPECT_TRUE(subsetOf(prefs->values(), original));
        EXPECT_GE(prefs->values().size(), c.minKept);
        // Nothing is left to commit, so the salvaged values must already be in the new file.
        EXPECT_FALSE(prefs->dirty());

        // The new file holds the salvaged values and keeps saving.
        const Values kept = prefs->values();
        prefs->setInt("after", 1);
        prefs->commit();
        prefs.reset();
        log_.clearRecent();
        prefs = open();
        EXPECT_TRUE(log_.recent().empty());
        // The extra one is "after". The same count also shows that the salvaged values were on
        // disk and not just in memory.
        EXPECT_EQ(prefs->values().size(), kept.size() + 1);
        EXPECT_TRUE(subsetOf(kept, prefs->values()));
        EXPECT_FALSE(fs::exists(aside(2)));
    }
}

// A number is taken if any file of that name exists, even a lone -shm. With 1 held by a main file
// and 2 by a -shm, the new copy goes to 3; using 2 would pair it with an index from another
// database.
TEST_F(PrefsTest, MovingAsideNeverOverwritesAnEarlierCopy) {
    writeBytes(aside(1), "first");
    writeBytes(aside(2) + "-shm", "second");
    writeBytes(file_, "third");
    auto prefs = open();
    EXPECT_EQ(readBytes(aside(1)), "first");
    EXPECT_EQ(readBytes(aside(2) + "-shm"), "second");
    EXPECT_FALSE(fs::exists(aside(2)));
    EXPECT_EQ(readBytes(aside(3)), "third");
}

TEST_F(PrefsTest, RowsWithUnknownTypesOrBadValuesAreSkipped) {
    save({{"good.int", 4}, {"good.string", "ok"}});
    // Each row breaks one rule. Types 0, 1 and 2 are int, float and string, so 7 is unknown;
    // 10000000000 is past the int32 maximum of 2147483647; 1e300 does not fit a float; the last
    // row has no key.
    rawExec(file_,
            "INSERT INTO prefs VALUES('bad.type', 7, 1);"
            "INSERT INTO prefs VALUES('bad.type.text', 'int', 1);"
            "INSERT INTO prefs VALUES('bad.int.text', 0, 'five');"
            "INSERT INTO prefs VALUES('bad.int.range', 0, 10000000000);"
            "INSERT INTO prefs VALUES('bad.float.text', 1, 'fast');"
            "INSERT INTO prefs VALUES('bad.float.huge', 1, 1e300);"
            "INSERT INTO prefs VALUES('bad.string.blob', 2, x'00ff');"
            "INSERT INTO prefs VALUES(NULL, 0, 1);");
    auto prefs = open();
    EXPECT_TRUE(equal(prefs->values(), {{"good.int", 4}, {"good.string", "ok"}}));
    EXPECT_EQ(linesWith(file_.string()), 1);
    EXPECT_EQ(linesWith("skipped 8 unreadable rows"), 1);
    // Bad rows are not damage: the file stays where it is and the store keeps saving to it.
    EXPECT_FALSE(fs::exists(aside(1)));
    EXPECT_TRUE(prefs->persistent());

    prefs->setInt("bad.type", 3);
    prefs->commit();
    prefs.reset();
    log_.clearRecent();
    prefs = open();
    EXPECT_EQ(prefs->getInt("bad.type"), 3);
    // Writing "bad.type" replaced its unreadable row, which leaves seven of the eight. The others
    // stay in the file, as a commit touches changed keys alone.
    EXPECT_EQ(linesWith("skipped 7 unreadable rows"), 1);
}

TEST_F(PrefsTest, SaveOfANewerGameIsReadButNotWritten) {
    save({{"laps", 3}});
    rawExec(file_, "PRAGMA user_version=99");
    // Read once rawExec has closed its connection. As the last one on the file, it moves the WAL
    // into the main file on closing, so these bytes include the new version number.
    const std::string before = readBytes(file_);
    auto prefs = open();
    EXPECT_FALSE(prefs->persistent());
    EXPECT_EQ(prefs->getInt("laps"), 3);
    EXPECT_EQ(linesWith(file_.string()), 1);
    EXPECT_EQ(linesWith("newer"), 1);
    prefs->setInt("laps", 4);
    prefs->commit();
    prefs.reset();
    EXPECT_EQ(readBytes(file_), before);
}

TEST_F(PrefsTest, FolderThatCannotBeCreatedGivesAnEmptyStoreThatDoesNotSave) {
    writeBytes(dir_ / "blocker", "a file where the folder should be");
    // A regular file stands where the folder should be, so creating the folder fails whatever
    // rights the test runs with.
    file_ = dir_ / "blocker" / "prefs.db";
    auto prefs = open();
    EXPECT_FALSE(prefs->persistent());
    EXPECT_EQ(linesWith(file_.string()), 1);
    prefs->setInt("laps", 2);
    EXPECT_EQ(prefs->getInt("laps"), 2);
    prefs->commit();
    EXPECT_FALSE(prefs->dirty());
    EXPECT_EQ(readBytes(dir_ / "blocker"), "a file where the folder should be");
}

// Root ignores file modes, so the read-only cases run with the rights of "nobody".
class AsNobody {
public:
    AsNobody() {
        if (geteuid() != 0) return;
        // The group has to change first, because once the user is no longer root the process may
        // not change its group.
        active_ = setegid(65534) == 0 && seteuid(65534) == 0;
        failed_ = !active_;
    }
    ~AsNobody() {
        if (active_) {
            // The user comes back first, since only root may then restore the group. Just the
            // effective ids were changed, which is what allows the return.
            [[maybe_unused]] const int a = seteuid(0);
            [[maybe_unused]] const int b = setegid(0);
        }
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;
    bool failed() const { return failed_; }

private:
    // True while rights are given up and must be handed back. It stays false when the test was not
    // root to begin with; that is no failure, as file modes already apply to such a user.
    bool active_ = false;
    bool failed_ = false;
};

// A save whose last commits are still in its WAL, as a crash leaves it: `closed` was
// checkpointed into the main file, `later` is only in the WAL.
void leaveCrashedSave(const fs::path& file, const Values& closed, const Values& later,
                      bool withIndex) {
    const fs::path source = file.parent_path() / "source" / file.filename();
    Log log;
    log.setQuiet(true);
    {
        // The inner block closes this store, which brings `closed` into the main file before the
        // second store starts a new WAL.
        auto prefs = Prefs::open(source, log);
        for (const auto& [key, value] : closed) put(*prefs, key, value);
        prefs->commit();
    }
    auto prefs = Prefs::open(source, log);
    for (const auto& [key, value] : later) put(*prefs, key, value);
    prefs->commit();
    // Copied while the second store is still open, because closing it would move `later` into the
    // main file and remove the WAL. The copies are then left with no store attached, as after a
    // crash.
    fs::copy_file(source, file, fs::copy_options::overwrite_existing);
    fs::copy_file(source.string() + "-wal", file.string() + "-wal");
    // The index can be rebuilt from the WAL, so a save without it is still complete, but
    // rebuilding normally needs a place to write.
    if (withIndex) fs::copy_file(source.string() + "-shm", file.string() + "-shm");
    prefs.reset();
    fs::remove_all(source.parent_path());
}

// The WAL left cases read its latest values, not the older main file's.
TEST_F(PrefsTest, ReadOnlyFolderOrFileGivesTheValuesWithoutSaving) {
    const Values original = {{"laps", 3}, {"name", "Ana"}};
    const Values later = {{"laps", 5}, {"best", 7.5f}};
    enum class Left { Closed, WalAndIndex, WalOnly };  // how the last run left the save
    const struct {
        const char* what;
        fs::perms folder;
        fs::perms file;
        bool keepLockFile;  // left from an earlier run, by another user
        const char* reason;
        Left left = Left::Closed;
    } cases[] = {
        {"read-only folder", fs::perms(0555), fs::perms(0644), true, "the folder is read-only"},
        {"read-only folder, no lock file", fs::perms(0555), fs::perms(0644), false,
         "the folder is read-only"},
        {"read-only file", fs::perms(0777), fs::perms(0444), true, "the file is read-only"},
        {"unreadable file", fs::perms(0777), fs::perms(0), true, "the file cannot be read"},
        {"unreadable file in a read-only folder", fs::perms(0555), fs::perms(0), false,
         "the file cannot be read"},
        {"read-only folder with a WAL and its index", fs::perms(0555), fs::perms(0644), false,
         "the folder is read-only", Left::WalAndIndex},
        {"read-only folder with a WAL, no index", fs::perms(0555), fs::perms(0644), false,
         "the folder is read-only", Left::WalOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useFolder(c.what);
        if (c.left == Left::Closed) {
            save(original);
        } else {
            leaveCrashedSave(file_, original, later, c.left == Left::WalAndIndex);
        }
        // Has to come before the folder turns read-only, since deleting a file needs write access
        // to its folder.
        if (!c.keepLockFile) fs::remove(file_.string() + ".lock");
        fs::permissions(file_, c.file);
        fs::permissions(file_.parent_path(), c.folder);
        const std::string before = readBytes(file_);
        const auto filesBefore = filesIn(file_.parent_path());
        log_.clearRecent();
        {
            AsNobody nobody;
            if (nobody.failed()) GTEST_SKIP() << "running as root and cannot drop to nobody";
            auto prefs = open();
            EXPECT_FALSE(prefs->persistent());
            EXPECT_FALSE(prefs->notSaving().empty());
            const bool readable = (c.file & fs::perms::others_read) != fs::perms::none;
            // For a save with a WAL the expected values are laps 5, name Ana and best 7.5; laps 3
            // would mean that the WAL was passed over.
            const Values latest = c.left == Left::Closed ? original : overlay(original, later);
            EXPECT_TRUE(equal(prefs->values(), readable ? latest : Values{}));
            prefs->setInt("laps", 4);
            prefs->commit();
            EXPECT_FALSE(prefs->dirty());
            EXPECT_EQ(prefs->getInt("laps"), 4);
        }
        // Checked after the block, when the rights are back and the store is closed, so anything
        // left behind on closing shows up too.
        EXPECT_EQ(log_.recent().size(), 1u);
        EXPECT_EQ(linesWith(file_.string()), 1);
        EXPECT_EQ(linesWith(c.reason), 1);
        EXPECT_EQ(readBytes(file_), before);
        EXPECT_EQ(filesIn(file_.parent_path()), filesBefore) << "the read left files behind";
        fs::permissions(file_.parent_path(), fs::perms::owner_all);
    }
}

// A file size limit makes writes fail the way a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // The signal's default action ends the process. With it ignored, the write returns an
        // error instead, which is what the store has to cope with.
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again
        // without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back before the handler, so no write can meet the low limit while the
        // signal is deadly again.
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    sighandler_t oldHandler_{};
};

// A full disk at start: the intact save is played from (never taken for missing), the player
// can be told that nothing is saved, and the file is left as it was.
TEST_F(PrefsTest, SaveThatCannotBeWrittenIsPlayedFromWithoutLosingIt) {
    const Values closed = {{"cash", 1500}, {"car", "red"}};
    const Values later = {{"cash", 900}, {"level.4.stars", 3}};
    const Values latest = overlay(closed, later);
    const struct {
        const char* what;
        bool crashed;  // the last commits are still in the WAL
    } cases[] = {{"closed cleanly", false}, {"left by a crash", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useFolder(c.what);
        if (c.crashed) {
            leaveCrashedSave(file_, closed, later, true);
        } else {
            save(latest);
        }
        const auto filesBefore = filesIn(file_.parent_path());
        log_.clearRecent();
        {
            // At zero bytes no regular file can be written at all, which includes any copy the
            // store might make elsewhere. Reading is not affected.
            FileSizeLimit full(0);
            auto prefs = open();
            // With no room for a private copy of the WAL, the main file is read and the log
            // says what is missing; the file keeps it for the next start.
            EXPECT_TRUE(equal(prefs->values(), c.crashed ? closed : latest));
            EXPECT_EQ(linesWith("latest changes (in its -wal file) cannot be read"), c.crashed);
            prefs->setInt("cash", 50);
            prefs->commit();
            EXPECT_FALSE(prefs->notSaving().empty());
            EXPECT_EQ(prefs->getInt("cash"), 50);
        }
        EXPECT_EQ(log_.recent().size(), 1u);
        EXPECT_EQ(linesWith(file_.string()), 1);
        // A failed write must not be mistaken for a damaged save, or an intact file would be moved
        // away.
        EXPECT_FALSE(fs::exists(aside(1)));
        // With the limit gone, the same file gives all the latest values, cash 900 among them, so
        // the WAL that could not be read before is still whole.
        auto prefs = open();
        EXPECT_TRUE(equal(prefs->values(), latest));
        EXPECT_TRUE(prefs->notSaving().empty());
    }
}

TEST_F(PrefsTest, FailingCommitKeepsChangesLogsOnceAndRetries) {
    auto prefs = open();
    prefs->setInt("laps", 1);
    prefs->commit();
    const std::string big(1 << 20, 'x');
    {
        FileSizeLimit limit(64 * 1024);
        prefs->setInt("laps", 2);
        // The text is 1 MiB against a limit of 64 KiB, so the commit cannot fit. "laps" would fit
        // alone, but it belongs to the same commit and stays unsaved with it.
        prefs->setString("ghost", big);
        for (int frame = 0; frame < 5; ++frame) prefs->commit();
    }
    EXPECT_TRUE(prefs->dirty());
    EXPECT_EQ(prefs->getInt("laps"), 2);
    EXPECT_EQ(prefs->getString("ghost").size(), big.size());
    EXPECT_EQ(linesWith("cannot save"), 1);
    EXPECT_EQ(linesWith(file_.string()), 1);

    // Nothing is set again here: the changes kept from the failed commits are what gets written.
    prefs->commit();
    EXPECT_FALSE(prefs->dirty());
    EXPECT_EQ(linesWith("saving works again"), 1);
    prefs.reset();
    prefs = open();
    EXPECT_EQ(prefs->getInt("laps"), 2);
    EXPECT_EQ(prefs->getString("ghost"), big);
}

// The second store on a file reads the values but neither saves nor disturbs the first.
TEST_F(PrefsTest, SecondStoreOnTheSameFileDoesNotSave) {
    // Keeps its own log and returns a single bool, because a forked child can report to the test
    // only through its exit status.
    const auto secondStore = [this] {
        Log log;
        log.setQuiet(true);
        auto second = Prefs::open(file_, log);
        const bool ok = !second->persistent() && second->getInt("laps") == 3 &&
                        log.recent().size() == 1 &&
                        log.contains("another Lumiroad is running on this data folder") &&
                        log.contains(file_.string());
        // The store accepts this value, but it must not reach the file; the reopen at the end
        // still expects 3.
        second->setInt("laps", 99);
        second->commit();
        return ok;
    };
    const struct {
        const char* what;
        bool forked;
    } cases[] = {{"same process", false}, {"another process", true}};
    // Both cases are needed: locks that belong to a process, as POSIX record locks do, would stop
    // the forked store but not one in the same process.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        file_ = dir_ / c.what / "prefs.db";
        auto first = open();
        first->setInt("laps", 3);
        first->commit();
        if (c.forked) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            // _exit ends the child at once, without running destructors or the rest of the test,
            // so its inherited copy of `first` does not touch the file.
            if (pid == 0) _exit(secondStore() ? 0 : 1);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else {
            EXPECT_TRUE(secondStore());
        }
        // The first store must still save after the second has come and gone.
        first->setInt("best", 7);
        first->commit();
        EXPECT_FALSE(first->dirty());
        first.reset();

        auto again = open();
        EXPECT_TRUE(again->persistent());
        EXPECT_EQ(again->getInt("laps"), 3);
        EXPECT_EQ(again->getInt("best"), 7);
    }
}

// Crash safety: a child process plays frames, each changing many keys and committing, and is
// killed with SIGKILL. Pipes keep the two in step, so the child is never more than one frame
// ahead of what the parent knows.
constexpr int kCrashKeys = 40;

enum class KillPoint {
    AsCommitStarts,  // the parent kills as soon as the child says it is about to commit
    MidWrite,        // the child dies inside the commit, half way through writing its WAL
    AfterCommit,     // the parent kills once the commit has returned
};

// The text names its frame and key, so a value left over from another frame cannot pass for the
// right one. The 100 dots bring 40 keys to more than 4000 bytes, which spreads a commit over
// several pages.
std::string crashText(int frame, int key) {
    return "frame " + std::to_string(frame) + " key " + std::to_string(key) + std::string(100, '.');
}

// A write past the file size limit raises SIGXFSZ; dying then leaves a torn commit behind.
void dieOnNextWritePast(std::uintmax_t bytes) {
    // A write that crosses the limit is first cut short there, and the signal comes with the
    // attempt to write the rest. SIGKILL then ends the process with no cleanup, leaving the file
    // torn at the limit.
    signal(SIGXFSZ, [](int) { kill(getpid(), SIGKILL); });
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Kills and reaps a child process, also when a failed assertion leaves the test early.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        // killAndWait sets the id to -1 once the child is reaped. The guard matters: kill with -1
        // would signal every process the user may signal, and a reaped id may already belong to
        // another process.
        if (pid_ > 0) killAndWait();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    int killAndWait() {
        kill(pid_, SIGKILL);  // a no-op if it already died
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_;
};

// Runs in the child and does not return. Frames count from 1, so a tearAt of 0 means that no
// commit is torn.
[[noreturn]] void playFrames(const fs::path& file, int tearAt, int toParent, int fromParent) {
    Log log;
    log.setQuiet(true);
    auto prefs = Prefs::open(file, log);
    for (int frame = 1;; ++frame) {
        prefs->setInt("frame", frame);
        for (int k = 0; k < kCrashKeys; ++k) {
            prefs->setInt("int." + std::to_string(k), frame * 1000 + k);
            prefs->setString("text." + std::to_string(k), crashText(frame, k));
        }
        // Each frame sends its number twice, before and after the commit, then waits for a reply.
        // The parent can thus tell which side of the commit the child has reached.
        if (write(toParent, &frame, sizeof frame) != sizeof frame) _exit(2);  // starting commit
        // One commit writes several WAL pages, and no checkpoint runs this early, so the WAL
        // grows at its end: the limit cuts the second page in half.
        if (frame == tearAt) dieOnNextWritePast(fs::file_size(file.string() + "-wal") + 6000);
        prefs->commit();
        if (write(toParent, &frame, sizeof frame) != sizeof frame) _exit(2);  // committed
        int go = 0;
        // The read gives 0 when the parent has closed its end or died, so the child does not play
        // on alone.
        if (read(fromParent, &go, sizeof go) != sizeof go) _exit(0);
    }
}

TEST_F(PrefsTest, KilledWhileSavingLosesAtMostTheLastFrame) {
    // The seed is fixed, so the frames chosen are the same on each run.
    std::mt19937 rng(20240611);
    // Starts at 2 so that an earlier committed frame exists to fall back on when the last one is
    // lost.
    std::uniform_int_distribution<int> frames(2, 30);
    const KillPoint points[] = {KillPoint::AsCommitStarts, KillPoint::MidWrite,
                                KillPoint::AfterCommit};
    for (int trial = 0; trial < 9; ++trial) {
        const KillPoint point = points[trial % 3];
        const int killAt = frames(rng);
        SCOPED_TRACE("trial " + std::to_string(trial) + ", kill point " +
                     std::to_string(static_cast<int>(point)) + " of frame " +
                     std::to_string(killAt));
        file_ = dir_ / ("crash-" + std::to_string(trial)) / "prefs.db";
        int up[2];
        int down[2];
        ASSERT_EQ(pipe(up), 0);
        ASSERT_EQ(pipe(down), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each side closes the ends it does not use. A pipe reports its end only when every
            // copy of the write end is closed; if the parent kept up[1], its read after a torn
            // commit would wait forever.
            close(up[0]);
            close(down[1]);
            playFrames(file_, point == KillPoint::MidWrite ? killAt : 0, up[1], down[0]);
        }
        Child child(pid);
        close(up[1]);
        close(down[0]);
        int got = 0;
        // Each round takes both messages of a frame and sends the reply that starts the next. For
        // killAt 3 the loop covers frames 1 and 2, and the read after it takes frame 3's message
        // that its commit is starting.
        for (int frame = 1; frame < killAt; ++frame) {
            ASSERT_EQ(read(up[0], &got, sizeof got), static_cast<ssize_t>(sizeof got));
            ASSERT_EQ(read(up[0], &got, sizeof got), static_cast<ssize_t>(sizeof got));
            ASSERT_EQ(write(down[1], &frame, sizeof frame), static_cast<ssize_t>(sizeof frame));
        }
        ASSERT_EQ(read(up[0], &got, sizeof got), static_cast<ssize_t>(sizeof got));
        switch (point) {
            case KillPoint::AsCommitStarts:
                break;
            case KillPoint::MidWrite:
                // Zero bytes mean that the child died before it could send its second message, so
                // the kill did fall inside the commit.
                EXPECT_EQ(read(up[0], &got, sizeof got), 0) << "the commit was not torn";
                break;
            case KillPoint::AfterCommit:
                EXPECT_EQ(read(up[0], &got, sizeof got), static_cast<ssize_t>(sizeof got));
                break;
        }
        const int status = child.killAndWait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        close(up[0]);
        close(down[1]);

        // Checked with SQLite before the store opens the file, because the store would move a
        // damaged file aside and go on with a new one.
        EXPECT_EQ(rawQuickCheck(file_), "ok");
        log_.clearRecent();
        auto prefs = open();
        EXPECT_TRUE(prefs->persistent());
        EXPECT_TRUE(log_.recent().empty());
        EXPECT_FALSE(fs::exists(aside(1)));
        const int frame = prefs->getInt("frame");
        switch (point) {
            case KillPoint::AsCommitStarts:
                // The kill races with the commit, so both outcomes are right: killed at frame 5,
                // the save holds frame 5 or frame 4.
                EXPECT_TRUE(frame == killAt || frame == killAt - 1) << "frame " << frame;
                break;
            case KillPoint::MidWrite:
                EXPECT_EQ(frame, killAt - 1);
                break;
            case KillPoint::AfterCommit:
                // What a process has handed to the system outlives it, so once the commit has
                // returned the frame must be there.
                EXPECT_EQ(frame, killAt);
                break;
        }
        // One transaction: every key is from the same frame.
        for (int k = 0; k < kCrashKeys; ++k) {
            // For frame 5, key 3 must read 5003; 4003 would mean that half of one commit was mixed
            // with the one before.
            EXPECT_EQ(prefs->getInt("int." + std::to_string(k)), frame * 1000 + k);
            EXPECT_EQ(prefs->getString("text." + std::to_string(k)), crashText(frame, k));
        }
    }
}

}  // namespace
}  // namespace lumi
