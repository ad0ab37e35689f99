// Power loss: a VFS over the default one records every write, truncate and sync of the
// save's files; the disk as a power loss would leave it at any sync point is rebuilt from
// that record (every write not yet synced dropped, or the last one torn) and reopened.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/prefs.hpp"

namespace lumi {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, Prefs::Value, std::less<>>;

struct DiskOp {
    enum class Kind { Write, Truncate, Sync, Delete };
    Kind kind;
    std::string file;         // its name in the save folder
    std::int64_t offset = 0;  // of a write; the new size of a truncate
    std::string data;
};

// What the save's files were told, in order, and whether to record it.
struct Record {
    std::vector<DiskOp> ops;
    bool on = false;
};
Record gRecord;

sqlite3_vfs* gReal = nullptr;

struct RecordingFile {
    sqlite3_file base;
    sqlite3_file* real;  // follows this struct in the same allocation
    std::string* name;
};

RecordingFile* self(sqlite3_file* f) {
    return reinterpret_cast<RecordingFile*>(f);
}

void note(DiskOp op) {
    if (gRecord.on) gRecord.ops.push_back(std::move(op));
}

int xClose(sqlite3_file* f) {
    auto* r = self(f);
    const int rc = r->real->pMethods ? r->real->pMethods->xClose(r->real) : SQLITE_OK;
    delete r->name;
    return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    return self(f)->real->pMethods->xRead(self(f)->real, p, n, at);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    auto* r = self(f);
    const int rc = r->real->pMethods->xWrite(r->real, p, n, at);
    if (rc == SQLITE_OK)
        note({DiskOp::Kind::Write, *r->name, at,
              std::string(static_cast<const char*>(p), static_cast<std::size_t>(n))});
    return rc;
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    auto* r = self(f);
    const int rc = r->real->pMethods->xTruncate(r->real, size);
    if (rc == SQLITE_OK) note({DiskOp::Kind::Truncate, *r->name, size, {}});
    return rc;
}
int xSync(sqlite3_file* f, int flags) {
    auto* r = self(f);
    const int rc = r->real->pMethods->xSync(r->real, flags);
    if (rc == SQLITE_OK) note({DiskOp::Kind::Sync, *r->name, 0, {}});
    return rc;
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return self(f)->real->pMethods->xFileSize(self(f)->real, size);
}
int xLock(sqlite3_file* f, int level) {
    return self(f)->real->pMethods->xLock(self(f)->real, level);
}
int xUnlock(sqlite3_file* f, int level) {
    return self(f)->real->pMethods->xUnlock(self(f)->real, level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return self(f)->real->pMethods->xCheckReservedLock(self(f)->real, out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return self(f)->real->pMethods->xFileControl(self(f)->real, op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return self(f)->real->pMethods->xSectorSize(self(f)->real);
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return self(f)->real->pMethods->xDeviceCharacteristics(self(f)->real);
}
// The -shm index lives in shared memory and is rebuilt after a power loss: not recorded.
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
    return self(f)->real->pMethods->xShmMap(self(f)->real, region, size, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return self(f)->real->pMethods->xShmLock(self(f)->real, offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    self(f)->real->pMethods->xShmBarrier(self(f)->real);
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return self(f)->real->pMethods->xShmUnmap(self(f)->real, deleteFlag);
}

const sqlite3_io_methods kMethods = {2,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     nullptr,
                                     nullptr};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* r = self(f);
    r->real = reinterpret_cast<sqlite3_file*>(r + 1);
    r->base.pMethods = nullptr;
    const int rc = gReal->xOpen(gReal, name, r->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    r->name = new std::string(name ? fs::path(name).filename().string() : "");
    r->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    const int rc = gReal->xDelete(gReal, name, syncDir);
    if (rc == SQLITE_OK) note({DiskOp::Kind::Delete, fs::path(name).filename().string(), 0, {}});
    return rc;
}

// Registered as the default for the test's lifetime, so the store's own opens go through it.
class RecordingVfs {
public:
    RecordingVfs() {
        gReal = sqlite3_vfs_find(nullptr);
        vfs_ = *gReal;
        vfs_.pNext = nullptr;
        vfs_.zName = "recording";
        vfs_.szOsFile = static_cast<int>(sizeof(RecordingFile)) + gReal->szOsFile;
        vfs_.xOpen = xOpen;
        vfs_.xDelete = xDelete;
        vfs_.pAppData = nullptr;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~RecordingVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(gReal, 1);
    }
    RecordingVfs(const RecordingVfs&) = delete;
    RecordingVfs& operator=(const RecordingVfs&) = delete;

private:
    sqlite3_vfs vfs_{};
};

struct Disk {
    std::string bytes;
    bool exists = false;
};

void apply(Disk& d, const DiskOp& op, std::size_t tornBytes = std::string::npos) {
    d.exists = true;
    if (op.kind == DiskOp::Kind::Truncate) {
        d.bytes.resize(static_cast<std::size_t>(op.offset));
        return;
    }
    const auto at = static_cast<std::size_t>(op.offset);
    const std::string_view data = std::string_view(op.data).substr(0, tornBytes);
    if (d.bytes.size() < at + data.size()) d.bytes.resize(at + data.size());
    d.bytes.replace(at, data.size(), data);
}

// The files as a power loss just before op `end` leaves them: what each file had synced; with
// `tear`, the last unsynced write lands half written. A delete is final at once.
std::map<std::string, Disk> afterPowerLoss(const std::vector<DiskOp>& ops, std::size_t end,
                                           bool tear) {
    std::map<std::string, Disk> synced;
    std::map<std::string, std::vector<const DiskOp*>> pending;
    for (std::size_t i = 0; i < end; ++i) {
        const DiskOp& op = ops[i];
        switch (op.kind) {
            case DiskOp::Kind::Write:
            case DiskOp::Kind::Truncate:
                pending[op.file].push_back(&op);
                synced[op.file].exists = true;
                break;
            case DiskOp::Kind::Sync:
                for (const DiskOp* p : pending[op.file]) apply(synced[op.file], *p);
                pending[op.file].clear();
                break;
            case DiskOp::Kind::Delete:
                synced.erase(op.file);
                pending.erase(op.file);
                break;
        }
    }
    if (tear) {
        for (std::size_t i = end; i-- > 0;) {
            const DiskOp& op = ops[i];
            if (op.kind == DiskOp::Kind::Sync || op.kind == DiskOp::Kind::Delete) break;
            if (op.kind == DiskOp::Kind::Write) {
                apply(synced[op.file], op, op.data.size() / 2);
                break;
            }
        }
    }
    return synced;
}

void put(Prefs& prefs, const std::string& key, const Prefs::Value& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) prefs.setInt(key, *i);
    if (const auto* f = std::get_if<float>(&value)) prefs.setFloat(key, *f);
    if (const auto* s = std::get_if<std::string>(&value)) prefs.setString(key, *s);
}

// A few sessions of play: each frame changes what buying a car, finishing a level or a grant
// changes, and commits, as the engine does at the end of a frame.
struct Script {
    std::vector<std::vector<Values>> sessions;  // per session, per frame, what it sets
};

Script playScript() {
    Script s;
    int cash = 2000;
    int level = 1;
    for (int session = 0; session < 3; ++session) {
        std::vector<Values> frames;
        for (int frame = 0; frame < 8; ++frame) {
            Values v;
            switch ((session * 8 + frame) % 3) {
                case 0:  // buys a car
                    cash -= 300;
                    v["car." + std::to_string(frame) + ".owned"] = 1;
                    v["car.selected"] = frame;
                    v["car." + std::to_string(frame) + ".paint"] =
                        "paint " + std::to_string(session) + std::string(300, 'p');
                    break;
                case 1:  // finishes a level
                    cash += 150;
                    v["level." + std::to_string(level) + ".stars"] = 3;
                    v["level." + std::to_string(level) + ".time"] =
                        41.5f + static_cast<float>(level);
                    v["level.unlocked"] = ++level;
                    break;
                default:  // a grant
                    cash += 500;
                    v["grant.count"] = session * 8 + frame;
                    v["grant.note"] = std::string(2000, 'g');
                    break;
            }
            v["cash"] = cash;
            frames.push_back(std::move(v));
        }
        s.sessions.push_back(std::move(frames));
    }
    return s;
}

class PrefsPowerLossTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "prefs-power-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        log_.setQuiet(true);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    Log log_;
};

TEST_F(PrefsPowerLossTest, EveryPowerLossLeavesACommittedStateAndNeverDamage) {
    const Script script = playScript();
    const fs::path played = dir_ / "played" / "prefs.db";
    fs::create_directories(played.parent_path());

    // Each committed state, and where in the record it became the floor a power loss may not
    // go below (a closed store has synced everything).
    std::vector<Values> states{{}};
    std::vector<std::size_t> commits{0};  // where in the record each state was committed
    std::vector<std::pair<std::size_t, std::size_t>> floors;  // (op index, state index)
    {
        RecordingVfs vfs;
        gRecord = {};
        gRecord.on = true;
        Values now;
        for (const auto& session : script.sessions) {
            auto prefs = Prefs::open(played, log_);
            ASSERT_TRUE(prefs->persistent());
            for (const auto& frame : session) {
                for (const auto& [key, value] : frame) {
                    put(*prefs, key, value);
                    now.insert_or_assign(key, value);
                }
                prefs->commit();
                ASSERT_FALSE(prefs->dirty());
                states.push_back(now);
                commits.push_back(gRecord.ops.size());
            }
            prefs.reset();
            floors.emplace_back(gRecord.ops.size(), states.size() - 1);
        }
        gRecord.on = false;
    }
    const std::vector<DiskOp> ops = std::move(gRecord.ops);
    ASSERT_FALSE(ops.empty());

    // Power fails just before each op in turn, and after the last.
    std::vector<std::size_t> points(ops.size() + 1);
    std::iota(points.begin(), points.end(), std::size_t{0});

    int trial = 0;
    std::size_t mostLost = 0;
    for (const std::size_t point : points) {
        for (const bool tear : {false, true}) {
            SCOPED_TRACE("power lost before op " + std::to_string(point) +
                         (tear ? ", last write torn" : ""));
            const fs::path folder = dir_ / ("after-" + std::to_string(trial++));
            fs::create_directories(folder);
            for (const auto& [name, disk] : afterPowerLoss(ops, point, tear))
                if (disk.exists) std::ofstream(folder / name, std::ios::binary) << disk.bytes;

            Log log;
            log.setQuiet(true);
            auto prefs = Prefs::open(folder / "prefs.db", log);
            EXPECT_TRUE(prefs->persistent());
            EXPECT_TRUE(log.recent().empty()) << log.recent().front();
            std::optional<std::size_t> found;
            for (std::size_t s = states.size(); s-- > 0 && !found;)
                if (prefs->values() == states[s]) found = s;
            ASSERT_TRUE(found) << "the reopened save is no committed state";
            std::size_t floor = 0;
            for (const auto& [at, state] : floors)
                if (at <= point) floor = state;
            EXPECT_GE(*found, floor) << "a closed session's progress was lost";
            std::size_t reached = 0;  // the newest state committed before the power failed
            while (reached + 1 < commits.size() && commits[reached + 1] <= point) ++reached;
            EXPECT_LE(*found, reached);
            mostLost = std::max(mostLost, reached - std::min(reached, *found));
            prefs.reset();
            fs::remove_all(folder);
        }
    }
    RecordProperty("most_frames_lost", static_cast<int>(mostLost));
}

}  // namespace
}  // namespace lumi
