/*
 * Opens the home menu, clicks the share buttons and checks what reaches the clipboard and the
 * browser. The fixture puts an in-memory clipboard into the engine before the menu starts, and
 * press() runs a frame after each click so that its effect can be read. Both tests follow
 * isProcessing, which outlasts the panel: copying ends it about a frame later, while a mail share
 * holds it until the focus returns.
 */
#include "game/capture/SHAREIT.hpp"

#include "game/menu/menu_fixture.hpp"
#include "platform/share.hpp"

namespace lumi::testing {
namespace {

class ShareTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        clipboard = &engine->addService<Clipboard>(std::make_unique<MemoryClipboard>());
        enterMenu();
        frames(1);  // the share script starts, and takes its button
    }
    void press(const std::string& path) {
        at(path).get<Button>()->click(*engine);
        frames(1);
    }
    SHAREIT& share() { return *engine->findFirst<SHAREIT>(); }
    bool panelShown() { return shown("Dialogs/Share/Panel"); }
    static constexpr const char* kShare = "Canvas/Home/Buttons/Share";
    static constexpr const char* kBox = "Dialogs/Share/Panel/Box/";
    MemoryClipboard* clipboard = nullptr;
};

TEST_F(ShareTest, CopyPutsExactlyTheMessageOnTheClipboard) {
    press(kShare);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(text(std::string(kBox) + "Title"), "Share your high score");
    press(std::string(kBox) + "Copy");
    EXPECT_EQ(clipboard->text(), "Lumiroad\n\nhttps://example.com/store");
    EXPECT_EQ(clipboard->writes(), 1);
    EXPECT_FALSE(panelShown());
    frames(1);
    EXPECT_FALSE(share().isProcessing);
}

TEST_F(ShareTest, APressWhileSharingDoesNothingUntilTheFocusComesBack) {
    press(kShare);
    // Clicked without press(), which would run a frame before the loss of focus is reported.
    at(std::string(kBox) + "Email").get<Button>()->click(*engine);
    engine->notifyFocus(false);  // the mail program comes up
    ASSERT_EQ(browser->opened().size(), 1u);
    // Each line break of the message becomes %0D%0A, so its blank line shows as two of them.
    EXPECT_EQ(
        browser->opened()[0],
        "mailto:?subject=Lumiroad&body=Lumiroad%0D%0A%0D%0Ahttps%3A%2F%2Fexample.com%2Fstore");
    frames(3);
    EXPECT_TRUE(share().isProcessing);
    press(kShare);
    EXPECT_FALSE(panelShown()) << "a second share while the first is under way";
    engine->notifyFocus(true);
    frames(1);
    EXPECT_FALSE(share().isProcessing);
    press(kShare);
    EXPECT_TRUE(panelShown());
}

}  // namespace
}  // namespace lumi::testing
