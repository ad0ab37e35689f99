#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/service.hpp"

namespace lumi {

class Log;

// The system clipboard.
class Clipboard : public Service {
public:
    // False when the text could not be put there.
    virtual bool setText(std::string_view text) = 0;
};

// Headless runs and tests: the clipboard is a string in memory.
class MemoryClipboard : public Clipboard {
public:
    bool setText(std::string_view text) override {
        text_ = text;
        ++writes_;
        return true;
    }
    const std::string& text() const { return text_; }
    int writes() const { return writes_; }

private:
    std::string text_;
    int writes_ = 0;
};

// Every byte but the unreserved letters, digits and "-._~" as %XX; a line feed as %0D%0A,
// the line break of a mail body.
std::string percentEncodeMailField(std::string_view text);
// "mailto:?subject=…&body=…", both fields encoded so that no text can add a field.
std::string mailtoAddress(std::string_view subject, std::string_view body);
// A mailto: address of printable ASCII with no recipient or one of unreserved characters
// around one "@", and only "subject" and "body" fields of unreserved or %XX characters.
bool isMailtoAddress(std::string_view url);

}  // namespace lumi
