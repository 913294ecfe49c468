#pragma once
// The in-app shop: five consumable products, configured with the purchase service before
// the first frame; the shop button buys the first. A completed purchase is logged and
// confirmed to the service; nothing is granted in code.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"
#include "platform/services/PurchaseService.h"

#include <memory>
#include <string>

namespace gloam {

class ShopScript : public Component, public StoreListener {
    GLOAM_COMPONENT(ShopScript)
public:
    // A product as the scene describes it; only Id is used by the code.
    struct ConsumableItem {
        std::string Name;
        std::string Id;
        std::string description;
        float price = 0;
        GLOAM_RECORD(ConsumableItem);
    };

private:
    std::shared_ptr<StoreController> m_storeController;

public:
    ConsumableItem uno;
    ConsumableItem dos;
    ConsumableItem cinco;
    ConsumableItem diez;
    ConsumableItem veinte;

    void start() override;

    void SetupBuilder();
    // The shop button: starts the purchase of the first product.
    void Consumable_Btn_Pressed();

    void OnInitialized(std::shared_ptr<StoreController> controller, StoreExtensions& extensions) override;
    void OnInitializeFailed(StoreInitFailure error) override;
    void OnInitializeFailed(StoreInitFailure error, const std::string& message) override;
    PurchaseResult ProcessPurchase(const PurchaseEvent& purchaseEvent) override;
    void OnPurchaseFailed(const Product& product, PurchaseFailure failureReason) override;

    bool isReady() const { return m_storeController != nullptr; }
    StoreController* storeController() const { return m_storeController.get(); }
};

}  // namespace gloam
