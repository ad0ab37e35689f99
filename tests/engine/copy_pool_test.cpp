// A pool of copies of one template: copies made ahead, handed out once free, as fresh as a
// new copy.

#include "engine/copy_pool.hpp"

#include "engine/ui.hpp"
#include "support/engine_fixture.hpp"

namespace lumi::test {
namespace {

class CopyPoolTest : public EngineTest {
protected:
    void SetUp() override {
        load("Level", [&](Scene& s) {
            Object& templates = s.create("Templates");
            templates.setShown(false);
            Object& coin = templates.addChild("Coin");
            coin.add<UiRect>(Vec2(0.f, 1.f), Vec2(5.f, -5.f), Vec2(40.f));
            coin.add<Image>(Color(1.f, 0.8f, 0.f, 1.f));
            probe(coin, "coin");
            coin.addChild("Shine").add<UiRect>();
            layer = &s.create("Layer");
            layer->addChild("Point");  // not a copy: the pool leaves it alone
            pool = &layer->add<CopyPool>();
            pool->original = &coin;
            pool->fill(2);
        });
    }
    Object* layer = nullptr;
    CopyPool* pool = nullptr;
};

TEST_F(CopyPoolTest, AFreeCopyComesBackAsTheTemplateMadeIt) {
    // Made ahead, hidden, and asleep.
    ASSERT_EQ(pool->size(), 2u);
    ASSERT_EQ(layer->childCount(), 3u);
    EXPECT_FALSE(layer->child(1)->activeSelf());
    EXPECT_TRUE(journal.empty());

    Object* first = pool->take();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "Coin");
    EXPECT_FALSE(first->activeSelf());  // the caller shows it
    EXPECT_EQ(layer->child(2), first);  // drawn over the copies out already
    first->setShown(true);
    EXPECT_EQ(events("coin"), (Events{"created", "shown"}));

    // While it is out, the other copy is taken, then a new one is made.
    Object* second = pool->take();
    EXPECT_NE(second, first);
    second->setShown(true);
    Object* third = pool->take();
    EXPECT_EQ(pool->size(), 3u);
    third->setShown(true);

    // Its scripts moved it, then it hid itself: taken again, it is as new, and last.
    first->get<UiRect>()->position = Vec2(300.f, -300.f);
    first->localScale = Vec3(-0.5f, 1.f, 1.f);
    first->get<Image>()->color.a = 0.1f;
    first->child(0)->get<UiRect>()->size = Vec2(1.f);
    first->setShown(false);
    const auto tree = engine.treeVersion();
    EXPECT_EQ(pool->take(), first);
    EXPECT_NE(engine.treeVersion(), tree);  // the interface sees the new drawing order
    EXPECT_EQ(layer->child(layer->childCount() - 1), first);
    EXPECT_EQ(first->get<UiRect>()->position, Vec2(5.f, -5.f));
    EXPECT_EQ(first->localScale, Vec3(1.f));
    EXPECT_EQ(first->get<Image>()->color, Color(1.f, 0.8f, 0.f, 1.f));
    EXPECT_EQ(first->child(0)->get<UiRect>()->size, Vec2(100.f));
    EXPECT_EQ(pool->size(), 3u);
}

TEST_F(CopyPoolTest, ACopiedLayerHandsOutItsOwnCopies) {
    Object& other = engine.instantiate(*layer);
    auto* copied = other.get<CopyPool>();
    ASSERT_NE(copied, nullptr);
    Object* copy = copied->take();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), &other);
    EXPECT_EQ(copied->size(), 2u);  // the layer's copies came along and are used
    engine.destroy(*layer->child(1));
    frames(1);
    // A copy destroyed by someone else is passed over.
    for (int i = 0; i < 2; ++i) pool->take()->setShown(true);
    EXPECT_EQ(pool->size(), 3u);
}

}  // namespace
}  // namespace lumi::test
