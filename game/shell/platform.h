// The seam between the game logic and the desktop. World, sim and play include this header
// and nothing of SDL; game/shell/ implements every declaration here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---- Clock -------------------------------------------------------------------------------

// Milliseconds of a 32-bit counter that wraps; only differences mean anything.
uint32_t clock_milliseconds();

// Tests drive the clock: while set, clock_milliseconds() returns *clock_override.
extern const uint32_t *clock_override;

// ---- Fixed memory blocks -----------------------------------------------------------------

// A zero-filled block that lives until the process ends, or null when memory is short.
void *fixed_block(size_t bytes);

// Tests make the next fixed_block() calls fail: the n-th call from now (1 = the next) and every
// later one returns null until the counter is set back to 0.
extern int fixed_block_fail_after;

// ---- Internal checks ---------------------------------------------------------------------

// Reports a broken invariant: a warning box with OK and Cancel (Cancel ends the program, OK
// pauses the game); the failing operation then carries on.
void check_report(const char *source, unsigned line);

// What tests observe of the reports.
extern unsigned check_report_count;
extern unsigned check_report_last_line;

// Tests an invariant where it is written: reports it when cond is false, and yields cond, so
// that the caller can leave without testing the same condition again:
//     if (!VOK_CHECK(a != nullptr)) return;
#define VOK_CHECK(cond) check_holds(static_cast<bool>(cond), __LINE__)
inline bool check_holds(bool holds, unsigned line) {
    if (!holds) check_report("vok2", line);
    return holds;
}

// A warning box with an OK button, for failures at start-up.
void fatal_warning(const char *text);

// ---- Message boxes -----------------------------------------------------------------------

enum message_box_style { BOX_WARNING_OK, BOX_WARNING_OK_CANCEL, BOX_INFORMATION_OK };
enum message_box_answer { BOX_OK = 1, BOX_CANCEL = 2 };

// A modal box; it takes the activation from the game window while it is up, so the game
// stands still. Returns the button chosen (BOX_OK when no box can be shown).
int message_box(const char *caption, const char *text, message_box_style style);

// Tests answer the boxes here when it is set, instead of showing them.
extern int (*message_box_answerer)(const char *caption, const char *text, message_box_style style);

// ---- Timer and pause (the shell's tick timer) --------------------------------------------

void timer_start();
void timer_stop();
extern bool paused;
extern int32_t timer_period;
extern uint32_t timer_stop_time;

// ---- Sound -------------------------------------------------------------------------------

enum sound_id {
    SOUND_CRASH = 1,
    SOUND_TAKE_OFF = 2,
    SOUND_BARK = 3,
    SOUND_LANDING = 4,
    SOUND_BOARD_TAKE_OFF = 5,
    SOUND_KNOCK_DOWN = 6,
    SOUND_CATCH = 7,
    SOUND_PUDDLE = 8,
    SOUND_ROAR = 9,
};

// Starts sound `id` (1..9) at once, cutting off whatever plays; returns immediately.
void sound_play(int id);

// Tests see every play request here when it is set (also with sound off).
extern void (*sound_request_observer)(int id);

// ---- Strings -----------------------------------------------------------------------------

// The ids of the string table, by what each text is for.
enum string_id : unsigned {
    STRING_TITLE = 1,        // the main window's title and every box's caption
    STRING_PAUSED_TITLE = 2, // the title while paused
    STRING_TIME_LABEL = 3,   // the panel's four labels, in line order
    STRING_DISTANCE_LABEL = 4,
    STRING_SPEED_LABEL = 5,
    STRING_STYLE_LABEL = 6,
    STRING_TIME_SAMPLE = 7, // the widest value of each panel line, in line order
    STRING_DISTANCE_SAMPLE = 8,
    STRING_SPEED_SAMPLE = 9,
    STRING_STYLE_SAMPLE = 10,
    STRING_TIME_FORMAT = 11, // hours, minutes, seconds, hundredths
    STRING_DISTANCE_FORMAT = 12,
    STRING_SPEED_FORMAT = 13,
    STRING_STYLE_FORMAT = 14,
    STRING_HIGH_SCORES = 15,      // the caption of the table's box
    STRING_YOUR_PLACE = 16,       // marks the new entry in the table
    STRING_NOT_IN_THE_TABLE = 17, // follows a result below a full table
};

// The text of string id (1..17), cached; "[out o' memory]" when it cannot be kept.
const char *load_string(unsigned id);

// ---- Surfaces ----------------------------------------------------------------------------

// A rectangle of pixels in the one 32-bit format every surface of the game shares (memory
// surfaces, the sprite strips, the window). Only the shell sees inside. Coordinates are pixels
// with (0, 0) at the top left; every operation clips to both surfaces, so a rectangle may lie
// partly or wholly outside them.
struct surface;

