// Makes the game's nine sound effects from scratch and writes them as 8-bit mono PCM WAV files:
//
//     make_sounds DIR
//
// Every effect is synthesised from noise, filters, tones and envelopes with a fixed seed, so a
// run always writes the same bytes. Sample rates and data sizes are the ones the game ships
// with; the content is shaped to the event that plays it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;

using samples = std::vector<double>;

// ---- Random numbers ----------------------------------------------------------------------

struct random_stream {
    uint64_t state;
};

// xorshift64*: plenty for noise, and the same on every machine.
double random_unit(random_stream &r) {
    r.state ^= r.state >> 12;
    r.state ^= r.state << 25;
    r.state ^= r.state >> 27;
    uint64_t bits = (r.state * 0x2545F4914F6CDD1DULL) >> 11;
    return double(bits) / double(1ULL << 53); // [0, 1)
}

double random_signed(random_stream &r) {
    return 2.0 * random_unit(r) - 1.0;
}

double random_between(random_stream &r, double low, double high) {
    return low + (high - low) * random_unit(r);
}

// ---- Filters -----------------------------------------------------------------------------

// A second-order section, transposed direct form II, so its coefficients may change per sample
// for sweeps without the state blowing up.
struct biquad {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
};

void biquad_set(biquad &f, double b0, double b1, double b2, double a0, double a1, double a2) {
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
}

// Band-pass with 0 dB gain at the centre.
void biquad_bandpass(biquad &f, double freq, double q, double rate) {
    double w = 2 * pi * freq / rate;
    double alpha = std::sin(w) / (2 * q);
    biquad_set(f, alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w), 1 - alpha);
}

