#include <SDL.h>
#include <SDL_mixer.h>

#include "desktop/sound.hpp"
#include "desktop_fixture.hpp"

namespace lumi::desktop::testing {
namespace {

std::shared_ptr<AudioClip> tone(float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->samples.resize(static_cast<std::size_t>(clip->sampleRate * seconds));
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = (i / 40) % 2 ? 0.3f : -0.3f;
    return clip;
}

int countLines(const Log& log, std::string_view fragment) {
    int n = 0;
    for (const auto& line : log.recent()) n += line.find(fragment) != std::string::npos;
    return n;
}

// Without a sound device the game runs on in silence: one log line, and the mixer's voices
// keep their time.
TEST(DesktopSound, NoDeviceMeansSilenceNotFailure) {
    setenv("SDL_AUDIODRIVER", "no-such-sound-driver", 1);
    Log log;
    log.setQuiet(true);
    Engine engine(log, nullptr);
    DesktopOptions options;
    options.offscreen = true;
    options.width = 64;
    options.height = 64;
    auto frontend = DesktopHost::create(engine, options, log);
    if (!frontend) GTEST_SKIP() << "no OpenGL context here";
    EXPECT_FALSE(frontend->sound().available());
    EXPECT_EQ(countLines(log, "sound device"), 1);

    const auto clip = tone(1.f);
    const VoiceId id = engine.audio().start(1, clip, 1.f, false, false, 0);
    for (int i = 0; i < 30; ++i) {
        frontend->pumpEvents();
        engine.frame(1.f / 60.f);
        frontend->present();
    }
    ASSERT_EQ(engine.audio().voices().size(), 1u);
    EXPECT_EQ(engine.audio().voices()[0].id, id);
    EXPECT_NEAR(engine.audio().voices()[0].position, 0.5, 0.02);
    EXPECT_EQ(frontend->sound().channelOf(id), -1);
    EXPECT_EQ(countLines(log, "sound device"), 1);
}

// SDL's dummy driver: a device that plays to nowhere.
class DesktopSoundDevice : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        log.setQuiet(true);
        device = std::make_unique<Sound>(log);
        if (!device->available()) GTEST_SKIP() << "SDL's dummy sound driver is missing";
        // The mixer marks a channel paused with the tick count it was paused at, so a pause in
        // the first millisecond after the device opened would not show as one.
        while (SDL_GetTicks() == 0) {
        }
    }
    Log log;
    std::unique_ptr<Sound> device;
};

// With a device, each voice plays on a channel of its own and follows the mixer.
TEST_F(DesktopSoundDevice, ChannelsMirrorTheMixersVoices) {
    Sound& sound = *device;
    Mixer mixer;
    const auto clip = tone(2.f);
    const VoiceId loop = mixer.start(1, clip, 0.5f, true, false, 0);
    const VoiceId shotA = mixer.start(1, clip, 1.f, false, true, 0);
    const VoiceId shotB = mixer.start(1, clip, 1.f, false, true, 0);
    sound.sync(mixer);
    const int ch[3] = {sound.channelOf(loop), sound.channelOf(shotA), sound.channelOf(shotB)};
    for (int c : ch) {
        ASSERT_GE(c, 0);
        EXPECT_TRUE(Mix_Playing(c));
    }
    EXPECT_NE(ch[0], ch[1]);
    EXPECT_NE(ch[1], ch[2]);
    EXPECT_EQ(Mix_Volume(ch[0], -1), MIX_MAX_VOLUME / 2);

    mixer.masterVolume = 0.5f;
    mixer.setSourcePaused(1, true);
    sound.sync(mixer);
    EXPECT_EQ(Mix_Volume(ch[0], -1), MIX_MAX_VOLUME / 4);
    EXPECT_TRUE(Mix_Paused(ch[0]));
    mixer.setSourcePaused(1, false);
    sound.sync(mixer);
    EXPECT_FALSE(Mix_Paused(ch[0]));

    mixer.stopSource(1, true);
    sound.sync(mixer);
    for (int c : ch) EXPECT_FALSE(Mix_Playing(c));
    EXPECT_EQ(sound.channelOf(loop), -1);
}

// A clip kept 16-bit at the device's rate plays where its samples lie, with no copy; one in
// floats is converted into a copy of its own.
TEST_F(DesktopSoundDevice, SixteenBitClipsPlayFromTheirOwnSamples) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (rate != Sound::kRate || format != AUDIO_S16SYS || channels != 1)
        GTEST_SKIP() << "the device took another format";
    Sound& sound = *device;
    Mixer mixer;
    const auto floats = tone(0.5f);
    auto kept = tone(0.5f);
    std::vector<std::int16_t> pcm(kept->samples.size());
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(kept->samples[i] * 32767.f);
    kept->samples.clear();
    kept->keep16(std::move(pcm));
    const VoiceId a = mixer.start(1, kept, 1.f, true, false, 0);
    const VoiceId b = mixer.start(2, floats, 1.f, true, false, 0);
    sound.sync(mixer);
    ASSERT_GE(sound.channelOf(a), 0);
    ASSERT_GE(sound.channelOf(b), 0);
    const Mix_Chunk* own = Mix_GetChunk(sound.channelOf(a));
    const Mix_Chunk* copy = Mix_GetChunk(sound.channelOf(b));
    EXPECT_EQ(static_cast<const void*>(own->abuf), static_cast<const void*>(kept->pcm16.data()));
    EXPECT_EQ(own->alen, kept->pcm16.size_bytes());
    EXPECT_NE(static_cast<const void*>(copy->abuf), static_cast<const void*>(kept->pcm16.data()));
    EXPECT_NEAR(static_cast<double>(copy->alen), 2.0 * static_cast<double>(floats->frames()), 64.0);
}

// A voice whose pitch follows the game takes no channel: our mixdown resamples it.
TEST_F(DesktopSoundDevice, PitchedVoicesAreMixedOutsideTheChannels) {
    Sound& sound = *device;
    Mixer mixer;
    const VoiceId plain = mixer.start(1, tone(1.f), 1.f, true, false, 0);
    const VoiceId engine = mixer.start(2, tone(1.f), 1.f, true, false, 0);
    mixer.find(engine)->pitched = true;
    mixer.find(engine)->pitch = 1.7f;
    sound.sync(mixer);
    EXPECT_GE(sound.channelOf(plain), 0);
    EXPECT_EQ(sound.channelOf(engine), -1);
    EXPECT_EQ(sound.pitchedVoices(), 1u);
    mixer.stopSource(2, true);
    sound.sync(mixer);
    EXPECT_EQ(sound.pitchedVoices(), 0u);
}

}  // namespace
}  // namespace lumi::desktop::testing
