// A headless descent at 1024 x 768: a new game with a fixed seed, the player heading straight
// down the free-style corridor in fast mode for 5,000 ticks, every tick the real frame tick
// with the real redraw into a window-sized memory surface. Reports the time per tick and the
// pixels composed off screen and copied to the window per tick, against the peer that redraws
// by copying the whole view every tick. Then the scaling step of a screen at scale 2: each
// tick's painted rectangles scaled up into a 2048 x 1536 window surface as the shell presents
// them, its time per tick against scaling the whole view, and the screen checked against the
// whole last frame scaled.
//
// Usage: redraw_bench [ticks]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "play/motion.h"
#include "play/player.h"
#include "shell/platform.h"
#include "shell/scale.h"
#include "shell/shell.h"
#include "shell/surface.h"
#include "sim/layout.h"
#include "sim/tick.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/placement.h"
#include "world/redraw.h"
#include "world/sprites.h"

namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
constexpr uint32_t SEED_TIME = 20261220; // the clock at game_reset seeds the random stream

using clock_type = std::chrono::steady_clock;

double micros(clock_type::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

// Keeps the figure on the fall line whenever it stands on the snow.
void steer_down() {
    actor *p = player_actor;
    if (p != nullptr && p->z <= 0 && p->appearance != POSE_DOWN) player_down();
}

uint32_t test_clock = SEED_TIME;

void start_game() {
    game_reset();
    new_game();
    fast_mode = true;
    steer_down();
}

} // namespace

