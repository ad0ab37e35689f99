// The save file: any bytes (a damaged database) open as a store that reads and saves, with
// the damaged file moved aside, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.hpp"
#include "engine/prefs.hpp"

namespace {

// A fresh folder for one input, gone again when the input is done: libFuzzer ends a run
// without destructors, so nothing may outlive an input.
struct Scratch {
    Scratch() {
        // Memory-backed where there is one: the store syncs its commits, a disk is slow.
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string name = base / "lumiroad-fuzz-save-XXXXXX";
        if (!::mkdtemp(name.data())) std::abort();
        dir = name;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Scratch scratch;
    const std::filesystem::path file = scratch.dir / "prefs.sqlite3";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        lumi::Log log;
        log.setQuiet(true);
        auto prefs = lumi::Prefs::open(file, log);
        if (!prefs) std::abort();
        for (const auto& [key, value] : prefs->values()) {
            (void)prefs->getInt(key);
            (void)prefs->getString(key);
        }
        prefs->setInt("levels01", 7);
        prefs->commit();
        if (prefs->getInt("levels01") != 7) std::abort();
    }
    return 0;
}
