#pragma once
// The in-app purchase service for store products. A receiver (a component) builds a
// product configuration from the service's standard purchasing module, initialises the
// service with it and then hears, from poll(): ready (with the store controller that starts
// purchases) or failed; for every purchase, the completed purchase to process, or the
// failure. A purchase the receiver answers with Complete is finished and recorded; one
// answered with Pending stays open and is handed over again at the next initialisation.

#include "platform/scene/Registry.h"
#include "platform/services/Service.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gloam {

enum class ProductType { Consumable, NonConsumable, Subscription };
GLOAM_ENUM_NAMES(ProductType, {"Consumable", 0}, {"NonConsumable", 1}, {"Subscription", 2})

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
GLOAM_ENUM_NAMES(InitializationFailureReason, {"PurchasingUnavailable", 0}, {"NoProductsAvailable", 1},
                 {"AppNotKnown", 2})

enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown
};
GLOAM_ENUM_NAMES(PurchaseFailureReason, {"PurchasingUnavailable", 0}, {"ExistingPurchasePending", 1},
                 {"ProductUnavailable", 2}, {"SignatureInvalid", 3}, {"UserCancelled", 4}, {"PaymentDeclined", 5},
                 {"DuplicateTransaction", 6}, {"Unknown", 7})

enum class PurchaseProcessingResult { Complete, Pending };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

struct Product {
    ProductDefinition definition;
    bool availableToPurchase = false;
    std::string transactionID;  // of the purchase being reported, else empty
    std::string receipt;        // the store's receipt of that purchase, else empty
};

struct PurchaseEventArgs {
    const Product& purchasedProduct;
};

// The store a configuration is made for.
struct PurchasingModule {
    std::string storeName;
};

class ConfigurationBuilder {
public:
    static ConfigurationBuilder Instance(const PurchasingModule& module) { return ConfigurationBuilder(module); }
    ConfigurationBuilder& addProduct(std::string_view id, ProductType type) {
        m_products.push_back({std::string(id), type});
        return *this;
    }
    const PurchasingModule& module() const { return m_module; }
    const std::vector<ProductDefinition>& products() const { return m_products; }

private:
    explicit ConfigurationBuilder(const PurchasingModule& module) : m_module(module) {}
    PurchasingModule m_module;
    std::vector<ProductDefinition> m_products;
};

// Store-specific extensions handed over with the controller; the local store has none.
class ExtensionProvider {
public:
    virtual ~ExtensionProvider() = default;
};

class StoreController {
public:
    virtual ~StoreController() = default;
    // Starts the purchase of one configured product; the answer comes to the receiver.
    virtual void initiatePurchase(std::string_view productId) = 0;
    // Finishes a purchase that the receiver answered with Pending.
    virtual void confirmPendingPurchase(const Product& product) = 0;
    virtual const std::vector<Product>& products() const = 0;
    virtual std::string handleText() const = 0;
};

// The receiver of the service's reports.
class StoreListener {
public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized(std::shared_ptr<StoreController> controller, ExtensionProvider& extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason error) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason error, const std::string& message) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& purchaseEvent) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason failureReason) = 0;
};

class PurchaseService : public Service {
public:
    virtual const PurchasingModule& standardModule() const = 0;
    // The owner is the component the listener belongs to: reports stop when it is gone.
    virtual void initialize(Component& owner, StoreListener& listener, const ConfigurationBuilder& configuration) = 0;
};

}  // namespace gloam
