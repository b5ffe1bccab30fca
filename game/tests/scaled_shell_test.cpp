// The desktop shell at scale 2, driven headless on SDL's dummy video driver with `Scale=2` in
// the player's profile: the view in game pixels, the pointer divided, the painted rectangles
// scaled into the window's surface around the panel, the panel at twice its size in its
// corner, and full screen through the path of a resize.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "play/keys.h"
#include "play/player.h"
#include "play/status.h"
#include "shell/platform.h"
#include "shell/scale.h"
#include "shell/shell.h"
#include "shell/surface.h"
#include "sim/tick.h"
#include "support/scores_fixture.h"
#include "support/shell_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/redraw.h"

namespace {

uint32_t clock_now = 100000;

class ScaledEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        config_home_fresh();
        file_put(profile_path(), "[Vok]\nSS=-61000 Ann\nScale=2\n");
        clock_override = &clock_now;
        message_box_answerer = [](const char *, const char *, message_box_style) {
            return static_cast<int>(BOX_OK);
        };
        ASSERT_NO_FATAL_FAILURE(shell_start_private("scaled"));
    }
    void TearDown() override { shell_finish(); }
};

const testing::Environment *const environment =
    testing::AddGlobalTestEnvironment(new ScaledEnvironment);

// What SDL has queued for the window, handed to the shell as the event loop would.
void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (e.type == SDL_WINDOWEVENT) main_window_event(e);
}

rect client() {
    int w = 0, h = 0;
    SDL_GetWindowSize(main_window, &w, &h);
    return rect{0, 0, w, h};
}

class Scaled : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(game_into_play());
        check_report_count = 0;
    }
    void TearDown() override { EXPECT_EQ(check_report_count, 0u); }
};

// Every screen pixel outside the panel shows the game pixel it lies in; the panel's corner
// shows the panel. The count of wrong pixels.
int wrong_screen_pixels() {
    const rect &panel = status_window->area;
    int wrong = 0;
    for (int y = 0; y < surface_height(screen_surface); ++y)
        for (int x = 0; x < surface_width(screen_surface); ++x) {
            const bool in_panel =
                x >= panel.left && x < panel.right && y >= panel.top && y < panel.bottom;
            const bool beyond = x / 2 >= view_width || y / 2 >= view_height;
            const uint32_t want = in_panel ? surface_pixel(status_dc, x - panel.left, y - panel.top)
                                  : beyond ? 0xFFFFFFu
                                           : surface_pixel(window_surface, x / 2, y / 2);
            wrong += surface_pixel(screen_surface, x, y) != want;
        }
    return wrong;
}

TEST_F(Scaled, TheProfileSetsTheScaleAndTheViewIsInGamePixels) {
    EXPECT_EQ(display_scale, 2);
    const rect c = client();
    // The window rule in game pixels: as wide as the display is high, on a 1024 x 768 display.
    EXPECT_EQ(c.right, 768);
    EXPECT_EQ(c.bottom, 768);
    EXPECT_TRUE(rect_equal(view_rect, rect{0, 0, 384, 384}));
    EXPECT_EQ(view_origin_x, 192);
    EXPECT_EQ(view_origin_y, 128);
    EXPECT_EQ(surface_width(screen_surface), 768);
    EXPECT_EQ(surface_width(window_surface), 384);
    EXPECT_EQ(surface_height(window_surface), 384);
    EXPECT_NE(window_surface, screen_surface);
}

TEST_F(Scaled, PaintedRectanglesReachTheScreenScaledAroundThePanel) {
    main_window_event(window_event(SDL_WINDOWEVENT_EXPOSED)); // a full paint
    EXPECT_EQ(wrong_screen_pixels(), 0);
    // Ski down for a while: what changed is scaled up tick by tick, nothing else is touched.
    key_down(KEY_DOWN);
    for (int i = 0; i < 60; ++i) {
        clock_now += 40;
        tick_callback();
    }
    EXPECT_EQ(wrong_screen_pixels(), 0);
    EXPECT_GT(redraw_stats.copied_pixels, 0u);
}

