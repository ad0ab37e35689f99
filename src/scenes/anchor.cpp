namespace lumi {
void scenes_layer_anchor() {}
}  // namespace lumi
