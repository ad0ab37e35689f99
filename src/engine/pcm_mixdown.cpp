#include "engine/pcm_mixdown.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lumi {

void PcmMixdown::sync(const Mixer& mixer, bool pitchedOnly) {
    std::vector<Playing> next;
    next.reserve(mixer.voices().size());
    for (const Voice& v : mixer.voices()) {
        if (!v.clip || v.clip->frames() == 0 || (pitchedOnly && !v.pitched)) continue;
        auto it = std::find_if(voices_.begin(), voices_.end(),
                               [&](const Playing& p) { return p.id == v.id; });
        Playing p = it != voices_.end() ? std::move(*it) : Playing{v.id, v.clip};
        const float volume = std::max(0.f, v.volume * mixer.masterVolume);
        if (it == voices_.end()) p.current = volume;  // a new sound starts at its volume
        p.volume = volume;
        p.pitch = std::max(0.f, v.pitch);
        p.loop = v.loop;
        p.paused = v.paused;
        next.push_back(std::move(p));
    }
    voices_ = std::move(next);
}

namespace {

float level(float s) {
    return s;
}
float level(std::int16_t s) {
    return static_cast<float>(s) / 32768.f;
}

// Adds a voice's samples to `out` from `cursor` on, `step` clip samples per output sample,
// its gain gliding by `glide` each; false when a sound that does not loop ran out.
template <typename Sample>
bool mixVoice(std::span<const Sample> s, bool loop, double step, float gain, float glide,
              double& cursor, std::span<float> out) {
    const double length = static_cast<double>(s.size());
    for (float& o : out) {
        if (cursor >= length) {
            if (!loop) return false;
            cursor = std::fmod(cursor, length);
        }
        const auto at = static_cast<std::size_t>(cursor);
        const float frac = static_cast<float>(cursor - static_cast<double>(at));
        const std::size_t after = at + 1 < s.size() ? at + 1 : (loop ? 0 : at);
        const float here = level(s[at]);
        o += (here + (level(s[after]) - here) * frac) * gain;
        gain += glide;
        cursor += step;
    }
    return true;
}

}  // namespace

void PcmMixdown::render(std::span<float> out) {
    const std::size_t n = out.size();
    if (n == 0) return;
    for (Playing& p : voices_) {
        if (p.paused || p.done) continue;
        const AudioClip& clip = *p.clip;
        const double step = static_cast<double>(clip.sampleRate) / rate_ * p.pitch;
        const float glide = (p.volume - p.current) / static_cast<float>(n);
        const bool more =
            clip.pcm16.empty()
                ? mixVoice<float>(clip.samples, p.loop, step, p.current, glide, p.cursor, out)
                : mixVoice<std::int16_t>(clip.pcm16, p.loop, step, p.current, glide, p.cursor, out);
        // A finished one is kept until the mixer lets it go, so it never restarts.
        if (!more) p.done = true;
        p.current = p.volume;
    }
}

void PcmMixdown::softLimit(std::span<float> mixed) {
    constexpr float kKnee = 0.8f, kRoom = 1.f - kKnee;
    for (float& s : mixed) {
        const float a = std::abs(s);
        if (a > kKnee) s = std::copysign(kKnee + kRoom * std::tanh((a - kKnee) / kRoom), s);
    }
}

}  // namespace lumi
