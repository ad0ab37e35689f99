#pragma once

// Small building blocks for the sound generator: oscillators, envelopes, filters, a reverb
// and a buffer that notes are laid into. Everything is deterministic: the same build writes
// the same files.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace soundgen {

constexpr int kRate = 22050;
constexpr float kTau = 2.f * std::numbers::pi_v<float>;
constexpr float kNyquist = kRate / 2.f;

using Buf = std::vector<float>;

inline Buf silence(float seconds) {
    return Buf(static_cast<std::size_t>(seconds * kRate), 0.f);
}
inline int samplesOf(float seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}
inline float midiHz(float midi) {
    return 440.f * std::pow(2.f, (midi - 69.f) / 12.f);
}

// A small linear congruential generator; white noise in [-1, 1].
struct Noise {
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed * 2654435761u + 1u) {}
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.f - 1.f;
    }
    float uniform() { return 0.5f * (next() + 1.f); }
};

// Adds `src` into `dst` from sample `at`; with `wrap`, what runs past the end comes back at
// the start, so a loop's tails join its beginning.
inline void mixInto(Buf& dst, const Buf& src, int at, float gain = 1.f, bool wrap = false) {
    const int n = static_cast<int>(dst.size());
    for (int i = 0; i < static_cast<int>(src.size()); ++i) {
        int j = at + i;
        if (wrap) {
            j %= n;
            if (j < 0) j += n;
        } else if (j < 0 || j >= n) {
            continue;
        }
        dst[j] += src[i] * gain;
    }
}

inline float peak(const Buf& b) {
    float p = 0.f;
    for (float s : b) p = std::max(p, std::abs(s));
    return p;
}

inline void normalise(Buf& b, float target) {
    const float p = peak(b);
    if (p <= 0.f) return;
    for (float& s : b) s *= target / p;
}

// Sum of harmonics k·f with amplitude amp(k), only those below Nyquist: band-limited and
// free of the aliasing a naive saw would have at this rate.
template <typename Amp>
float harmonics(float phase, float freq, int maxHarmonic, Amp amp) {
    float s = 0.f;
    const int top = std::min(maxHarmonic, static_cast<int>(kNyquist / std::max(freq, 1.f)));
    for (int k = 1; k <= top; ++k) s += amp(k) * std::sin(phase * k);
    return s;
}

// Attack, decay to sustain, release after `held` seconds.
struct Adsr {
    float attack = 0.01f, decay = 0.1f, sustain = 0.7f, release = 0.1f;
    float at(float t, float held) const {
        auto level = [&](float u) {
            if (u < attack) return u / attack;
            if (u < attack + decay) return 1.f - (1.f - sustain) * (u - attack) / decay;
            return sustain;
        };
        if (t < held) return level(t);
        const float r = t - held;
        return r < release ? level(held) * (1.f - r / release) : 0.f;
    }
    float length(float held) const { return held + release; }
};

struct OnePoleLowpass {
    float a = 0.f, y = 0.f;
    explicit OnePoleLowpass(float cutoff) { setCutoff(cutoff); }
    void setCutoff(float cutoff) { a = 1.f - std::exp(-kTau * cutoff / kRate); }
    float operator()(float x) { return y += a * (x - y); }
};

// RBJ biquad: band-pass (constant peak gain) or low-pass.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    static Biquad bandpass(float freq, float q) {
        Biquad f;
        f.tuneBandpass(freq, q);
        return f;
    }
    // Moves the band and keeps the filter's state, for sweeps.
    void tuneBandpass(float freq, float q) {
        const float w = kTau * freq / kRate, alpha = std::sin(w) / (2.f * q), a0 = 1.f + alpha;
        b0 = alpha / a0;
        b1 = 0.f;
        b2 = -alpha / a0;
        a1 = -2.f * std::cos(w) / a0;
        a2 = (1.f - alpha) / a0;
    }
    static Biquad lowpass(float freq, float q) {
        Biquad f;
        const float w = kTau * freq / kRate, alpha = std::sin(w) / (2.f * q), a0 = 1.f + alpha;
        const float c = std::cos(w);
        f.b0 = (1.f - c) / 2.f / a0;
        f.b1 = (1.f - c) / a0;
        f.b2 = f.b0;
        f.a1 = -2.f * c / a0;
        f.a2 = (1.f - alpha) / a0;
        return f;
    }
    float operator()(float x) {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// A small room: four damped combs into two all-passes. Run over a loop twice so the tail
// of its end rings into its start.
inline void reverb(Buf& b, float wet, float feedback = 0.8f, bool loop = false) {
    const int combLen[4] = {558, 594, 638, 678};
    const int apLen[2] = {278, 220};
    std::vector<Buf> comb(4);
    for (int i = 0; i < 4; ++i) comb[i].assign(combLen[i], 0.f);
    Buf ap[2] = {Buf(apLen[0], 0.f), Buf(apLen[1], 0.f)};
    int ci[4] = {}, ai[2] = {};
    float damp[4] = {};
    Buf out(b.size());
    const int passes = loop ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t n = 0; n < b.size(); ++n) {
            const float x = b[n] * 0.25f;
            float s = 0.f;
            for (int i = 0; i < 4; ++i) {
                const float y = comb[i][ci[i]];
                damp[i] = y * 0.6f + damp[i] * 0.4f;
                comb[i][ci[i]] = x + damp[i] * feedback;
                ci[i] = (ci[i] + 1) % combLen[i];
                s += y;
            }
            for (int i = 0; i < 2; ++i) {
                const float d = ap[i][ai[i]];
                const float y = -s + d;
                ap[i][ai[i]] = s + d * 0.5f;
                ai[i] = (ai[i] + 1) % apLen[i];
                s = y;
            }
            out[n] = s;
        }
    }
    for (std::size_t n = 0; n < b.size(); ++n) b[n] += wet * out[n];
}

// Short fades at both ends, so a one-shot neither starts nor stops with a click.
inline void fadeEnds(Buf& b, float inSeconds = 0.002f, float outSeconds = 0.01f) {
    const int in = std::min<int>(samplesOf(inSeconds), static_cast<int>(b.size()));
    const int out = std::min<int>(samplesOf(outSeconds), static_cast<int>(b.size()));
    for (int i = 0; i < in; ++i) b[i] *= static_cast<float>(i) / in;
    for (int i = 0; i < out; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / out;
}

}  // namespace soundgen
