/*
 * Builds the composite preference keys by writing decimal numbers straight after a fixed prefix.
 * Saved values are found by these exact strings, so a changed prefix or number format would lose
 * touch with existing saves.
 */
#include "game/state/keys.hpp"

#include <fmt/format.h>

namespace lumi::keys {

std::string levels(int mode) {
    return fmt::format("levels0{}", mode);
}
// Unambiguous only while the mode is a single digit: best(1, 12) and best(11, 2) would both give
// "best112".
std::string best(int mode, int level) {
    return fmt::format("best{}{}", mode, level);
}
std::string fastest(int mode, int level) {
    return fmt::format("fastest{}{}", mode, level);
}
std::string starCount(int mode, int level) {
    return fmt::format("starcount{}{}", mode, level);
}
std::string carUnlock(int car) {
    return fmt::format("unlock{}", car);
}
std::string colorUnlock(int item) {
    return fmt::format("c_unlock{}", item);
}
std::string decalUnlock(int item) {
    return fmt::format("d_unlock{}", item);
}
std::string tyreUnlock(int item) {
    return fmt::format("T_unlock{}", item);
}
std::string wheelWidth(int car) {
    return fmt::format("widthwheel{}", car);
}
std::string wheelHeight(int car) {
    return fmt::format("wheelheightp{}", car);
}
std::string suspension(int car) {
    return fmt::format("suspensionP{}", car);
}
// Only the capital P separates this from wheelWidth(): car 2 has both "widthwheelP2" and
// "widthwheel2".
std::string wheelWidthP(int car) {
    return fmt::format("widthwheelP{}", car);
}

}  // namespace lumi::keys
