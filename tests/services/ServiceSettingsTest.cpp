#include "ServicesTestSupport.h"

#include "platform/scene/SceneFile.h"
#include "platform/services/ServiceSettings.h"
#include "services/AdsManager.h"
#include "services/PlayGamesManager.h"
#include "services/ShopScript.h"

#include <algorithm>

namespace gloam::test {
namespace {

TEST(ServiceSettings, AFileOverridesWhatItGivesAndReportsWhatDoesNotFit) {
    ServiceSettings s;
    std::vector<DocError> errors;
    const char* text = R"(
ads: {loadSeconds: 3.5, fill: false, units: [unit-a]}
room:
  port: 70000
  maxPlayers: 3
  bindAddress: 10.0.0.5
  colour: red
purchase: {outcome: Confirm, failureReason: Bankrupt, receiptKey: do-not-show-this-key}
)";
    ASSERT_TRUE(parseServiceSettings(text, "services.yaml", s, errors));
    EXPECT_EQ(s.ads.loadSeconds, 3.5);
    EXPECT_FALSE(s.ads.fill);
    EXPECT_EQ(s.ads.units, std::vector<std::string>{"unit-a"});
    EXPECT_EQ(s.room.maxPlayers, 3);
    EXPECT_EQ(s.room.bindAddress, "10.0.0.5");
    EXPECT_EQ(s.room.port, 0) << "out of range: kept";
    EXPECT_EQ(s.purchase.outcome, PurchaseOutcome::Confirm);
    EXPECT_EQ(s.purchase.failureReason, PurchaseFailure::Declined) << "unknown name: kept";
    EXPECT_EQ(s.purchase.receiptKey.reveal(), "do-not-show-this-key");

    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].mark.line, 4);  // port
    EXPECT_NE(errors[1].message.find("colour"), std::string::npos);
    EXPECT_NE(errors[2].message.find("Bankrupt"), std::string::npos);
    for (const DocError& e : errors) EXPECT_EQ(e.text().find("do-not-show"), std::string::npos);
}

TEST(ServiceSettings, AReceiptKeyThatIsNoTextIsReportedWithoutItsValue) {
    ServiceSettings s;
    std::vector<DocError> errors;
    ASSERT_TRUE(parseServiceSettings("purchase: {receiptKey: [secret-part-one, secret-part-two]}\n", "s.yaml", s, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text().find("secret-part"), std::string::npos);
    EXPECT_TRUE(s.purchase.receiptKey.empty());
}

class ShippedServicesTest : public ServicesTest {};

// The shipped file reads cleanly and its network and store know what the menu asks for.
TEST_F(ShippedServicesTest, TheShippedSettingsServeTheMenusAdUnitAndProducts) {
    ServiceSettings s;
    std::vector<DocError> errors;
    ASSERT_TRUE(loadServiceSettings(assetsRoot() + "/services.yaml", s, errors));
    for (const DocError& e : errors) ADD_FAILURE() << e.text();
    EXPECT_EQ(s.room.bindAddress, "127.0.0.1");
    EXPECT_TRUE(s.purchase.receiptKey.empty()) << "the key belongs in the data folder's file, not in the assets";
    EXPECT_NE(std::find(s.ads.units.begin(), s.ads.units.end(), AdsManager::kAdUnitId), s.ads.units.end());

    std::vector<DocError> loadErrors;
    ASSERT_TRUE(runtime.scenes().loadNow("MainMenu", &loadErrors));
    const ShopScript& shop = *runtime.scene()->findFirst<ShopScript>();
    for (const ShopScript::ConsumableItem* item : {&shop.uno, &shop.dos, &shop.cinco, &shop.diez, &shop.veinte})
        EXPECT_NE(std::find(s.purchase.products.begin(), s.purchase.products.end(), item->Id), s.purchase.products.end())
            << item->Id;
}

class SignInTest : public ServicesTest {};

// The sign-in reports to the component either way; its result changes nothing in the game.
TEST_F(SignInTest, TheLocalProfileSignsInUnlessSwitchedOff) {
    struct Case {
        bool available;
        const char* name;
        bool signedIn;
        const char* shown;
    };
    const Case cases[] = {{true, "Ada\x01 Lantern", true, "Ada Lantern"}, {false, "Ada", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        settings().signIn.available = c.available;
        settings().signIn.displayName = c.name;
        loadText(runtime, "objects:\n  - {name: Games, components: [{PlayGamesManager: {}}]}\n");
        run(runtime, 3 * kFrame);
        EXPECT_EQ(runtime.scene()->findFirst<PlayGamesManager>()->reportsReceived(), 1);
        EXPECT_EQ(runtime.services().signIn().isAuthenticated(), c.signedIn);
        EXPECT_EQ(runtime.services().signIn().localPlayer().displayName, c.shown);
    }
}

}  // namespace
}  // namespace gloam::test
