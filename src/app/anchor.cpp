namespace lumi {
void app_layer_anchor() {}
}  // namespace lumi
