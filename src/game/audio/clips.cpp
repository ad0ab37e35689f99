#include "game/audio/clips.hpp"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace lumi::clips {

namespace {
constexpr int kRate = 22050;
constexpr float kTau = 2.f * std::numbers::pi_v<float>;

struct Tone {
    float start;     // s
    float duration;  // s
    float freqFrom;  // Hz
    float freqTo;    // Hz
    float volume;
    float noise = 0.f;  // share of noise in the tone
    bool square = false;
};

std::shared_ptr<AudioClip> synth(std::string_view clipName, float length, std::vector<Tone> tones) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(clipName);
    clip->sampleRate = kRate;
    clip->samples.assign(static_cast<std::size_t>(length * kRate), 0.f);
    std::minstd_rand noise(7);
    std::uniform_real_distribution<float> white(-1.f, 1.f);
    for (const Tone& t : tones) {
        const int from = static_cast<int>(t.start * kRate);
        const int count = static_cast<int>(t.duration * kRate);
        float phase = 0.f;
        for (int i = 0; i < count && from + i < static_cast<int>(clip->samples.size()); ++i) {
            const float u = static_cast<float>(i) / count;
            const float freq = t.freqFrom + (t.freqTo - t.freqFrom) * u;
            phase += kTau * freq / kRate;
            float wave = t.square ? (std::sin(phase) > 0.f ? 0.6f : -0.6f) : std::sin(phase);
            wave = wave * (1.f - t.noise) + white(noise) * t.noise;
            // A short attack and an exponential release keep the effects free of clicks.
            const float attack = std::min(1.f, i / (0.004f * kRate));
            const float release = std::exp(-4.f * u);
            clip->samples[from + i] += wave * t.volume * attack * release;
        }
    }
    return clip;
}
}  // namespace

std::string_view name(Effect effect) {
    switch (effect) {
        case Effect::Click:
            return "click";
        case Effect::Coin:
            return "coin";
        case Effect::TyreSqueal:
            return "tyre";
        case Effect::Confirm:
            return "confirm";
        case Effect::SunroofMotor:
            return "sunroof";
        case Effect::IgnitionKey:
            return "key";
        case Effect::Horn:
            return "horn";
        case Effect::FailSting:
            return "fail_initial";
        case Effect::FailPanel:
            return "fail_second";
        case Effect::CompleteSting:
            return "complete_initial";
        case Effect::CompletePanel:
            return "complete_second";
        case Effect::Back:
            return "back";
        case Effect::CarSelect:
            return "carselect";
        case Effect::Collision:
            return "collision";
    }
    return "?";
}

std::shared_ptr<AudioClip> make(Effect effect) {
    const auto n = name(effect);
    switch (effect) {
        case Effect::Click:
            return synth(n, 0.06f, {{0.f, 0.05f, 1800.f, 1200.f, 0.5f}});
        case Effect::Coin:
            return synth(
                n, 0.35f,
                {{0.f, 0.08f, 988.f, 988.f, 0.45f}, {0.07f, 0.25f, 1319.f, 1319.f, 0.45f}});
        case Effect::TyreSqueal:
            return synth(n, 0.45f, {{0.f, 0.45f, 2400.f, 1900.f, 0.35f, 0.55f}});
        case Effect::Confirm:
            return synth(n, 0.3f,
                         {{0.f, 0.12f, 660.f, 660.f, 0.4f}, {0.1f, 0.2f, 990.f, 990.f, 0.4f}});
        case Effect::SunroofMotor:
            return synth(n, 0.25f, {{0.f, 0.25f, 140.f, 160.f, 0.3f, 0.3f, true}});
        case Effect::IgnitionKey:
            return synth(n, 0.5f,
                         {{0.f, 0.05f, 3000.f, 2500.f, 0.3f, 0.5f},
                          {0.08f, 0.4f, 70.f, 120.f, 0.5f, 0.4f, true}});
        case Effect::Horn:
            return synth(n, 0.5f,
                         {{0.f, 0.5f, 420.f, 420.f, 0.3f, 0.f, true},
                          {0.f, 0.5f, 530.f, 530.f, 0.25f, 0.f, true}});
        case Effect::FailSting:
            return synth(n, 0.6f, {{0.f, 0.6f, 400.f, 150.f, 0.5f, 0.f, true}});
        case Effect::FailPanel:
            return synth(n, 0.8f,
                         {{0.f, 0.3f, 392.f, 392.f, 0.4f}, {0.3f, 0.5f, 311.f, 311.f, 0.4f}});
        case Effect::CompleteSting:
            return synth(n, 0.6f,
                         {{0.f, 0.15f, 523.f, 523.f, 0.4f},
                          {0.15f, 0.15f, 659.f, 659.f, 0.4f},
                          {0.3f, 0.3f, 784.f, 784.f, 0.4f}});
        case Effect::CompletePanel:
            return synth(n, 0.9f,
                         {{0.f, 0.9f, 523.f, 523.f, 0.25f},
                          {0.f, 0.9f, 659.f, 659.f, 0.25f},
                          {0.f, 0.9f, 784.f, 784.f, 0.25f}});
        case Effect::Back:
            return synth(n, 0.12f, {{0.f, 0.12f, 900.f, 500.f, 0.4f}});
        case Effect::CarSelect:
            return synth(n, 0.3f, {{0.f, 0.3f, 300.f, 900.f, 0.35f}});
        case Effect::Collision:
            return synth(n, 0.4f, {{0.f, 0.4f, 120.f, 60.f, 0.7f, 0.7f}});
    }
    return nullptr;
}

}  // namespace lumi::clips