int main(int argc, char **argv) {
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 5000;
    if (ticks <= 0 || !fixed_blocks_allocate()) return 1;
    surface *window = surface_create(WIDTH, HEIGHT);
    if (window == nullptr || !sprites_init(window)) {
        std::fprintf(stderr, "redraw_bench: no window surface or sprites\n");
        return 1;
    }
    clock_override = &test_clock;
    view_resize(rect{0, 0, WIDTH, HEIGHT});
    start_game();
    // The window's first paint request.
    surface_fill_white(window, 0, 0, WIDTH, HEIGHT);
    repaint_region(window, view_rect);

    constexpr int N = 2;
    surface *screen = surface_create(WIDTH * N, HEIGHT * N);
    surface_copy_scaled(screen, window, 0, 0, WIDTH, HEIGHT, N);
    std::vector<double> tick_us, composed, copied, groups, scale_us, scaled;
    tick_us.reserve(ticks);
    scale_us.reserve(ticks);
    int restarts = 0;
    int min_y = player_actor->y, max_y = player_actor->y;
    int16_t max_speed = 0;
    for (int t = 0; t < ticks; ++t) {
        if (player_actor == nullptr) { // caught far down the slope: the user starts again
            start_game();
            // A restart repaints the whole window, as the game's restart does.
            surface_fill_white(window, 0, 0, WIDTH, HEIGHT);
            repaint_region(window, view_rect);
            painted_rects_clear(); // the whole window goes to the screen, scaled whole
            surface_copy_scaled(screen, window, 0, 0, WIDTH, HEIGHT, N);
            ++restarts;
        }
        steer_down();
        test_clock += 40;
        painted_rects_clear();
        const redraw_counters before = redraw_stats;
        const auto t0 = clock_type::now();
        frame_tick();
        const auto t1 = clock_type::now();
        tick_us.push_back(micros(t1 - t0));
        composed.push_back(
            static_cast<double>(redraw_stats.composed_pixels - before.composed_pixels));
        copied.push_back(static_cast<double>(redraw_stats.copied_pixels - before.copied_pixels));
        groups.push_back(redraw_stats.groups_drawn - before.groups_drawn);
        // The scaling step of presenting at scale 2: every painted rectangle, scaled.
        const auto s0 = clock_type::now();
        double screen_pixels = 0;
        for (int i = 0; i < painted_rect_count; ++i) {
            const rect &r = painted_rects[i];
            surface_copy_scaled(screen, window, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                N);
            const rect up = scale_rect_up(r, N);
            screen_pixels += double{1} * (up.right - up.left) * (up.bottom - up.top);
        }
        scale_us.push_back(micros(clock_type::now() - s0));
        scaled.push_back(screen_pixels);
        if (player_actor != nullptr) {
            min_y = std::min<int>(min_y, player_actor->y);
            max_y = std::max<int>(max_y, player_actor->y);
            max_speed = std::max(max_speed, player_actor->dy);
        }
    }

    // The incremental frame must be the one a repaint from scratch gives.
    surface *scratch = surface_create(WIDTH, HEIGHT);
    for (actor *a = world_list; a != nullptr; a = a->next)
        a->flags &= ~ACTOR_ON_SCREEN;
    redraw(scratch, view_rect);
    long differing = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            differing += surface_pixel(scratch, x, y) != surface_pixel(window, x, y);
    surface_destroy(scratch);

    // The scaled screen must show the last frame whole, every game pixel as its square.
    long screen_differing = 0;
    for (int y = 0; y < HEIGHT * N; ++y)
        for (int x = 0; x < WIDTH * N; ++x)
            screen_differing += surface_pixel(screen, x, y) != surface_pixel(window, x / N, y / N);
    std::vector<double> full_scale_us;
    for (int i = 0; i < 200; ++i) {
        const auto t0 = clock_type::now();
        surface_copy_scaled(screen, window, 0, 0, WIDTH, HEIGHT, N);
        full_scale_us.push_back(micros(clock_type::now() - t0));
    }

    // The peer: bringing the window up to date by copying the whole view every tick.
    surface *frame = surface_create(WIDTH, HEIGHT);
    std::vector<double> full_us;
    for (int i = 0; i < 500; ++i) {
        const auto t0 = clock_type::now();
        surface_copy(window, 0, 0, frame, 0, 0, WIDTH, HEIGHT);
        full_us.push_back(micros(clock_type::now() - t0));
    }

    const double view_pixels = double{WIDTH} * HEIGHT;
    auto mean = [](const std::vector<double> &v) {
        double s = 0;
        for (double x : v)
            s += x;
        return s / static_cast<double>(v.size());
    };
    const double median = percentile(tick_us, 0.5);
    const double p99 = percentile(tick_us, 0.99);
    const double full_median = percentile(full_us, 0.5);
    std::printf("redraw: %d ticks at %d x %d, fast mode, straight down (%d restarts, player y "
                "%d..%d, top speed %d px/tick, %u check reports)\n",
                ticks, WIDTH, HEIGHT, restarts, min_y, max_y, max_speed, check_report_count);
    std::printf("  time per tick:     median %.1f us, p99 %.1f us, mean %.1f us, max %.1f us\n",
                median, p99, mean(tick_us), percentile(tick_us, 1.0));
    std::printf("  groups per tick:   mean %.1f, max %.0f\n", mean(groups),
                percentile(groups, 1.0));
    std::printf("  composed per tick: mean %.0f px (%.2f%% of the view), p99 %.0f px\n",
                mean(composed), 100 * mean(composed) / view_pixels, percentile(composed, 0.99));
    std::printf(
        "  copied per tick:   mean %.0f px (%.2f%% of the view), p99 %.0f px, max %.0f px\n",
        mean(copied), 100 * mean(copied) / view_pixels, percentile(copied, 0.99),
        percentile(copied, 1.0));
    std::printf("  peer, full-view copy: %.0f px, median %.1f us per tick; the whole tick "
                "costs %.2fx a full copy, copies %.3fx its pixels\n",
                view_pixels, full_median, median / full_median, mean(copied) / view_pixels);
    std::printf("  last frame against a repaint from scratch: %ld pixels differ\n", differing);
    const double scale_median = percentile(scale_us, 0.5);
    std::printf("scaling step at scale %d (%d x %d screen):\n", N, WIDTH * N, HEIGHT * N);
    std::printf("  time per tick:     median %.1f us, p99 %.1f us, mean %.1f us, max %.1f us\n",
                scale_median, percentile(scale_us, 0.99), mean(scale_us),
                percentile(scale_us, 1.0));
    std::printf("  screen pixels per tick: mean %.0f (%.2f%% of the screen), p99 %.0f\n",
                mean(scaled), 100 * mean(scaled) / (view_pixels * N * N), percentile(scaled, 0.99));
    std::printf("  whole tick with scaling: median %.1f us, %.2fx the tick at scale 1\n",
                median + scale_median, (median + scale_median) / median);
    std::printf("  peer, the whole view scaled: median %.1f us per tick\n",
                percentile(full_scale_us, 0.5));
    std::printf("  last screen against the last frame scaled: %ld pixels differ\n",
                screen_differing);
    std::printf("  goal tick with scaling <= 2x the tick at scale 1: %s\n",
                median + scale_median <= 2 * median ? "met" : "MISSED");
    const bool fast_enough = median <= 200;
    const bool few_pixels = mean(copied) < 0.5 * view_pixels;
    std::printf("  goal median <= 200 us: %s; copied clearly below a full view: %s\n",
                fast_enough ? "met" : "MISSED", few_pixels ? "met" : "MISSED");

    surface_destroy(frame);
    surface_destroy(screen);
    sprites_release();
    surface_destroy(window);
    return 0;
}
