// Sound effects: the shipped wave files, loading, the one-sound-at-a-time playback heard through
// SDL's disk audio driver, the "nosound" switch and machines without audio.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "shell/platform.h"
#include "shell/sound.h"
#include "play/keys.h"
#include "support/scores_fixture.h"
#include "support/shell_fixture.h"

extern const unsigned char *const embedded_sounds_data[];
extern const size_t embedded_sounds_size[];
extern const size_t embedded_sounds_count;

namespace {

uint32_t le32(const unsigned char *p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
unsigned le16(const unsigned char *p) {
    return p[0] | p[1] << 8;
}

struct shipped_sound {
    int id;
    unsigned rate;
    uint32_t data_size;
};

const shipped_sound shipped[] = {
    {SOUND_CRASH, 11025, 8192},          {SOUND_TAKE_OFF, 11025, 18432},
    {SOUND_BARK, 11025, 3306},           {SOUND_LANDING, 22050, 6640},
    {SOUND_BOARD_TAKE_OFF, 11025, 8192}, {SOUND_KNOCK_DOWN, 11025, 7560},
    {SOUND_CATCH, 11025, 20480},         {SOUND_PUDDLE, 11025, 16544},
    {SOUND_ROAR, 11025, 26937},
};

// The program carries the files of game/assets/sounds byte for byte, so checking the embedded
// images checks the files and the id each one got.
TEST(SoundFiles, AreEightBitMonoPcmWithTheShippedRatesAndSizes) {
    ASSERT_EQ(embedded_sounds_count, 9u);
    for (const shipped_sound &e : shipped) {
        SCOPED_TRACE("sound " + std::to_string(e.id));
        const unsigned char *w = embedded_sounds_data[e.id - 1];
        size_t size = embedded_sounds_size[e.id - 1];
        ASSERT_EQ(size, 44 + e.data_size + (e.data_size & 1)); // RIFF pads odd chunks
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(w), 4), "RIFF");
        EXPECT_EQ(le32(w + 4), size - 8);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(w + 8), 8), "WAVEfmt ");
        EXPECT_EQ(le32(w + 16), 16u);
        EXPECT_EQ(le16(w + 20), 1u) << "PCM";
        EXPECT_EQ(le16(w + 22), 1u) << "mono";
        EXPECT_EQ(le32(w + 24), e.rate);
        EXPECT_EQ(le32(w + 28), e.rate) << "bytes per second";
        EXPECT_EQ(le16(w + 32), 1u) << "block align";
        EXPECT_EQ(le16(w + 34), 8u) << "bits per sample";
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(w + 36), 4), "data");
        EXPECT_EQ(le32(w + 40), e.data_size);
    }
}

// Every effect is audible, never touches the rails, and starts and ends on the silence level
// so that starting or cutting it does not click.
TEST(SoundFiles, AreAudibleUnclippedAndFadedAtBothEnds) {
    for (const shipped_sound &e : shipped) {
        SCOPED_TRACE("sound " + std::to_string(e.id));
        const unsigned char *samples = embedded_sounds_data[e.id - 1] + 44;
        int peak = 0;
        for (uint32_t i = 0; i < e.data_size; ++i)
            peak = std::max(peak, std::abs(samples[i] - 128));
        EXPECT_GE(peak, 48);
        EXPECT_LT(peak, 127);
        EXPECT_EQ(samples[0], 128);
        EXPECT_EQ(samples[e.data_size - 1], 128);
    }
}

// Runs each test with a chosen audio driver and puts the defaults back afterwards.
struct audio_driver_fixture : testing::Test {
    std::string capture;

    void use_driver(const char *driver, const std::string &disk_file = "") {
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (!disk_file.empty()) setenv("SDL_DISKAUDIOFILE", disk_file.c_str(), 1);
    }

    // A capture file of its own: test cases may run in parallel processes.
    std::string capture_path() {
        const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        return (std::filesystem::temp_directory_path() /
                ("vok_sound_" + std::to_string(getpid()) + "_" + name + ".raw"))
            .string();
    }

