// The per-user INI profile on files. SimpleIni reads it; a save changes only the line of the
// key it sets, checked by reading the result back, so every other section, key and comment
// keeps its bytes. The file is replaced atomically through a temporary file beside it, so a
// crash or a full disk in the middle of a save never leaves a truncated file behind.
#include "shell/profile.h"

// Bytes in, bytes out: no character-set conversion, so nothing in the file can fail to load.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION // the templates compiled here, not taken from the library
#include <SimpleIni.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/platform.h"

namespace {

using ini_names = CSimpleIniA::TNamesDepend;

// Section and key names ignore case, as INI profiles always have.
void ini_setup(CSimpleIniA &ini) {
    ini.SetUnicode(false);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetSpaces(false); // key=value, the form the file has always had
}

void ini_load(CSimpleIniA &ini, std::string text) {
    ini_setup(ini);
    // A NUL would end the parse there; taken as a line break, what follows is still read.
    std::replace(text.begin(), text.end(), '\0', '\n');
    ini.LoadData(text);
}

// Names compare as the parser compares them: ASCII letters without case, all else as it is.
char name_char(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name(const std::string &a, const char *b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (name_char(a[i]) != name_char(b[i])) return false;
    return true;
}

// Where the parser found things in the text. A section runs from the start of its header's
// line to the end of its last key's line (comments and blank lines after that belong to what
// follows); a key is its whole line.
struct ini_place {
    size_t begin, end;
    std::string section; // the section the key is in; for a header, its own name
    std::string key;     // empty for a header
};

// The headers and keys of an INI text, found the way the parser reads it (the same characters
// are spaces, line breaks and comment marks, a header may be broken, a line without "=" is
// not a key), so that each place holds exactly what the parser takes from there. open_header
// tells whether the text ends in a "[" followed by nothing but spaces and line breaks.
std::vector<ini_place> ini_places(const std::string &text, bool &open_header) {
    const size_t n = text.size();
    const auto at = [&](size_t i) { return i >= n ? '\0' : text[i] == '\0' ? '\n' : text[i]; };
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto line_break = [](char c) { return c == '\r' || c == '\n'; };
    const auto break_length = [&](size_t i) -> size_t {
        if (i >= n) return 0;
        return at(i) == '\r' && at(i + 1) == '\n' ? 2 : 1;
    };
    const size_t first = n >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const auto line_start = [&](size_t i) {
        while (i > first && !line_break(at(i - 1)))
            --i;
        return i;
    };
    const auto trimmed = [&](size_t from, size_t to) {
        while (to > from && space(at(to - 1)))
            --to;
        return text.substr(from, to - from);
    };

    std::vector<ini_place> places;
    std::string section;
    open_header = false;
    size_t i = first;
    for (;;) {
        while (i < n && space(at(i)))
            ++i;
        if (i >= n) break;
        const char c = at(i);
        if (c == ';' || c == '#') { // a comment line
            while (i < n && !line_break(at(i)))
                ++i;
            continue;
        }
        if (c == '[') {
            const size_t open = i++;
            while (i < n && space(at(i)))
                ++i;
            if (i >= n) open_header = true;
            const size_t name = i;
            while (i < n && at(i) != ']' && !line_break(at(i)))
                ++i;
            if (at(i) != ']') {
                // Not a header, and its line is passed over; but the parser has already taken
                // the text from here as the name of the section the next keys go to. That name
                // holds a line break, so it is never one the game asks for.
                section = "\n";
                continue;
            }
            section = trimmed(name, i);
            while (i < n && !line_break(at(i)))
                ++i;
            places.push_back({line_start(open), i + break_length(i), section, {}});
            continue;
        }
        const size_t key = i;
        while (i < n && at(i) != '=' && !line_break(at(i)))
            ++i;
        if (at(i) != '=') continue; // no value: not a key
        const size_t equals = i;
        while (i < n && !line_break(at(i)))
            ++i;
        if (equals == key) continue; // an empty key is no key
        i += break_length(i);
        places.push_back({line_start(key), i, section, trimmed(key, equals)});
    }
    return places;
}

// The line ending the text uses: that of its first line, "\n" when it has only one line.
std::string file_line_ending(const std::string &text) {
    const size_t at = text.find_first_of("\r\n");
    if (at == std::string::npos || text[at] == '\n') return "\n";
    return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

// The text as the parser writes it, which ends its lines with "\n", with the line ending
// given instead.
std::string with_line_ending(std::string text, const std::string &ending) {
    if (ending == "\n") return text;
    std::string out;
    for (char c : text)
        if (c == '\n')
            out += ending;
        else
            out += c;
    return out;
}

// One key line as the parser writes it, ended by `ending`.
bool key_line(const char *key, const char *value, const std::string &ending, std::string &line) {
    CSimpleIniA one;
    ini_setup(one);
    if (one.SetValue("", key, value) < 0 || one.Save(line) < 0) return false;
    line = with_line_ending(line, ending);
    return true;
}

// The text with the key's line replaced (or added at the end of its section, or in a new
// section at the end), every other byte where it was. A key already there keeps its spelling
// and its line ending; new lines end as the file's lines do.
bool key_edit(std::string &text, const char *section, const char *key, const char *value) {
    bool open_header = false;
    const std::vector<ini_place> places = ini_places(text, open_header);
    const ini_place *found = nullptr;    // the key's line the parser took the value from
    const ini_place *last_end = nullptr; // the end of the section's last header or key
    for (const ini_place &p : places) {
        if (!same_name(p.section, section)) continue;
        if (!p.key.empty() && same_name(p.key, key)) found = &p;
        if (last_end == nullptr || p.end > last_end->end) last_end = &p;
    }
    const std::string ending = file_line_ending(text);
    std::string line;
    if (found != nullptr) {
        const size_t own = text.find_first_of("\r\n", found->begin);
        const std::string own_ending =
            own < found->end ? text.substr(own, found->end - own) : ending;
        if (!key_line(found->key.c_str(), value, own_ending, line)) return false;
        text = text.substr(0, found->begin) + line + text.substr(found->end);
        return true;
    }
    if (!key_line(key, value, ending, line)) return false;
    const size_t at = last_end != nullptr ? last_end->end : text.size();
    std::string out = text.substr(0, at);
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += ending;
    // After an unfinished "[" the parser would read the new header as that one's name; a
    // comment line in between ends it.
    if (open_header && last_end == nullptr) out += ";" + ending;
    if (last_end == nullptr)
        out += (out.empty() ? "[" : ending + "[") + std::string(section) + "]" + ending;
    text = out + line + text.substr(at);
    return true;
}

// A value as the parser reads it back: without the spaces around it.
std::string trimmed(const std::string &v) {
    const size_t from = v.find_first_not_of(" \t\r\n");
    if (from == std::string::npos) return {};
    return v.substr(from, v.find_last_not_of(" \t\r\n") + 1 - from);
}

// Every key of every section with its value, as the parser reads the text. A section whose
// name holds a line break is left out: the parser makes such names of the text after a broken
// header, no header can name them, and they are no sections of the file.
std::vector<std::string> ini_contents(const CSimpleIniA &ini) {
    std::vector<std::string> all;
    ini_names sections;
    ini.GetAllSections(sections);
    for (const auto &s : sections) {
        if (std::strpbrk(s.pItem, "\r\n") != nullptr) continue;
        ini_names keys;
        ini.GetAllKeys(s.pItem, keys);
        for (const auto &k : keys) {
            const std::string v = trimmed(ini.GetValue(s.pItem, k.pItem, ""));
            // Names as the parser compares them.
            std::string entry = std::string(s.pItem) + '\n' + k.pItem;
            for (char &c : entry)
                c = name_char(c);
            all.push_back(entry + '\n' + v);
        }
    }
    std::sort(all.begin(), all.end());
    return all;
}

} // namespace

std::string user_directory(const char *variable, const char *under_home) {
    const char *xdg = std::getenv(variable);
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char *home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd *pw = getpwuid(getuid());
        home = pw != nullptr ? pw->pw_dir : "/";
    }
    return std::string(home) + "/" + under_home;
}

std::string config_directory() {
    return user_directory("XDG_CONFIG_HOME", ".config");
}

// Creates the directory and its missing parents.
bool directory_make(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !directory_make(path.substr(0, slash)))
        return false;
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

read_result file_read(const std::string &path, std::string &text) {
    text.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? READ_MISSING : READ_FAILED;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            text.append(chunk, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            close(fd);
            return READ_FAILED;
        }
    }
    close(fd);
    return READ_OK;
}

