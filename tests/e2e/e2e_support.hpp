#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace lumi::e2e {

struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs the real game binary with `args` (a shell-quoted string) and collects what it said.
inline RunResult runGame(const std::string& args) {
    RunResult r;
    const std::string cmd = std::string("'") + LUMI_BINARY + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) r.output += buf;
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A fresh data folder and a place for scripts, removed afterwards.
class E2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("lumiroad-e2e-") + info->test_suite_name() + "-" + info->name() + "-" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(dir_);
    }
    std::filesystem::path writeScript(const std::string& name, const std::string& text) {
        const auto path = dir_ / name;
        std::ofstream(path) << text;
        return path;
    }
    std::string dataArgs() const { return "--data-dir '" + (dir_ / "data").string() + "'"; }
    RunResult runScript(const std::string& name, const std::string& text,
                        const std::string& extra = "") {
        const auto path = writeScript(name, text);
        return runGame("--headless --quiet --scene Placeholder " + dataArgs() + " --script '" +
                       path.string() + "' " + extra);
    }
    std::filesystem::path dir_;
};

}  // namespace lumi::e2e
