/*
 * Connects the scene's product records to the purchase service. Start builds a configuration from
 * the five identifiers and passes this object as listener; the service then answers through the
 * overrides. The controller received on success is what the shop button buys through, so
 * m_storeController being set is the sign that the shop is ready.
 */
#include "services/ShopScript.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/services/ServiceCodecs.h"
#include "platform/services/Services.h"

namespace gloam {

// Gives the record's members the names they are registered under; the identifier used for buying
// is read from the scene this way.
void ShopScript::ConsumableItem::describe(RecordBuilder<ConsumableItem>& r) {
    r.field("Name", &ConsumableItem::Name);
    r.field("Id", &ConsumableItem::Id);
    r.field("description", &ConsumableItem::description);
    r.field("price", &ConsumableItem::price);
}

void ShopScript::start() { SetupBuilder(); }

void ShopScript::SetupBuilder() {
    PurchaseService& service = runtime().services().purchases();
    ProductConfiguration builder = ProductConfiguration(service.standardModule());
    // The identifiers come from the scene's fields, so they must be filled in before start. The
    // same uno.Id is used later to buy, which keeps the configured product and the requested one
    // in step.
    builder.addProduct(uno.Id, ProductType::Consumable);
    builder.addProduct(dos.Id, ProductType::Consumable);
    builder.addProduct(cinco.Id, ProductType::Consumable);
    builder.addProduct(diez.Id, ProductType::Consumable);
    builder.addProduct(veinte.Id, ProductType::Consumable);
    service.initialize(*this, *this, builder);
}

void ShopScript::OnInitialized(std::shared_ptr<StoreController> controller, StoreExtensions&) {
    log::line("Succes");
    // Takes a share in the controller; from here on isReady is true and a button press reaches the
    // service.
    m_storeController = std::move(controller);
}

void ShopScript::Consumable_Btn_Pressed() {
    // Before the service is ready there is no controller to ask, and the press does nothing.
    if (m_storeController) m_storeController->buy(uno.Id);
}

PurchaseResult ShopScript::ProcessPurchase(const PurchaseEvent& purchaseEvent) {
    const Product& product = purchaseEvent.product;
    log::line("Purchase complete" + product.definition.id);
    // The first product is recognised by its identifier; no product grants anything in code.
    [[maybe_unused]] const bool firstProduct = product.definition.id == uno.Id;
    // The answer is the same for whichever product was bought.
    return PurchaseResult::Complete;
}

// Failures change nothing and tell the player nothing.
void ShopScript::OnInitializeFailed(StoreInitFailure) {}
void ShopScript::OnInitializeFailed(StoreInitFailure, const std::string&) {}
void ShopScript::OnPurchaseFailed(const Product&, PurchaseFailure) {}

GLOAM_COMPONENT_BEGIN(ShopScript)
t.state("m_storeController", &ShopScript::m_storeController);
t.field("uno", &ShopScript::uno);
t.field("dos", &ShopScript::dos);
t.field("cinco", &ShopScript::cinco);
t.field("diez", &ShopScript::diez);
t.field("veinte", &ShopScript::veinte);
t.op("Consumable_Btn_Pressed", &ShopScript::Consumable_Btn_Pressed);
GLOAM_COMPONENT_END

}  // namespace gloam
