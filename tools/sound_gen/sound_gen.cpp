// Writes every sound of the game, from code: the one-shot effects, the two music tracks, the
// loops and the car's own sounds. `sound_gen DIR` (assets/sounds) rewrites them all; edit a
// recipe below and run it again to change one. Mono 16-bit WAV at 22.05 kHz.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/wav_file.hpp"
#include "music.hpp"

namespace soundgen {
namespace {

// One-shots peak here, the music at 0.3 (music.hpp): the effects sit above the music, and
// a few of them at once over the music still leave headroom.
constexpr float kEffectPeak = 0.5f;
constexpr float kLoopPeak = 0.4f;

// A tone with an exponential decay, at a fixed or gliding frequency.
Buf tone(float seconds, float from, float to, float decay, float (*wave)(float) = nullptr) {
    Buf b = silence(seconds);
    float phase = 0.f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float u = static_cast<float>(i) / b.size();
        const float t = static_cast<float>(i) / kRate;
        phase += kTau * (from + (to - from) * u) / kRate;
        b[i] = (wave ? wave(phase) : std::sin(phase)) * std::exp(-t * decay);
    }
    fadeEnds(b, 0.002f, 0.005f);
    return b;
}

float squarish(float phase) {
    return harmonics(phase, 1.f, 7, [](int k) { return k % 2 ? 1.f / k : 0.f; });
}

Buf noiseBurst(float seconds, float decay, Biquad filter, std::uint32_t seed) {
    Buf b = silence(seconds);
    Noise n(seed);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = filter(n.next()) * std::exp(-static_cast<float>(i) / kRate * decay);
    return b;
}

Buf finish(Buf b, float target = kEffectPeak) {
    fadeEnds(b);
    normalise(b, target);
    return b;
}

// --- one-shots ---------------------------------------------------------------------------

// A crisp UI click: a tick of bright noise over a very short high blip.
Buf click() {
    Buf b = silence(0.06f);
    mixInto(b, noiseBurst(0.01f, 600.f, Biquad::bandpass(4500.f, 1.2f), 1), 0, 1.2f);
    mixInto(b, tone(0.04f, 2600.f, 2200.f, 140.f), 0, 0.7f);
    return finish(b);
}

// The countdown's tick in its last seconds: a dry wooden knock, lower and rounder than the
// click, so the clock is told apart from a button: a short low-mid body under a damped
// click of band-passed noise.
Buf clockTick() {
    Buf b = silence(0.09f);
    mixInto(b, noiseBurst(0.015f, 380.f, Biquad::bandpass(1800.f, 2.f), 7), 0, 0.9f);
    mixInto(b, tone(0.08f, 1050.f, 900.f, 70.f), 0, 0.8f);
    mixInto(b, tone(0.08f, 520.f, 480.f, 55.f), 0, 0.5f);
    return finish(b);
}

// A coin: two bright square notes, B5 then E6.
Buf coin() {
    Buf b = silence(0.45f);
    mixInto(b, tone(0.09f, 988.f, 988.f, 8.f, squarish), 0, 0.6f);
    mixInto(b, tone(0.36f, 1319.f, 1319.f, 9.f, squarish), samplesOf(0.08f), 0.6f);
    return finish(b);
}

// A short tyre squeak: a wobbling high tone inside filtered noise.
Buf tyre() {
    Buf b = silence(0.38f);
    Noise n(3);
    Biquad band = Biquad::bandpass(2300.f, 3.f);
    float phase = 0.f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float env = std::min(1.f, t / 0.03f) * std::exp(-t * 6.f);
        phase += kTau * (1750.f + 120.f * std::sin(kTau * 11.f * t) - 300.f * t) / kRate;
        b[i] =
            (0.6f * std::sin(phase) + 0.25f * std::sin(2.f * phase) + 0.9f * band(n.next())) * env;
    }
    return finish(b, 0.45f);
}

// Confirm: two bell notes rising a fifth.
Buf confirm() {
    Buf b = silence(0.55f);
    mixInto(b, epiano(midiHz(76), 0.12f, 1.f), 0, 0.6f);
    mixInto(b, epiano(midiHz(83), 0.3f, 1.f), samplesOf(0.1f), 0.7f);
    return finish(b);
}

