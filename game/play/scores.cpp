// The high-score tables: reading a table from the profile, ranking a new result, writing the
// table back in its canonical form and showing it.
#include "play/scores.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shell/platform.h"

namespace {

const char *const PROFILE_FILE = "zindle.ini";
const char *const PROFILE_SECTION = "Vok";

int32_t negate(int32_t v) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(v));
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void append_entry(std::string &text, int32_t shown, bool is_time) {
    char line[TIME_TEXT_SIZE];
    if (is_time)
        format_time(shown, line);
    else
        std::snprintf(line, sizeof line, "%9ld", static_cast<long>(shown));
    text += line;
}

} // namespace

int format_time(int32_t ms, char *text) {
    // The fields are cut to 16 bits and shown unsigned; for any time of the game (ms >= 0)
    // that changes nothing.
    const auto low16 = [](int32_t v) { return static_cast<unsigned>(static_cast<uint16_t>(v)); };
    const unsigned hours = low16(ms / 3600000);
    const unsigned minutes = low16(ms / 60000 % 60);
    const unsigned seconds = low16(ms / 1000 % 60);
    const unsigned hundredths = low16(ms % 1000) / 10;
    const int n = std::snprintf(text, TIME_TEXT_SIZE, load_string(STRING_TIME_FORMAT), hours,
                                minutes, seconds, hundredths);
    return n < 0 ? 0 : std::min(n, static_cast<int>(TIME_TEXT_SIZE) - 1);
}

int32_t score_number_parse(const char *p) {
    while (is_blank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint32_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        v = v * 10u + static_cast<uint32_t>(*p - '0');
    return static_cast<int32_t>(negative ? 0u - v : v);
}

score_table score_table_parse(const char *value) {
    score_table t{};
    char token[SCORE_VALUE_SIZE];
    size_t i = 0;
    const size_t limit = SCORE_VALUE_SIZE - 1; // what the profile read can give
    while (t.count < SCORE_TABLE_SIZE) {
        while (i < limit && value[i] == ' ')
            ++i;
        if (i >= limit || value[i] == '\0') break;
        size_t n = 0;
        while (i < limit && value[i] != '\0' && value[i] != ' ')
            token[n++] = value[i++];
        token[n] = '\0';
        t.entry[t.count++] = score_number_parse(token);
    }
    return t;
}

int score_table_insert(score_table &t, int32_t v) {
    int place = 0;
    while (place < t.count && !(v > t.entry[place]))
        ++place;
    if (place >= SCORE_TABLE_SIZE) return SCORE_TABLE_SIZE;
    if (t.count == SCORE_TABLE_SIZE) --t.count; // the last entry drops out
    for (int i = t.count; i > place; --i)
        t.entry[i] = t.entry[i - 1];
    t.entry[place] = v;
    ++t.count;
    return place;
}

std::string score_table_format(const score_table &t) {
    std::string value;
    for (int i = 0; i < t.count; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%ld ", static_cast<long>(t.entry[i]));
        value += number;
    }
    return value;
}

std::string score_box_text(const score_table &t, int place, int32_t value, bool is_time) {
    std::string text;
    for (int i = 0; i < t.count; ++i) {
        if (i > 0) text += '\n';
        append_entry(text, is_time ? negate(t.entry[i]) : t.entry[i], is_time);
        if (i == place) text += load_string(STRING_YOUR_PLACE);
    }
    if (place >= SCORE_TABLE_SIZE) {
        text += "\n\n";
        append_entry(text, value, is_time);
        text += load_string(STRING_NOT_IN_THE_TABLE);
    }
    return text;
}

int high_score_enter(const char *key, int32_t value, bool is_time) {
    const int32_t v = is_time ? negate(value) : value;
    char stored[SCORE_VALUE_SIZE];
    profile_string_read(PROFILE_FILE, PROFILE_SECTION, key, stored, sizeof stored);
    score_table table = score_table_parse(stored);
    const int place = score_table_insert(table, v);
    // Written back also when nothing changed, so the file always holds the canonical form.
    // A failed write leaves the file as it was; the box shows the table all the same.
    profile_string_write(PROFILE_FILE, PROFILE_SECTION, key, score_table_format(table).c_str());
    const std::string text = score_box_text(table, place, value, is_time);
    message_box(load_string(STRING_HIGH_SCORES), text.c_str(), BOX_INFORMATION_OK);
    return place;
}
