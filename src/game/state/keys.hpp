#pragma once

#include <string>
#include <string_view>

// Every preference key the game reads or writes, spelled once. Composite keys append
// decimal numbers to a prefix with no separator: "best" + mode 3 + level 12 is "best312".
namespace lumi::keys {

// --- progress and level choice ---
inline constexpr std::string_view kModeSelection = "modeselectionz";  // int 1..4
inline constexpr std::string_view kTimerCheck = "timercheckex";       // int, level being played
inline constexpr std::string_view kNextPanel = "nextpanel";           // int 0..12, grid page
inline constexpr std::string_view kCompleteNext = "completNext";      // int 10 / 100 / 20
inline constexpr std::string_view kGarageGo = "garagego";             // int

// --- cash ---
inline constexpr std::string_view kTotalCash = "totalCash";
inline constexpr std::string_view kCurrentCash = "currentCash";
inline constexpr std::string_view kCoinSound = "coin_sound";  // "s_on" / "s_off"

// --- level run signals ---
inline constexpr std::string_view kPausedGame = "pausedgame";  // "no" / "done"
inline constexpr std::string_view kOutcome =
    "pausefailcompleteStatus";  // "no"/"failed"/"completed"
inline constexpr std::string_view kFailedDueToTime = "failedduetotime";  // "no"/"hurdle"/"yes"
inline constexpr std::string_view kCompletedTrigger =
    "completedtrigger";  // "no"/"collidez"/"offff"
inline constexpr std::string_view kCompletedTriggerZz = "completedtriggerzz";  // "no"/"done"
inline constexpr std::string_view kVoff = "voff";                  // int 10 = switched off
inline constexpr std::string_view kGearDownBack = "geardownback";  // "done"/"no"

// --- controls and settings ---
inline constexpr std::string_view kControlCheck = "controlcheck";  // "steeringz"/"tilt"/"leftright"
inline constexpr std::string_view kLeftRightCheck = "leftrightcheck";  // "right"/"left"
inline constexpr std::string_view kSoundToggle = "soundtoggle";        // "on"/"off"
inline constexpr std::string_view kMusicToggle = "musictoggle";        // "on"/"off"
inline constexpr std::string_view kSoundSlider = "soundslider";        // float 0..1
inline constexpr std::string_view kSoundD = "soundd";                  // int 10 on / 20 muted
inline constexpr std::string_view kCarSound = "carsound";        // "off": the car's own sound muted
inline constexpr std::string_view kPrivacyPolicy = "pppoliciy";  // "donee"

// --- garage ---
inline constexpr std::string_view kCarSelected = "carselected";
inline constexpr std::string_view kCarUnlockedPermanent = "carUnlocked_Permanent";
inline constexpr std::string_view kOneBool = "onebool";
inline constexpr std::string_view kCarSelectedSpeed = "carselected_speed";
inline constexpr std::string_view kChangeAngle = "changeangle";
inline constexpr std::string_view kChangeAngleTire = "changeangleTire";
inline constexpr std::string_view kCurrentWork = "currentwork";
inline constexpr std::string_view kCarSelectedColor = "carselectedcolor";
inline constexpr std::string_view kCarSelectedColorFinal = "carselectedcolorFinal";
inline constexpr std::string_view kCarSelectedDecal = "carselecteddecal";
inline constexpr std::string_view kCarSelectedDecalFinal = "carselectedDecalFinal";
inline constexpr std::string_view kCarSelectedTires = "carselectedtires";
inline constexpr std::string_view kCarSelectedTireFinal = "carselectedTireFinal";
inline constexpr std::string_view kOneBoolZ = "oneboolZ";
inline constexpr std::string_view kOneBoolD = "oneboolD";
inline constexpr std::string_view kOneBoolT = "oneboolT";
inline constexpr std::string_view kBodyColorDecalSelected = "bodycolordecalselected";
inline constexpr std::string_view kDecalAtZero = "decalatzero";
inline constexpr std::string_view kOneCheckColor = "Onecheckcolor";
inline constexpr std::string_view kBodyCustomizer = "bodycustomizer";
inline constexpr std::string_view kFlagSelected = "flageselected";
inline constexpr std::string_view kSunroofOk = "sunroofok";
inline constexpr std::string_view kSunroofActive = "sunroofactive";

// --- rewards and ads ---
inline constexpr std::string_view kFreeCash = "freecash";  // int 10 pending / 20 granted
inline constexpr std::string_view kFortuneWheelCoins = "fortunwheeelcoins";  // int 10 / 20 / 0
inline constexpr std::string_view kSecondaryAdsInterIni = "secondaryadsInter_ini";
inline constexpr std::string_view kSecondaryRewardedShow = "secondaryRewarded_show";
inline constexpr std::string_view kSecondaryInterShow = "secondaryinter_show";

// --- values shared by many keys ---
inline constexpr std::string_view kNo = "no";
inline constexpr std::string_view kDone = "done";
inline constexpr int kRaised = 10;   // a raised request or a pending reward
inline constexpr int kHandled = 20;  // handled or granted
inline constexpr int kServed = 100;  // a request already acted on

// --- composite keys ---
std::string levels(int mode);                // "levels0" + mode
std::string best(int mode, int level);       // "best" + mode + level
std::string fastest(int mode, int level);    // "fastest" + mode + level: the quickest win
std::string starCount(int mode, int level);  // "starcount" + mode + level
std::string carUnlock(int car);              // "unlock" + car
std::string colorUnlock(int item);           // "c_unlock" + item
std::string decalUnlock(int item);           // "d_unlock" + item
std::string tyreUnlock(int item);            // "T_unlock" + item
std::string wheelWidth(int car);             // "widthwheel" + car
std::string wheelHeight(int car);            // "wheelheightp" + car
std::string suspension(int car);             // "suspensionP" + car
std::string wheelWidthP(int car);            // "widthwheelP" + car

}  // namespace lumi::keys
