/*
 * Checks the full-screen overlays by running frames and reading the opacity of their images.
 * Fading works on a copy of a template and takes a new request only when no fade is running, while
 * the other scripts change the image on their own object and hide it at the end. Speeds are
 * opacity per second, so a full fade lasts 1 / speed seconds, and the waits between checks are
 * chosen from that.
 */
#include "game/flow/Fading.hpp"
#include "game/flow/black.hpp"
#include "game/flow/fade_inout.hpp"
#include "game/support/game_fixture.hpp"

namespace lumi {
namespace {

using Overlays = testing::GameFixture;

TEST_F(Overlays, StartFadeIsIgnoredWhileAFadeRuns) {
    Fading* fader = nullptr;
    load("Fades", [&](Scene& s) {
        // The hidden parent keeps the template itself off the screen, so only the fader's copy can
        // show.
        Object& templates = s.create("Templates");
        templates.setShown(false);
        Object& overlay = s.create("Overlay", &templates);
        overlay.add<Image>(Color(0.2f, 0.1f, 0.f, 1.f));
        fader = &s.create("Fader").add<Fading>();
        fader->FadeTemplate = &overlay;
        fader->f_Speed = 2.f;
    });
    frames(1);  // started: a fade in from opaque
    ASSERT_NE(fader->FadeSprite, nullptr);
    EXPECT_EQ(Fading::mInstance(*engine), fader);
    EXPECT_TRUE(fader->FadeSprite->shown());
    Image& img = *fader->FadeSprite->get<Image>();
    EXPECT_TRUE(fader->b_DoFade);

    fader->StartFade("elsewhere", false);
    EXPECT_EQ(fader->Type, Fading::E_FadeType::FADE_IN);
    EXPECT_EQ(fader->SceneName, "");
    seconds(0.25);
    // At 2 a second, 0.25 s takes the opacity from 1 to 0.5. The 0.4 s that follow pass the end of
    // the fade at 0.5 s.
    EXPECT_NEAR(img.color.a, 0.5f, 0.05f);
    EXPECT_EQ(img.color.r, 0.2f) << "only the opacity changes";
    seconds(0.4);
    EXPECT_FALSE(fader->b_DoFade);
    EXPECT_LE(img.color.a, 0.f);

    // Once it is over a fade out is accepted, and goes on from where the last one stopped.
    fader->StartFade("elsewhere", false);
    EXPECT_EQ(fader->Type, Fading::E_FadeType::FADE_OUT);
    EXPECT_EQ(fader->SceneName, "elsewhere");
    EXPECT_EQ(img.color.a, 0.f);
    seconds(0.6);
    EXPECT_FALSE(fader->b_DoFade);
    EXPECT_GE(img.color.a, 1.f);
    // The two images are the template and its copy. A third would mean that the second fade made
    // another copy.
    EXPECT_EQ(engine->findAll<Image>(true).size(), 2u) << "one overlay copy, made once";
}

TEST_F(Overlays, FadingWithoutATemplateEndsAtOnce) {
    Fading* fader = nullptr;
    // With no template there is no image to fade, so b_DoFade has to be cleared without one, or
    // later requests would be refused for good.
    load("Bare", [&](Scene& s) { fader = &s.create("Fader").add<Fading>(); });
    frames(2);
    EXPECT_FALSE(fader->b_DoFade);
    EXPECT_EQ(fader->FadeSprite, nullptr);
}

TEST_F(Overlays, BlackBackdropFadesEachTimeItIsShownAgain) {
    Object* backdrop = nullptr;
    load("Menu", [&](Scene& s) {
        backdrop = &s.create("Black");
        backdrop->add<Image>(colors::kBlack);
        backdrop->add<black>().FadeOutSpeed = 2.f;
        backdrop->setShown(false);
    });
    Image& img = *backdrop->get<Image>();
    backdrop->setShown(true);
    frames(2);
    EXPECT_TRUE(backdrop->shown());
    // One step is 2 / 60, about 0.033, so after two frames the tolerance leaves room for one step
    // of fading but not two.
    EXPECT_NEAR(img.color.a, 1.f, 0.05f);
    seconds(0.25);
    const float midway = img.color.a;
    EXPECT_NEAR(midway, 0.5f, 0.06f);
    // Shown while still shown: nothing changes.
    backdrop->setShown(true);
    frames(1);
    EXPECT_LT(img.color.a, midway);
    seconds(0.4);
    EXPECT_FALSE(backdrop->shown());
    EXPECT_EQ(img.color.a, 0.f);
    // Hidden by its fade, shown again: opaque, then clear again.
    backdrop->setShown(true);
    frames(1);
    EXPECT_NEAR(img.color.a, 1.f, 0.05f);
    seconds(0.6);
    EXPECT_FALSE(backdrop->shown());
}

TEST_F(Overlays, LevelIntroOverlayHidesAfterThreeAndAHalfSecondsEvenIfNotClear) {
    Object* overlay = nullptr;
    load("GamePlay", [&](Scene& s) {
        overlay = &s.create("Intro");
        overlay->add<Image>(Color(0.3f));
        // At 0.5 a second the fade alone would need 2 s after the 2 s hold. Hiding at 3.5 s cuts
        // it off with about 1 - 1.5 * 0.5 = 0.25 left, and the checks at 3.4 s and 3.6 s lie on
        // either side of that moment.
        overlay->add<blackdemo>().FadeOutSpeed = 0.5f;
    });
    Image& img = *overlay->get<Image>();
    seconds(1.9);
    EXPECT_EQ(img.color, colors::kBlack) << "held opaque for 2 s";
    seconds(1.5);
    EXPECT_TRUE(overlay->shown());
    EXPECT_LT(img.color.a, 1.f);
    seconds(0.2);
    EXPECT_FALSE(overlay->shown());
    EXPECT_GT(img.color.a, 0.f) << "hidden part way through its fade";
}

TEST_F(Overlays, LevelBlackWaitsAFrameThenFades) {
    Object* overlay = nullptr;
    load("gameplay", [&](Scene& s) {
        overlay = &s.create("Black");
        overlay->add<Image>(Color(0.3f));
        overlay->add<black>().FadeOutSpeed = 4.f;
    });
    frames(1);
    EXPECT_EQ(overlay->get<Image>()->color, colors::kBlack);
    // The fade takes 0.25 s, so 0.4 s is enough here, but would not be if this script held for 2 s
    // as blackdemo does.
    seconds(0.4);
    EXPECT_FALSE(overlay->shown());
}

TEST_F(Overlays, FadesAreReachableByName) {
    // As a scene binding or the automation runner reaches them.
    Fading* fader = nullptr;
    Object* overlay = nullptr;
    load("GamePlay", [&](Scene& s) {
        Object& templates = s.create("Templates");
        templates.setShown(false);
        Object& fade = s.create("Overlay", &templates);
        fade.add<Image>(Color(0.f, 0.f, 0.f, 1.f));
        fader = &s.create("Fader").add<Fading>();
        fader->FadeTemplate = &fade;
        fader->f_Speed = 4.f;
        overlay = &s.create("Intro");
        overlay->add<Image>(Color(0.3f));
        overlay->add<blackdemo>().FadeOutSpeed = 2.f;
    });
    // The opening fade takes 0.25 s and has to end first, since StartFade is ignored while it
    // runs. The intro overlay is still in its hold at this point.
    seconds(0.5);
    ASSERT_FALSE(fader->b_DoFade);
    const Arg fadeOut[] = {Arg{std::string("MainMenu")}, Arg{false}};
    EXPECT_TRUE(fader->invoke("StartFade", fadeOut));
    EXPECT_TRUE(fader->b_DoFade);
    EXPECT_EQ(fader->Type, Fading::E_FadeType::FADE_OUT);
    EXPECT_EQ(fader->SceneName, "MainMenu");

    // The level's intro overlay holds for 2 s unless its fade is started at once.
    EXPECT_TRUE(overlay->get<blackdemo>()->invoke("fadeOut"));
    seconds(0.25);
    // Half clear after 0.25 s at 2 a second. Only 0.75 s have passed in all, so without the call
    // the overlay would still be opaque.
    EXPECT_NEAR(overlay->get<Image>()->color.a, 0.5f, 0.06f);
    seconds(0.4);
    EXPECT_FALSE(overlay->shown());
}

TEST_F(Overlays, PulseDarkensClearsAndHides) {
    Object* pulse = nullptr;
    load("Menu", [&](Scene& s) {
        pulse = &s.create("Pulse");
        pulse->add<Image>(Color(1.f));
        pulse->add<fade_inout>().val = 4.f;
        pulse->setShown(false);
    });
    pulse->setShown(true);
    // Read before any frame has run: showing the object is enough to turn the white image clear.
    EXPECT_EQ(pulse->get<Image>()->color, colors::kClear);
    float peak = 0.f;
    int framesShown = 0;
    // The cap of 120 frames makes a pulse that never hides fail the test instead of hanging it.
    while (pulse->shown() && framesShown < 120) {
        frames(1);
        ++framesShown;
        peak = std::max(peak, pulse->get<Image>()->color.a);
    }
    EXPECT_GE(peak, 1.f);
    // Each frame moves the opacity by 4 / 60, so 15 frames up and 15 down make 30, and the range
    // of 30 to 34 leaves a few for the start and the turn.
    EXPECT_NEAR(framesShown, 32, 2);  // up and down at 4 a second, in frames of 1/60 s
}

}  // namespace
}  // namespace lumi