void biquad_lowpass(biquad &f, double freq, double q, double rate) {
    double w = 2 * pi * freq / rate;
    double alpha = std::sin(w) / (2 * q);
    double c = std::cos(w);
    biquad_set(f, (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void biquad_highpass(biquad &f, double freq, double q, double rate) {
    double w = 2 * pi * freq / rate;
    double alpha = std::sin(w) / (2 * q);
    double c = std::cos(w);
    biquad_set(f, (1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

double biquad_run(biquad &f, double x) {
    double y = f.b0 * x + f.z1;
    f.z1 = f.b1 * x - f.a1 * y + f.z2;
    f.z2 = f.b2 * x - f.a2 * y;
    return y;
}

// One-pole low-pass, used to make slow random wobbles out of noise.
struct smoother {
    double k;
    double y = 0;
};

smoother smoother_make(double freq, double rate) {
    return {1 - std::exp(-2 * pi * freq / rate)};
}

double smoother_run(smoother &s, double x) {
    s.y += s.k * (x - s.y);
    return s.y;
}

// ---- Envelopes and tones -----------------------------------------------------------------

// 0 before `start`, then a smooth rise over `attack` seconds and an exponential fall.
double strike(double t, double start, double attack, double decay) {
    double d = t - start;
    if (d < 0) return 0;
    double rise = d < attack ? 0.5 - 0.5 * std::cos(pi * d / attack) : 1.0;
    return rise * std::exp(-d / decay);
}

double smoothstep(double edge0, double edge1, double x) {
    double u = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return u * u * (3 - 2 * u);
}

// Geometric glide from `from` to `to` as `u` goes from 0 to 1.
double glide(double from, double to, double u) {
    return from * std::pow(to / from, std::clamp(u, 0.0, 1.0));
}

// A band-limited sawtooth-like wave at fundamental phase `phase` (radians): harmonics fall off
// as 1/k^tilt and fade out smoothly before the Nyquist limit, so a sweeping pitch never aliases
// and no harmonic switches in with a click.
double harmonics(double phase, double f0, double rate, double tilt) {
    double limit = 0.45 * rate;
    double taper = 0.05 * rate;
    double sum = 0;
    for (int k = 1; k * f0 < limit; ++k) {
        double weight = std::min(1.0, (limit - k * f0) / taper);
        sum += weight * std::sin(k * phase) / std::pow(k, tilt);
    }
    return sum;
}

// ---- Finishing ---------------------------------------------------------------------------

// Removes DC and rumble below 25 Hz, fades both ends to exact silence with half-cosine ramps,
// and scales the loudest sample to `peak` (full scale 1.0).
void finish(samples &s, double rate, double fade_in, double fade_out, double peak) {
    biquad dc;
    biquad_highpass(dc, 25, 0.7071, rate);
    for (double &x : s)
        x = biquad_run(dc, x);

    size_t in = size_t(fade_in * rate), out = size_t(fade_out * rate);
    for (size_t i = 0; i < in && i < s.size(); ++i)
        s[i] *= 0.5 - 0.5 * std::cos(pi * double(i) / double(in));
    for (size_t i = 0; i < out && i < s.size(); ++i)
        s[s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(pi * double(i) / double(out));

    double loudest = 0;
    for (double x : s)
        loudest = std::max(loudest, std::abs(x));
    if (loudest > 0)
        for (double &x : s)
            x *= peak / loudest;
}

// ---- The nine effects --------------------------------------------------------------------

// A band of noise struck at `start`: the building block of impacts, rustles and tumbles.
void add_noise_hit(samples &s, double rate, random_stream &r, double start, double freq, double q,
                   double attack, double decay, double gain) {
    biquad f;
    biquad_bandpass(f, freq, q, rate);
    size_t first = size_t(start * rate);
    size_t last = std::min(s.size(), first + size_t((attack + 8 * decay) * rate));
    for (size_t i = first; i < last; ++i) {
        double t = double(i) / rate;
        s[i] += gain * strike(t, start, attack, decay) * biquad_run(f, random_signed(r));
    }
}

// A body thump: a sine whose pitch falls from `high` towards `low` as it dies away.
void add_thump(samples &s, double rate, double start, double high, double low, double attack,
               double decay, double gain) {
    size_t first = size_t(start * rate);
    size_t last = std::min(s.size(), first + size_t((attack + 8 * decay) * rate));
    double phase = 0;
    for (size_t i = first; i < last; ++i) {
        double t = double(i) / rate;
        double freq = low + (high - low) * std::exp(-(t - start) / (0.6 * decay));
        phase += 2 * pi * freq / rate;
        s[i] += gain * strike(t, start, attack, decay) * std::sin(phase);
    }
}

// The player hits a tree or a rock: a hard broadband smack with a low body blow, then the
// figure tumbles on through the snow in ever smaller, irregular knocks.
samples make_crash(double rate, size_t n) {
    samples s(n, 0.0);
    random_stream r{0x1C7A5'0001};
    double t0 = 0.004;

    biquad smack;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / rate;
        biquad_lowpass(smack, glide(4200, 700, (t - t0) / 0.18), 0.8, rate);
        s[i] += 1.0 * strike(t, t0, 0.002, 0.05) * biquad_run(smack, random_signed(r));
    }
    add_noise_hit(s, rate, r, t0, 2600, 0.7, 0.001, 0.008, 0.7); // the crack on contact
    add_thump(s, rate, t0, 160, 45, 0.002, 0.09, 0.9);

    // The tumble: knocks come at uneven gaps and get weaker.
    double t = 0.17, gain = 0.55;
    while (t < 0.62) {
        double g = gain * random_between(r, 0.7, 1.0);
        add_noise_hit(s, rate, r, t, random_between(r, 300, 1200), 1.2, 0.003, 0.03, g);
        add_thump(s, rate, t, random_between(r, 100, 140), 60, 0.003, 0.04, 0.45 * g);
        t += random_between(r, 0.06, 0.11);
        gain *= 0.8;
    }

    // Snow sprayed around by the fall: a soft low hiss that dies with the tumble.
    biquad spray;
    biquad_lowpass(spray, 900, 0.7, rate);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / rate;
        double level = 0.25 * smoothstep(0.0, 0.1, t) * std::exp(-std::max(0.0, t - 0.15) / 0.25);
        s[i] += level * biquad_run(spray, random_signed(r));
    }
    finish(s, rate, 0.002, 0.06, 0.92);
    return s;
}

// Rushing air whose band of noise climbs in pitch while it swells, with a slow turbulent
// flutter; `low`/`high` set the sweep, `rise` the time to full strength, `decay` the tail.
samples make_whoosh(double rate, size_t n, uint64_t seed, double low, double high, double sweep,
                    double q, double rise, double decay, double hiss) {
    samples s(n, 0.0);
    random_stream r{seed};
    biquad band, air;
    biquad_highpass(air, 2500, 0.7071, rate);
    smoother flutter = smoother_make(6, rate);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / rate;
        biquad_bandpass(band, glide(low, high, std::pow(t / sweep, 0.8)), q, rate);
        double level = smoothstep(0.0, rise, t) * std::exp(-std::max(0.0, t - rise) / decay);
        double wobble =
            1.0 + 0.3 * std::clamp(20 * smoother_run(flutter, random_signed(r)), -1.0, 1.0);
        double x = biquad_run(band, random_signed(r)) + hiss * biquad_run(air, random_signed(r));
        s[i] = level * wobble * x;
    }
    return s;
}

// The player leaves a bump or a ramp: a full rising whoosh.
samples make_take_off(double rate, size_t n) {
    samples s = make_whoosh(rate, n, 0x7A4E'0002, 250, 3000, 1.4, 2.0, 0.75, 0.35, 0.15);
    finish(s, rate, 0.01, 0.08, 0.8);
    return s;
}

// A snowboarder gets launched: shorter, higher and quieter than the player's take-off, with
// more edge hiss.
samples make_board_take_off(double rate, size_t n) {
    samples s = make_whoosh(rate, n, 0xB0A2'0005, 700, 3800, 0.5, 2.5, 0.28, 0.16, 0.35);
    finish(s, rate, 0.01, 0.06, 0.6);
    return s;
}

// One bark: a voiced yelp whose pitch jumps up and falls, shaped by two mouth resonances, with
// a breathy edge.
void add_bark(samples &s, double rate, random_stream &r, double start, double length,
              double pitch) {
    biquad f1, f2, f3;
    biquad_bandpass(f1, 800, 3, rate);
    biquad_bandpass(f2, 1700, 4, rate);
    biquad_bandpass(f3, 2600, 5, rate);
    smoother jitter = smoother_make(80, rate);
    size_t first = size_t(start * rate);
    size_t last = std::min(s.size(), first + size_t(length * rate));
    double phase = 0;
    for (size_t i = first; i < last; ++i) {
        double u = (double(i) / rate - start) / length;
        double contour = u < 0.25 ? u / 0.25 : 1 - (u - 0.25) / 0.75;
        double f0 =
            pitch * (0.85 + 0.45 * contour) * (1 + 0.3 * smoother_run(jitter, random_signed(r)));
        phase += 2 * pi * f0 / rate;
        double source = harmonics(phase, f0, rate, 0.8) + 0.5 * random_signed(r);
        double level =
            (u < 0.05 ? 0.5 - 0.5 * std::cos(pi * u / 0.05) : std::exp(-(u - 0.05) / 0.35)) *
            (u > 0.85 ? 0.5 + 0.5 * std::cos(pi * (u - 0.85) / 0.15) : 1.0);
        double voiced =
            biquad_run(f1, source) + 0.6 * biquad_run(f2, source) + 0.25 * biquad_run(f3, source);
        s[i] += level * voiced;
    }
}

// A dog barks at something that ran into it: two short barks, the second a little lower.
samples make_bark(double rate, size_t n) {
    samples s(n, 0.0);
    random_stream r{0xBA4C'0003};
    add_bark(s, rate, r, 0.008, 0.115, 480);
    add_bark(s, rate, r, 0.155, 0.125, 440);
    finish(s, rate, 0.003, 0.02, 0.85);
    return s;
}

// The player comes down after a jump: a soft low thump into packed snow with a short crunch.
samples make_landing(double rate, size_t n) {
    samples s(n, 0.0);
    random_stream r{0x1A4D'0004};
    double t0 = 0.004;
    add_thump(s, rate, t0, 110, 60, 0.008, 0.035, 0.55);

    biquad body;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / rate;
        biquad_lowpass(body, glide(1500, 350, (t - t0) / 0.15), 0.7, rate);
        s[i] += 0.9 * strike(t, t0, 0.006, 0.07) * biquad_run(body, random_signed(r));
    }

    // Crunch: sparse tiny crackles of snow crystals, thinning out fast.
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / rate;
        double chance = 300 / rate * std::exp(-t / 0.08);
        if (random_unit(r) < chance)
            add_noise_hit(s, rate, r, t, random_between(r, 1800, 3500), 1.5, 0.0005,
                          random_between(r, 0.001, 0.003), 0.5 * std::exp(-t / 0.08));
    }
    finish(s, rate, 0.002, 0.03, 0.7);
    return s;
}

// A wanderer is bowled over: a few quick rustles as the figure rolls, then it hits the snow.
samples make_knock_down(double rate, size_t n) {
    samples s(n, 0.0);
    random_stream r{0x4D0C'0006};
    double t = 0.01;
    for (int k = 0; k < 5; ++k) {
        double g = random_between(r, 0.35, 0.55);
        add_noise_hit(s, rate, r, t, random_between(r, 500, 1400), 1.5, 0.003, 0.025, g);
        add_thump(s, rate, t, 160, 120, 0.003, 0.03, 0.25 * g);
        t += random_between(r, 0.05, 0.08);
    }
    biquad swish;
    biquad_lowpass(swish, 1000, 0.7, rate);
    for (size_t i = 0; i < n; ++i) {
        double u = double(i) / rate;
        double level = 0.15 * smoothstep(0.0, 0.05, u) * (1 - smoothstep(0.3, 0.42, u));
        s[i] += level * biquad_run(swish, random_signed(r));
    }

    double thud = 0.40;
    add_thump(s, rate, thud, 118, 50, 0.004, 0.055, 0.9);
    biquad body;
    biquad_lowpass(body, 600, 0.7, rate);
    for (size_t i = size_t(thud * rate); i < n; ++i) {
        double u = double(i) / rate;
        s[i] += 0.9 * strike(u, thud, 0.004, 0.07) * biquad_run(body, random_signed(r));
    }
    add_noise_hit(s, rate, r, thud, 1500, 1.0, 0.01, 0.12, 0.15); // snow thrown up
    finish(s, rate, 0.003, 0.05, 0.85);
    return s;
}

// A throaty voiced sound with a gliding pitch through a dark vowel, for the gulp and the growls.
void add_throat(samples &s, double rate, random_stream &r, double start, double length,
                double pitch_from, double pitch_to, double formant, double attack, double gain) {
    biquad f1, f2, body;
    biquad_bandpass(f1, formant, 3, rate);
    biquad_bandpass(f2, 2.3 * formant, 4, rate);
    biquad_lowpass(body, 400, 0.7, rate);
    size_t first = size_t(start * rate);
    size_t last = std::min(s.size(), first + size_t(length * rate));
    double phase = 0;
    for (size_t i = first; i < last; ++i) {
        double u = (double(i) / rate - start) / length;
        double f0 = glide(pitch_from, pitch_to, u);
        phase += 2 * pi * f0 / rate;
        double source = harmonics(phase, f0, rate, 1.0) + 0.2 * random_signed(r);
        double level = smoothstep(0, attack, u) * (1 - smoothstep(0.55, 1.0, u));
        double x =
            biquad_run(f1, source) + 0.4 * biquad_run(f2, source) + 0.6 * biquad_run(body, source);
        s[i] += gain * level * x;
    }
}

// The monster catches the player: its jaws snap shut with a hard double clack, then a deep
// gulp (a quick rising bubble into a falling throat sound) and a contented low rumble.
samples make_catch(double rate, size_t n) {
    samples s(n, 0.0);
    random_stream r{0xCA7C'0007};
    for (double start : {0.01, 0.045}) {
        double g = start < 0.02 ? 1.0 : 0.45;
        add_noise_hit(s, rate, r, start, 3000, 0.6, 0.0005, 0.006, 1.0 * g);
        add_thump(s, rate, start, 1150, 1150, 0.0005, 0.018, 0.6 * g);
        add_thump(s, rate, start, 1900, 1900, 0.0005, 0.012, 0.4 * g);
        add_thump(s, rate, start, 220, 160, 0.001, 0.04, 0.4 * g);
    }

    // The gulp: a bubble that rises fast...
    double g0 = 0.42, phase = 0;
    for (size_t i = size_t(g0 * rate); i < size_t((g0 + 0.06) * rate); ++i) {
        double u = (double(i) / rate - g0) / 0.06;
        phase += 2 * pi * glide(180, 420, u) / rate;
        s[i] += 0.7 * std::sin(pi * u) * std::sin(phase);
    }
    // ...swallowed by a falling throat sound, ending in a little glottal click.
    add_throat(s, rate, r, 0.47, 0.33, 230, 95, 320, 0.06, 0.55);
    add_noise_hit(s, rate, r, 0.80, 400, 1.0, 0.001, 0.01, 0.3);

    // Contented rumble with a slow wobble.
    add_throat(s, rate, r, 0.98, 0.85, 78, 62, 260, 0.2, 0.18);
    finish(s, rate, 0.001, 0.1, 0.9);
    return s;
}

// A dog leaves a puddle: a trickle of tiny drops and bubbles over a faint hiss of liquid.
samples make_puddle(double rate, size_t n) {
    samples s(n, 0.0);
    random_stream r{0x9DD1'0008};
    double length = double(n) / rate;
    auto flow = [&](double t) {
        return smoothstep(0, 0.15, t) * (1 - smoothstep(length - 0.45, length - 0.05, t));
    };

    // Each drop rings at a pitch that rises as its bubble closes.
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / rate;
        if (random_unit(r) >= 70 / rate * flow(t)) continue;
        double f0 = glide(500, 1800, random_unit(r));
        double dur = random_between(r, 0.015, 0.04);
        double gain = random_between(r, 0.3, 1.0);
        double phase = 0;
        for (size_t j = i; j < std::min(n, i + size_t(dur * rate)); ++j) {
            double d = double(j - i) / rate;
            phase += 2 * pi * f0 * (1 + 0.9 * d / dur) / rate;
            double env = std::min(1.0, d / 0.001) * std::exp(-d / (dur / 3)) * (1 - d / dur);
            s[j] += 0.5 * gain * env * std::sin(phase);
        }
    }
    biquad hiss;
    biquad_bandpass(hiss, 2200, 0.8, rate);
    for (size_t i = 0; i < n; ++i)
        s[i] += 0.12 * flow(double(i) / rate) * biquad_run(hiss, random_signed(r));
    finish(s, rate, 0.01, 0.05, 0.6);
    return s;
}

// The monster sets off after the player: a long, low, rough growl. A harmonic-rich voice
// around 60 to 95 Hz, made rough by an irregular flutter near 28 Hz, goes through a vowel that
// opens and closes, with breath noise on top.
samples make_roar(double rate, size_t n) {
    samples s(n, 0.0);
    random_stream r{0x40A4'0009};
    double length = double(n) / rate;
    biquad f1, f2, f3, chest, breath;
    biquad_bandpass(f2, 1000, 4, rate);
    biquad_bandpass(f3, 2400, 5, rate);
    biquad_lowpass(chest, 400, 0.7, rate);
    biquad_bandpass(breath, 800, 0.7, rate);
    smoother drift = smoother_make(3, rate), rough = smoother_make(20, rate);
    double phase = 0, flutter_phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / rate;
        double shape = t < 0.6 ? smoothstep(0, 0.6, t) : 1 - 0.45 * smoothstep(0.6, length, t);
        double f0 = (62 + 33 * shape) * (1 + 2.0 * smoother_run(drift, random_signed(r)));
        phase += 2 * pi * f0 / rate;
        flutter_phase += 2 * pi * (28 + 60 * smoother_run(rough, random_signed(r))) / rate;
        double growl = 1 - 0.5 * (0.5 + 0.5 * std::sin(flutter_phase));

        biquad_bandpass(f1, 450 + 200 * shape, 3, rate);
        double source = harmonics(phase, f0, rate, 0.9);
        double voice = biquad_run(f1, source) + 0.5 * biquad_run(f2, source) +
                       0.2 * biquad_run(f3, source) + 0.7 * biquad_run(chest, source);
        double air = 0.8 * biquad_run(breath, random_signed(r));
        double level = smoothstep(0, 0.3, t) *
                       (1 + 0.15 * std::exp(-std::pow((t - 0.8) / 0.3, 2))) *
                       (1 - smoothstep(1.5, length, t) * 0.85);
        s[i] = level * growl * (voice + air);
    }
    finish(s, rate, 0.02, 0.15, 0.9);
    return s;
}

// ---- Output ------------------------------------------------------------------------------

void put_u16(std::string &out, unsigned v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void put_u32(std::string &out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// A canonical RIFF/WAVE image: "fmt " (PCM, mono, 8 bits) then "data", padded to an even
// length as RIFF chunks must be.
bool write_wave(const std::filesystem::path &path, unsigned rate, const samples &s) {
    uint32_t size = uint32_t(s.size());
    uint32_t pad = size & 1;
    std::string out;
    out += "RIFF";
    put_u32(out, 4 + (8 + 16) + (8 + size + pad));
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1);    // PCM
    put_u16(out, 1);    // mono
    put_u32(out, rate); // samples per second
    put_u32(out, rate); // bytes per second
    put_u16(out, 1);    // bytes per sample frame
    put_u16(out, 8);    // bits per sample
    out += "data";
    put_u32(out, size);
    for (double x : s)
        out += char(std::clamp(std::lround(128 + 127 * x), 1L, 255L));
    if (pad) out += char(128);

    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), std::streamsize(out.size()));
    return bool(file.flush());
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds DIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);

    // In sound-number order, 1 to 9. The sample count is the data size: one byte per sample.
    struct effect {
        const char *file;
        unsigned rate;
        samples wave;
    };
    const effect effects[] = {
        {"crash.wav", 11025, make_crash(11025, 8192)},
        {"take_off.wav", 11025, make_take_off(11025, 18432)},
        {"bark.wav", 11025, make_bark(11025, 3306)},
        {"landing.wav", 22050, make_landing(22050, 6640)},
        {"board_take_off.wav", 11025, make_board_take_off(11025, 8192)},
        {"knock_down.wav", 11025, make_knock_down(11025, 7560)},
        {"catch.wav", 11025, make_catch(11025, 20480)},
        {"puddle.wav", 11025, make_puddle(11025, 16544)},
        {"roar.wav", 11025, make_roar(11025, 26937)},
    };
    int status = 0;
    for (const effect &e : effects) {
        if (!write_wave(dir / e.file, e.rate, e.wave)) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", (dir / e.file).c_str());
            status = 1;
        }
    }
    return status;
}
