/*
 * Plays an engine mixer's voices through SDL_mixer by comparing the voice list with the channels
 * in use on each sync. The constructor opens the device; if that fails, open_ stays false and sync
 * does nothing. Unpitched voices draw on a cache of chunks keyed by clip, and playing_ records the
 * channel given to each. Pitched voices go to a separate mixdown that a post-mix callback adds to
 * the output, with pitchedLock_ keeping sync and the callback apart.
 */
#include "desktop/sound.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "engine/log.hpp"

namespace lumi::desktop {

Sound::Sound(Log& log) : log_(log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.info("desktop: no sound device ({}); playing silently", SDL_GetError());
        return;
    }
    audioSubsystem_ = true;
    // Mono at the clips' own rate: every clip is, and nothing pans; the system spreads it over
    // the speakers, and a clip kept 16-bit plays from where it lies, not from a copy at twice
    // its rate (the music, 5.6 MB of it).
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, kBufferSamples) != 0) {
        log_.info("desktop: no sound device ({}); playing silently", Mix_GetError());
        // audioSubsystem_ is already true here while open_ is false, so the destructor quits the
        // subsystem without touching the mixer.
        return;
    }
    Mix_AllocateChannels(kChannels);
    // The device may open with another rate or channel count than asked for, so later conversions
    // use the values read back here.
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    open_ = true;
    if (format_ == AUDIO_S16SYS && channels_ > 0) {
        // Must exist before the callback is registered: mixPitched dereferences it without a
        // check.
        pitched_ = std::make_unique<PcmMixdown>(frequency_);
        Mix_SetPostMix(&Sound::mixPitched, this);
    } else {
        log_.info("desktop: sound format {:#x}; sounds of changing pitch stay silent", format_);
    }
}

void Sound::mixPitched(void* self, std::uint8_t* stream, int bytes) {
    auto& s = *static_cast<Sound*>(self);
    const std::lock_guard lock(s.pitchedLock_);
    // Two bytes a sample: a mono buffer of 256 bytes holds 128 frames.
    const int frames = bytes / (2 * s.channels_);
    s.scratch_.assign(static_cast<std::size_t>(frames), 0.f);
    s.pitched_->render(s.scratch_);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    for (int i = 0; i < frames; ++i) {
        const float add = s.scratch_[static_cast<std::size_t>(i)] * 32767.f;
        for (int c = 0; c < s.channels_; ++c) {
            std::int16_t& v = out[i * s.channels_ + c];
            // Summed as float and clamped, so 30000 + 5000 gives 32767 instead of wrapping to a
            // negative sample.
            v = static_cast<std::int16_t>(
                std::clamp(static_cast<float>(v) + add, -32768.f, 32767.f));
        }
    }
}

std::size_t Sound::pitchedVoices() const {
    if (!pitched_) return 0;
    const std::lock_guard lock(pitchedLock_);
    return pitched_->playing();
}

