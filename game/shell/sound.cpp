// Sound effects on SDL audio: one open device whose callback copies from the one sound that
// plays. A request only swaps that sound under the device lock, so it returns at once; a new
// request cuts off whatever plays and starts from the beginning, with no mixing and no queue.
// The device is paused whenever nothing plays, so a quiet game has no callback running: a
// request unpauses it, and the callback, when its sound has run out, tells the game thread,
// which pauses it again unless another request came first.
#include "shell/sound.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "shell/platform.h"

// The nine RIFF/WAVE images in id order, made by the build from game/assets/sounds/.
extern const unsigned char *const embedded_sounds_data[];
extern const size_t embedded_sounds_size[];
extern const size_t embedded_sounds_count;

sound sounds[sound_count + 1];
bool sound_off;
bool sound_muted;
uint32_t sound_idle_event_type;
void (*sound_request_observer)(int id);

namespace {

// The order in which the sounds are loaded and released.
constexpr int sound_order[sound_count] = {1, 2, 3, 4, 5, 6, 9, 7, 8};

SDL_AudioDeviceID audio_device; // 0 while there is no device: every request is then silent
SDL_AudioSpec device_spec;

// What the callback is playing. Touched only with the device locked (SDL holds the lock
// around every callback).
struct playback {
    const uint8_t *bytes;
    uint32_t length;
    uint32_t position;
};
playback now_playing;

void SDLCALL audio_fill(void *, Uint8 *stream, int len) {
    uint32_t wanted = uint32_t(len), copied = 0;
    if (now_playing.bytes != nullptr) {
        copied = std::min(wanted, now_playing.length - now_playing.position);
        SDL_memcpy(stream, now_playing.bytes + now_playing.position, copied);
        now_playing.position += copied;
        if (now_playing.position == now_playing.length) {
            now_playing = {};
            SDL_Event e{};
            e.type = sound_idle_event_type;
            if (sound_idle_event_type != 0) SDL_PushEvent(&e);
        }
    }
    SDL_memset(stream + copied, device_spec.silence, wanted - copied);
}

void alsa_report_nothing(const char *, int, const char *, int, const char *, ...) {}

// On a machine without a sound card the ALSA library prints its failed configuration lookups
// straight to stderr. A missing device means silence and nothing else, so before SDL gets to
// ALSA its error handler is replaced by one that says nothing. The library stays loaded: SDL
// opens the same copy later, and the handler must stay in place for it.
void alsa_quiet() {
    void *alsa = SDL_LoadObject("libasound.so.2");
    if (alsa == nullptr) return;
    using handler = void (*)(const char *, int, const char *, int, const char *, ...);
    auto set_handler =
        reinterpret_cast<int (*)(handler)>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler"));
    if (set_handler != nullptr) set_handler(alsa_report_nothing);
}

// Any failure here only means silence: the game never hears about it.
bool audio_open() {
    alsa_quiet();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = 22050;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512; // about 23 ms: a request is heard within a tick
    wanted.callback = audio_fill;
    // Whatever the device offers is fine: every sound is converted to it once at load.
    audio_device =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &device_spec, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (audio_device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // A device opens paused, and stays so until the first request.
    if (sound_idle_event_type == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        sound_idle_event_type = type != static_cast<Uint32>(-1) ? type : 0;
    }
    return true;
}

void audio_close() {
    if (audio_device == 0) return;
    SDL_CloseAudioDevice(audio_device);
    audio_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void playback_set(playback p) {
    SDL_LockAudioDevice(audio_device);
    now_playing = p;
    SDL_UnlockAudioDevice(audio_device);
}

// Decodes the wave image and converts its samples to the device format, so that playing it
// later is a plain copy.
bool sound_decode(sound &s) {
    SDL_RWops *file = SDL_RWFromConstMem(s.resource, int(s.resource_size));
    if (file == nullptr) return false;
    SDL_AudioSpec wave;
    Uint8 *samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(file, 1, &wave, &samples, &length) == nullptr) return false;

    SDL_AudioStream *stream =
        SDL_NewAudioStream(wave.format, wave.channels, wave.freq, device_spec.format,
                           device_spec.channels, device_spec.freq);
    bool converted = stream != nullptr && SDL_AudioStreamPut(stream, samples, int(length)) == 0 &&
                     SDL_AudioStreamFlush(stream) == 0;
    SDL_FreeWAV(samples);
    int available = converted ? SDL_AudioStreamAvailable(stream) : 0;
    uint8_t *data = available > 0 ? static_cast<uint8_t *>(SDL_malloc(size_t(available))) : nullptr;
    if (data != nullptr && SDL_AudioStreamGet(stream, data, available) != available) {
        SDL_free(data);
        data = nullptr;
    }
    if (stream != nullptr) SDL_FreeAudioStream(stream);
    s.data = data;
    s.data_length = data != nullptr ? uint32_t(available) : 0;
    return data != nullptr;
}

} // namespace

void sound_off_from_command_line(int argc, char **argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    sound_off = SDL_strcasecmp(tail.c_str(), "nosound") == 0;
}

bool sound_load(int id, sound &s) {
    s = {};
    if (audio_device == 0 || id < 1 || size_t(id) > embedded_sounds_count) return false;
    s.resource = embedded_sounds_data[id - 1];
    s.resource_size = embedded_sounds_size[id - 1];
    if (!sound_decode(s)) {
        s = {};
        return false;
    }
    return true;
}

void sounds_load() {
    if (sound_off || !audio_open()) return;
    for (int id : sound_order)
        sound_load(id, sounds[id]);
}

void sound_mute_load() {
    char text[8];
    profile_string_read("zindle.ini", "Vok", "Sound", text, sizeof text);
    sound_muted = SDL_strcmp(text, "0") == 0;
}

void sound_mute_toggle() {
    sound_muted = !sound_muted;
    if (sound_muted && audio_device != 0) {
        playback_set({});
        SDL_PauseAudioDevice(audio_device, 1);
    }
    profile_string_write("zindle.ini", "Vok", "Sound", sound_muted ? "0" : "1");
}

void sound_play(int id) {
    if (sound_request_observer != nullptr) sound_request_observer(id);
    if (sound_off || sound_muted) return;
    if (!VOK_CHECK(id >= 1 && id <= sound_count)) return;
    const sound &s = sounds[id];
    if (s.data == nullptr || audio_device == 0) return;
    playback_set({s.data, s.data_length, 0});
    SDL_PauseAudioDevice(audio_device, 0);
}

void sounds_idle() {
    if (audio_device == 0) return;
    // Requests come from this thread only: nothing can start a sound between the look and
    // the pause.
    SDL_LockAudioDevice(audio_device);
    const bool quiet = now_playing.bytes == nullptr;
    SDL_UnlockAudioDevice(audio_device);
    if (quiet) SDL_PauseAudioDevice(audio_device, 1);
}

bool sound_event(const SDL_Event &e) {
    if (sound_idle_event_type == 0 || e.type != sound_idle_event_type) return false;
    sounds_idle();
    return true;
}

bool sound_device_running() {
    return audio_device != 0 && SDL_GetAudioDeviceStatus(audio_device) == SDL_AUDIO_PLAYING;
}

void sound_release(sound &s) {
    // The callback must never copy from freed samples.
    if (audio_device != 0 && s.data != nullptr) {
        SDL_LockAudioDevice(audio_device);
        if (now_playing.bytes == s.data) now_playing = {};
        SDL_UnlockAudioDevice(audio_device);
    }
    SDL_free(s.data);
    s = {};
}

void sounds_release() {
    if (sound_off) return;
    if (audio_device != 0) {
        playback_set({});
        SDL_PauseAudioDevice(audio_device, 1);
    }
    for (int id : sound_order)
        sound_release(sounds[id]);
    audio_close();
}