TEST_F(Scaled, ThePanelIsDrawnAtTwiceItsSizeInTheTopRightCorner) {
    EXPECT_EQ(status_scale, 2);
    EXPECT_EQ(status_margin, 4);
    const rect &a = status_window->area;
    EXPECT_EQ(a.right, 2 * view_rect.right);
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(a.right - a.left, status_width + 8);
    EXPECT_EQ(a.bottom - a.top, status_height + 8);
    // Its two-pixel frame is on the screen.
    main_window_event(window_event(SDL_WINDOWEVENT_EXPOSED));
    for (int i : {0, 1}) {
        EXPECT_EQ(surface_pixel(screen_surface, a.left + i, a.top + 10), 0u);
        EXPECT_EQ(surface_pixel(screen_surface, a.right - 1 - i, a.top + 10), 0u);
    }
}

TEST_F(Scaled, PointerPositionsAreDividedByTheScale) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    const auto at = [&](int x, int y) {
        move.motion.x = x;
        move.motion.y = y;
        main_window_event(move);
    };
    at(301, 77);
    EXPECT_EQ(pointer_x, 150);
    EXPECT_EQ(pointer_y, 38);
    // Just left of the feet, above them, the figure faces left across the slope; the screen
    // pixel under the feet is already right of them.
    const int feet_x = 2 * view_origin_x, above = 2 * view_origin_y - 20;
    const struct {
        int x;
        int32_t pose;
    } cases[] = {{feet_x - 1, POSE_LEFT},
                 {feet_x, POSE_RIGHT},
                 {feet_x + 1, POSE_RIGHT},
                 {feet_x - 2, POSE_LEFT},
                 {feet_x - 3, POSE_LEFT}};
    for (const auto &c : cases) {
        actor_set_appearance(player_actor, POSE_DOWN);
        at(c.x + 40, 0); // from elsewhere, so the move is one
        at(c.x, above);
        EXPECT_EQ(player_actor->appearance, c.pose) << "screen x " << c.x - feet_x;
        EXPECT_EQ(pointer_x, scale_point_down(c.x, 2));
    }
}

TEST_F(Scaled, AWindowOfAnOddSizeShowsWhiteBeyondTheScaledView) {
    SDL_SetWindowSize(main_window, 701, 651);
    pump();
    main_window_event(window_event(SDL_WINDOWEVENT_SIZE_CHANGED));
    EXPECT_TRUE(rect_equal(view_rect, rect{0, 0, 350, 325}));
    EXPECT_EQ(surface_width(window_surface), 350);
    EXPECT_EQ(surface_width(screen_surface), 701);
    EXPECT_EQ(status_window->area.right, 700);
    EXPECT_EQ(wrong_screen_pixels(), 0);
    SDL_SetWindowSize(main_window, 768, 768);
    pump();
    main_window_event(window_event(SDL_WINDOWEVENT_SIZE_CHANGED));
    EXPECT_TRUE(rect_equal(view_rect, rect{0, 0, 384, 384}));
}

TEST_F(Scaled, FullScreenTakesTheDisplayAndGivesTheWindowBack) {
    const rect before = client();
    key_down(KEY_F11);
    pump();
    EXPECT_EQ(SDL_GetWindowFlags(main_window) & SDL_WINDOW_FULLSCREEN_DESKTOP,
              static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    EXPECT_TRUE(rect_equal(client(), rect{0, 0, 1024, 768}));
    EXPECT_TRUE(rect_equal(view_rect, rect{0, 0, 512, 384}));
    EXPECT_EQ(view_origin_x, 256);
    EXPECT_EQ(status_window->area.right, 1024);
    EXPECT_EQ(wrong_screen_pixels(), 0);
    EXPECT_STREQ(SDL_GetWindowTitle(main_window), "Vokmar");
    EXPECT_TRUE(timer_running) << "a running game keeps running";

    // SDL's dummy display gives no window back (an X server's window manager does, as the
    // desktop test shows); whatever size the window has then, the view follows it.
    key_down(KEY_F11);
    pump();
    EXPECT_EQ(SDL_GetWindowFlags(main_window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    SDL_SetWindowSize(main_window, before.right, before.bottom);
    pump();
    EXPECT_TRUE(rect_equal(client(), before));
    EXPECT_TRUE(rect_equal(view_rect, rect{0, 0, 384, 384}));
    EXPECT_EQ(status_window->area.right, 768);

    // Paused, it stays paused either way.
    key_down(KEY_F3);
    key_down(KEY_F11);
    pump();
    EXPECT_TRUE(paused);
    EXPECT_FALSE(timer_running);
    EXPECT_STREQ(SDL_GetWindowTitle(main_window), "Vok Paused ... Press F3 to continue");
    key_down(KEY_F11);
    pump();
    EXPECT_TRUE(paused);
    key_down(KEY_F3);
}

} // namespace
