/*
 * Synthesises single notes and drum hits sample by sample and returns each in a new buffer,
 * keeping no state between calls. The held voices size their buffer from the envelope and the held
 * time, and the envelope shapes their level. The plucked string and the drums run for a set time,
 * die away by themselves and end in a short fade. Voices that use noise take a seed from the
 * caller, so repeated hits can be made to differ.
 */
#pragma once

// The music's instruments: each renders one note into a buffer of its own length.

#include "synth.hpp"

namespace soundgen {

// Soft pad: two slightly detuned band-limited saws with a rounded top, slow attack.
inline Buf pad(float freq, float held, float velocity) {
    const Adsr env{0.35f, 0.6f, 0.75f, 0.9f};
    Buf b = silence(env.length(held));
    float p1 = 0.f, p2 = 0.f;
    OnePoleLowpass lp(1400.f);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The two oscillators sit 0.6 % apart and beat slowly: at 440 Hz they run at 441.32 and
        // 438.68 Hz, 2.64 beats a second.
        p1 += kTau * freq * 1.003f / kRate;
        p2 += kTau * freq * 0.997f / kRate;
        const auto amp = [](int k) { return 1.f / (k * std::sqrt(static_cast<float>(k))); };
        const float s = harmonics(p1, freq, 10, amp) + harmonics(p2, freq, 10, amp);
        b[i] = lp(s) * 0.5f * velocity * env.at(t, held);
    }
    return b;
}

// Electric piano: a two-operator FM bell whose brightness fades as it rings.
inline Buf epiano(float freq, float held, float velocity) {
    const Adsr env{0.004f, 1.2f, 0.25f, 0.5f};
    Buf b = silence(env.length(held));
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The modulator shares the carrier's frequency, so the sidebands land on harmonics of the
        // note. The index falls from 1.8 at the start to about 0.79 after a quarter second and
        // settles at 0.2, nearly a plain sine.
        const float index = 1.6f * std::exp(-t * 4.f) + 0.2f;
        const float mod = std::sin(kTau * freq * t) * index;
        const float tine = 0.15f * std::sin(kTau * freq * 14.f * t) * std::exp(-t * 30.f);
        b[i] = (std::sin(kTau * freq * t + mod) + tine) * velocity * env.at(t, held);
    }
    return b;
}

// Bass: a sine with two overtones, plucked.
inline Buf bass(float freq, float held, float velocity) {
    const Adsr env{0.006f, 0.35f, 0.55f, 0.07f};
    Buf b = silence(env.length(held));
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float ph = kTau * freq * t;
        const float bright = 0.35f * std::exp(-t * 6.f);
        b[i] = (std::sin(ph) + (0.3f + bright) * std::sin(2.f * ph) + 0.12f * std::sin(3.f * ph)) *
               velocity * env.at(t, held);
    }
    return b;
}

// Plucked string (Karplus-Strong): a noise burst circulating through a damped delay line.
inline Buf pluck(float freq, float seconds, float velocity, std::uint32_t seed) {
    Buf b = silence(seconds);
    // The delay line has a whole number of cells, so the pitch is rounded to fit. The floor of 2
    // gives the averaging below two different cells.
    const int period = std::max(2, static_cast<int>(std::lround(kRate / freq)));
    Buf line(period);
    Noise n(seed);
    OnePoleLowpass soften(3000.f);
    for (float& s : line) s = soften(n.next());
    int at = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const int next = (at + 1) % period;
        const float out = line[at];
        // Averaging neighbours removes high frequencies faster than low ones, so the tone dulls as
        // it rings. The factor 0.996 applies once per period, so high notes die sooner: after a
        // second about 41 % is left at 220 Hz, 17 % at 440 Hz.
        line[at] = 0.5f * (line[at] + line[next]) * 0.996f;
        at = next;
        b[i] = out * velocity;
    }
    fadeEnds(b, 0.001f, 0.05f);
    return b;
}

// Lead: a rounded square (odd harmonics falling fast) with delayed vibrato.
inline Buf lead(float freq, float held, float velocity, float brightness = 1.f) {
    const Adsr env{0.02f, 0.2f, 0.8f, 0.18f};
    Buf b = silence(env.length(held));
    float phase = 0.f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Vibrato waits 0.2 s, then grows to its full 0.6 % by about 0.53 s. It bends the
        // frequency that is summed into `phase`; scaling `freq * t` instead would make the swing
        // grow with time.
        const float vib =
            1.f + 0.006f * std::min(1.f, std::max(0.f, t - 0.2f) * 3.f) * std::sin(kTau * 5.2f * t);
        phase += kTau * freq * vib / kRate;
        const float s = harmonics(phase, freq, 9, [&](int k) {
            return k % 2 ? 1.f / (k * k) * (k == 1 ? 1.f : brightness) : 0.08f / k;
        });
        b[i] = s * velocity * env.at(t, held);
    }
    return b;
}

// Soft flute: a sine with a little breath noise and vibrato.
inline Buf flute(float freq, float held, float velocity, std::uint32_t seed) {
    const Adsr env{0.06f, 0.2f, 0.85f, 0.25f};
    Buf b = silence(env.length(held));
    Noise n(seed);
    Biquad breath = Biquad::bandpass(freq * 2.f, 3.f);
    float phase = 0.f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float vib = 1.f + 0.005f * std::min(1.f, t * 2.f) * std::sin(kTau * 4.8f * t);
        phase += kTau * freq * vib / kRate;
        const float s = std::sin(phase) + 0.18f * std::sin(2.f * phase) +
                        0.08f * std::sin(3.f * phase) + 0.25f * breath(n.next());
        b[i] = s * velocity * env.at(t, held);
    }
    return b;
}

inline Buf kick(float velocity) {
    Buf b = silence(0.35f);
    float phase = 0.f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The pitch drops from 158 Hz towards 48 Hz and is about 75 Hz after 0.05 s. Summing the
        // phase keeps the wave continuous during the sweep.
        const float f = 48.f + 110.f * std::exp(-t * 28.f);
        phase += kTau * f / kRate;
        b[i] = std::sin(phase) * std::exp(-t * 9.f) * velocity;
    }
    fadeEnds(b, 0.0005f, 0.02f);
    return b;
}

// `decay` is a rate per second, so a larger value gives a shorter hit; it acts on the noise, not
// on the 185 Hz tone.
inline Buf snare(float velocity, std::uint32_t seed, float decay = 22.f) {
    Buf b = silence(0.25f);
    Noise n(seed);
    Biquad body = Biquad::bandpass(1900.f, 0.9f);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float tone = std::sin(kTau * 185.f * t) * std::exp(-t * 35.f) * 0.5f;
        b[i] = (body(n.next()) * 1.6f * std::exp(-t * decay) + tone) * velocity;
    }
    fadeEnds(b, 0.0005f, 0.02f);
    return b;
}

inline Buf hat(float velocity, std::uint32_t seed, float decay = 60.f) {
    Buf b = silence(0.12f);
    Noise n(seed);
    OnePoleLowpass lp(6000.f);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float x = n.next();
        // Subtracting the low-passed signal leaves the highs. Both terms must use the same noise
        // sample, hence `x`.
        b[i] = (x - lp(x)) * std::exp(-t * decay) * velocity;
    }
    fadeEnds(b, 0.0005f, 0.01f);
    return b;
}

}  // namespace soundgen