    void TearDown() override {
        sounds_release();
        sound_off = false;
        sound_request_observer = nullptr;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
        if (!capture.empty()) std::filesystem::remove(capture);
    }
};

using SoundLoad = audio_driver_fixture;

TEST_F(SoundLoad, DecodesAllNineForTheDeviceAndReleaseEmptiesThem) {
    use_driver("dummy");
    sounds_load();
    for (const shipped_sound &e : shipped) {
        SCOPED_TRACE("sound " + std::to_string(e.id));
        const sound &s = sounds[e.id];
        ASSERT_NE(s.resource, nullptr);
        ASSERT_NE(s.data, nullptr);
        EXPECT_EQ(s.resource, embedded_sounds_data[e.id - 1]);
        EXPECT_EQ(s.resource_size, embedded_sounds_size[e.id - 1]);
        EXPECT_GT(s.data_length, 0u);
    }
    sound unknown{};
    EXPECT_FALSE(sound_load(0, unknown));
    EXPECT_FALSE(sound_load(10, unknown));
    EXPECT_EQ(unknown.data, nullptr);

    sounds_release();
    for (int id = 1; id <= sound_count; ++id) {
        EXPECT_EQ(sounds[id].resource, nullptr);
        EXPECT_EQ(sounds[id].data, nullptr);
    }
}

TEST_F(SoundLoad, AnIdOutsideOneToNineIsReportedAndPlaysNothing) {
    use_driver("dummy");
    sounds_load();
    unsigned before = check_report_count;
    sound_play(0);
    sound_play(10);
    EXPECT_EQ(check_report_count, before + 2);
}

// ---- What the device plays -------------------------------------------------------------

std::vector<uint8_t> read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void wait_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Where a sound's samples stop being silence and where they last are not.
struct audible_span {
    size_t begin, end;
};

audible_span audible(const uint8_t *bytes, size_t length, uint8_t silence) {
    size_t begin = 0, end = length;
    while (begin < end && bytes[begin] == silence)
        ++begin;
    while (end > begin && bytes[end - 1] == silence)
        --end;
    return {begin, end};
}

using bytes = std::vector<uint8_t>;

bytes samples_of(int id) {
    return bytes(sounds[id].data, sounds[id].data + sounds[id].data_length);
}

// The length of shipped sound `id` in milliseconds.
int length_ms(int id) {
    const unsigned char *w = embedded_sounds_data[id - 1];
    return int(1000.0 * le32(w + 40) / le32(w + 24));
}

// The captured output must be: silence, then the start of `cut` broken off before its end,
// then the whole of `whole` (unless empty), then silence. A mix of the two, a queue, a restart
// that does not begin at the start, or a sound that keeps playing all break that shape.
testing::AssertionResult cut_then_whole(const bytes &out, const bytes &cut, const bytes &whole,
                                        uint8_t silence) {
    size_t cut_end = out.size(); // where the first sound's part of the output ends
    if (!whole.empty()) {
        auto at = std::search(out.begin(), out.end(), whole.begin(), whole.end());
        if (at == out.end())
            return testing::AssertionFailure() << "the second sound is not heard whole";
        cut_end = size_t(at - out.begin());
        for (size_t i = cut_end + whole.size(); i < out.size(); ++i)
            if (out[i] != silence)
                return testing::AssertionFailure() << "sound after the second one, at byte " << i;
    }
    audible_span heard = audible(out.data(), cut_end, silence);
    audible_span first = audible(cut.data(), cut.size(), silence);
    size_t n = heard.end - heard.begin;
    if (n == 0) return testing::AssertionFailure() << "the first sound is never heard";
    if (first.begin + n > cut.size() ||
        !std::equal(out.begin() + long(heard.begin), out.begin() + long(heard.end),
                    cut.begin() + long(first.begin)))
        return testing::AssertionFailure() << "the first sound is not played from its start";
    if (first.begin + n >= first.end)
        return testing::AssertionFailure() << "the first sound was not cut off";
    return testing::AssertionSuccess();
}

struct playback_case {
    const char *name;
    int first;
    int second; // 0: no second request; the game exits instead
    int gap_ms;
};

