#include "engine/pcm_mixdown.hpp"

#include <algorithm>
#include <cmath>

namespace lumi {

void PcmMixdown::sync(const Mixer& mixer, bool pitchedOnly) {
    std::vector<Playing> next;
    next.reserve(mixer.voices().size());
    for (const Voice& v : mixer.voices()) {
        if (!v.clip || v.clip->samples.empty() || (pitchedOnly && !v.pitched)) continue;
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

void PcmMixdown::render(std::span<float> out) {
    const std::size_t n = out.size();
    if (n == 0) return;
    for (Playing& p : voices_) {
        if (p.paused || p.done) continue;
        const auto& s = p.clip->samples;
        const double length = static_cast<double>(s.size());
        const double step = static_cast<double>(p.clip->sampleRate) / rate_ * p.pitch;
        const float glide = (p.volume - p.current) / static_cast<float>(n);
        float gain = p.current;
        for (std::size_t i = 0; i < n; ++i) {
            if (p.cursor >= length) {
                if (!p.loop) {
                    p.done = true;  // kept until the mixer lets it go, so it never restarts
                    break;
                }
                p.cursor = std::fmod(p.cursor, length);
            }
            const auto at = static_cast<std::size_t>(p.cursor);
            const float frac = static_cast<float>(p.cursor - static_cast<double>(at));
            const std::size_t after = at + 1 < s.size() ? at + 1 : (p.loop ? 0 : at);
            out[i] += (s[at] + (s[after] - s[at]) * frac) * gain;
            gain += glide;
            p.cursor += step;
        }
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
