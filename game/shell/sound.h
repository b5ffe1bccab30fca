// The nine sound effects inside the shell: loading at window set-up, release at teardown, and
// the "nosound" switch. Requests from the game go through sound_play() in platform.h.
#pragma once

#include <cstddef>
#include <cstdint>

// One effect. `resource` is its RIFF/WAVE image embedded in the program; `data` holds its
// samples decoded and converted to the audio device's format, which is what playback copies.
// Both are null when the sound could not be found or decoded; it then stays silent.
struct sound {
    const uint8_t *resource;
    size_t resource_size;
    uint8_t *data;
    uint32_t data_length;
};

constexpr int sound_count = 9;

// Indexed by sound id 1..9; record 0 is unused.
extern sound sounds[sound_count + 1];

// Set when the command line is "nosound": nothing is then loaded, played or released.
extern bool sound_off;
// The player's mute (the `m` key): requests stay silent while it is set. Unlike "nosound" it
// comes and goes while the game runs, and the profile remembers it (`Sound=0` in [Vok]).
extern bool sound_muted;
// Reads the player's choice from the profile; at start-up.
void sound_mute_load();
// Mutes or unmutes, cutting off what plays, and remembers the choice in the profile.
void sound_mute_toggle();

union SDL_Event;

// The SDL event type the audio callback posts when the sound it played has run out (0 before
// a device was opened); the game thread answers it with sounds_idle().
extern uint32_t sound_idle_event_type;
// Pauses the audio device if nothing plays now.
void sounds_idle();
// Answers e when it is the callback's word that its sound has run out; true when it was.
bool sound_event(const SDL_Event &e);
// True while the device is unpaused, its callback running.
bool sound_device_running();

// Sets `sound_off` when the whole command-line tail (the arguments after the program name,
// joined by single blanks) is "nosound" in any case; anything before or after it does not.
void sound_off_from_command_line(int argc, char **argv);

// Finds embedded sound `id` and decodes it for the open device; false (and both pointers null)
// when there is no such sound, no open device, or the data cannot be decoded.
bool sound_load(int id, sound &s);

// Opens the audio device and loads the nine sounds, unless `sound_off` is set. Without a
// usable audio device nothing is loaded and every request stays silent.
void sounds_load();

// Gives back what sound_load() took.
void sound_release(sound &s);

// Stops playback, releases the nine sounds and closes the audio device, unless `sound_off`
// is set.
void sounds_release();
