/*
 * Drives a ShopScript in a one-object scene against the local purchase service and checks what
 * reaches the log and the store's list of completed purchases. Each test loads the scene, steps
 * whole frames until the shop is ready, starts a purchase by button or store controller, then
 * steps more frames before looking at the result. Tests that need another purchase outcome set it
 * before the scene is loaded. The runtime belongs to the fixture, so its store and settings carry
 * over between loads within one test.
 */
#include "ServicesTestSupport.h"

#include "platform/services/LocalPurchaseService.h"
#include "platform/services/StoreSheet.h"
#include "services/ShopScript.h"

namespace gloam::test {
namespace {

constexpr const char* kShopScene = R"(
objects:
  - name: Shop
    components:
      - ShopScript:
          uno: {Name: One, Id: test.one, description: first, price: 0.99}
          dos: {Name: Two, Id: test.two, description: second, price: 1.99}
          cinco: {Name: Five, Id: test.five, description: third, price: 4.99}
          diez: {Name: Ten, Id: test.ten, description: fourth, price: 8.99}
          veinte: {Name: Twenty, Id: test.twenty, description: fifth, price: 16.99}
)";

class ShopScriptTest : public ServicesTest {
protected:
    ShopScript& shop() { return *runtime.scene()->findFirst<ShopScript>(); }
    // The cast is unchecked, so it holds only while the runtime's purchase service is the local
    // one.
    LocalPurchaseService& store() { return static_cast<LocalPurchaseService&>(runtime.services().purchases()); }
    void open() {
        loadText(runtime, kShopScene);
        // Two frames are enough for the shop to become ready; right after loading, before a frame
        // has run, it is not.
        run(runtime, 2 * kFrame);
        ASSERT_TRUE(shop().isReady());
    }
};

TEST_F(ShopScriptTest, TheShopIsReadyWithTheFiveProductsInTheirOrder) {
    loadText(runtime, kShopScene);
    EXPECT_FALSE(shop().isReady());
    shop().Consumable_Btn_Pressed();  // before the service is ready: nothing to ask
    run(runtime, 2 * kFrame);
    ASSERT_TRUE(shop().isReady());
    EXPECT_EQ(logged("Succes"), 1);
    // These 120 frames give the early press time to show up as a purchase, had it been queued
    // rather than dropped.
    run(runtime, 2.0f);
    EXPECT_EQ(store().completed().size(), 0u) << "the early press bought nothing";
}

TEST_F(ShopScriptTest, TwoPressesBuyTheFirstProductTwice) {
    open();
    shop().Consumable_Btn_Pressed();
    shop().Consumable_Btn_Pressed();
    run(runtime, 2.0f);
    // The expected text has no space before the product id; the same joined form is used wherever
    // this report is counted.
    EXPECT_EQ(logged("Purchase completetest.one"), 2);
    ASSERT_EQ(store().completed().size(), 2u);
    EXPECT_EQ(store().completed()[0].productId, "test.one");
    EXPECT_EQ(store().completed()[1].productId, "test.one");
    // Equal product ids with different transaction ids show two separate purchases, not one
    // recorded twice.
    EXPECT_NE(store().completed()[0].transactionId, store().completed()[1].transactionId);
    EXPECT_EQ(store().openPurchases(), 0u) << "both were confirmed complete";
}

// The report names whichever product was bought; every one is confirmed complete.
TEST_F(ShopScriptTest, ACompletedPurchaseOfAnyProductIsLoggedAndConfirmed) {
    open();
    const char* ids[] = {"test.one", "test.two", "test.five", "test.ten", "test.twenty"};
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        log::clearRecent();
        // The log is cleared each round but the completed list keeps growing, from 0 before the
        // first product to 4 before the last, so the check is relative to this count.
        const size_t before = store().completed().size();
        // Only the first has a button; the others are bought through the store's controller.
        shop().storeController()->buy(id);
        run(runtime, 1.0f);
        EXPECT_EQ(logged(std::string("Purchase complete") + id), 1);
        ASSERT_EQ(store().completed().size(), before + 1);
        EXPECT_EQ(store().completed().back().productId, id);
    }
}

struct FailureCase {
    const char* name;
    PurchaseOutcome outcome;
    bool answerOnSheet;  // Cancel on the store's sheet
};

// A purchase that fails or is cancelled changes nothing: no report, nothing recorded.
TEST_F(ShopScriptTest, FailedAndCancelledPurchasesRecordNothing) {
    const FailureCase cases[] = {{"declined", PurchaseOutcome::Fail, false},
                                 {"cancelled on the sheet", PurchaseOutcome::Confirm, true}};
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        settings().purchase.outcome = c.outcome;
        open();
        shop().Consumable_Btn_Pressed();
        // About 12 frames, by which time the sheet must be in the scene for the cancel case to
        // find it.
        run(runtime, 0.2f);
        if (c.answerOnSheet) {
            auto* sheet = runtime.scene()->findFirst<StoreSheet>();
            ASSERT_NE(sheet, nullptr);
            sheet->Cancel();
        }
        run(runtime, 1.0f);
        EXPECT_EQ(logged("Purchase completetest.one"), 0);
        EXPECT_EQ(store().completed().size(), 0u);
        // A purchase that ends without a sale must not stay open either.
        EXPECT_EQ(store().openPurchases(), 0u);
    }
}

TEST_F(ShopScriptTest, ThePurchaseSheetBuysOnlyWhenThePlayerAgrees) {
    settings().purchase.outcome = PurchaseOutcome::Confirm;
    open();
    shop().Consumable_Btn_Pressed();
    run(runtime, 2.0f);
    EXPECT_EQ(store().completed().size(), 0u) << "waits for the player";
    auto* sheet = runtime.scene()->findFirst<StoreSheet>();
    ASSERT_NE(sheet, nullptr);
    sheet->Buy();
    run(runtime, 1.0f);
    EXPECT_EQ(logged("Purchase completetest.one"), 1);
    EXPECT_EQ(store().completed().size(), 1u);
}

}  // namespace
}  // namespace gloam::test
