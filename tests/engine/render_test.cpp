// The render model without a backend.

#include "support/engine_fixture.hpp"

namespace lumi::test {
namespace {

class RenderTest : public EngineTest {};

TEST_F(RenderTest, ReadBackWithoutABackendIsTheClearColour) {
    Object& o = engine.persistentScene().create("Camera");
    Camera& cam = o.add<Camera>();
    cam.clearColor = Color(1.f, 0.f, 0.f, 1.f);
    auto tex = engine.renderToTexture(cam, 8, 4);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width, 8);
    EXPECT_EQ(tex->height, 4);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{7, 3}, std::pair{3, 2}})
        EXPECT_EQ(tex->pixel(x, y), Color(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(tex->pixel(8, 0), colors::kClear);  // outside: nothing, not a crash
    frames(2);                                    // frames render nothing, and do not fail
}

TEST_F(RenderTest, OwnMaterialIsCopiedFromTheSharedOneOnFirstUseOnly) {
    auto shared = std::make_shared<Material>();
    shared->setColor("_Color", Color(0.f, 0.f, 1.f, 1.f));
    Object& a = engine.persistentScene().create("A");
    Object& b = engine.persistentScene().create("B");
    MeshRenderer& ra = a.add<MeshRenderer>(nullptr, shared);
    MeshRenderer& rb = b.add<MeshRenderer>(nullptr, shared);

    Material& own = ra.material();
    EXPECT_NE(&own, shared.get());
    EXPECT_EQ(own.color(), Color(0.f, 0.f, 1.f, 1.f));  // starts as a copy
    own.setColor("_Color", colors::kSelected);
    EXPECT_EQ(&ra.material(), &own);  // the same one from then on
    EXPECT_EQ(ra.sharedMaterial().get(), &own);
    EXPECT_EQ(shared->color(), Color(0.f, 0.f, 1.f, 1.f));  // others keep the shared one
    EXPECT_EQ(rb.sharedMaterial(), shared);

    // A copy of the object makes its own again rather than share the first one's.
    Object& copy = engine.instantiate(a);
    Material& copyOwn = copy.get<MeshRenderer>()->material();
    EXPECT_NE(&copyOwn, &own);
    EXPECT_EQ(copyOwn.color(), colors::kSelected);
    copyOwn.setColor("_Color", colors::kBlack);
    EXPECT_EQ(own.color(), colors::kSelected);

    // No material at all: one is made.
    MeshRenderer& bare = engine.persistentScene().create("Bare").add<MeshRenderer>();
    EXPECT_EQ(bare.material().color(), colors::kWhite);
    EXPECT_EQ(bare.sharedMaterials.size(), 1u);
}

}  // namespace
}  // namespace lumi::test
