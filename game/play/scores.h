// The high-score tables of the three runs, kept in the profile file and shown in a box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int SCORE_TABLE_SIZE = 10;
// The profile's value of a table is read into a buffer of this size (at most 255 characters).
constexpr size_t SCORE_VALUE_SIZE = 256;
// Room for format_time's longest text (every field at five digits) and its terminator.
constexpr size_t TIME_TEXT_SIZE = 32;

// One run's table while a result is entered: best first, larger is better (times negated).
struct score_table {
    int32_t entry[SCORE_TABLE_SIZE];
    int count; // 0..10
};

// Enters a finished run's result: key "SS", "FS" or "GS"; value the run time in ms when
// is_time, else the style points. Reads the table from the profile, inserts the result, writes
// the table back and shows it in the "High Scores" box. Returns the result's place in the table
// (0 for the new best), SCORE_TABLE_SIZE when it did not make it.
int high_score_enter(const char *key, int32_t value, bool is_time);

// Writes ms as hours:minutes:seconds.hundredths into text (TIME_TEXT_SIZE characters) and
// returns the length of the text.
int format_time(int32_t ms, char *text);

// The pieces of high_score_enter.

// A stored value as a table: at most 255 characters, tokens separated by spaces only, at most
// 10 tokens, each read as a lenient integer.
score_table score_table_parse(const char *value);
// The lenient integer of one token: white space skipped, an optional sign, decimal digits up
// to the first non-digit, wrapping at 32 bits; 0 without digits.
int32_t score_number_parse(const char *token);
// Where v goes (the first entry it beats; count when none), and the insertion itself; returns
// the place, SCORE_TABLE_SIZE when the result did not make the table.
int score_table_insert(score_table &table, int32_t v);
// The canonical stored form: every entry with "%ld ", best first.
std::string score_table_format(const score_table &table);
// The text of the box: the table with the new entry at `place` marked, or the result added
// below a full table when place is SCORE_TABLE_SIZE.
std::string score_box_text(const score_table &table, int place, int32_t value, bool is_time);
