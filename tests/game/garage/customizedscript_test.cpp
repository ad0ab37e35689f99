#include "game/garage/customizedscript.hpp"
#include "game/menu/menu_fixture.hpp"

namespace lumi {
namespace {

class Shop : public testing::MenuFixture {
protected:
    customizedscript& shop() { return *engine->findFirst<customizedscript>(true); }
};

// Nothing owned is ever charged again, whether or not its buy button shows; the free item
// of each kind costs nothing either.
TEST_F(Shop, APurchaseNeverChargesForWhatIsOwned) {
    using C = customizedscript;
    struct Case {
        const char* name;
        void (C::*pick)(int);
        void (C::*buy)();
        std::string (*unlock)(int);
        int item;
        bool ownedBefore;
        int cashAfter;
    };
    const Case cases[] = {
        {"paint owned", &C::colorbtn, &C::buy_PERMANENT, keys::colorUnlock, 5, true, 5000},
        {"decal owned", &C::decals, &C::buy_decal_PERMANENT, keys::decalUnlock, 10, true, 5000},
        {"tyre owned", &C::Tires, &C::buy_Tires_PERMANENT, keys::tyreUnlock, 25, true, 5000},
        {"free tyre", &C::Tires, &C::buy_Tires_PERMANENT, keys::tyreUnlock, 0, true, 5000},
        {"decal not owned", &C::decals, &C::buy_decal_PERMANENT, keys::decalUnlock, 4, false,
         5000 - C::kPrice},
    };
    enterMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ownedBefore) prefs().setInt(c.unlock(c.item), c.item);
        prefs().setInt(keys::kTotalCash, 5000);
        (shop().*c.pick)(c.item);
        (shop().*c.buy)();
        (shop().*c.buy)();  // pressed twice: charged once at most
        frames(1);
        EXPECT_EQ(prefs().getInt(keys::kTotalCash), c.cashAfter);
        EXPECT_EQ(prefs().getInt(c.unlock(c.item)), c.item);
    }
}

}  // namespace
}  // namespace lumi
