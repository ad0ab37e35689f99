namespace lumi {
void game_layer_anchor() {}
}  // namespace lumi
