#pragma once

#include <string>
#include <string_view>

namespace lumi {

class Prefs;

// A JSON string literal holding `text`. Text that is not valid UTF-8 (a damaged save, a
// script's set-pref) is still written, never refused, and the result is always valid JSON:
// each byte that does not belong to a valid sequence becomes the escape \u00XX of that byte.
// Valid UTF-8 is written as it is, so in the file such an escape only ever stands for a stray
// byte, and which bytes they were is kept; U+FFFD would lose that.
std::string jsonString(std::string_view text);

// Every preference as one JSON object, keys in their sorted order, two-space indent.
std::string prefsJson(const Prefs& prefs);

}  // namespace lumi
