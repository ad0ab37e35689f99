/*
 * Checks that AssetCache calls the maker on the first request for a key and type and afterwards
 * returns the same object, and that two engines share nothing. The cache owns its items, so an
 * engine's shutdown frees those nobody else holds.
 */
#include "engine/asset_cache.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.hpp"

namespace lumi {
namespace {

TEST(AssetCache, MakesEachItemOnceByKeyAndType) {
    AssetCache cache;
    int made = 0;
    auto mesh = [&] {
        ++made;
        return std::make_shared<Mesh>();
    };
    auto a = cache.get<Mesh>("box", mesh);
    EXPECT_EQ(cache.get<Mesh>("box", mesh), a);
    EXPECT_EQ(made, 1);
    EXPECT_NE(cache.get<Mesh>("cone", mesh), a);
    EXPECT_EQ(made, 2);
    // The same key of another type is another item.
    auto t = cache.get<Texture>("box", [] { return std::make_shared<Texture>(1, 1); });
    EXPECT_EQ(t->width, 1);
    EXPECT_EQ(cache.size(), 3u);
}

TEST(AssetCache, EachEngineHasItsOwnAndDropsItAtShutdown) {
    Log log;
    log.setQuiet(true);
    auto first = std::make_unique<Engine>(log, nullptr);
    auto second = std::make_unique<Engine>(log, nullptr);
    auto make = [] { return std::make_shared<Texture>(2, 2); };
    // Held weakly, so the cache is the sole owner and the expiry check after shutdown means
    // something.
    std::weak_ptr<Texture> kept = first->assets().get<Texture>("paint", make);
    EXPECT_NE(second->assets().get<Texture>("paint", make), kept.lock());

    first->shutdown();
    EXPECT_TRUE(kept.expired());
    EXPECT_EQ(first->assets().size(), 0u);
}

}  // namespace
}  // namespace lumi
