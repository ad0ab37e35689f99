// The audio model: sources, one-shots and the recording mixer.

#include "support/engine_fixture.hpp"

namespace lumi::test {
namespace {

std::shared_ptr<AudioClip> clip(std::string name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sampleRate = 1000;
    c->samples.assign(static_cast<std::size_t>(seconds * 1000.f), 0.f);
    return c;
}

class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        load("Level", [&](Scene& s) {
            host = &s.create("Speaker");
            source = &host->add<AudioSource>();
        });
    }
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
    EXPECT_FLOAT_EQ(mixer().voices()[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(mixer().voices()[1].volume, 0.8f);
    EXPECT_EQ(mixer().countStarted("horn"), 2);
    EXPECT_FALSE(source->isPlaying());  // one-shots are not the source's own sound

    frames(27);  // 0.55 s after the first
    EXPECT_EQ(mixer().voices().size(), 1u);
    frames(6);
    EXPECT_TRUE(mixer().voices().empty());
}

TEST_F(AudioTest, LoopingSourceKeepsPlayingUntilStopped) {
    source->clip = clip("engine", 0.25f);
    source->loop = true;
    source->play();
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
    frames(7);
    EXPECT_FALSE(source->isPlaying());
}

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
    later.setShown(false);
    AudioSource& s = later.add<AudioSource>();
    s.clip = clip("jingle", 1.f);
    s.playOnStart = true;
    EXPECT_EQ(mixer().countStarted("jingle"), 0);
    later.setShown(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(mixer().countStarted("jingle"), 1);
}

TEST_F(AudioTest, VolumeAndMuteReachThePlayingVoiceMasterStaysApart) {
    source->clip = clip("music", 10.f);
    source->play();
    source->volume = 0.3f;
    frames(1);
    EXPECT_FLOAT_EQ(mixer().voices()[0].volume, 0.3f);
    source->mute = true;
    frames(1);
    EXPECT_FLOAT_EQ(mixer().voices()[0].volume, 0.f);

    // The master volume is applied by the backend on top, never folded into a voice.
    EXPECT_FLOAT_EQ(mixer().masterVolume, 1.f);
    engine.audio().masterVolume = 0.5f;
    source->mute = false;
    frames(1);
    EXPECT_FLOAT_EQ(mixer().voices()[0].volume, 0.3f);
}

TEST_F(AudioTest, DestroyedSourceStops) {
    source->clip = clip("music", 10.f);
    source->play();
    engine.destroy(*host);
    frames(1);
    EXPECT_TRUE(mixer().voices().empty());
}

}  // namespace
}  // namespace lumi::test
