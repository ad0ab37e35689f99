// A scripted menu visit and a level, recorded through the sound sink: the recording must
// hold the music, each click where the game started it, and the completion fanfare, and
// nothing may reach full scale.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "e2e/e2e_support.hpp"
#include "engine/wav_file.hpp"

namespace lumi::e2e {
namespace {

struct Cue {
    double at;
    std::string clip;
};

class AudioRecordingE2e : public E2eTest {
protected:
    // Mean square over [from, to) seconds; with `bright`, of the first difference, which
    // favours a click's high partials over the music's low ones.
    static double energy(const AudioClip& c, double from, double to, bool bright = false) {
        const auto a = static_cast<std::size_t>(std::max(0.0, from) * c.sampleRate);
        const auto b = std::min(c.samples.size(), static_cast<std::size_t>(to * c.sampleRate));
        double sum = 0.0;
        for (std::size_t i = std::max<std::size_t>(a, 1); i < b; ++i) {
            const double s = bright ? c.samples[i] - c.samples[i - 1] : c.samples[i];
            sum += s * s;
        }
        return b > a ? sum / static_cast<double>(b - a) : 0.0;
    }
    std::vector<Cue> cues(const std::filesystem::path& file) {
        std::vector<Cue> out;
        std::ifstream in(file.string() + ".cues");
        Cue c;
        while (in >> c.at >> c.clip) out.push_back(c);
        return out;
    }
};

TEST_F(AudioRecordingE2e, MenuAndLevelRecordingHoldsMusicClicksAndTheFanfare) {
    const auto wav = dir_ / "run.wav";
    const auto script = writeScript("run.txt", R"(set-pref float soundslider 0.8
wait-seconds 2
click Dialogs/Privacy/Box/Accept
wait-seconds 1
click Canvas/Home/SoundSettings
wait-seconds 1.5
click Dialogs/Sound/Box/Close
wait-seconds 1
set-pref int modeselectionz 1
set-pref int timercheckex 1
set-pref int carUnlocked_Permanent 0
play-level 1
wait-frames 2
wait-seconds 3.2
click Prompts/seatbel/SeatbeltButton
click Prompts/Key_Car_start/Box/Card/KeyButton
wait-seconds 2.3
drag Canvas1/gameplaypanel/rightgm/GearLever/Track 0
autopilot on
wait-until-pref pausefailcompleteStatus completed 60
wait-seconds 5
)");
    const auto r = runGame("--headless --quiet --scene MainMenu " + dataArgs() + " --script '" +
                           script.string() + "' --record-audio '" + wav.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string why;
    const auto rec = readWav(wav, &why);
    ASSERT_TRUE(rec) << why;
    const auto played = cues(wav);
    ASSERT_FALSE(played.empty());

    // The menu's music plays from the start, before any effect.
    ASSERT_GT(played.front().at, 1.9);
    EXPECT_GT(std::sqrt(energy(*rec, 0.3, 1.9)), 0.01) << "no music";

    // Each click: a bright burst right where the game started it, above what came before.
    int clicks = 0;
    for (const Cue& c : played) {
        if (c.clip != "click") continue;
        ++clicks;
        SCOPED_TRACE(c.at);
        const double burst = energy(*rec, c.at, c.at + 0.04, true);
        const double before = energy(*rec, c.at - 0.3, c.at - 0.02, true);
        EXPECT_GT(burst, 4.0 * before + 1e-6);
    }
    EXPECT_GE(clicks, 3);  // the privacy notice, the sound button, the sound panel's close

    // The completion panel's fanfare, loud over a level that fell quiet when it ended.
    const auto fanfare = std::find_if(played.begin(), played.end(),
                                      [](const Cue& c) { return c.clip == "complete_second"; });
    ASSERT_NE(fanfare, played.end());
    EXPECT_GT(std::sqrt(energy(*rec, fanfare->at, fanfare->at + 1.5)), 0.05);
    EXPECT_GT(energy(*rec, fanfare->at, fanfare->at + 1.5),
              4.0 * energy(*rec, fanfare->at - 1.0, fanfare->at - 0.1));

    float peak = 0.f;
    for (float s : rec->samples) peak = std::max(peak, std::abs(s));
    EXPECT_LT(peak, 0.99f) << "the mix clips";
}

}  // namespace
}  // namespace lumi::e2e
