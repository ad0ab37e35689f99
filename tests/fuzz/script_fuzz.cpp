// An automation script: any text is read into checked lines or refused line by line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/automation.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const lumi::ScriptParse parse = lumi::parseAutomationScript(text);
    int last = 0;
    for (const lumi::ScriptLine& line : parse.lines) {
        if (line.command.empty() || line.number <= last) std::abort();
        last = line.number;
    }
    for (const auto& error : parse.errors)
        if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
}
