// The message box as a second window of the game's own, drawn like the status panel: black
// text on the white of the snow, black frames, and a sign in the game's colours, all at the
// game's scale, so a box reads as well as the panel beside it on a screen of many lines.
// While it is up it runs its own event loop, as every modal box does; what arrives for the
// game window meanwhile is sorted there (see box_window.h).
#include "shell/box_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/gamepad.h"
#include "shell/shell.h"
#include "shell/sound.h"
#include "shell/surface.h"
#include "shell/window_watch.h"

namespace {

// Sizes at scale 1, in game pixels.
constexpr int PAD = 14;        // around everything
constexpr int SIGN = 32;       // the warning or information sign
constexpr int SIGN_GAP = 14;   // from the sign to the text
constexpr int BUTTON_GAP = 10; // between two buttons
constexpr int BUTTON_MIN_WIDTH = 76;
constexpr int TITLE_BAR_BUTTONS = 120; // what a title bar needs besides the caption
constexpr uint32_t BLACK = 0x000000, WHITE = 0xFFFFFF, YELLOW = 0xFFFF00, BLUE = 0x0000FF;

struct button {
    int answer;
    const char *label;
    SDL_Rect area;
};

struct box {
    int n = 1; // the scale: every size below is in screen pixels
    SDL_Window *window = nullptr;
    SDL_Window *owner = nullptr;
    text_font *font = nullptr;
    message_box_style style = BOX_WARNING_OK;
    std::vector<std::string> lines;
    button buttons[2] = {};
    int button_count = 0;
    int focused = 0;                  // the button Enter and Space choose
    int pressed = -1;                 // the button the pointer went down on
    SDL_Keycode armed = SDLK_UNKNOWN; // a choosing key pressed while the box is up
    int answer = 0;
    int width = 0, height = 0;
    int text_top = 0;
};

std::vector<std::string> split_lines(const char *text) {
    std::vector<std::string> lines(1);
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c == '\n')
            lines.emplace_back();
        else
            lines.back() += *c;
    }
    return lines;
}

// Closing the box by its close box or Esc: Cancel where there is one, else OK.
int dismissal(const box &b) {
    return b.style == BOX_WARNING_OK_CANCEL ? BOX_CANCEL : BOX_OK;
}

void layout(box &b, const char *caption) {
    const int n = b.n, line = text_font_height(b.font);
    int text_width = 0;
    for (const std::string &l : b.lines)
        text_width = std::max(text_width, ::text_width(b.font, l.c_str()));
    const int text_height = static_cast<int>(b.lines.size()) * line;
    const int content = std::max(SIGN * n, text_height);

    b.button_count = b.style == BOX_WARNING_OK_CANCEL ? 2 : 1;
    b.buttons[0] = {BOX_OK, "OK", {}};
    b.buttons[1] = {BOX_CANCEL, "Cancel", {}};
    const int button_width =
        std::max(BUTTON_MIN_WIDTH * n, ::text_width(b.font, "Cancel") + 2 * line);
    const int button_height = line + 12 * n;
    const int buttons_width =
        b.button_count * button_width + (b.button_count - 1) * BUTTON_GAP * n;

    // Wide enough for the caption in the window manager's title bar beside its buttons.
    const int caption_width = ::text_width(b.font, caption) + TITLE_BAR_BUTTONS * n;
    const int pad = PAD * n;
    b.width = std::max({pad + (SIGN + SIGN_GAP) * n + text_width + pad, pad + buttons_width + pad,
                        caption_width});
    b.height = pad + content + pad + button_height + pad;
    b.text_top = pad + (content - text_height) / 2;
    int x = (b.width - buttons_width) / 2;
    for (int i = 0; i < b.button_count; ++i, x += button_width + BUTTON_GAP * n)
        b.buttons[i].area = {x, b.height - pad - button_height, button_width, button_height};
}

// A triangle with a black rim and an exclamation mark.
void draw_warning_sign(surface *s, int left, int top) {
    const int rows = SIGN - 4, centre = left + SIGN / 2;
    for (int r = 0; r < rows; ++r) {
        const int half = 1 + r * (SIGN / 2) / rows;
        surface_fill(s, centre - half, top + r, 2 * half, 1, BLACK);
        if (r >= 3 && r < rows - 2 && half > 3)
            surface_fill(s, centre - half + 2, top + r, 2 * half - 4, 1, YELLOW);
    }
    surface_fill(s, centre - 1, top + 9, 2, 10, BLACK);
    surface_fill(s, centre - 1, top + 21, 2, 2, BLACK);
}

