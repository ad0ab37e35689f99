// The audio model: sources, one-shots and the recording mixer.

#include <filesystem>

#include "engine/pcm_mixdown.hpp"
#include "engine/wav_file.hpp"
#include "support/engine_fixture.hpp"

namespace lumi::test {
namespace {

// The samples are silent because the model tests look at voices, not at sound; only the length
// counts. At 1000 Hz, 0.5 seconds gives 500 samples.
std::shared_ptr<AudioClip> clip(std::string name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sampleRate = 1000;
    c->samples.assign(static_cast<std::size_t>(seconds * 1000.f), 0.f);
    return c;
}

// Starts each test with a shown object holding one AudioSource. Tests drive the source and read
// the result from the engine's mixer, running frames in between where time or a changed field has
// to take effect.
class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        load("Level", [&](Scene& s) {
            host = &s.create("Speaker");
            source = &host->add<AudioSource>();
        });
    }
    // Read-only view for the checks; a test that changes the mixer goes through engine.audio().
    const Mixer& mixer() { return engine.audio(); }
    Object* host = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, OneShotsOverlapAndEndWithTheirClip) {
    auto horn = clip("horn", 0.5f);
    source->volume = 0.8f;
    source->playOneShot(horn, 0.5f);
    frames(6);  // 0.1 s later
    source->playOneShot(horn);
    ASSERT_EQ(mixer().voices().size(), 2u);  // the second does not cut the first
    // A one-shot's own volume multiplies the source's: 0.8 × 0.5 = 0.4. The second call passes
    // none and plays at the full 0.8.
    EXPECT_FLOAT_EQ(mixer().voices()[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(mixer().voices()[1].volume, 0.8f);
    EXPECT_EQ(mixer().countStarted("horn"), 2);
    EXPECT_FALSE(source->isPlaying());  // one-shots are not the source's own sound

    // The first horn, 0.5 s long, is over, while the second started 0.1 s later and is at 0.45 s.
    // Six more frames bring it to 0.55 s, past its end.
    frames(27);  // 0.55 s after the first
    EXPECT_EQ(mixer().voices().size(), 1u);
    frames(6);
    EXPECT_TRUE(mixer().voices().empty());
}

TEST_F(AudioTest, LoopingSourceKeepsPlayingUntilStopped) {
    source->clip = clip("engine", 0.25f);
    source->loop = true;
    source->play();
    // At 60 frames a second this is 2 s, against a clip of 0.25 s.
    frames(120);  // eight times its length
    ASSERT_TRUE(source->isPlaying());
    ASSERT_EQ(mixer().voices().size(), 1u);
    EXPECT_LT(mixer().voices()[0].position, 0.25);  // wrapped round, not run on

    source->play();  // playing again restarts; it does not layer
    EXPECT_EQ(mixer().voices().size(), 1u);
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(mixer().voices().empty());
}

TEST_F(AudioTest, ClipWithoutLoopEnds) {
    source->clip = clip("beep", 0.1f);
    source->play();
    EXPECT_TRUE(source->isPlaying());
    // Seven frames are about 0.117 s, just past the clip's 0.1 s; six would land right on its end.
    frames(7);
    EXPECT_FALSE(source->isPlaying());
}

// No frame runs in this test, so the voices vanish because of the hiding itself and not because a
// clip ran out.
TEST_F(AudioTest, HiddenSourceFallsSilentAndCannotStart) {
    source->clip = clip("music", 10.f);
    source->loop = true;
    source->play();
    source->playOneShot(clip("click", 1.f));
    host->setShown(false);
    EXPECT_TRUE(mixer().voices().empty());  // its one-shots too
    source->play();
    source->playOneShot(clip("click", 1.f));
    EXPECT_TRUE(mixer().voices().empty());
}

TEST_F(AudioTest, PlayOnStartPlaysWhenFirstShown) {
    Object& later = engine.activeScene()->create("Later");
    // Hidden before the source is added, so playOnStart is set before the object is first shown.
    later.setShown(false);
    AudioSource& s = later.add<AudioSource>();
    s.clip = clip("jingle", 1.f);
    s.playOnStart = true;
    EXPECT_EQ(mixer().countStarted("jingle"), 0);
    later.setShown(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(mixer().countStarted("jingle"), 1);
}

TEST_F(AudioTest, PlayOnStartPlaysAgainEachTimeItsObjectIsShown) {
    source->clip = clip("loop", 1.f);
    source->loop = true;
    source->playOnStart = true;
    host->setShown(false);
    host->setShown(true);
    EXPECT_TRUE(source->isPlaying());
    host->setShown(false);
    EXPECT_FALSE(source->isPlaying());
    host->setShown(true);
    EXPECT_TRUE(source->isPlaying());
    // Two showings, two starts: setting playOnStart on a source that is already shown starts
    // nothing by itself.
    EXPECT_EQ(mixer().countStarted("loop"), 2);
}

TEST_F(AudioTest, VolumeAndMuteReachThePlayingVoiceMasterStaysApart) {
    source->clip = clip("music", 10.f);
    source->play();
    source->volume = 0.3f;
    // The volume is a plain field on the source; running a frame carries it to the voice already
    // playing.
    frames(1);
    EXPECT_FLOAT_EQ(mixer().voices()[0].volume, 0.3f);
    source->mute = true;
    frames(1);
    EXPECT_FLOAT_EQ(mixer().voices()[0].volume, 0.f);

    // The master volume is applied by the backend on top, never folded into a voice.
    EXPECT_FLOAT_EQ(mixer().masterVolume, 1.f);
    engine.audio().masterVolume = 0.5f;
    // Muting left the source's volume untouched, so 0.3 returns without being set again. Had the
    // master been folded in, the voice would read 0.15.
    source->mute = false;
    frames(1);
    EXPECT_FLOAT_EQ(mixer().voices()[0].volume, 0.3f);
}

TEST_F(AudioTest, DestroyedSourceStops) {
    source->clip = clip("music", 10.f);
    source->play();
    // Destruction takes effect at the end of the frame, so one has to run before the voices are
    // checked.
    engine.destroy(*host);
    frames(1);
    EXPECT_TRUE(mixer().voices().empty());
}

// The mixdown is what a speaker hears: each voice at its volume × master, resampled at its
// pitch, looping or ending on its own.
TEST(PcmMixdown, RendersVoicesAtTheirVolumePitchAndLength) {
    auto level = std::make_shared<AudioClip>();
    level->name = "level";
    level->sampleRate = 100;
    level->samples.assign(100, 0.5f);  // one second of a constant
    struct Case {
        const char* what;
        float volume, master, pitch;
        bool loop;
        float expect;    // the value it plays at
        int audibleFor;  // output samples with sound, of 300 (three seconds at 100 Hz)
    };
    // The clip's rate equals the output rate, so at pitch 1 its 100 samples fill 100 outputs and
    // at pitch 2 they fill 50. With volume and master both at 0.5, the constant 0.5 comes out as
    // 0.5 × 0.5 × 0.5 = 0.125.
    const Case cases[] = {
        {"plain", 1.f, 1.f, 1.f, false, 0.5f, 100},
        {"volume and master", 0.5f, 0.5f, 1.f, false, 0.125f, 100},
        {"an octave up ends in half the time", 1.f, 1.f, 2.f, false, 0.5f, 50},
        {"a loop plays on", 1.f, 1.f, 1.f, true, 0.5f, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer mixer;
        mixer.masterVolume = c.master;
        const VoiceId id = mixer.start(1, level, c.volume, c.loop, false, 0);
        // Set before the sync, which is where the mixdown picks up the mixer's voices and their
        // settings.
        mixer.find(id)->pitch = c.pitch;
        PcmMixdown mix(100);
        mix.sync(mixer);
        std::vector<float> out(300, 0.f);
        mix.render(out);
        int audible = 0;
        for (float s : out) audible += s > 1e-4f;
        EXPECT_EQ(audible, c.audibleFor);
        // Output 10 lies within the sounding part of all the cases, the shortest of which lasts 50
        // samples.
        EXPECT_NEAR(out[10], c.expect, 1e-5f);
    }
}

// A sound kept as 16-bit samples mixes exactly as the same sound in floats: resampled at
// any pitch, through its end and around a loop, its volume gliding.
TEST(PcmMixdown, SixteenBitSamplesMixExactlyAsTheirFloats) {
    // The float clip is built from the compact one's own sample() values, so both start from equal
    // numbers and a difference can only come from the mixing.
    auto compact = std::make_shared<AudioClip>();
    compact->sampleRate = 22050;
    std::vector<std::int16_t> pcm;
    for (int i = 0; i < 700; ++i)
        pcm.push_back(static_cast<std::int16_t>((i * 7919) % 65536 - 32768));
    compact->keep16(std::move(pcm));
    auto floats = std::make_shared<AudioClip>();
    floats->sampleRate = compact->sampleRate;
    for (std::size_t i = 0; i < compact->frames(); ++i)
        floats->samples.push_back(compact->sample(i));
    EXPECT_EQ(floats->frames(), compact->frames());
    EXPECT_FLOAT_EQ(compact->length(), floats->length());
    struct Case {
        const char* what;
        float pitch;
        bool loop;
    };
    // At 44100 Hz output, pitch 1 steps half a clip sample per output, so the 700 samples end
    // after 1400 outputs, inside the first block. Pitch 0.61 lasts about 2295 outputs and ends in
    // the second block, during the volume change. Pitch 1.37 wraps about every 1022 outputs.
    const Case cases[] = {
        {"as recorded, to its end", 1.f, false},
        {"pitched up, around its loop", 1.37f, true},
        {"pitched down", 0.61f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> heard[2];
        for (int k = 0; k < 2; ++k) {
            Mixer mixer;
            // Run 0 plays the floats and run 1 the 16-bit clip, each with a fresh mixer and
            // mixdown so that no state carries over.
            const VoiceId id = mixer.start(1, k ? compact : floats, 0.8f, c.loop, false, 0);
            mixer.find(id)->pitch = c.pitch;
            PcmMixdown mix(44100);
            mix.sync(mixer);
            heard[k].assign(2000, 0.f);
            mix.render(heard[k]);
            mixer.setSourceVolume(1, 0.3f);  // a glide in the second block
            mix.sync(mixer);
            std::vector<float> more(2000, 0.f);
            mix.render(more);
            heard[k].insert(heard[k].end(), more.begin(), more.end());
        }
        ASSERT_EQ(heard[0].size(), heard[1].size());
        // Compared exactly, without a tolerance: the storage format must not alter even the last
        // bit.
        for (std::size_t i = 0; i < heard[0].size(); ++i) ASSERT_EQ(heard[1][i], heard[0][i]) << i;
    }
}

TEST(PcmMixdown, ANewSyncNeitherRestartsNorLosesAVoice) {
    auto beep = std::make_shared<AudioClip>();
    beep->sampleRate = 100;
    beep->samples.assign(50, 1.f);
    Mixer mixer;
    mixer.start(1, beep, 1.f, false, true, 0);
    PcmMixdown mix(100);
    // A block of 40 leaves 10 of the beep's 50 samples for the next one.
    std::vector<float> out(40, 0.f);
    mix.sync(mixer);
    mix.render(out);
    // The mixer still lists the ended voice for a while: it must not start over.
    for (int block = 0; block < 3; ++block) {
        // Cleared so that sound from the previous block cannot be mistaken for new output.
        std::fill(out.begin(), out.end(), 0.f);
        mix.sync(mixer);
        mix.render(out);
        // Block 0 opens with the remaining 10 samples, so it starts at 1. A voice restarted by the
        // sync would give 1 again in blocks 1 and 2.
        EXPECT_FLOAT_EQ(out[0], block == 0 ? 1.f : 0.f);
    }
    mixer.stopSource(1, true);
    mix.sync(mixer);
    EXPECT_EQ(mix.playing(), 0u);
}

TEST(PcmMixdown, SoftLimitLeavesQuietSoundAloneAndNeverPassesFullScale) {
    // Two values just under and just over 0.8, and two far past full scale, one of each sign. The
    // limiter works in place.
    std::vector<float> mixed = {0.f, 0.5f, -0.79f, 0.9f, 1.5f, -4.f};
    PcmMixdown::softLimit(mixed);
    EXPECT_FLOAT_EQ(mixed[1], 0.5f);
    EXPECT_FLOAT_EQ(mixed[2], -0.79f);
    EXPECT_GT(mixed[3], 0.8f);
    EXPECT_LT(mixed[3], 0.9f);
    EXPECT_GT(mixed[4], mixed[3]);  // louder stays louder
    EXPECT_LT(mixed[4], 1.f);
    EXPECT_GE(mixed[5], -1.f);
}

TEST(WavFile, WritesAndReadsBackSixteenBitMono) {
    const auto file = std::filesystem::temp_directory_path() / "lumi_wav_test.wav";
    // The last value is out of range on purpose: it is written as full scale and reads back as 1.
    const std::vector<float> samples = {0.f, 0.5f, -0.5f, 1.f, -1.f, 2.f};
    std::string why;
    ASSERT_TRUE(writeWav(file, samples, 22050, &why)) << why;
    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "kept 16-bit" : "as floats");
        const auto clip = readWav(file, &why, compact);
        ASSERT_TRUE(clip) << why;
        EXPECT_EQ(clip->sampleRate, 22050);
        // The samples live in pcm16 only for a compact read; frames() and sample() give the same
        // answers for both forms. The tolerance of 1e-4 below leaves room for a 16-bit step of
        // about 3e-5.
        EXPECT_EQ(clip->pcm16.empty(), !compact);
        ASSERT_EQ(clip->frames(), samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            EXPECT_NEAR(clip->sample(i), std::clamp(samples[i], -1.f, 1.f), 1e-4f) << i;
    }
    // A plain WAV header alone takes 44 bytes, so no sound is left at 20. The reason given must
    // name the file.
    std::filesystem::resize_file(file, 20);  // cut short: refused with a reason
    EXPECT_FALSE(readWav(file, &why));
    EXPECT_NE(why.find("lumi_wav_test.wav"), std::string::npos);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace lumi::test