// A memory surface of width x height, filled white; null when it cannot be made (no memory,
// a size that is not positive, or a test that asked for failures).
surface *surface_create(int width, int height);
// Frees a surface from surface_create or sprite_image_load; null is ignored.
void surface_destroy(surface *s);
int surface_width(const surface *s);
int surface_height(const surface *s);

// Tests refuse surfaces here: while set, every creation (surface_create, and sprite_image_load
// with the size of the decoded image) asks it first and fails when it answers true.
extern bool (*surface_refusal)(int width, int height);

// Copies w x h pixels from (sx, sy) of src to (dx, dy) of dst unchanged.
void surface_copy(surface *dst, int dx, int dy, const surface *src, int sx, int sy, int w, int h);
// Sets every pixel of the rectangle to white, the colour of the snow.
void surface_fill_white(surface *dst, int x, int y, int w, int h);
// Sets every pixel of the rectangle to rgb (0xRRGGBB).
void surface_fill(surface *dst, int x, int y, int w, int h, uint32_t rgb);
// Draws the one-pixel outline of the rectangle in rgb (0xRRGGBB).
void surface_frame(surface *dst, int x, int y, int w, int h, uint32_t rgb);

// Masks: a mask has white where its image is opaque (anything but pure white) and black where
// the image is pure white, the transparent colour. surface_make_mask writes the mask of w x h
// pixels of src at (dx, dy) of dst.
void surface_make_mask(surface *dst, int dx, int dy, const surface *src, int sx, int sy, int w,
                       int h);
// Draws an image through its mask: dst = (dst OR mask) AND image, pixel by pixel, so that the
// image's opaque pixels replace what is below and its white pixels leave it as it was. Image
// and mask are read at the same (sx, sy).
void surface_copy_masked(surface *dst, int dx, int dy, const surface *image, const surface *mask,
                         int sx, int sy, int w, int h);
// dst = dst AND src, pixel by pixel: on white it gives the source, elsewhere a mix of both.
void surface_and(surface *dst, int dx, int dy, const surface *src, int sx, int sy, int w, int h);

// The colour of one pixel as 0xRRGGBB; 0 outside the surface. For tests and tools.
uint32_t surface_pixel(const surface *s, int x, int y);

// Sprite image id (1..89) as a new surface of its own size, or null when it cannot be had.
surface *sprite_image_load(int id);

// ---- Profile -----------------------------------------------------------------------------

// The per-user INI file `file` (a bare name such as "zindle.ini") lives in the user's
// configuration directory, ${XDG_CONFIG_HOME:-$HOME/.config}.

// Copies the value of key in section into buffer, cut to size - 1 characters, and returns its
// length. A missing file, section or key, or a file that cannot be read, gives "". A file that
// is not valid INI, or not text at all, is read as well as it can be.
size_t profile_string_read(const char *file, const char *section, const char *key, char *buffer,
                           size_t size);
// Stores value as the key's value, creating the directory, file, section and key as needed and
// keeping every other section and key. The file is replaced atomically, so it is never seen
// truncated; when it cannot be saved (or the old file cannot be read), it stays as it was and
// the result is false.
bool profile_string_write(const char *file, const char *section, const char *key,
                          const char *value);

// ---- Data files --------------------------------------------------------------------------

// The game's own files (a bare name such as "slalom.run") live in its data directory,
// ${XDG_DATA_HOME:-$HOME/.local/share}/vokmar.

// The whole file into text; false, with the reason in why, when it cannot be read.
bool data_file_read(const char *name, std::string &text, std::string &why);
// Replaces the file with text atomically (a temporary file renamed over it), creating the
// directory as needed; false when it cannot be saved, and then the old file is as it was.
bool data_file_write(const char *name, const std::string &text);

// ---- Text --------------------------------------------------------------------------------

// A fixed-pitch font to write the status panel with.
struct text_font;

// The status panel's font at `scale` times its size, drawn at that size (not a picture of the
// small one made larger), so it stays sharp: the system's fixed-pitch font ("monospace" as the
// font configuration resolves it); without one, any font the configuration offers, laid out in
// cells of one width; without any font file, a small pixel font of the program's own with
// dots of scale x scale pixels. Null only when memory is short.
text_font *text_font_open(int scale);
// Null is ignored.
void text_font_close(text_font *font);
// The height of one line of text.
int text_font_height(const text_font *font);
// The width of text in the font; every character is as wide as any other.
int text_width(const text_font *font, const char *text);
// Writes text in black (or in rgb, 0xRRGGBB) on an opaque white box of the text's width and
// the line height, its top left at (x, y), so a new text covers the one it replaces.
void text_draw(surface *dst, int x, int y, const text_font *font, const char *text,
               uint32_t rgb = 0x000000);

// The status panel's surface reaches the window with every finished frame; this brings what
// was drawn on it to the screen now (at the end of a run, before the high-score box).
void status_show();