// A brief burst of the sunroof motor; played every frame while the roof slides, so it is
// short and joins itself.
Buf sunroofBurst() {
    Buf b = silence(0.035f);
    Noise n(5);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float ph = kTau * 120.f * t;
        b[i] = 0.6f * squarish(ph) * 0.5f + 0.2f * std::sin(kTau * 960.f * t) + 0.1f * n.next();
    }
    fadeEnds(b, 0.008f, 0.008f);
    normalise(b, 0.3f);
    return b;
}

// Engine cylinders: a firing pulse train at `firing` Hz, band-limited, with some roughness.
float engineWave(float t, float firing, Noise& n, OnePoleLowpass& rough) {
    const float ph = kTau * firing * t;
    const float pulses = harmonics(ph, firing, 14, [](int k) { return 1.f / (0.6f + k * 0.5f); });
    const float sub = 0.35f * std::sin(ph * 0.5f);  // uneven firing
    return 0.55f * pulses * 0.35f + sub + 0.5f * rough(n.next());
}

// The key turning, the starter cranking and the engine catching to idle.
Buf key() {
    Buf b = silence(1.9f);
    // Two metallic ticks of the key in the lock.
    for (float at : {0.f, 0.13f}) {
        Buf tick = noiseBurst(0.03f, 220.f, Biquad::bandpass(3800.f, 4.f), 11 + int(at * 100));
        mixInto(tick, tone(0.03f, 5200.f, 5200.f, 180.f), 0, 0.3f);
        mixInto(b, tick, samplesOf(at), 0.5f);
    }
    // Starter motor: a whirr pulsing with each compression stroke.
    Noise n(12);
    OnePoleLowpass rough(500.f);
    float starter = 0.f;
    for (int i = samplesOf(0.22f); i < samplesOf(0.95f); ++i) {
        const float t = static_cast<float>(i) / kRate - 0.22f;
        starter += kTau * 210.f / kRate;
        const float pulse = 0.55f + 0.45f * std::sin(kTau * 9.f * t);
        const float env = std::min(1.f, t / 0.05f);
        b[i] += (0.35f * squarish(starter) + 0.4f * rough(n.next())) * pulse * env * 0.6f;
    }
    // The engine catches: a surge of revs that settles to idle.
    OnePoleLowpass rough2(400.f);
    float phase = 0.f;
    for (int i = samplesOf(0.85f); i < static_cast<int>(b.size()); ++i) {
        const float t = static_cast<float>(i) / kRate - 0.85f;
        const float rev = 30.f + 40.f * std::exp(-std::pow(t - 0.25f, 2.f) / 0.03f);
        phase += rev / kRate;
        const float env = std::min(1.f, t / 0.06f) * (t > 0.7f ? std::exp(-(t - 0.7f) * 3.f) : 1.f);
        b[i] += engineWave(phase, 1.f, n, rough2) * env * 0.8f;
    }
    return finish(b);
}

// A two-tone car horn: two reedy tones a major third apart (F#4 and A#4).
Buf horn() {
    Buf b = silence(0.65f);
    Biquad body = Biquad::lowpass(2200.f, 0.8f);
    float p1 = 0.f, p2 = 0.f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        p1 += kTau * 370.f / kRate;
        p2 += kTau * 466.f / kRate;
        const auto reed = [](int k) { return 1.f / k; };
        const float env = std::min(1.f, t / 0.015f);
        b[i] = body(harmonics(p1, 370.f, 20, reed) + harmonics(p2, 466.f, 20, reed)) * env;
    }
    return finish(b);
}

// Fail, at once: a thud and a falling buzz.
Buf failInitial() {
    Buf b = silence(0.8f);
    mixInto(b, noiseBurst(0.2f, 25.f, Biquad::lowpass(600.f, 0.7f), 21), 0, 1.5f);
    mixInto(b, tone(0.7f, 330.f, 110.f, 3.5f, squarish), samplesOf(0.05f), 0.5f);
    return finish(b);
}

// Fail, the panel: a falling four-note phrase, the last one wobbling.
Buf failSecond() {
    Buf b = silence(1.9f);
    const int notes[4] = {67, 66, 65, 64};
    for (int i = 0; i < 4; ++i) {
        const float held = i < 3 ? 0.26f : 0.8f;
        Buf n = lead(midiHz(notes[i]), held, 1.f, 1.4f);
        if (i == 3)
            for (std::size_t k = 0; k < n.size(); ++k)
                n[k] *= 0.8f + 0.2f * std::sin(kTau * 6.f * k / kRate);
        mixInto(b, n, samplesOf(i * 0.3f), 0.6f);
    }
    reverb(b, 0.25f);
    return finish(b);
}