void PrintTo(const playback_case &c, std::ostream *os) {
    *os << c.name;
}

struct SoundPlayback : audio_driver_fixture, testing::WithParamInterface<playback_case> {};

TEST_P(SoundPlayback, OneSoundAtATimeEachFromItsStart) {
    const playback_case &c = GetParam();
    capture = capture_path();
    use_driver("disk", capture);
    sounds_load();
    ASSERT_NE(sounds[c.first].data, nullptr) << "no disk audio device";
    // Kept before the release frees them; every effect starts on the silence level.
    bytes cut = samples_of(c.first), whole = c.second != 0 ? samples_of(c.second) : bytes();
    uint8_t silence = cut[0];

    wait_ms(50);
    sound_play(c.first);
    wait_ms(c.gap_ms);
    if (c.second != 0) {
        sound_play(c.second);
        wait_ms(length_ms(c.second) + 500);
    }
    sounds_release(); // closes the device, which completes the capture

    EXPECT_TRUE(cut_then_whole(read_file(capture), cut, whole, silence));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SoundPlayback,
    testing::Values(playback_case{"CrashRightAfterTakeOffCutsIt", SOUND_TAKE_OFF, SOUND_CRASH, 150},
                    playback_case{"SameSoundNextTickRestarts", SOUND_TAKE_OFF, SOUND_TAKE_OFF, 100},
                    playback_case{"ExitStopsThePlayingSound", SOUND_ROAR, 0, 150}),
    [](const testing::TestParamInfo<playback_case> &info) { return std::string(info.param.name); });

// ---- The device rests while nothing plays ------------------------------------------------

// Waits for the callback's word that its sound has run out; true when it came in time.
bool sound_runs_out(int within_ms) {
    return event_arrives(sound_idle_event_type, within_ms);
}

using SoundDevice = audio_driver_fixture;

TEST_F(SoundDevice, RunsOnlyWhileASoundPlays) {
    use_driver("dummy");
    sounds_load();
    ASSERT_NE(sounds[SOUND_BARK].data, nullptr) << "no dummy audio device";
    EXPECT_FALSE(sound_device_running()) << "a quiet game has no audio callback running";
    sound_play(SOUND_BARK);
    EXPECT_TRUE(sound_device_running());
    ASSERT_TRUE(sound_runs_out(length_ms(SOUND_BARK) + 3000));
    sounds_idle();
    EXPECT_FALSE(sound_device_running()) << "paused again once the sound is over";

    // The word that a sound ran out may come after the next request: that sound plays on.
    sound_play(SOUND_BARK);
    ASSERT_TRUE(sound_runs_out(length_ms(SOUND_BARK) + 3000));
    sound_play(SOUND_ROAR);
    sounds_idle();
    EXPECT_TRUE(sound_device_running()) << "the roar is not cut off";
    sounds_release();
    EXPECT_FALSE(sound_device_running());
}

// ---- Sound off and no audio --------------------------------------------------------------

std::vector<int> requests_seen;
void remember_request(int id) {
    requests_seen.push_back(id);
}

using SoundMute = audio_driver_fixture;

TEST_F(SoundMute, TheMKeyMutesAndUnmutesAndTheProfileRemembers) {
    config_home_fresh();
    capture = capture_path();
    use_driver("disk", capture);
    sounds_load();
    sound_mute_load();
    ASSERT_NE(sounds[SOUND_ROAR].data, nullptr) << "no disk audio device";
    EXPECT_FALSE(sound_muted) << "sound is on without a word in the profile";
    EXPECT_EQ(game_key_pressed(KEY_MUTE), PRESS_MUTE) << "m is the key table's mute";
    const bytes roar = samples_of(SOUND_ROAR), bark = samples_of(SOUND_BARK);

    wait_ms(50);
    sound_play(SOUND_ROAR);
    wait_ms(150);
    sound_mute_toggle(); // cuts the roar off
    EXPECT_TRUE(sound_muted);
    EXPECT_EQ(file_text(profile_path()), "[Vok]\nSound=0\n");
    sound_play(SOUND_CRASH); // not heard
    wait_ms(300);
    sound_muted = false;
    sound_mute_load();
    EXPECT_TRUE(sound_muted) << "the next start is muted too";
    sound_mute_toggle();
    EXPECT_FALSE(sound_muted);
    EXPECT_EQ(file_text(profile_path()), "[Vok]\nSound=1\n");
    sound_play(SOUND_BARK);
    wait_ms(length_ms(SOUND_BARK) + 500);
    sounds_release();
    // The roar broken off, then the bark whole: the crash asked for while muted made no sound.
    EXPECT_TRUE(cut_then_whole(read_file(capture), roar, bark, roar[0]));
}

