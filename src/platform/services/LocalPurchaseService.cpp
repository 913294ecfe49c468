/*
 * Plays the part of a store: it answers initialisations and moves purchases along, both from poll.
 * A purchase goes from Queued, by way of Asking if the player is to confirm, to Processing and
 * Delivering, or else ends in Failing. Only the purchase at the head of m_queue moves; one that is
 * delivered but not completed goes to m_unfinished until confirmPending closes it or a new
 * initialisation queues it again. Completed purchases go through record to m_completed and the
 * ledger, which readLedger loads at construction so that numbering goes on from there.
 */
#include "platform/services/LocalPurchaseService.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fmt/format.h>
#include <fstream>
#include <unistd.h>

namespace gloam {

// What one initialisation set up. The controller and the purchases share ownership of it, so it
// lives on while either still needs it, even after the listener's owner is gone.
struct LocalPurchaseService::Session {
    ListenerRef<StoreListener> listener;
    std::vector<Product> products;
    bool ready = false;

    const Product* find(std::string_view id) const {
        for (const Product& p : products)
            if (p.definition.id == id) return &p;
        return nullptr;
    }
};

namespace {

// Hands calls on to the service together with its own session, so purchases report to the listener
// that received this controller. It holds the service by plain reference and must not be used
// after the service is gone.
class LocalStoreController : public StoreController {
public:
    LocalStoreController(LocalPurchaseService& service, std::shared_ptr<LocalPurchaseService::Session> session)
        : m_service(service), m_session(std::move(session)) {}

