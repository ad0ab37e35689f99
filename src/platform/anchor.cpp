namespace lumi {
void platform_layer_anchor() {}
}  // namespace lumi
