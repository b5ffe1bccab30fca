/*
 * Plays the game unattended for many ticks and gathers what the internal checks, sounds and pool
 * tests report. Each round of soak_run may resize the window, restart the game, switch fast mode
 * or drop a crowd, then lets player_driver act, moves the test clock on and runs frame_tick. The
 * hooks write into the running report through shared pointers, so they are set before play begins
 * and taken down before the report is returned. The driver's choices come from its own seeded
 * generator, apart from the game's.
 */
#include "support/soak_driver.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <sstream>

#include "play/motion.h"
#include "play/player.h"
#include "play/runs.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "sim/layout.h"
#include "sim/spawn.h"
#include "sim/tick.h"
#include "support/scores_fixture.h"
#include "support/world_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/placement.h"
#include "world/redraw.h"
#include "world/sprites.h"

namespace {

// The hooks are plain functions without a context argument, so they find the report and the tick
// here. Null except while soak_run has its hooks in place.
soak_report *current;
long current_tick;
unsigned pool_line;

// An exhausted pool is expected in a crowded world and is counted apart. For other checks the
// total keeps growing, but the line and tick are kept from the first one.
void count_check(const char *, unsigned line) {
    if (line == pool_line) {
        ++current->pool_exhausted;
        return;
    }
    if (current->other_checks++ == 0) {
        current->first_other_line = line;
        current->first_other_tick = current_tick;
    }
}

// The line of the pool's own check: found by emptying the pool once.
unsigned find_pool_line() {
    // The create call that fails leaves its line number behind, and the second world_fresh gives
    // the used actors back. This must run before count_check is installed, which compares against
    // the result.
    world_fresh();
    while (actor_create() != nullptr) {
    }
    const unsigned line = check_report_last_line;
    world_fresh();
    return line;
}

// What a game is played toward: down one of the marked runs (the middle one is straight down),
// or off toward one of the monster zones.
enum heading {
    DOWN,
    SLALOM_RUN,
    TREE_SLALOM_RUN,
    DOWN_LEFT,
    DOWN_RIGHT,
    FAR_LEFT,
    FAR_RIGHT,
    UPHILL,
    HEADING_COUNT
};

// Pointer offset that keeps the player running down a corridor between left and right.
int corridor_offset(int16_t x, int left, int right) {
    // For the corridor -520 to -380, x = -600 gives 150 and steers right, x = -300 gives -150 and
    // steers left, and x = -450 runs straight on.
    if (x < left) return 150;
    if (x > right) return -150;
    return 0;
}

// Stands in for the user. Every choice draws from rng in turn, so an added or removed draw changes
// the rest of a run with the same seed.
struct player_driver {
    std::mt19937 rng;
    heading aim = DOWN;

    // Gives 0 to n - 1; n must be above zero. The plain remainder is used because the standard
    // fixes mt19937's numbers but not those of its distributions.
    int below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    void steer_toward() {
        int ox = 0, oy = 0;
        switch (aim) {
        case DOWN:
            ox = below(60) - 30, oy = 200;
            break;
        case SLALOM_RUN:
            ox = corridor_offset(player_actor->x, -520, -380), oy = 200;
            break;
        case TREE_SLALOM_RUN:
            ox = corridor_offset(player_actor->x, 360, 460), oy = 200;
            break;
        case DOWN_LEFT:
            ox = -150, oy = 120 + below(60);
            break;
        case DOWN_RIGHT:
            ox = 150, oy = 120 + below(60);
            break;
        case FAR_LEFT:
            ox = -200, oy = 60 + below(40);
            break;
        case FAR_RIGHT:
            ox = 200, oy = 60 + below(40);
            break;
        case UPHILL:
            ox = below(2) ? -200 : 200, oy = -5;
            break;
        default:
            break;
        }
        // The offsets are from the view origin, so the same aim works at any window size.
        player_steer(static_cast<int16_t>(view_origin_x + ox),
                     static_cast<int16_t>(view_origin_y + oy));
        // Pointer steering is mixed with the up command in about half of the uphill turns.
        if (aim == UPHILL && below(2) == 0) player_up();
    }