using SoundOff = audio_driver_fixture;

TEST_F(SoundOff, LoadsNothingOpensNoDeviceAndPlaysNothing) {
    capture = capture_path();
    use_driver("disk", capture);
    sound_off = true;
    requests_seen.clear();
    sound_request_observer = remember_request;

    sounds_load();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    for (int id = 1; id <= sound_count; ++id) {
        EXPECT_EQ(sounds[id].resource, nullptr);
        EXPECT_EQ(sounds[id].data, nullptr);
    }
    sound_play(SOUND_CRASH);
    sound_play(SOUND_ROAR);
    sounds_release();
    // The game's requests still reach the observer; no device ever wrote a byte.
    EXPECT_EQ(requests_seen, (std::vector<int>{SOUND_CRASH, SOUND_ROAR}));
    EXPECT_FALSE(std::filesystem::exists(capture));
}

struct command_line_case {
    std::vector<std::string> args;
    bool off;
};

TEST(SoundOffCommandLine, OnlyTheWholeTailNosoundInAnyCase) {
    const command_line_case cases[] = {
        {{"nosound"}, true},   {{"NoSound"}, true},       {{"NOSOUND"}, true},
        {{}, false},           {{"nosound "}, false},     {{" nosound"}, false},
        {{"-nosound"}, false}, {{"nosound", "x"}, false}, {{"no", "sound"}, false},
        {{"nosounds"}, false},
    };
    for (const command_line_case &c : cases) {
        std::vector<char *> argv{const_cast<char *>("vokmar")};
        std::string shown;
        for (const std::string &a : c.args) {
            argv.push_back(const_cast<char *>(a.c_str()));
            shown += "[" + a + "]";
        }
        sound_off = !c.off;
        sound_off_from_command_line(int(argv.size()), argv.data());
        EXPECT_EQ(sound_off, c.off) << shown;
    }
    sound_off = false;
}

struct no_audio_case {
    const char *name;
    const char *driver;
    const char *disk_file;
    bool may_have_device; // a real driver: only a machine without a sound card shows the case
};

void PrintTo(const no_audio_case &c, std::ostream *os) {
    *os << c.name;
}

struct SoundWithoutAudio : audio_driver_fixture, testing::WithParamInterface<no_audio_case> {};

TEST_P(SoundWithoutAudio, StaysSilentWithoutAnyError) {
    const no_audio_case &c = GetParam();
    use_driver(c.driver, c.disk_file);
    unsigned reports = check_report_count;
    testing::internal::CaptureStderr();
    sounds_load();
    bool opened = sounds[SOUND_CRASH].data != nullptr;
    for (int id = 1; id <= sound_count; ++id)
        sound_play(id);
    sounds_release();
    std::string printed = testing::internal::GetCapturedStderr();
    if (opened && c.may_have_device)
        GTEST_SKIP() << "this machine has a working " << c.driver << " device";

    EXPECT_FALSE(opened);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "no audio subsystem left behind";
    EXPECT_EQ(printed, "");
    EXPECT_EQ(check_report_count, reports);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, SoundWithoutAudio,
    testing::Values(no_audio_case{"NoAudioDriver", "no-such-driver", "", false},
                    no_audio_case{"DeviceFailsToOpen", "disk", "/nonexistent-dir/vok-sound.raw",
                                  false},
                    no_audio_case{"AlsaWithoutSoundCard", "alsa", "", true}),
    [](const testing::TestParamInfo<no_audio_case> &info) { return std::string(info.param.name); });

} // namespace
