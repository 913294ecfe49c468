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

// Why the store could not be made ready.
enum class StoreInitFailure { StoreUnavailable, NoProducts, UnknownApp };
GLOAM_ENUM_NAMES(StoreInitFailure, {"StoreUnavailable", 0}, {"NoProducts", 1}, {"UnknownApp", 2})

// Why a purchase did not go through.
enum class PurchaseFailure { StoreUnavailable, AlreadyPending, ProductUnavailable, InvalidReceipt, Cancelled, Declined, Unknown };
GLOAM_ENUM_NAMES(PurchaseFailure, {"StoreUnavailable", 0}, {"AlreadyPending", 1}, {"ProductUnavailable", 2},
                 {"InvalidReceipt", 3}, {"Cancelled", 4}, {"Declined", 5}, {"Unknown", 6})

// The receiver's answer to a completed purchase: delivered (the store finishes it), or
// not yet (the store keeps it open).
enum class PurchaseResult { Complete, Pending };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

struct Product {
    ProductDefinition definition;
    bool available = false;
    std::string transactionId;  // of the purchase being reported, else empty
    std::string receipt;        // the store's receipt of that purchase, else empty
};

struct PurchaseEvent {
    const Product& product;
};

// The store a configuration is made for.
struct StoreModule {
    std::string storeName;
};

// The products a receiver offers, for one store.
class ProductConfiguration {
public:
    explicit ProductConfiguration(const StoreModule& module) : m_module(module) {}
    ProductConfiguration& addProduct(std::string_view id, ProductType type) {
        m_products.push_back({std::string(id), type});
        return *this;
    }
    const StoreModule& module() const { return m_module; }
    const std::vector<ProductDefinition>& products() const { return m_products; }

private:
    StoreModule m_module;
    std::vector<ProductDefinition> m_products;
};

// Store-specific extensions handed over with the controller; the local store has none.
class StoreExtensions {
public:
    virtual ~StoreExtensions() = default;
};

class StoreController {
public:
    virtual ~StoreController() = default;
    // Starts the purchase of one configured product; the answer comes to the receiver.
    virtual void buy(std::string_view productId) = 0;
    // Finishes a purchase that the receiver answered with Pending.
    virtual void finishPurchase(const Product& product) = 0;
    virtual const std::vector<Product>& products() const = 0;
    virtual std::string handleText() const = 0;
};

// The receiver of the service's reports.
class StoreListener {
public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized(std::shared_ptr<StoreController> controller, StoreExtensions& extensions) = 0;
    virtual void OnInitializeFailed(StoreInitFailure error) = 0;
    virtual void OnInitializeFailed(StoreInitFailure error, const std::string& message) = 0;
    virtual PurchaseResult ProcessPurchase(const PurchaseEvent& purchaseEvent) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailure failureReason) = 0;
};

class PurchaseService : public Service {
public:
    virtual const StoreModule& standardModule() const = 0;
    // The owner is the component the listener belongs to: reports stop when it is gone.
    virtual void initialize(Component& owner, StoreListener& listener, const ProductConfiguration& configuration) = 0;
};

}  // namespace gloam