// A round blue sign with a white "i".
void draw_information_sign(surface *s, int left, int top) {
    const int r = SIGN / 2, centre_x = left + r, centre_y = top + r;
    for (int dy = -r; dy < r; ++dy) {
        int half = 0;
        while ((half + 1) * (half + 1) + (dy + 1) * dy < r * r)
            ++half;
        surface_fill(s, centre_x - half, centre_y + dy, 2 * half, 1, BLUE);
    }
    surface_fill(s, centre_x - 2, top + 7, 4, 4, WHITE);
    surface_fill(s, centre_x - 2, top + 13, 4, 12, WHITE);
}

// A frame `width` pixels thick inside the rectangle.
void frame(surface *s, const SDL_Rect &a, int width) {
    for (int i = 0; i < width; ++i)
        surface_frame(s, a.x + i, a.y + i, a.w - 2 * i, a.h - 2 * i, BLACK);
}

// The sign is pixel art like the sprites: drawn at its plain size, then each of its pixels
// shown as a square of the scale's size.
void draw_sign(const box &b, surface *s) {
    surface *art = surface_create(PAD + SIGN, PAD + SIGN);
    if (art == nullptr) return;
    if (b.style == BOX_INFORMATION_OK)
        draw_information_sign(art, PAD, PAD);
    else
        draw_warning_sign(art, PAD, PAD);
    surface_copy_scaled(s, art, PAD, PAD, SIGN, SIGN, b.n);
    surface_destroy(art);
}

void draw(box &b) {
    SDL_Surface *sdl = SDL_GetWindowSurface(b.window);
    surface *s = surface_wrap(sdl);
    if (s == nullptr) return;
    const int n = b.n;
    surface_fill_white(s, 0, 0, surface_width(s), surface_height(s));
    draw_sign(b, s);
    const int line = text_font_height(b.font);
    for (size_t i = 0; i < b.lines.size(); ++i)
        text_draw(s, (PAD + SIGN + SIGN_GAP) * n, b.text_top + static_cast<int>(i) * line, b.font,
                  b.lines[i].c_str());
    for (int i = 0; i < b.button_count; ++i) {
        const SDL_Rect &a = b.buttons[i].area;
        // The button Enter chooses has a double rim; one held down sinks by a game pixel.
        frame(s, a, i == b.focused ? 2 * n : n);
        const int sink = i == b.pressed ? n : 0;
        const int w = text_width(b.font, b.buttons[i].label);
        text_draw(s, a.x + (a.w - w) / 2 + sink, a.y + (a.h - line) / 2 + sink, b.font,
                  b.buttons[i].label);
    }
    surface_destroy(s);
    SDL_UpdateWindowSurface(b.window);
}

int button_at(const box &b, int x, int y) {
    const SDL_Point p{x, y};
    for (int i = 0; i < b.button_count; ++i)
        if (SDL_PointInRect(&p, &b.buttons[i].area)) return i;
    return -1;
}

// What the window manager needs to treat the box as the owner's dialog: its type, and for an
// owned box the modal state, set before the window is first mapped.
void mark_as_dialog(SDL_Window *window, bool modal) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display *display = info.info.x11.display;
    const Window xwindow = info.info.x11.window;
    const auto set = [&](const char *property, const char *value) {
        Atom atom = XInternAtom(display, value, False);
        XChangeProperty(display, xwindow, XInternAtom(display, property, False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char *>(&atom), 1);
    };
    set("_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
    if (modal) set("_NET_WM_STATE", "_NET_WM_STATE_MODAL");
    XFlush(display);
}

bool create(box &b, const char *caption) {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (b.owner != nullptr) {
        int ox = 0, oy = 0, ow = 0, oh = 0;
        SDL_GetWindowPosition(b.owner, &ox, &oy);
        SDL_GetWindowSize(b.owner, &ow, &oh);
        x = ox + (ow - b.width) / 2;
        y = oy + (oh - b.height) / 2;
    }
    b.window = SDL_CreateWindow(caption, x, y, b.width, b.height, SDL_WINDOW_HIDDEN);
    if (b.window == nullptr) return false;
    window_watch_add(b.window);
    if (b.owner != nullptr) SDL_SetWindowModalFor(b.window, b.owner);
    mark_as_dialog(b.window, b.owner != nullptr);
    if (SDL_GetWindowSurface(b.window) == nullptr) {
        SDL_DestroyWindow(b.window);
        b.window = nullptr;
        return false;
    }
    SDL_ShowWindow(b.window);
    SDL_RaiseWindow(b.window);
    draw(b);
    return true;
}

bool is_input(const SDL_Event &e) {
    return e.type >= SDL_KEYDOWN && e.type <= SDL_MOUSEWHEEL;
}

void box_event(box &b, const SDL_Event &e) {
    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) draw(b);
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) b.answer = dismissal(b);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        b.pressed = button_at(b, e.button.x, e.button.y);
        if (b.pressed >= 0) b.focused = b.pressed;
        draw(b);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || b.pressed < 0) break;
        if (button_at(b, e.button.x, e.button.y) == b.pressed)
            b.answer = b.buttons[b.pressed].answer;
        b.pressed = -1;
        if (b.answer == 0) draw(b);
        break;
    default:
        break;
    }
}

