// The message box as a second window of the game's own, drawn like the status panel: black
// text on the white of the snow, black one-pixel frames, and a sign in the game's colours.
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

namespace {

constexpr int PAD = 14;        // around everything
constexpr int SIGN = 32;       // the warning or information sign
constexpr int SIGN_GAP = 14;   // from the sign to the text
constexpr int BUTTON_GAP = 10; // between two buttons
constexpr int BUTTON_MIN_WIDTH = 76;
constexpr int TITLE_BAR_BUTTONS = 120; // what a title bar needs besides the caption
constexpr uint32_t BLACK = 0x000000, WHITE = 0xFFFFFF, YELLOW = 0xFFFF00, BLUE = 0x0000FF;

// The window of the box answered last, hidden. SDL wakes a waiting event loop by sending a
// message to one of its windows over a second display connection, and one may still be on
// its way to the box when the box is answered; were the box destroyed at once, the server
// would find no window for it and report an error that ends the program. So a box is only
// hidden when answered, and destroyed once the next one is made, long after.
SDL_Window *answered_window;

struct button {
    int answer;
    const char *label;
    SDL_Rect area;
};

struct box {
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
    const int line = text_font_height(b.font);
    int text_width = 0;
    for (const std::string &l : b.lines)
        text_width = std::max(text_width, ::text_width(b.font, l.c_str()));
    const int text_height = static_cast<int>(b.lines.size()) * line;
    const int content = std::max(SIGN, text_height);

    b.button_count = b.style == BOX_WARNING_OK_CANCEL ? 2 : 1;
    b.buttons[0] = {BOX_OK, "OK", {}};
    b.buttons[1] = {BOX_CANCEL, "Cancel", {}};
    const int button_width = std::max(BUTTON_MIN_WIDTH, ::text_width(b.font, "Cancel") + 2 * line);
    const int button_height = line + 12;
    const int buttons_width = b.button_count * button_width + (b.button_count - 1) * BUTTON_GAP;

    // Wide enough for the caption in the window manager's title bar beside its buttons.
    const int caption_width = ::text_width(b.font, caption) + TITLE_BAR_BUTTONS;
    b.width = std::max(
        {PAD + SIGN + SIGN_GAP + text_width + PAD, PAD + buttons_width + PAD, caption_width});
    b.height = PAD + content + PAD + button_height + PAD;
    b.text_top = PAD + (content - text_height) / 2;
    int x = (b.width - buttons_width) / 2;
    for (int i = 0; i < b.button_count; ++i, x += button_width + BUTTON_GAP)
        b.buttons[i].area = {x, b.height - PAD - button_height, button_width, button_height};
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

void draw(box &b) {
    SDL_Surface *sdl = SDL_GetWindowSurface(b.window);
    surface *s = surface_wrap(sdl);
    if (s == nullptr) return;
    surface_fill_white(s, 0, 0, surface_width(s), surface_height(s));
    if (b.style == BOX_INFORMATION_OK)
        draw_information_sign(s, PAD, PAD);
    else
        draw_warning_sign(s, PAD, PAD);
    const int line = text_font_height(b.font);
    for (size_t i = 0; i < b.lines.size(); ++i)
        text_draw(s, PAD + SIGN + SIGN_GAP, b.text_top + static_cast<int>(i) * line, b.font,
                  b.lines[i].c_str());
    for (int i = 0; i < b.button_count; ++i) {
        const SDL_Rect &a = b.buttons[i].area;
        surface_frame(s, a.x, a.y, a.w, a.h, BLACK);
        // The button Enter chooses has a double rim; one held down sinks by a pixel.
        if (i == b.focused) surface_frame(s, a.x + 1, a.y + 1, a.w - 2, a.h - 2, BLACK);
        const int sink = i == b.pressed ? 1 : 0;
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
    if (answered_window != nullptr) SDL_DestroyWindow(answered_window);
    answered_window = nullptr;
    b.window = SDL_CreateWindow(caption, x, y, b.width, b.height, SDL_WINDOW_HIDDEN);
    if (b.window == nullptr) return false;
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
        if (chooses) b.armed = key;
        if (key == SDLK_TAB || key == SDLK_LEFT || key == SDLK_RIGHT) {
            b.focused = (b.focused + 1) % b.button_count;
            draw(b);
        }
        return;
    }
    if (!chooses || key != b.armed) return;
    b.answer = key == SDLK_ESCAPE ? dismissal(b) : b.buttons[b.focused].answer;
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
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
            box_key(b, e.key);
        } else if (id != 0 && id == box_id) {
            box_event(b, e);
        } else if (id != 0 && id == owner_id) {
            if (owner_event(b, e)) later.push_back(e);
        } else if (gamepad_event(e, false)) {
            // the controllers' state follows; their presses are the box's, not the game's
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
    SDL_HideWindow(b.window);
    answered_window = b.window;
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
    b.owner = owner;
    b.style = style;
    b.lines = split_lines(text);
    b.font = text_font_open(1); // the panel's font at its plain size, as the box is not scaled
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