Sound::~Sound() {
    if (open_) {
        // The callback goes first, since it holds a bare pointer to this object; the chunks are
        // then freed while the mixer is still open.
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (auto& [key, c] : chunks_) release(c);
        Mix_CloseAudio();
    }
    if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Sound::release(Chunk& c) {
    if (!c.chunk) return;
    for (int ch = 0; ch < kChannels; ++ch)
        if (Mix_GetChunk(ch) == c.chunk) Mix_HaltChannel(ch);
    // A chunk from Mix_QuickLoad_RAW does not own its samples, so they are let go separately
    // below, once no channel reads them.
    Mix_FreeChunk(c.chunk);
    c.data = {};
    c.pcm16Owner.reset();
    c.chunk = nullptr;
}

Mix_Chunk* Sound::chunkFor(const std::shared_ptr<AudioClip>& clip) {
    Chunk& c = chunks_[clip.get()];
    // The key is a bare address, which a new clip may reuse after the old one is freed; the
    // expired weak pointer shows that. A changed frame count also forces a rebuild.
    if (c.chunk && !c.clip.expired() && c.samples == clip->frames()) return c.chunk;
    release(c);
    c.clip = clip;
    c.samples = clip->frames();
    if (!clip->pcm16.empty() && clip->sampleRate == frequency_ && format_ == AUDIO_S16SYS &&
        channels_ == 1) {
        // Already in the device's format: played where it lies, only what plays read in.
        c.pcm16Owner = clip->pcm16Owner;
        c.chunk = Mix_QuickLoad_RAW(
            const_cast<Uint8*>(reinterpret_cast<const Uint8*>(clip->pcm16.data())),
            static_cast<Uint32>(clip->pcm16.size_bytes()));
        return c.chunk;
    }
    // Float mono at the clip's rate into the device's format, once per clip, a piece at a time:
    // converted in one go, a long clip (the music) took eight times its size at once.
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_F32SYS, 1, std::max(clip->sampleRate, 1), format_,
                           static_cast<Uint8>(channels_), frequency_);
    if (!stream) {
        log_.info("desktop: cannot convert the sound {} ({})", clip->name, SDL_GetError());
        return nullptr;
    }
    // Bytes out per sample in: from 44100 Hz to 22050 Hz, 16-bit mono, 0.5 * 2 * 1 = 1. It only
    // sizes the reservation.
    const double outPerIn = static_cast<double>(frequency_) / std::max(clip->sampleRate, 1) *
                            (SDL_AUDIO_BITSIZE(format_) / 8) * channels_;
    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(static_cast<double>(c.samples) * outPerIn) + 4096);
    auto take = [&] {
        const int ready = SDL_AudioStreamAvailable(stream);
        if (ready <= 0) return;
        const std::size_t at = data.size();
        data.resize(at + static_cast<std::size_t>(ready));
        const int got = SDL_AudioStreamGet(stream, data.data() + at, ready);
        data.resize(at + static_cast<std::size_t>(std::max(got, 0)));
    };
    constexpr std::size_t kPiece = 16384;
    std::vector<float> piece;
    bool ok = true;
    // 40000 samples go in as pieces of 16384, 16384 and 7232.
    for (std::size_t from = 0; ok && from < c.samples; from += kPiece) {
        piece.resize(std::min(kPiece, c.samples - from));
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const float s = clip->sample(from + i);
            piece[i] = std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f;
        }
        ok = SDL_AudioStreamPut(stream, piece.data(),
                                static_cast<int>(piece.size() * sizeof(float))) == 0;
        take();
    }
    // The stream holds back some input while resampling; flushing releases that tail for the last
    // take().
    ok = ok && SDL_AudioStreamFlush(stream) == 0;
    take();
    SDL_FreeAudioStream(stream);
    if (!ok) {
        log_.info("desktop: cannot convert the sound {} ({})", clip->name, SDL_GetError());
        return nullptr;
    }
    // Moved into the cache entry first, because the chunk keeps a pointer to these bytes.
    c.data = std::move(data);
    c.chunk = Mix_QuickLoad_RAW(c.data.data(), static_cast<Uint32>(c.data.size()));
    return c.chunk;
}

int Sound::freeChannel() const {
    // A finished channel is free even if a voice still names it (the mixer drops ended
    // one-shots on its own clock).
    for (int ch = 0; ch < kChannels; ++ch)
        if (!Mix_Playing(ch)) return ch;
    return -1;
}

int Sound::channelOf(VoiceId voice) const {
    auto it = playing_.find(voice);
    return it == playing_.end() ? -1 : it->second;
}

void Sound::sync(const Mixer& mixer) {
    if (!open_) return;
    if (pitched_) {
        const std::lock_guard lock(pitchedLock_);
        pitched_->sync(mixer, true);
    }
    std::unordered_set<VoiceId> present;
    for (const Voice& v : mixer.voices()) {
        if (v.pitched) continue;  // the mixdown plays it
        present.insert(v.id);
        auto it = playing_.find(v.id);
        // A voice at 0.5 under a master volume of 0.8 gets 0.4 * 128 = 51.2, rounded to 51.
        const int volume = static_cast<int>(
            std::lround(std::clamp(v.volume * mixer.masterVolume, 0.f, 1.f) * MIX_MAX_VOLUME));
        if (it == playing_.end()) {
            if (!v.clip || v.clip->frames() == 0) continue;
            Mix_Chunk* chunk = chunkFor(v.clip);
            if (!chunk) continue;
            const int ch = freeChannel();
            if (ch >= 0) {
                // An ended voice may still name this channel; left in the map, its later removal
                // would halt the new sound.
                std::erase_if(playing_, [&](const auto& p) { return p.second == ch; });
                Mix_Volume(ch, volume);
                // No entry is made, so the channel stays free and the next sync treats the voice
                // as new.
                if (v.paused) {
                    // Started paused: wait until it resumes.
                    continue;
                }
                Mix_PlayChannel(ch, chunk, v.loop ? -1 : 0);
            }
            // Every channel busy: this voice stays silent rather than start late.
            it = playing_.emplace(v.id, ch).first;
            continue;
        }
        const int ch = it->second;
        if (ch < 0) continue;
        Mix_Volume(ch, volume);
        if (v.paused && !Mix_Paused(ch)) Mix_Pause(ch);
        if (!v.paused && Mix_Paused(ch)) Mix_Resume(ch);
    }
    for (auto it = playing_.begin(); it != playing_.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        if (it->second >= 0) Mix_HaltChannel(it->second);
        it = playing_.erase(it);
    }
    // Every 600th sync drops chunks whose clip is gone, which also frees their converted samples.
    if (++syncs_ % 600 == 0) {
        for (auto it = chunks_.begin(); it != chunks_.end();) {
            if (!it->second.clip.expired()) {
                ++it;
                continue;
            }
            release(it->second);
            it = chunks_.erase(it);
        }
    }
}

}  // namespace lumi::desktop