// The keyboard belongs to the modal box, whichever window SDL last saw focused. A key
// chooses when it is let go, so its release never reaches a window behind the box, and a key
// already held when the box came up chooses nothing.
void box_key(box &b, const SDL_KeyboardEvent &k) {
    const SDL_Keycode key = k.keysym.sym;
    const bool chooses =
        key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE;
    if (k.type == SDL_KEYDOWN) {
        if (chooses && k.repeat == 0) b.armed = key; // a held key's repeats are no press
        if (key == SDLK_TAB || key == SDLK_LEFT || key == SDLK_RIGHT) {
            b.focused = (b.focused + 1) % b.button_count;
            draw(b);
        }
        return;
    }
    if (!chooses || key != b.armed) return;
    b.answer = key == SDLK_ESCAPE ? dismissal(b) : b.buttons[b.focused].answer;
}

// A controller's button: the pad answers the box as the keys do.
void box_pad(box &b, pad_box_action action) {

    switch (action) {
    case PAD_BOX_CHOOSE:
        b.answer = b.buttons[b.focused].answer;
        break;
    case PAD_BOX_CLOSE:
        b.answer = dismissal(b);
        break;
    case PAD_BOX_NEXT:
    case PAD_BOX_PREVIOUS:
        b.focused = (b.focused + 1) % b.button_count; // two buttons at most
        draw(b);
        break;
    case PAD_BOX_NONE:
        break;
    }
}

// An event of the owner while the box is up; true when it is to be handled after the box.
bool owner_event(box &b, const SDL_Event &e) {
    if (is_input(e)) return false; // aimed at a window that does not take input now
    switch (e.window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        // What the window shows is in its surface: the frame last presented.
        SDL_UpdateWindowSurface(b.owner);
        return false;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Activating the owner brings its modal box forward.
        SDL_RaiseWindow(b.window);
        return false;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_TAKE_FOCUS:
        return false; // the box has the activation
    case SDL_WINDOWEVENT_CLOSE:
        b.answer = dismissal(b);
        return true;
    default:
        return true;
    }
}

void run(box &b) {
    const Uint32 box_id = SDL_GetWindowID(b.window);
    const Uint32 owner_id = b.owner != nullptr ? SDL_GetWindowID(b.owner) : 0;
    std::vector<SDL_Event> later;
    while (b.answer == 0) {
        SDL_Event e;
        if (!SDL_WaitEvent(&e)) {
            b.answer = dismissal(b);
            break;
        }
        const Uint32 id = event_window_id(e);
        if (window_watch_event(e)) {
            // The box, or the window it belongs to, destroyed from outside: nobody answers.
            if (window_lost(b.window) || window_lost(b.owner)) b.answer = dismissal(b);
        } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
            box_key(b, e.key);
        } else if (id != 0 && id == box_id) {
            box_event(b, e);
        } else if (id != 0 && id == owner_id) {
            if (owner_event(b, e)) later.push_back(e);
        } else if (gamepad_event(e, false)) {
            // the controllers' state follows; their presses are the box's, not the game's
            box_pad(b, gamepad_box_action(e));
        } else if (is_input(e)) {
            // input of no window of ours
        } else if (sound_event(e)) {
            // answered: the audio device rests
        } else if (e.type == raise_event_type) {
            // Another start of the game, while the box waits for an answer: the box on top.
            window_bring_forward(b.owner);
            SDL_RaiseWindow(b.window);
        } else {
            if (e.type == SDL_QUIT) b.answer = dismissal(b);
            later.push_back(e); // quit and the rest keep their order for the game
        }
    }
    // A message still on its way to the window finds it gone; the window watch forgives the
    // server's answer to that.
    window_watch_release(b.window);
    SDL_DestroyWindow(b.window);
    b.window = nullptr;
    // Keys and clicks still on their way belong to the box that has gone.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    for (SDL_Event &e : later)
        SDL_PushEvent(&e);
    if (b.owner != nullptr) SDL_RaiseWindow(b.owner);
}

} // namespace

int box_window_run(SDL_Window *owner, const char *caption, const char *text,
                   message_box_style style) {
    box b;
    b.n = display_scale_now();
    b.owner = owner;
    b.style = style;
    b.lines = split_lines(text);
    b.font = text_font_open(b.n); // the panel's font, at the scale the panel has
    if (b.font == nullptr) return 0;
    layout(b, caption);
    if (!create(b, caption)) {
        text_font_close(b.font);
        return 0;
    }
    run(b);
    text_font_close(b.font);
    return b.answer;
}
