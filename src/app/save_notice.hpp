#pragma once

namespace lumi {

class Engine;

// Tells the player once that progress is not being saved, and why: a line of text over every
// scene for a few seconds, shown the first time the store says it is not saving (at start or
// when commits begin to fail).
void addSaveNotice(Engine& engine);

}  // namespace lumi
