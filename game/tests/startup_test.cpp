// Start-up when its fixed blocks cannot be had: whichever block fails, the warning
// "Insufficient local memory." is shown and the program ends with status 0, before it opens
// any window. Each case runs in a process of its own, which starts without any block, as the
// program does.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/platform.h"
#include "shell/shell.h"

namespace {

int boxes_shown;
std::string box_caption, box_text;

int record_box(const char *caption, const char *text, message_box_style style) {
    ++boxes_shown;
    box_caption = caption;
    box_text = text;
    return style == BOX_WARNING_OK ? BOX_OK : 0;
}

TEST(StartUpWithoutMemory, EachFailingBlockShowsTheWarningAndEndsWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        int block; // 1 string cache, 2 sprite table, 3 actor pool, 4 placement store
        const char *caption;
    } cases[] = {
        // Without the string cache the caption is the compiled-in string 1.
        {1, "Vokmar"},
        // Memory stays short, so the caption's copy fails as well, which load_string tells by
        // its own text.
        {2, "[out o' memory]"},
        {3, "[out o' memory]"},
        {4, "[out o' memory]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.block);
        // The child tells what it saw and ends with 0 only when it was right.
        EXPECT_EXIT(
            {
                fixed_block_fail_after = c.block;
                message_box_answerer = record_box;
                const int status = vok_main();
                std::fprintf(stderr, "status %d, %d box: %s / %s\n", status, boxes_shown,
                             box_caption.c_str(), box_text.c_str());
                const bool right = status == 0 && boxes_shown == 1 && box_caption == c.caption &&
                                   box_text == "Insufficient local memory." &&
                                   main_window == nullptr && SDL_WasInit(SDL_INIT_VIDEO) == 0;
                std::exit(right ? 0 : 1);
            },
            testing::ExitedWithCode(0), "status 0, 1 box");
    }
}

} // namespace
