/*
 * Runs the game unless option parsing yields an exit code of zero or more, which ends the program
 * at once.
 */
#include "app/game_app.hpp"
#include "app/options.hpp"

int main(int argc, char** argv) {
    const auto parsed = lumi::parseOptions(argc, argv);
    if (parsed.exitCode >= 0) return parsed.exitCode;
    return lumi::runGame(parsed.options);
}
