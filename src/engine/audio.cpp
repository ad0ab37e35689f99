/*
 * Keeps the list of playing voices and advances their positions in time; no samples are produced
 * here. AudioSource is the scene side: it takes an id from the engine when attached and uses it to
 * tag and later address its voices in the Mixer. A source's main voice follows its later volume
 * and pitch changes, while its one-shots keep the values they started with.
 */
#include "engine/audio.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace lumi {

VoiceId Mixer::start(std::uint64_t source, std::shared_ptr<AudioClip> clip, float volume, bool loop,
                     bool oneShot, long frame) {
    if (!clip) return 0;
    // Must come before the clip is moved into the voice below.
    history_.push_back({clip->name, volume, oneShot, frame, starts_++});
    // The 4097th entry drops the oldest 2048, leaving 2049, so countStarted counts only the starts
    // still kept.
    if (history_.size() > 4096) history_.erase(history_.begin(), history_.begin() + 2048);
    Voice v;
    v.id = nextId_++;
    v.source = source;
    v.clip = std::move(clip);
    v.volume = volume;
    v.loop = loop;
    v.oneShot = oneShot;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void Mixer::stopSource(std::uint64_t source, bool oneShotsToo) {
    std::erase_if(
        voices_, [&](const Voice& v) { return v.source == source && (oneShotsToo || !v.oneShot); });
}

void Mixer::setSourceVolume(std::uint64_t source, float volume) {
    for (auto& v : voices_)
        if (v.source == source && !v.oneShot) v.volume = volume;
}

void Mixer::setSourcePitch(std::uint64_t source, float pitch) {
    for (auto& v : voices_)
        if (v.source == source && !v.oneShot) v.pitch = pitch;
}

void Mixer::setSourcePaused(std::uint64_t source, bool paused) {
    // Unlike volume and pitch, pausing reaches the source's one-shots too.
    for (auto& v : voices_)
        if (v.source == source) v.paused = paused;
}

bool Mixer::sourcePlaying(std::uint64_t source) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) {
        return v.source == source && !v.oneShot && !v.paused;
    });
}

void Mixer::advance(float realDt) {
    for (auto& v : voices_)
        if (!v.paused) v.position += realDt * v.pitch;
    // Finished voices go first, so what wraps below is looping. A loop of 2 seconds at position
    // 4.5 steps to 2.5, then 0.5; a clip of zero length is skipped, as subtracting nothing would
    // never end.
    std::erase_if(voices_,
                  [](const Voice& v) { return !v.loop && v.position >= v.clip->length(); });
    for (auto& v : voices_)
        if (v.loop && v.clip->length() > 0.f)
            while (v.position >= v.clip->length()) v.position -= v.clip->length();
}

// The pointer leads into voices_, so it holds only until a voice is added or removed.
Voice* Mixer::find(VoiceId id) {
    auto it =
        std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; });
    return it == voices_.end() ? nullptr : &*it;
}

int Mixer::countStarted(std::string_view clip) const {
    return static_cast<int>(std::count_if(history_.begin(), history_.end(),
                                          [&](const Started& s) { return s.clip == clip; }));
}

void AudioSource::attached() {
    sourceId_ = engine().nextSourceId();
    engine().registerSource(*this);
}

AudioSource::~AudioSource() {
    if (sourceId_) engine().unregisterSource(*this);
}

// Hiding silences one-shots as well. Showing again restarts the clip from its beginning, and only
// with playOnStart.
void AudioSource::shownChanged(bool shown) {
    if (shown && playOnStart) play();
    if (!shown) engine().audio().stopSource(sourceId_, true);
}

void AudioSource::detaching() {
    engine().audio().stopSource(sourceId_, true);
}

void AudioSource::play() {
    if (!clip || !object().shown()) return;
    Mixer& m = engine().audio();
    // Replaces the main voice, even a paused one, so a source has at most one; its one-shots play
    // on.
    m.stopSource(sourceId_, false);
    const VoiceId id =
        m.start(sourceId_, clip, mute ? 0.f : volume, loop, false, engine().clock().frameCount());
    // start takes no pitch, so it is set on the new voice through its id.
    if (Voice* v = m.find(id)) {
        v->pitch = pitch;
        v->pitched = pitched;
    }
}

void AudioSource::stop() {
    engine().audio().stopSource(sourceId_, false);
}

void AudioSource::pause() {
    engine().audio().setSourcePaused(sourceId_, true);
}

bool AudioSource::isPlaying() const {
    return engine().audio().sourcePlaying(sourceId_);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot || !object().shown()) return;
    engine().audio().start(sourceId_, std::move(oneShot), (mute ? 0.f : volume) * volumeScale,
                           false, true, engine().clock().frameCount());
}

// Pushes the current fields to the main voice. Muting sets its volume to 0 while its position
// keeps advancing; without `pitched`, the pitch stays as play set it.
void AudioSource::sync() {
    engine().audio().setSourceVolume(sourceId_, mute ? 0.f : volume);
    if (pitched) engine().audio().setSourcePitch(sourceId_, pitch);
}

}  // namespace lumi
