// The program's string table and the cache that hands out its texts.
#include <algorithm>
#include <cstring>

#include "shell/platform.h"
#include "shell/shell.h"

namespace {

// Ids 1..17; the cache has room for ids 0..19, and ids without a text give "".
const char *const string_table[STRING_CACHE_SIZE] = {
    nullptr,
    "Vokmar",
    "Vok Paused ... Press F3 to continue",
    "Time:",
    "Dist:",
    "Speed:",
    "Style:",
    "00:00:00.00",
    " 0000m",
    " 0000m/s",
    "0000000",
    "%2u:%2.2u:%2.2u.%2.2u",
    "%5.2dm",
    "%5.2dm/s",
    "%7ld",
    "High Scores",
    " <-- that's you!",
    " <-- try again!",
    nullptr,
    nullptr,
};

} // namespace

char **string_cache;

bool string_cache_allocate() {
    string_cache = static_cast<char **>(fixed_block(sizeof(char *) * STRING_CACHE_SIZE));
    return string_cache != nullptr;
}

const char *load_string(unsigned id) {
    if (id >= STRING_CACHE_SIZE) return "";
    const char *text = string_table[id] != nullptr ? string_table[id] : "";
    // Without its cache (the very first block of start-up failed) the program still has its
    // texts, for the box that says so.
    if (string_cache == nullptr) return text;
    if (string_cache[id] == nullptr) {
        // At most 255 characters are kept, so every text fits a buffer of 256.
        const size_t length = std::min<size_t>(std::strlen(text), 255);
        char *copy = static_cast<char *>(fixed_block(length + 1));
        if (copy == nullptr) return "[out o' memory]";
        std::memcpy(copy, text, length);
        copy[length] = '\0';
        string_cache[id] = copy;
    }
    return string_cache[id];
}