// Completed, at once: a quick bright arpeggio with a sparkle.
Buf completeInitial() {
    Buf b = silence(0.9f);
    const int notes[4] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        mixInto(b, epiano(midiHz(notes[i]), 0.1f + (i == 3) * 0.3f, 1.f), samplesOf(i * 0.07f),
                0.5f);
    Noise n(31);
    for (int i = 0; i < 5; ++i)
        mixInto(b, tone(0.15f, 2637.f + 400.f * n.uniform(), 3000.f, 25.f),
                samplesOf(0.3f + 0.06f * i), 0.15f);
    reverb(b, 0.2f);
    return finish(b);
}

// Completed, the panel: a short brass fanfare, G4 C5 E5 then a held C major chord.
Buf completeSecond() {
    Buf b = silence(2.f);
    const auto brass = [](float freq, float held) {
        const Adsr env{0.03f, 0.15f, 0.8f, 0.2f};
        Buf n = silence(env.length(held));
        OnePoleLowpass lp(600.f);
        float phase = 0.f;
        for (std::size_t i = 0; i < n.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            lp.setCutoff(700.f + 2500.f * std::exp(-t * 5.f) * std::min(1.f, t / 0.03f));
            phase += kTau * freq / kRate;
            n[i] = lp(harmonics(phase, freq, 16, [](int k) { return 1.f / k; })) * env.at(t, held);
        }
        return n;
    };
    const float beat = 0.14f;
    mixInto(b, brass(midiHz(67), beat * 0.8f), 0, 0.5f);
    mixInto(b, brass(midiHz(72), beat * 0.8f), samplesOf(beat), 0.5f);
    mixInto(b, brass(midiHz(76), beat * 0.8f), samplesOf(2 * beat), 0.5f);
    for (int n : {60, 67, 72, 76, 79})
        mixInto(b, brass(midiHz(n), 1.1f), samplesOf(3 * beat), 0.35f);
    mixInto(b, snare(1.f, 41), samplesOf(3 * beat), 0.3f);
    reverb(b, 0.3f);
    return finish(b);
}

// Back: a falling two-note blip.
Buf back() {
    Buf b = silence(0.16f);
    mixInto(b, tone(0.06f, 1100.f, 1100.f, 30.f), 0, 0.6f);
    mixInto(b, tone(0.09f, 740.f, 740.f, 30.f), samplesOf(0.06f), 0.6f);
    return finish(b);
}

// Car select: a rising whoosh with a tone under it.
Buf carSelect() {
    Buf b = silence(0.4f);
    Noise n(51);
    Biquad moving = Biquad::bandpass(600.f, 5.f);
    float phase = 0.f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float u = static_cast<float>(i) / b.size();
        moving.tuneBandpass(600.f + 3000.f * u, 5.f);
        phase += kTau * (300.f + 600.f * u) / kRate;
        const float env = std::sin(std::numbers::pi_v<float> * u);
        b[i] = (2.5f * moving(n.next()) + 0.3f * std::sin(phase)) * env;
    }
    return finish(b, 0.4f);
}

// Collision: a low thump, a crunch of noise and ringing metal.
Buf collision() {
    Buf b = silence(0.7f);
    mixInto(b, tone(0.3f, 120.f, 45.f, 12.f), 0, 1.f);
    mixInto(b, noiseBurst(0.35f, 14.f, Biquad::bandpass(900.f, 0.7f), 61), 0, 1.2f);
    for (float f : {523.f, 1187.f, 1893.f})
        mixInto(b, tone(0.6f, f, f * 0.99f, 7.f), samplesOf(0.01f), 0.12f);
    return finish(b);
}

// --- loops: seamless, every tone a whole number of periods over the loop -----------------

// Gear loop, while the lever is in reverse: a soft reversing chime, 880 Hz, every 0.8 s.
Buf gearLoop() {
    Buf b = silence(0.8f);
    Buf chime = tone(0.3f, 880.f, 880.f, 6.f);
    mixInto(chime, tone(0.3f, 1760.f, 1760.f, 12.f), 0, 0.2f);
    fadeEnds(chime, 0.005f, 0.03f);
    mixInto(b, chime, 0, 1.f, true);
    normalise(b, kLoopPeak);
    return b;
}

