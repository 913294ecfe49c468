#pragma once
// The local store. Initialisation is answered at the next poll: ready with a controller
// for the configured products (those of the catalogue, when the settings give one), or
// failed when the store is switched off or no product is left. Purchases are handled one
// after the other, in the order they were started: the configured outcome decides whether
// a purchase completes after the configured time, fails, or first asks the player on the
// store's sheet. A completed purchase is handed to the receiver; answered Complete, it is
// recorded (and appended to the ledger file when there is one), answered Pending or not
// heard (the receiver is gone), it stays open and comes again at the next initialisation.

#include "platform/services/PurchaseService.h"
#include "platform/services/ServiceSettings.h"
#include "platform/services/StoreSheet.h"

#include <deque>
#include <memory>
#include <vector>

namespace gloam {

class Runtime;

class LocalPurchaseService : public PurchaseService {
public:
    struct Receipt {
        std::string transactionId;
        std::string productId;
    };

    // ledgerPath: the file completed purchases are appended to; empty for none.
    LocalPurchaseService(Runtime& runtime, const PurchaseSettings& settings, std::string ledgerPath);
    ~LocalPurchaseService() override;

    const StoreModule& standardModule() const override { return m_module; }
    void initialize(Component& owner, StoreListener& listener, const ProductConfiguration& configuration) override;
    void poll() override;

    // Completed purchases, oldest first (those of the ledger file included).
    const std::vector<Receipt>& completed() const { return m_completed; }
    // Purchases waiting to be handled or to be finished.
    size_t openPurchases() const { return m_queue.size() + m_unfinished.size(); }

    struct Session;
    // Used by the controllers.
    void startPurchase(const std::shared_ptr<Session>& session, std::string_view productId);
    void confirmPending(const std::shared_ptr<Session>& session, const Product& product);

private:
    enum class Stage { Queued, Asking, Processing, Delivering, Failing };
    struct Purchase {
        std::shared_ptr<Session> session;
        Product product;
        Stage stage = Stage::Queued;
        double due = 0;
        PurchaseFailure failure = PurchaseFailure::Unknown;
        std::shared_ptr<StoreDecision> decision;
    };
    double now() const;
    void answerInitialisation(const std::shared_ptr<Session>& session);
    // Advances the purchase at the head of the queue; false when it must wait.
    bool advance(Purchase& p);
    void fail(Purchase& p, PurchaseFailure reason, double after);
    void record(const Purchase& p);
    void readLedger();

    Runtime& m_runtime;
    const PurchaseSettings& m_settings;
    std::string m_ledgerPath;
    StoreModule m_module{"LocalStore"};
    std::vector<std::shared_ptr<Session>> m_initialising;
    std::deque<Purchase> m_queue;
    std::vector<Purchase> m_unfinished;  // answered Pending, or not heard
    std::vector<Receipt> m_completed;
    long m_nextTransaction = 1;
};

// A product identifier the local store accepts: 1 to 64 bytes of letters, digits, '.', '_'
// and '-'.
bool isProductId(std::string_view id);

}  // namespace gloam
