// Fuzzes what the game reads from a profile it did not write: the INI text (any bytes) and the
// value of a high-score key in it. Each input is an INI text followed by a value; its first
// byte says how many bytes at the end are the value.
//
// Checked for every input, besides the sanitizers' own checks:
// - a score value gives at most 10 entries, and their canonical form reads back the same;
// - a new result goes in front of the first entry it beats, never behind one it beats;
// - setting a key reads back as the value set, and every other key of every section keeps
//   the value it had (sections the parser names after broken headers, with a line break in
//   the name, are not sections anyone can ask for and are left out).
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "play/scores.h"
#include "shell/platform.h"
#include "shell/profile.h"

// The few platform operations the score code reaches, without a desktop.
const char *load_string(unsigned id) {
    switch (id) {
    case 11:
        return "%2u:%2.2u:%2.2u.%2.2u";
    case 15:
        return "High Scores";
    case 16:
        return " <-- that's you!";
    case 17:
        return " <-- try again!";
    default:
        return "";
    }
}
int message_box(const char *, const char *, message_box_style) {
    return BOX_OK;
}
void check_report(const char *, unsigned) {
    std::abort();
}

namespace {

void require(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

std::string trimmed(const std::string &v) {
    const char *space = " \t\r\n";
    const size_t from = v.find_first_not_of(space);
    if (from == std::string::npos) return {};
    return v.substr(from, v.find_last_not_of(space) + 1 - from);
}

// Every section's keys and their values as the parser reads them, names without case.
std::map<std::string, std::string> contents(const std::string &text) {
    std::string t = text;
    std::replace(t.begin(), t.end(), '\0', '\n');
    CSimpleIniA ini;
    ini.SetUnicode(false);
    ini.LoadData(t);
    std::map<std::string, std::string> all;
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    for (const auto &s : sections) {
        // Names with a line break are the parser's leftovers of broken headers, no sections.
        if (std::strpbrk(s.pItem, "\r\n") != nullptr) continue;
        CSimpleIniA::TNamesDepend keys;
        ini.GetAllKeys(s.pItem, keys);
        for (const auto &k : keys) {
            std::string name = std::string(s.pItem) + '\n' + k.pItem;
            for (char &c : name)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            all[name] = trimmed(ini.GetValue(s.pItem, k.pItem, ""));
        }
    }
    return all;
}

void score_checks(const std::string &value, int32_t result) {
    score_table t = score_table_parse(value.c_str());
    require(t.count >= 0 && t.count <= SCORE_TABLE_SIZE, "table size");
    const std::string canonical = score_table_format(t);
    const score_table again = score_table_parse(canonical.c_str());
    require(again.count == t.count && std::equal(t.entry, t.entry + t.count, again.entry),
            "canonical form reads back");

    const score_table before = t;
    const int place = score_table_insert(t, result);
    for (int i = 0; i < std::min(place, before.count); ++i)
        require(!(result > before.entry[i]), "placed behind an entry it beats");
    if (place < SCORE_TABLE_SIZE) {
        require(t.entry[place] == result, "the result is where it was placed");
        require(t.count == std::min(before.count + 1, SCORE_TABLE_SIZE), "one more entry");
    } else {
        require(before.count == SCORE_TABLE_SIZE, "only a full table refuses");
    }
    score_box_text(t, place, result, (result & 1) != 0);
}

void profile_checks(const std::string &text, const std::string &value) {
    const std::string read = profile_text_value(text, "Vok", "SS");
    score_checks(read.substr(0, SCORE_VALUE_SIZE - 1),
                 static_cast<int32_t>(text.size() * 2654435761u));

    std::string edited = text;
    if (!profile_text_update(edited, "Vok", "SS", value.c_str())) {
        require(value.find_first_of("\r\n") != std::string::npos, "only line breaks are refused");
        require(edited == text, "a refused value changes nothing");
        return;
    }
    require(profile_text_value(edited, "Vok", "SS") == trimmed(value), "the value reads back");
    std::map<std::string, std::string> old_contents = contents(text);
    std::map<std::string, std::string> new_contents = contents(edited);
    old_contents.erase("vok\nss");
    new_contents.erase("vok\nss");
    require(old_contents == new_contents, "every other key keeps its value");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const size_t value_size = std::min<size_t>(data[0] % 64, size - 1);
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1 - value_size);
    std::string value(reinterpret_cast<const char *>(data) + size - value_size, value_size);
    value = value.c_str(); // a value is a C string
    score_checks(value, static_cast<int32_t>(size * 40503u));
    profile_checks(text, value);
    return 0;
}