    void buy(std::string_view productId) override { m_service.startPurchase(m_session, productId); }
    void finishPurchase(const Product& product) override { m_service.confirmPending(m_session, product); }
    const std::vector<Product>& products() const override { return m_session->products; }
    std::string handleText() const override {
        return fmt::format("local store controller ({} products)", m_session->products.size());
    }

private:
    LocalPurchaseService& m_service;
    std::shared_ptr<LocalPurchaseService::Session> m_session;
};

StoreExtensions& noExtensions() {
    static StoreExtensions none;
    return none;
}

// The doubled braces are how fmt writes a single brace. "local.7" and "coins" give
// {"store":"local","transaction":"local.7","product":"coins"}. Nothing is escaped here, which
// relies on isProductId keeping quotes out.
std::string receiptOf(const std::string& transactionId, const std::string& productId) {
    return fmt::format(R"({{"store":"local","transaction":"{}","product":"{}"}})", transactionId, productId);
}

}  // namespace

// Besides quotes this shuts out tabs and line breaks, which separate the fields and records of the
// ledger.
bool isProductId(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

LocalPurchaseService::LocalPurchaseService(Runtime& runtime, const PurchaseSettings& settings, std::string ledgerPath)
    : m_runtime(runtime), m_settings(settings), m_ledgerPath(std::move(ledgerPath)) {
    readLedger();
}

LocalPurchaseService::~LocalPurchaseService() = default;

double LocalPurchaseService::now() const { return m_runtime.time().unscaledTime; }

// Only prepares the session; the listener hears nothing before the next poll. Products outside the
// catalogue stay in the list, marked unavailable, and an empty catalogue makes them all available.
void LocalPurchaseService::initialize(Component& owner, StoreListener& listener, const ProductConfiguration& configuration) {
    auto session = std::make_shared<Session>();
    session->listener = ListenerRef<StoreListener>(owner, listener);
    const auto& catalogue = m_settings.products;
    for (const ProductDefinition& d : configuration.products()) {
        if (!isProductId(d.id)) {
            log::warn("store", "product identifier of {} bytes refused: letters, digits, '.', '_' and '-' only",
                      d.id.size());
            continue;
        }
        if (session->find(d.id)) continue;  // configured twice: one product
        Product p;
        p.definition = d;
        p.available =
            catalogue.empty() || std::find(catalogue.begin(), catalogue.end(), d.id) != catalogue.end();
        if (!p.available) log::info("store", "product '{}' is not in the local store's catalogue", d.id);
        session->products.push_back(std::move(p));
    }
    m_initialising.push_back(std::move(session));
}

void LocalPurchaseService::poll() {
    if (!m_initialising.empty()) {
        // Taken out first, so a listener may initialise again from its callback; that session
        // waits for the next poll.
        std::vector<std::shared_ptr<Session>> sessions = std::move(m_initialising);
        m_initialising.clear();
        for (const auto& s : sessions) answerInitialisation(s);
    }
    // One purchase at a time, in the order they were started.
    while (!m_queue.empty() && advance(m_queue.front())) m_queue.pop_front();
}

void LocalPurchaseService::answerInitialisation(const std::shared_ptr<Session>& session) {
    StoreListener* listener = session->listener.get();
    if (!listener) return;
    if (!m_settings.available) {
        listener->OnInitializeFailed(StoreInitFailure::StoreUnavailable);
        listener->OnInitializeFailed(StoreInitFailure::StoreUnavailable,
                                     "the local store is switched off in the service settings");
        return;
    }
    const bool any = std::any_of(session->products.begin(), session->products.end(),
                                 [](const Product& p) { return p.available; });
    if (!any) {
        listener->OnInitializeFailed(StoreInitFailure::NoProducts);
        listener->OnInitializeFailed(StoreInitFailure::NoProducts,
                                     "none of the configured products is in the local store's catalogue");
        return;
    }
    session->ready = true;
    log::info("store", "local store ready with {} products", session->products.size());
    // The listener gets its controller before the open purchases are queued, so it already has the
    // means to confirm them when they arrive.
    listener->OnInitialized(std::make_shared<LocalStoreController>(*this, session), noExtensions());
    // Purchases left open by an earlier receiver are handed to this one.
    for (size_t i = 0; i < m_unfinished.size();) {
        if (session->find(m_unfinished[i].product.definition.id)) {
            Purchase p = std::move(m_unfinished[i]);
            m_unfinished.erase(m_unfinished.begin() + static_cast<long>(i));
            p.session = session;
            // Starting at Delivering keeps the transaction id and receipt the purchase already
            // has, and neither asks the player nor waits again.
            p.stage = Stage::Delivering;
            m_queue.push_back(std::move(p));
        } else {
            ++i;
        }
    }
}

void LocalPurchaseService::startPurchase(const std::shared_ptr<Session>& session, std::string_view productId) {
    Purchase p;
    p.session = session;
    const Product* known = session->find(productId);
    // A copy, so the transaction id and receipt set later do not touch the session's own product.
    if (known) p.product = *known;
    else p.product.definition.id = isProductId(productId) ? std::string(productId) : std::string();
    // due stays 0, so the failure is reported as soon as the purchase reaches the head of the
    // queue.
    if (!known || !known->available) p.stage = Stage::Failing, p.failure = PurchaseFailure::ProductUnavailable;
    // Adding to the end of a deque leaves references to its elements valid, so a listener may buy
    // while advance is still working on the front purchase.
    m_queue.push_back(std::move(p));
}

void LocalPurchaseService::fail(Purchase& p, PurchaseFailure reason, double after) {
    p.stage = Stage::Failing;
    p.failure = reason;
    p.due = now() + after;
}

// Takes one step and returns true once the purchase may leave the queue. After a change of stage
// it mostly returns false, so even a delay of 0 seconds needs another poll before the purchase is
// delivered.
bool LocalPurchaseService::advance(Purchase& p) {
    const double t = now();
    switch (p.stage) {
        case Stage::Queued:
            // Numbered on leaving Queued, whatever the outcome; a purchase that started as Failing
            // never gets an id.
            p.product.transactionId = fmt::format("local.{}", m_nextTransaction++);
            if (m_settings.outcome == PurchaseOutcome::Fail) {
                fail(p, m_settings.failureReason, m_settings.seconds);
            } else if (m_settings.outcome == PurchaseOutcome::Confirm) {
                if (Scene* scene = m_runtime.scene()) {
                    p.decision = std::make_shared<StoreDecision>();
                    StoreSheet::show(*scene, p.product.definition.id, p.decision);
                    p.stage = Stage::Asking;
                } else {
                    fail(p, PurchaseFailure::StoreUnavailable, 0);
                }
            } else {
                p.stage = Stage::Processing;
                p.due = t + m_settings.seconds;
            }
            return false;
        case Stage::Asking:
            // The sheet shares this decision object, and until it is answered the purchases behind
            // this one wait as well.
            if (!p.decision->answered) return false;
            if (p.decision->agreed) {
                p.stage = Stage::Processing;
                p.due = t + m_settings.seconds;
            } else {
                fail(p, PurchaseFailure::Cancelled, 0);
            }
            return false;
        case Stage::Processing:
            if (p.due > t) return false;
            p.product.receipt = receiptOf(p.product.transactionId, p.product.definition.id);
            p.stage = Stage::Delivering;
            [[fallthrough]];
        case Stage::Delivering: {
            StoreListener* listener = p.session->listener.get();
            const PurchaseResult result =
                listener ? listener->ProcessPurchase(PurchaseEvent{p.product}) : PurchaseResult::Pending;
            if (result == PurchaseResult::Complete) {
                record(p);
            } else {
                log::info("store", "purchase {} of '{}' stays open until it is confirmed", p.product.transactionId,
                          p.product.definition.id);
                m_unfinished.push_back(std::move(p));
            }
            return true;
        }
        case Stage::Failing:
            if (p.due > t) return false;
            if (StoreListener* listener = p.session->listener.get()) listener->OnPurchaseFailed(p.product, p.failure);
            return true;
    }
    return true;
}

// Matches by transaction id alone, so a controller from a later session can close a purchase begun
// under an earlier one. An id that is not in m_unfinished, such as one already confirmed, changes
// nothing.
void LocalPurchaseService::confirmPending(const std::shared_ptr<Session>&, const Product& product) {
    for (size_t i = 0; i < m_unfinished.size(); ++i)
        if (m_unfinished[i].product.transactionId == product.transactionId) {
            record(m_unfinished[i]);
            m_unfinished.erase(m_unfinished.begin() + static_cast<long>(i));
            return;
        }
}

void LocalPurchaseService::record(const Purchase& p) {
    // Entered in memory first, so the purchase counts as completed in this run with or without a
    // ledger file.
    m_completed.push_back({p.product.transactionId, p.product.definition.id});
    log::info("store", "purchase {} of '{}' completed", p.product.transactionId, p.product.definition.id);
    if (m_ledgerPath.empty()) return;
    std::FILE* f = std::fopen(m_ledgerPath.c_str(), "a");
    if (!f) {
        log::error("store", "cannot append to the purchase ledger {}", m_ledgerPath);
        return;
    }
    std::fprintf(f, "%s\t%s\n", p.product.transactionId.c_str(), p.product.definition.id.c_str());
    // The order matters: fflush passes the line from the program's buffer to the system, and only
    // then can fsync push it to the disk.
    std::fflush(f);
    ::fsync(fileno(f));
    std::fclose(f);
}

// Expects an id, a tab and a product on each line. "local.7", tab, "coins" is taken as purchase 7
// and moves the next number to 8. A file that cannot be opened yields no lines, so numbering
// starts at 1.
void LocalPurchaseService::readLedger() {
    if (m_ledgerPath.empty()) return;
    std::ifstream in(m_ledgerPath);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const size_t tab = line.find('\t');
        const std::string_view id = tab == std::string::npos ? std::string_view() : std::string_view(line).substr(0, tab);
        const std::string_view product = tab == std::string::npos ? std::string_view() : std::string_view(line).substr(tab + 1);
        long number = 0;
        const bool good = id.starts_with("local.") && isProductId(product) &&
                          std::from_chars(id.data() + 6, id.data() + id.size(), number).ec == std::errc() && number > 0;
        if (!good) {
            log::warn("store", "{}:{}: not a purchase record; skipped", m_ledgerPath, lineNumber);
            continue;
        }
        m_completed.push_back({std::string(id), std::string(product)});
        // The maximum keeps the count right even if the lines are not in rising order.
        m_nextTransaction = std::max(m_nextTransaction, number + 1);
    }
}

}  // namespace gloam
