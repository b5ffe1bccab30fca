/*
 * Checks the actor pool and the sprite changes built on it: records go from the free list to the
 * front of the world list and return through actor_mark_dead and actor_remove_dead. A typical test
 * builds a scene with place_sprite, puts an actor on screen with shown, changes it and looks at
 * flags, partner links, list order, total_sprite_area and check_report_count. Marking and removal
 * do not lower the area, so a test that kills an actor corrects the total itself, as cull does in
 * the running game. The last test reads the pose tables alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "shell/platform.h"
#include "support/world_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/placement.h"
#include "world/sprites.h"

namespace {

// Each test starts from a fresh world and must leave the pool consistent, since TearDown checks
// the invariants after the body has run.
class ActorStore : public testing::Test {
  protected:
    void SetUp() override { world_fresh(); }
    void TearDown() override { EXPECT_EQ(pool_invariant_violation(), ""); }
};

TEST_F(ActorStore, ResetChainsThePoolInOrderAndCreationTakesFromTheHead) {
    for (int i = 0; i < ACTOR_POOL_SIZE; ++i) {
        ASSERT_NE(free_actors, nullptr);
        // The lambda unlinks the head by hand, without actor_create, so it shows the order of the
        // chain alone: record i must come off at step i.
        EXPECT_EQ(actor_pool + i, [] {
            actor *a = free_actors;
            free_actors = a->next;
            return a;
        }());
    }
    EXPECT_EQ(free_actors, nullptr);
    // The loop above emptied the free list without putting the records anywhere, so the pool has
    // to be reset before actor_create can take from it.
    world_fresh();
    actor *first = actor_create();
    actor *second = actor_create();
    EXPECT_EQ(first, &actor_pool[0]);
    EXPECT_EQ(second, &actor_pool[1]);
    EXPECT_EQ(world_list, second); // new actors go to the front
    EXPECT_EQ(second->next, first);
}

TEST_F(ActorStore, FreshActorIsTheTemplateWhateverTheRecordHeldBefore) {
    actor *a = place_sprite(KIND_TREE, 51, 40, 50, 7);
    a->dx = 3;
    a->flags |= ACTOR_DIRTY;
    actor_mark_dead(a);
    actor_remove_dead();
    total_sprite_area -= sprite_table[51].area; // the test destroyed it without the cull

    actor *b = actor_create();
    EXPECT_EQ(b, a) << "the record freed last is reused first";
    EXPECT_EQ(b->sprite_id, 0);
    EXPECT_EQ(b->sprite, &sprite_table[0]);
    EXPECT_EQ(b->kind, KIND_NONE);
    EXPECT_EQ(b->appearance, APPEARANCE_NONE);
    EXPECT_EQ(b->x | b->y | b->z | b->dx | b->dy | b->dz, 0);
    EXPECT_EQ(b->flags, 0);
    EXPECT_EQ(b->partner, nullptr);
    EXPECT_EQ(b->placement, nullptr);
}

TEST_F(ActorStore, CreationByAppearanceAndBySprite) {
    // Appearance 3 shows sprite 4 of 24 by 28, so the total is 672; the patch below adds 64 by 32,
    // or 2048, for 2720.
    actor *p = actor_create_with_appearance(KIND_PLAYER, 3);
    EXPECT_EQ(p->kind, KIND_PLAYER);
    EXPECT_EQ(p->appearance, 3);
    EXPECT_EQ(p->sprite_id, 4);
    EXPECT_EQ(total_sprite_area, 24 * 28);

    actor *patch = actor_create_with_sprite(KIND_SNOW_PATCH, 27);
    EXPECT_EQ(patch->appearance, APPEARANCE_NONE);
    EXPECT_TRUE(patch->flags & ACTOR_FLAT);
    EXPECT_TRUE(patch->flags & ACTOR_CHANGED);
    EXPECT_EQ(total_sprite_area, 24 * 28 + 64 * 32);

    // An actor made by sprite takes its first appearance even if it shows the same sprite.
    actor *tree = actor_create_with_sprite(KIND_WALKING_TREE, 49);
    actor_set_appearance(tree, 60);
    EXPECT_EQ(tree->appearance, 60);
    EXPECT_EQ(tree->sprite_id, 49);
    EXPECT_EQ(check_report_count, 0u);
}

TEST_F(ActorStore, RePosingToTheSameAppearanceOrSpriteChangesNothing) {
    actor *a = shown(place_sprite(KIND_BURNING_TREE, 83, 0, 0));
    actor_set_appearance(a, 57); // sprite 84: a real change, a ghost takes the old image
    ASSERT_NE(a->partner, nullptr);
    actor *ghost = a->partner;
    // The change took the actor off the screen, so it is shown again and its partner cleared; a
    // ghost wrongly made below would then be noticed.
    shown(a);
    a->partner = nullptr;
    const int32_t area = total_sprite_area;
    const int32_t flags = a->flags;

    actor_set_appearance(a, 57);
    EXPECT_EQ(a->flags, flags);
    actor_set_appearance(a, 59); // also sprite 84
    EXPECT_EQ(a->appearance, 59);
    EXPECT_EQ(a->flags, flags) << "no ghost, no change flag, rectangle still valid";
    EXPECT_EQ(a->partner, nullptr);
    actor_set_sprite(a, 84);
    EXPECT_EQ(a->flags, flags);
    EXPECT_EQ(total_sprite_area, area);
    EXPECT_EQ(world_list_length(), 2); // the actor and its one ghost
    EXPECT_EQ(a->next, ghost);
}

TEST_F(ActorStore, ChangingTheSpriteOfAnOnScreenActorLeavesAGhostBehindIt) {
    // Made first, so it stands behind the tree in the list, and the ghost has to be linked in
    // between the two.
    actor *other = place_sprite(KIND_ROCK, 45, 0, 0);
    actor *a = shown(place_sprite(KIND_TREE, 49, 10, 100));
    const rect old_rect = a->screen_rect;
    const int32_t area_before = total_sprite_area;

    actor_set_sprite(a, 51);
    actor *g = a->partner;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(a->next, g) << "the ghost stands right behind its actor";
    EXPECT_EQ(g->next, other);
    EXPECT_EQ(g->partner, a);
    EXPECT_EQ(g->flags & (ACTOR_GHOST | ACTOR_ON_SCREEN | ACTOR_RECT_VALID),
              ACTOR_GHOST | ACTOR_ON_SCREEN | ACTOR_RECT_VALID);
    EXPECT_EQ(g->sprite_id, 49);
    EXPECT_TRUE(rect_equal(g->screen_rect, old_rect));
    EXPECT_EQ(g->placement, nullptr);
    EXPECT_FALSE(a->flags & ACTOR_ON_SCREEN);
    EXPECT_FALSE(a->flags & ACTOR_RECT_VALID);
    EXPECT_TRUE(a->flags & ACTOR_CHANGED);
    EXPECT_EQ(actor_previous(a), g);
    EXPECT_EQ(actor_previous(other), other);
    // Sprite 49 gives back 28 by 32, or 896, and sprite 51 brings 32 by 64, or 2048: a rise of
    // 1152.
    EXPECT_EQ(total_sprite_area, area_before - 28 * 32 + 32 * 64) << "ghosts add no area";
}

TEST_F(ActorStore, MarkingDeadAndTheRemovalPass) {
    actor *a = shown(place_sprite(KIND_TREE, 49, 0, 0));
    actor_mark_dead(a);
    EXPECT_FALSE(a->flags & ACTOR_DEAD) << "an actor whose image shows is never marked directly";

    // The two-step removal: ghost first, then mark; the ghost forgets its dead actor.
    actor_make_ghost(a);
    actor *g = a->partner;
    actor_mark_dead(a);
    EXPECT_TRUE(a->flags & ACTOR_DEAD);
    // The ghost outlives the actor, whose record returns to the pool, so its pointer must go; the
    // dead actor still keeps its own.
    EXPECT_EQ(g->partner, nullptr);
    EXPECT_EQ(a->partner, g);

    player_actor = tracked_actor = a;
    const int32_t area = total_sprite_area;
    actor_remove_dead();
    EXPECT_EQ(player_actor, nullptr);
    EXPECT_EQ(tracked_actor, nullptr);
    EXPECT_EQ(world_list, g);
    EXPECT_EQ(free_actors, a);
    EXPECT_EQ(total_sprite_area, area) << "neither marking nor removal subtracts";
    // The world list now holds just the ghost, which adds no area, so taking off 896 brings the
    // total to 0.
    total_sprite_area -= sprite_table[49].area;
}

TEST_F(ActorStore, RemovalClearsThePlacementBackLinkAndChecksIt) {
    placement p{};
    actor *a = place_sprite(KIND_GATE_FLAG, 23, 0, 0);
    a->placement = &p;
    p.actor = a;
    actor *b = place_sprite(KIND_GATE_FLAG, 24, 0, 0);
    placement q{}; // a stale placement that does not point back
    b->placement = &q;
    actor_mark_dead(a);
    actor_mark_dead(b);
    // Both actors are dead, so no sprite counts any more; the removal will not lower the total, so
    // it is set by hand.
    total_sprite_area = 0;
    actor_remove_dead();
    EXPECT_EQ(p.actor, nullptr);
    EXPECT_EQ(q.actor, nullptr);
    EXPECT_EQ(check_report_count, 1u) << "only the broken back-link is reported";

    // A placement that points at some other record is reported, and the removal lets go of it
    // all the same.
    actor *c = place_sprite(KIND_GATE_FLAG, 23, 0, 0);
    actor *other = place_sprite(KIND_GATE_FLAG, 24, 0, 0);
    placement r{};
    r.actor = other;
    c->placement = &r;
    actor_mark_dead(c);
    total_sprite_area = other->sprite->area;
    actor_remove_dead();
    EXPECT_EQ(r.actor, nullptr);
    EXPECT_EQ(check_report_count, 2u);
}

TEST_F(ActorStore, ExhaustedPoolReportsOnceAndCallersGoOnWithout) {
    for (int i = 0; i < ACTOR_POOL_SIZE; ++i)
        ASSERT_NE(place_sprite(KIND_ROCK, 45, 0, 0), nullptr);
    const int32_t area = total_sprite_area;
    EXPECT_EQ(actor_create_with_sprite(KIND_ROCK, 45), nullptr);
    EXPECT_EQ(check_report_count, 1u);
    EXPECT_EQ(actor_create_with_appearance(KIND_DOG, 27), nullptr);
    EXPECT_EQ(check_report_count, 2u);
    EXPECT_EQ(total_sprite_area, area);

    // Re-posing an on-screen actor with no record free: no ghost, the image stays shown.
    actor *a = shown(world_list);
    // The change wants a ghost for the old image and gets no record, which is the third report.
    // The new sprite is set regardless, and the actor keeps its on-screen flag because no ghost
    // stands in for the old image.
    actor_set_sprite(a, 46);
    EXPECT_EQ(check_report_count, 3u);
    EXPECT_EQ(a->partner, nullptr);
    EXPECT_TRUE(a->flags & ACTOR_ON_SCREEN);
    EXPECT_EQ(a->sprite_id, 46);
}

TEST_F(ActorStore, BadArgumentsAreReportedAndChangeNothing) {
    actor *a = place_sprite(KIND_PLAYER, 1, 0, 0);
    const actor before = *a;
    // 63 is the last appearance, so 64 is the first value past the end.
    for (int32_t bad : {-1, 64, 1000}) {
        const unsigned reports = check_report_count;
        actor_set_appearance(a, bad);
        EXPECT_EQ(check_report_count, reports + 1) << bad;
        EXPECT_EQ(a->appearance, before.appearance);
        EXPECT_EQ(a->sprite_id, before.sprite_id);
        EXPECT_EQ(a->flags, before.flags);
    }
    const unsigned reports = check_report_count;
    actor *odd = actor_create_with_sprite(KIND_NONE, 45);
    EXPECT_EQ(check_report_count, reports + 1);
    ASSERT_NE(odd, nullptr);
    // A ghost needs an on-screen actor.
    actor_make_ghost(a);
    // This actor was never shown, so it has no image for a ghost to take over.
    EXPECT_EQ(check_report_count, reports + 2);
}

// Each bad argument is reported once, and then nothing at all changes: no record is touched,
// the pool and the placement store stay as they were, the camera does not move.
TEST_F(ActorStore, NullAndOutOfRangeArgumentsAreReportedAndLeaveEverythingAsItWas) {
    actor *a = shown(place_sprite(KIND_TREE, 49, 10, 20));
    placement_list list{};
    placement_list_reset(list);
    placement bad_sprite{};
    bad_sprite.sprite_id = SPRITE_COUNT;
    bad_sprite.kind = KIND_MARKER;

    // Each row is one bad call and a test of what it returns: a bad sprite id gives back the same
    // actor, a null actor gives null or an empty rectangle. The lambdas capture nothing, as plain
    // function pointers require, so the scene comes in through the parameters.
    const struct {
        const char *call;
        bool (*run)(actor *a, placement_list &list, const placement &bad); // true: right result
    } calls[] = {
        {"actor_set_sprite(a, SPRITE_COUNT)",
         [](actor *a, placement_list &, const placement &) {
             return actor_set_sprite(a, SPRITE_COUNT) == a;
         }},
        {"actor_set_sprite(a, 1000)",
         [](actor *a, placement_list &, const placement &) {
             return actor_set_sprite(a, 1000) == a;
         }},
        {"actor_set_sprite(null, 45)",
         [](actor *, placement_list &, const placement &) {
             return actor_set_sprite(nullptr, 45) == nullptr;
         }},
        {"placement_append with sprite id SPRITE_COUNT",
         [](actor *, placement_list &list, const placement &bad) {
             return placement_append(list, bad) == nullptr;
         }},
        {"actor_copy(null)",
         [](actor *, placement_list &, const placement &) {
             return actor_copy(nullptr, false) == nullptr;
         }},
        {"actor_set_appearance(null)",
         [](actor *, placement_list &, const placement &) {
             return actor_set_appearance(nullptr, 3) == nullptr;
         }},
        {"actor_make_ghost(null)",
         [](actor *, placement_list &, const placement &) {
             return actor_make_ghost(nullptr) == nullptr;
         }},
        {"actor_mark_dead(null)",
         [](actor *, placement_list &, const placement &) {
             actor_mark_dead(nullptr);
             // There is no return value to compare, so this row rests on the snapshots in the
             // loop.
             return true;
         }},
        {"actor_previous(null)",
         [](actor *, placement_list &, const placement &) {
             return actor_previous(nullptr) == nullptr;
         }},
        {"actor_screen_rect(null)",
         [](actor *, placement_list &, const placement &) {
             return rect_equal(actor_screen_rect(nullptr), rect{0, 0, 0, 0});
         }},
        {"actor_move(null)",
         [](actor *, placement_list &, const placement &) {
             return actor_move(nullptr, 1, 2, 3) == nullptr;
         }},
    };
    for (const auto &c : calls) {
        SCOPED_TRACE(c.call);
        // The snapshots are taken anew for each row, so a change is charged to the call that made
        // it and the report count need only rise by one.
        const actor before = *a;
        actor *const world = world_list, *const free = free_actors;
        const int32_t area = total_sprite_area;
        const uint16_t placements = placement_count;
        const int16_t cx = camera_x, cy = camera_y;
        const unsigned reports = check_report_count;

        EXPECT_TRUE(c.run(a, list, bad_sprite));
        EXPECT_EQ(check_report_count, reports + 1);
        EXPECT_EQ(std::memcmp(&before, a, sizeof before), 0) << "the actor changed";
        EXPECT_EQ(world_list, world);
        EXPECT_EQ(free_actors, free);
        EXPECT_EQ(total_sprite_area, area);
        EXPECT_EQ(placement_count, placements);
        EXPECT_EQ(list.first, nullptr) << "the list did not start";
        EXPECT_EQ(camera_x, cx);
        EXPECT_EQ(camera_y, cy);
    }
}

TEST(AppearanceTable, MapsPosesToTheirSprites) {
    // Many rows sit at the ends of runs with one offset: the rows from 0 to 21 add 1, those from
    // 22 to 38 add 6, those from 39 to 55 add 26. The fire poses go 83, 84, 85, 84, so 57 and 59
    // share a sprite, which the re-posing test relies on.
    const struct {
        int32_t appearance;
        uint16_t sprite;
    } rows[] = {{0, 1},   {7, 8},   {8, 9},   {21, 22}, {22, 28}, {26, 32}, {27, 33}, {30, 36},
                {31, 37}, {38, 44}, {39, 65}, {41, 67}, {42, 68}, {49, 75}, {50, 76}, {55, 81},
                {56, 83}, {57, 84}, {58, 85}, {59, 84}, {60, 49}, {63, 89}};
    for (const auto &r : rows)
        EXPECT_EQ(appearance_sprite[r.appearance], r.sprite) << r.appearance;
    // Indexed by kind, 0 to 10, as spawn_band reads it for kinds up to KIND_WALKING_TREE; the four
    // 42s are the monsters, which begin standing.
    const int32_t defaults[] = {6, 22, 27, 31, 39, 42, 42, 42, 42, 56, 60};
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(kind_default_appearance[k], defaults[k]);
    // The whole range of ids is swept, so a third flat sprite would fail just as a missing one
    // would.
    for (uint16_t id = 0; id < SPRITE_COUNT; ++id)
        EXPECT_EQ(sprite_is_flat(id), id == 27 || id == 82) << id;
}

} // namespace
