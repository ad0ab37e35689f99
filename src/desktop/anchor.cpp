namespace lumi {
void desktop_layer_anchor() {}
}  // namespace lumi