    void random_control() {
        switch (below(10)) {
        case 0:
            player_turn_left();
            break;
        case 1:
            player_turn_right();
            break;
        case 2:
            player_face_left();
            break;
        case 3:
            player_face_down_left();
            break;
        case 4:
            player_face_down_right();
            break;
        case 5:
            player_face_right();
            break;
        case 6:
            player_down();
            break;
        case 7:
            player_up();
            break;
        case 8:
            player_hop();
            break;
        default:
            player_leap();
            break;
        }
    }

    // What the user does before this tick.
    void play() {
        // There is nobody to steer between a catch and the next game.
        if (player_actor == nullptr) return;
        // Out of 100: 55 follow the aim, 20 point anywhere in the view, 22 give a random command
        // and 3 leap.
        const int r = below(100);
        if (r < 55)
            steer_toward();
        else if (r < 75)
            player_steer(static_cast<int16_t>(view_rect.left + below(view_width)),
                         static_cast<int16_t>(view_rect.top + below(view_height)));
        else if (r < 97)
            random_control();
        else
            player_leap();
    }
};

// A crowd dropped into the view at once: enough scenery and figures to run the actor pool dry,
// so that the ghosts, puddles, riders and band obstacles that cannot be had are tried too.
void crowd(player_driver &d) {
    // Trees are listed twice, which makes them two of eleven choices.
    static const int32_t kinds[] = {KIND_TREE,         KIND_TREE,        KIND_ROCK,
                                    KIND_BUMP,         KIND_RAMP,        KIND_SNOW_PATCH,
                                    KIND_WANDERER,     KIND_DOG,         KIND_SNOWBOARDER,
                                    KIND_BURNING_TREE, KIND_WALKING_TREE};
    // Gives 40 to 89 figures.
    const int count = 40 + d.below(50);
    for (int i = 0; i < count; ++i) {
        const int32_t kind = kinds[d.below(sizeof kinds / sizeof kinds[0])];
        // Kinds up to KIND_WALKING_TREE are made from their default appearance; the later ones
        // have a sprite picked by obstacle_sprite.
        actor *a = kind <= KIND_WALKING_TREE
                       ? actor_create_with_appearance(kind, kind_default_appearance[kind])
                       : actor_create_with_sprite(kind, obstacle_sprite(kind));
        // The pool is dry, which is what the crowd is for, so the rest is dropped.
        if (a == nullptr) return;
        // Turns a random point of the view into world coordinates, so the crowd lands where it is
        // drawn and can collide.
        actor_move(a, static_cast<int16_t>(camera_x - view_width / 2 + d.below(view_width)),
                   static_cast<int16_t>(camera_y - view_origin_y + d.below(view_height)), 0);
    }
}

void window_make(int width, int height) {
    surface_destroy(window_surface);
    window_surface = surface_create(width, height);
    // Must come before the repaint, which uses the view_rect of the new size.
    view_resize(rect{0, 0, width, height});
    // The window system asks for the whole new client area to be painted.
    surface_fill_white(window_surface, 0, 0, width, height);
    repaint_region(window_surface, view_rect);
}

void new_game_now(soak_report &r, player_driver &d, uint32_t clock_seed) {
    // The clock is set first, so that the reset and the new game already start from it.
    test_clock = clock_seed;
    game_reset();
    new_game();
    d.aim = static_cast<heading>(d.below(HEADING_COUNT));
    ++r.games;
}

// FNV-1a over the bytes of each value folded in.
struct fingerprint_fold {
    uint64_t h = 1469598103934665603ull;
    // Takes the bytes as they lie in memory, so the result depends on type sizes and byte order.
    // Pass single values, not structures, whose padding bytes could differ between equal worlds.
    template <typename T> void operator()(const T &v) {
        const unsigned char *b = reinterpret_cast<const unsigned char *>(&v);
        for (size_t i = 0; i < sizeof v; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
};

// Folds what decides the course of the game as well as what was drawn. Pointers go in as indexes
// into their arrays, with -1 for null, because addresses may differ from one process to the next.
void world_fold(fingerprint_fold &f) {
    f(random_state);
    f(camera_x), f(camera_y), f(view_origin_x), f(view_origin_y);
    for (const actor *a = world_list; a != nullptr; a = a->next) {
        f(a - actor_pool);
        f(a->partner == nullptr ? -1L : long{a->partner - actor_pool});
        f(a->placement == nullptr ? -1L : long{a->placement - placement_store});
        f(a->sprite_id), f(a->kind), f(a->appearance), f(a->flags);
        f(a->x), f(a->y), f(a->z), f(a->dx), f(a->dy), f(a->dz);
        f(a->screen_rect.left), f(a->screen_rect.top), f(a->screen_rect.right),
            f(a->screen_rect.bottom);
    }
    // The order of the free list counts too: two worlds that look alike but would hand out actors
    // differently get different fingerprints.
    for (const actor *a = free_actors; a != nullptr; a = a->next)
        f(a - actor_pool);
    for (int i = 0; i < placement_count; ++i) {
        const placement &p = placement_store[i];
        f(p.actor == nullptr ? -1L : long{p.actor - actor_pool});
        f(p.sprite_id), f(p.kind), f(p.appearance), f(p.x), f(p.y), f(p.z), f(p.dx), f(p.dy),
            f(p.dz), f(p.catch_time);
    }
    f(slalom_active), f(tree_slalom_active), f(freestyle_active), f(run_start_time), f(run_time),
        f(style_points), f(total_sprite_area);
    for (int i = 0; i < painted_rect_count; ++i)
        f(painted_rects[i].left), f(painted_rects[i].top), f(painted_rects[i].right),
            f(painted_rects[i].bottom);
    // Emptied after folding, so the next fold sees just the rectangles painted since. Folding
    // therefore changes state and belongs once in a tick.
    painted_rects_clear();
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

soak_report soak_run(const soak_options &o) {
    soak_report r;
    const auto started = std::chrono::steady_clock::now();
    pool_line = find_pool_line();

    strings_ready();
    config_home_fresh(); // finished runs write their high scores here
    message_box_answerer = [](const char *, const char *, message_box_style) { return 1; };
    // Kept so that the caller's handler can be put back at the end.
    void (*const old_handler)(const char *, unsigned) = check_report_handler;
    current = &r;
    // Marks checks that fire while loading or starting the first game, before tick 0.
    current_tick = -1;
    check_report_handler = count_check;
    sound_request_observer = [](int id) {
        // Ids outside the ten counters are ignored.
        if (id >= 0 && id < 10) ++current->sounds[id];
    };

    player_driver d;
    d.rng.seed(o.seed);
    window_surface = surface_create(640, 480);
    // When this fails, started stays false and the loop is skipped, but the clean-up below still
    // runs.
    if (window_surface != nullptr && sprites_load(window_surface)) {
        r.started = true;
        window_make(640, 480);
        new_game_now(r, d, o.seed);
    }

    long without_player = 0;
    for (long t = 0; r.started && t < o.ticks; ++t) {
        current_tick = t;
        // A limit of 0 means none. The test comes before the tick, so one long tick can overrun
        // the limit.
        if (o.time_limit > 0 && seconds_since(started) > o.time_limit) {
            r.out_of_time = true;
            break;
        }
        // progress_every must not be 0 when a progress function is given.
        if (o.progress != nullptr && t % o.progress_every == 0) {
            r.seconds = seconds_since(started);
            o.progress(r);
        }
        if (d.below(1500) == 0) {
            // Both ends are included: with a minimum of 300 and a maximum of 500, below(201) adds
            // 0 to 200.
            window_make(o.min_width + d.below(o.max_width - o.min_width + 1),
                        o.min_height + d.below(o.max_height - o.min_height + 1));
            ++r.resizes;
        }
        // A caught player starts again after a while; now and then a game is restarted at once.
        without_player = player_actor == nullptr ? without_player + 1 : 0;
        // The game restarts on the 31st tick in a row without a player, or by a 1 in 8000 chance.
        // The new clock is 0 to 999 past the old one, so it does not run backwards.
        if (without_player > 30 || d.below(8000) == 0)
            new_game_now(r, d, test_clock + static_cast<uint32_t>(d.below(1000)));
        if (d.below(3000) == 0) fast_mode = !fast_mode;
        if (d.below(3000) == 0) {
            crowd(d);
            ++r.crowds;
        }
        d.play();

        // Frames take an uneven 35 to 45 on the test clock, moved on before the tick that reads
        // it.
        test_clock += static_cast<uint32_t>(35 + d.below(11));
        frame_tick();
        ++r.ticks;
        if (o.after_tick != nullptr) o.after_tick();
        if (o.fingerprint) {
            fingerprint_fold f;
            // The previous value goes in first, which chains the ticks: a difference at tick 100
            // carries into the fingerprints after it.
            f(r.fingerprint);
            world_fold(f);
            r.fingerprint = f.h;
        }

        const std::string broken = pool_invariant_violation();
        // Every broken tick is counted, but the text and tick describe the first, as later ones
        // may just follow from it.
        if (!broken.empty() && r.invariant_breaks++ == 0) {
            r.first_invariant_break = broken;
            r.first_invariant_tick = t;
        }
        r.most_actors = std::max(r.most_actors, world_list_length());
        // Distance is the larger of the two coordinates, not the straight line: (-300, 200) counts
        // as 300.
        if (player_actor != nullptr)
            r.max_distance =
                std::max<long>(r.max_distance, std::max(std::abs(int{player_actor->x}),
                                                        std::abs(int{player_actor->y})));
    }

    // The hooks write into r, a local of this function, so they have to be gone before it returns.
    sound_request_observer = nullptr;
    check_report_handler = old_handler;
    message_box_answerer = nullptr;
    current = nullptr;
    surface *window = window_surface;
    sprites_release(); // forgets the window surface but does not free it
    surface_destroy(window);
    // The loop may have left it switched on for whatever runs next.
    fast_mode = false;
    r.seconds = seconds_since(started);
    return r;
}

std::string soak_summary(const soak_report &r) {
    // Indexed by sound id. Id 0 has no name, and the loop that prints the sounds starts at 1.
    static const char *const names[10] = {"",      "crash",      "take-off", "bark",   "landing",
                                          "board", "knock-down", "catch",    "puddle", "roar"};
    std::ostringstream out;
    out << "ticks " << r.ticks << " in " << r.seconds << " s"
        << (r.out_of_time ? " (stopped at the time limit)" : "") << ", games " << r.games
        << ", resizes " << r.resizes << ", crowds " << r.crowds << "\n";
    out << "internal checks: pool exhausted " << r.pool_exhausted << ", other " << r.other_checks;
    // The details of the first failure are set just when there was one, so they are printed under
    // the same condition.
    if (r.other_checks > 0)
        out << " (first: line " << r.first_other_line << " at tick " << r.first_other_tick << ")";
    out << "\n";
    out << "pool invariant broken after " << r.invariant_breaks << " ticks";
    if (r.invariant_breaks > 0)
        out << " (first at tick " << r.first_invariant_tick << ": " << r.first_invariant_break
            << ")";
    out << "\n";
    out << "sounds:";
    for (int id = 1; id < 10; ++id)
        out << " " << names[id] << " " << r.sounds[id];
    out << "\n";
    out << "longest world list " << r.most_actors << ", farthest from the start " << r.max_distance
        << " px\n";
    return out.str();
}
