#pragma once

#include <string>
#include <string_view>

namespace lumi {

class Prefs;

// A JSON string literal holding `text`. Text that is not valid UTF-8 (a damaged save, a
// script's set-pref) is still written, never refused: each byte that does not belong to a
// valid sequence becomes the escape \udcXX of that byte, the lone low surrogate of the
// byte-escaping convention. No valid UTF-8 ever yields one, so a reader can tell them apart
// and get the original bytes back; replacing them with U+FFFD would lose which bytes they
// were.
std::string jsonString(std::string_view text);

// Every preference as one JSON object, keys in their sorted order, two-space indent.
std::string prefsJson(const Prefs& prefs);

}  // namespace lumi