// Sunroof motor: a buzzing motor with a gear whine, a slight 8 Hz flutter.
Buf sunroofLoop() {
    Buf b = silence(1.f);
    Noise n(71);
    Biquad brush = Biquad::bandpass(2500.f, 1.5f);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float flutter = 0.85f + 0.15f * std::sin(kTau * 8.f * t);
        b[i] = (0.5f * squarish(kTau * 120.f * t) + 0.15f * std::sin(kTau * 960.f * t) +
                0.2f * brush(n.next())) *
               flutter;
    }
    normalise(b, kLoopPeak * 0.8f);
    return b;
}

// Coins being counted: a quick run of pings, six in 0.6 s, alternating two notes.
Buf coinsLoop() {
    Buf b = silence(0.6f);
    for (int i = 0; i < 6; ++i) {
        Buf ping = tone(0.12f, i % 2 ? 2637.f : 2093.f, i % 2 ? 2637.f : 2093.f, 35.f, squarish);
        fadeEnds(ping, 0.001f, 0.01f);
        mixInto(b, ping, samplesOf(i * 0.1f), 1.f, true);
    }
    normalise(b, kLoopPeak);
    return b;
}

// --- the car's own sounds ----------------------------------------------------------------

// Engine at 1500 rpm (50 Hz firing), 0.4 s: 20 firing periods and 10 of the half-order, so it
// loops cleanly; the game pitches it with the engine speed.
Buf engineLoop() {
    Buf b = silence(0.4f);
    Noise n(81);
    OnePoleLowpass rough(450.f);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = engineWave(static_cast<float>(i) / kRate, 50.f, n, rough);
    normalise(b, kLoopPeak);
    return b;
}

// Tyre screech: a squealing tone with a 3 Hz wobble inside narrow noise, 1 s.
Buf screechLoop() {
    Buf b = silence(1.f);
    Noise n(91);
    Biquad band = Biquad::bandpass(2600.f, 5.f);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float ph = kTau * (1300.f * t + 40.f / (kTau * 3.f) * -std::cos(kTau * 3.f * t));
        b[i] = 0.5f * std::sin(ph) + 0.2f * std::sin(2.f * ph) + 1.1f * band(n.next());
    }
    normalise(b, kLoopPeak);
    return b;
}

// Parking sensor: one short beep, and the steady tone it becomes when very close.
Buf parkBeep() {
    Buf b = tone(0.07f, 2000.f, 2000.f, 0.f);
    fadeEnds(b, 0.003f, 0.006f);
    normalise(b, 0.35f);
    return b;
}

Buf parkTone() {
    Buf b = tone(0.5f, 2000.f, 2000.f, 0.f);
    normalise(b, 0.35f);
    return b;
}

}  // namespace
}  // namespace soundgen

int main(int argc, char** argv) {
    using namespace soundgen;
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_gen OUTPUT_DIR   (assets/sounds)\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::pair<const char*, std::function<Buf()>> sounds[] = {
        {"click", click},
        {"clock_tick", clockTick},
        {"coin", coin},
        {"tyre", tyre},
        {"confirm", confirm},
        {"sunroof", sunroofBurst},
        {"key", key},
        {"horn", horn},
        {"fail_initial", failInitial},
        {"fail_second", failSecond},
        {"complete_initial", completeInitial},
        {"complete_second", completeSecond},
        {"back", back},
        {"carselect", carSelect},
        {"collision", collision},
        {"music_menu", menuMusic},
        {"music_level", levelMusic},
        {"loop_gear", gearLoop},
        {"loop_sunroof", sunroofLoop},
        {"loop_coins", coinsLoop},
        {"engine", engineLoop},
        {"screech", screechLoop},
        {"park_beep", parkBeep},
        {"park_tone", parkTone},
    };
    for (const auto& [name, make] : sounds) {
        const Buf b = make();
        std::string why;
        const auto file = dir / (std::string(name) + ".wav");
        if (!lumi::writeWav(file, b, kRate, &why)) {
            std::fprintf(stderr, "sound_gen: %s\n", why.c_str());
            return 1;
        }
        std::printf("%-18s %6.2f s  peak %.2f\n", name, static_cast<float>(b.size()) / kRate,
                    peak(b));
    }
    return 0;
}
