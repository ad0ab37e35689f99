/*
 * Plays the garage shop and a level through the real binary, then checks what the car wears by
 * reading scene dumps back as JSON. The scripts themselves check cash, prices and saved prefs as
 * they click along, while the tests look up the shown car in each dump and compare its parts with
 * what was picked or equipped. Order matters: a script must finish with exit code 0 before its
 * dumps are read, and later runs in a test continue on the save that earlier ones left.
 */
#include <nlohmann/json.hpp>

#include <functional>

#include "e2e/e2e_support.hpp"

namespace lumi::e2e {
namespace {

using nlohmann::json;

class GarageShop : public E2eTest {
protected:
    // Starts in MainMenu instead of the placeholder scene. The data folder is kept between calls
    // in one test, so a second call acts as a restart on the same save.
    RunResult play(const std::string& name, const std::string& script) {
        const auto path = writeScript(name, script);
        return runGame("--headless --quiet --scene MainMenu " + dataArgs() + " --script '" +
                       path.string() + "'");
    }
    // Parses without exceptions: a missing or malformed file gives a discarded value, which
    // contains no keys. shownCar then finds nothing and the caller's null check fails the test.
    json dump(const std::string& name) const {
        std::ifstream in(dir_ / name);
        return json::parse(in, nullptr, false);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    // Every object of a dump-scene file, depth first.
    static void visit(const json& node, const std::function<void(const json&)>& f) {
        // Nodes without a path are not handed to `f`, but their lists are still walked.
        if (node.contains("path")) f(node);
        for (const char* key : {"objects", "children"})
            if (node.contains(key))
                for (const auto& c : node[key]) visit(c, f);
    }
    // The shown car that the garage's appliers dress.
    static const json* shownCar(const json& scene) {
        // Points into `scene`, so the caller must keep the parsed dump alive while using it. Null
        // when no object fits.
        const json* found = nullptr;
        visit(scene, [&](const json& o) {
            // The walk cannot be stopped early, so later matches are skipped to keep the first. An
            // object that does not state `shown` counts as hidden.
            if (found || !o.value("shown", false) || !o.contains("scripts")) return;
            for (const auto& s : o["scripts"])
                if (s == "changetexture1") found = &o;
        });
        return found;
    }
    // The first descendant of `car` named `name`.
    static const json* part(const json& car, const std::string& name) {
        const json* found = nullptr;
        visit(car, [&](const json& o) {
            // Matches the last path segment whole: for `Rim`, a path ending in `/Rim` fits but one
            // ending in `/BigRim` does not. The size test comes first because the comparison
            // starts one character before the name, at the slash, and that position must exist.
            const std::string path = o["path"];
            if (!found && path.size() > name.size() &&
                path.compare(path.size() - name.size() - 1, std::string::npos, "/" + name) == 0)
                found = &o;
        });
        return found;
    }
    // The tyre models shown on the car's first wheel.
    static std::vector<std::string> tyresShown(const json& car) {
        // Stays empty when the car has no TyreHolder, so the caller's check for exactly one tyre
        // reports it.
        std::vector<std::string> shown;
        if (const json* holder = part(car, "TyreHolder"))
            for (const auto& t : (*holder)["children"])
                if (t.value("shown", false)) shown.push_back(t["path"]);
        return shown;
    }
};

// Leads from the main menu to the customise page, and checks that the page is up so that a lost
// click fails here and not at some later price. The privacy notice is left out because only the
// first run on a save is asked; a script for a fresh save must accept it before this.
constexpr const char* kToTheShop = R"(wait-frames 2
click Canvas/Home/Buttons/Play
click Canvas/Modes/ModeEASY
wait-frames 2
click Canvas/Levels/LevelsPanel/Page0/Level0
wait-frames 2
click Canvas/Garage/CarSelect/Customise
expect-shown Canvas/Garage/Customise true
expect-shown Canvas/Garage/CarSelect false
wait-frames 1
)";

// Paint, decal and tyre bought and equipped with exact cash, a purchase one short refused,
// then newer picks previewed in the menu while the level wears what was equipped; and all of
// it again after a restart.
TEST_F(GarageShop, BuyEquipAndWearInTheLevelSurvivingARestart) {
    // Every item bought here costs 1500. With 1499 the paint is refused and the cash stays; with
    // 1500 it is bought and 0 is left. The cash is then set to 1500 again, survives a repeat
    // purchase of the same paint, and so pays for the decal, after which another 1500 pays for the
    // tyre.
    const std::string shop = "Canvas/Garage/Customise/Shop/";
    const std::string paint = shop + "PAINT/", decal = shop + "DECALS/", tyre = shop + "TYRES/";
    // First run: the privacy notice asks once.
    std::string s =
        "wait-frames 2\nclick Dialogs/Privacy/Box/Accept\n" + std::string(kToTheShop) +
        "expect-text " + paint + "Price/Text OWNED\n" + "expect-pref carselectedcolor 0\n" +
        "click " + paint + "Items/Colour5\n" + "wait-frames 1\n" + "expect-text " + paint +
        "Price/Text COST:1500\n" + "expect-shown " + paint + "Buy true\n" + "expect-shown " +
        paint + "Equip false\n" +
        // one short: the panel, and nothing changes
        "set-pref int totalCash 1499\n" + "click " + paint + "Buy\n" +
        "expect-shown Canvas/Garage/BuyPanel true\n" + "expect-pref totalCash 1499\n" +
        "expect-pref c_unlock5 (absent)\n" + "wait-frames 1\n" + "expect-text " + paint +
        "Price/Text COST:1500\n" + "click Canvas/Garage/BuyPanel/Box/Ok\n" +
        "expect-shown Canvas/Garage/BuyPanel false\n" +
        // exactly enough
        "set-pref int totalCash 1500\n" + "click " + paint + "Buy\n" + "expect-pref totalCash 0\n" +
        "expect-pref c_unlock5 5\n" + "wait-frames 1\n" + "expect-text " + paint +
        "Price/Text OWNED\n" + "expect-shown " + paint + "Buy false\n" + "click " + paint +
        "Equip\n" + "expect-text " + paint + "Equip/Text EQUIPED\n" +
        "expect-pref carselectedcolorFinal 5\n" +
        // bought again: never charged twice
        "set-pref int totalCash 1500\n" + "call customizedscript buy_PERMANENT\n" +
        "expect-pref totalCash 1500\n" +
        // a decal
        "click " + shop + "Tabs/Tab1\n" + "expect-pref bodycustomizer 1\n" + "click " + decal +
        "Items/Decal3\n" + "wait-frames 1\n" + "expect-text " + decal + "Price/Text COST:1500\n" +
        "click " + decal + "Buy\n" + "expect-pref d_unlock3 3\n" + "expect-pref totalCash 0\n" +
        "wait-frames 1\n" + "click " + decal + "Equip\n" + "expect-pref carselectedDecalFinal 3\n" +
        // a tyre
        "set-pref int totalCash 1500\n" + "click " + shop + "Tabs/Tab2\n" + "click " + tyre +
        "Items/Tyre20\n" + "wait-frames 1\n" + "expect-text " + tyre + "Price/Text COST:1500\n" +
        "click " + tyre + "Buy\n" + "expect-pref T_unlock20 20\n" + "wait-frames 1\n" +
        "expect-text " + tyre + "Price/Text OWNED\n" + "click " + tyre + "Equip\n" +
        "expect-pref carselectedTireFinal 20\n" +
        // newer picks, not bought: the showroom previews them
        "click " + tyre + "Items/Tyre9\n" + "click " + shop + "Tabs/Tab0\n" + "click " + paint +
        "Items/Colour7\n" + "wait-frames 1\n" + "click " + shop + "Tabs/Tab1\n" + "click " + decal +
        "Items/Decal4\n" + "wait-frames 2\n" + "dump-scene " + file("menu.json") + "\n" +
        "click Canvas/Garage/Customise/Back\n" + "click Canvas/Garage/CarSelect/Play\n" +
        "wait-until-scene GamePlay 10\n" + "wait-seconds 2\n" + "dump-scene " + file("level.json") +
        "\n";
    // The dumps are written near the end of the script, so reading them makes sense only if it ran
    // through.
    auto r = play("shop.txt", s);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    struct Look {
        const char* scene;
        const char* paint;
        // The decal's texture name also carries the paint beneath it, so a decal still laid over
        // an earlier paint fails the comparison.
        const char* decal;
        const char* tyre;
        // Compared as text, so it must match the dump's four components with three decimals each.
        const char* rim;
    };
    // The menu follows the picks, the level what was equipped.
    const Look looks[] = {
        {"menu.json", "paint 7", "decal 4 on paint 7", "/Tyre09", "1.000,1.000,1.000,1.000"},
        {"level.json", "paint 5", "decal 3 on paint 5", "/Tyre20", "0.615,0.643,0.000,1.000"},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(l.scene);
        // Must outlive `car`, which points into it.
        const json scene = dump(l.scene);
        const json* car = shownCar(scene);
        ASSERT_NE(car, nullptr);
        EXPECT_EQ((*part(*car, "BodyPaint1"))["texture"], l.paint);
        EXPECT_EQ((*part(*car, "BodyDecal1"))["texture"], l.decal);
        // With a decal on, the decal body is drawn in place of the painted one. The hidden paint
        // body must still hold the right texture, as checked above.
        EXPECT_TRUE((*part(*car, "BodyDecal1"))["shown"].get<bool>());
        EXPECT_FALSE((*part(*car, "BodyPaint1"))["shown"].get<bool>());
        const auto tyres = tyresShown(*car);
        // One tyre model and no more: a previous tyre left visible would make two. It stops the
        // test here because the next line reads the first entry.
        ASSERT_EQ(tyres.size(), 1u);
        // Tyre models have two-digit names, so the shop's `Items/Tyre9` shows up as `/Tyre09`.
        EXPECT_TRUE(tyres[0].ends_with(l.tyre)) << tyres[0];
        EXPECT_EQ((*part(*car, "Rim"))["materialColor"], l.rim);
    }

    // A new process on the same save.
    const std::string again =
        std::string(kToTheShop) + "expect-pref c_unlock5 5\n" + "expect-pref d_unlock3 3\n" +
        "expect-pref T_unlock20 20\n" + "expect-pref carselectedcolorFinal 5\n" +
        "expect-pref carselectedDecalFinal 3\n" + "expect-pref carselectedTireFinal 20\n" +
        "expect-pref carselectedcolor 7\n" + "expect-pref totalCash 0\n" + "click " + paint +
        "Items/Colour5\n" + "wait-frames 1\n" + "expect-text " + paint + "Price/Text OWNED\n" +
        "click " + paint + "Items/Colour7\n" + "wait-frames 1\n" + "expect-text " + paint +
        "Price/Text COST:1500\n";
    // Picks and equipped items are saved apart: `carselectedcolor` comes back as 7, the last
    // colour previewed, while `carselectedcolorFinal` is still 5. Previewing bought nothing, so
    // colour 7 must still show its price after the restart while colour 5 shows OWNED.
    r = play("again.txt", again);
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

// The level's sunroof switch, pressed as a player would: the level car's roof starts shut at
// its closed pose, slides to its open pose, and shuts again at the next press.
TEST_F(GarageShop, LevelSunroofSwitchOpensAndShutsTheCarsRoof) {
    // The same click both opens and shuts the roof, so the script's two presses must come in this
    // order, with a dump after each.
    const std::string press = "click Canvas1/gameplaypanel/rightgm/Sunroof/Press\n";
    // Each press is followed by 3 seconds before the dump, so that the roof is measured at rest
    // and not halfway along its slide.
    const std::string s =
        "set-pref int modeselectionz 1\nset-pref int carUnlocked_Permanent 3\n"
        "play-level 1\nwait-seconds 3.2\n"
        "click Prompts/seatbel/SeatbeltButton\n"
        "click Prompts/Key_Car_start/Box/Card/KeyButton\nwait-seconds 2.3\n"
        "dump-scene " +
        file("start.json") + "\n" + press +
        "wait-seconds 3\nexpect-played sunroofsound\n"
        "dump-scene " +
        file("open.json") + "\n" + press + "wait-seconds 3\ndump-scene " + file("shut.json") + "\n";
    const auto r = play("roof.txt", s);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // A missing part gives an empty vector, which the size checks below turn into a failure before
    // anything is indexed.
    const auto at = [](const json& car, const char* name) {
        const json* o = part(car, name);
        return o ? (*o)["localPosition"].get<std::vector<float>>() : std::vector<float>{};
    };
    const struct {
        const char* scene;
        // The marker object on the car whose position the roof should have reached in that dump.
        const char* pose;
    } steps[] = {{"start.json", "SunroofClosedPos"},
                 {"open.json", "SunroofOpenPos"},
                 {"shut.json", "SunroofClosedPos"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.scene);
        const json scene = dump(step.scene);
        const json* car = shownCar(scene);
        ASSERT_NE(car, nullptr);
        // Both positions come from the same car in the same dump, so the test needs no coordinates
        // of its own. They are local ones, which keeps the car's place in the level out of the
        // comparison.
        const auto roof = at(*car, "Sunroof"), want = at(*car, step.pose);
        ASSERT_EQ(roof.size(), 3u);
        ASSERT_EQ(want.size(), 3u);
        // The small tolerance allows for float rounding; a roof stopped visibly short of its pose
        // still fails.
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(roof[k], want[k], 1e-4f) << k;
    }
}

}  // namespace
}  // namespace lumi::e2e