namespace {

bool write_all(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void (*file_replace_before_rename)();

bool file_replace(const std::string &path, const std::string &text, mode_t mode) {
    const size_t slash = path.find_last_of('/');
    std::string temp = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = fchmod(fd, mode) == 0 && write_all(fd, text) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (written && closed && file_replace_before_rename != nullptr) file_replace_before_rename();
    if (!written || !closed || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    const int dir = open(path.substr(0, slash + 1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

namespace {

// A profile that is a symbolic link stays one: its target is what gets replaced.
std::string link_target(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

} // namespace

std::string profile_file_path(const char *file) {
    return config_directory() + "/" + file;
}

std::string profile_text_value(const std::string &text, const char *section, const char *key) {
    CSimpleIniA ini;
    ini_load(ini, text);
    const char *value = ini.GetValue(section, key, "");
    return value != nullptr ? value : "";
}

bool profile_text_update(std::string &text, const char *section, const char *key,
                         const char *value) {
    if (std::strpbrk(value, "\r\n") != nullptr) return false;
    CSimpleIniA ini;
    ini_load(ini, text);
    if (ini.SetValue(section, key, value) < 0) return false;
    const std::vector<std::string> wanted = ini_contents(ini);
    const std::string value_read = trimmed(value);

    // The first choice changes only the key's own line, so every other byte of the file
    // stays. Should that not read back as exactly what the parser holds (a broken header just
    // above can swallow what follows it), the parser writes the whole file out instead. In a
    // file so damaged that neither reads back whole, the game's key still must.
    std::string candidates[2] = {text, {}};
    const bool made[2] = {key_edit(candidates[0], section, key, value),
                          ini.Save(candidates[1]) >= 0};
    candidates[1] = with_line_ending(std::move(candidates[1]), file_line_ending(text));
    const std::string *fallback = nullptr;
    for (int i = 0; i < 2; ++i) {
        if (!made[i]) continue;
        CSimpleIniA check;
        ini_load(check, candidates[i]);
        if (ini_contents(check) == wanted) {
            text = std::move(candidates[i]);
            return true;
        }
        const char *got = check.GetValue(section, key, nullptr);
        if (fallback == nullptr && got != nullptr && got == value_read) fallback = &candidates[i];
    }
    if (fallback == nullptr) return false;
    text = std::move(*fallback);
    return true;
}

size_t profile_string_read(const char *file, const char *section, const char *key, char *buffer,
                           size_t size) {
    if (size == 0) return 0;
    std::string text;
    std::string value;
    if (file_read(profile_file_path(file), text) == READ_OK)
        value = profile_text_value(text, section, key);
    const size_t n = std::min(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return n;
}

bool profile_string_write(const char *file, const char *section, const char *key,
                          const char *value) {
    const std::string path = link_target(profile_file_path(file));
    if (!directory_make(path.substr(0, path.find_last_of('/')))) return false;
    std::string text;
    mode_t mode = new_file_mode();
    switch (file_read(path, text)) {
    case READ_OK: {
        struct stat st;
        if (stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
        break;
    }
    case READ_MISSING:
        break;
    case READ_FAILED:
        return false; // rewriting what could not be read would lose it
    }
    if (!profile_text_update(text, section, key, value)) return false;
    return file_replace(path, text, mode);
}

std::vector<std::pair<std::string, std::string>> profile_section_entries(const char *file,
                                                                         const char *section) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string text;
    if (file_read(profile_file_path(file), text) != READ_OK) return entries;
    CSimpleIniA ini;
    ini_load(ini, text);
    ini_names keys;
    ini.GetAllKeys(section, keys);
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto &k : keys)
        entries.emplace_back(k.pItem, ini.GetValue(section, k.pItem, ""));
    return entries;
}
