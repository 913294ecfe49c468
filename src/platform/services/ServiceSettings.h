#pragma once
// The settings of the local services: how the stand-ins answer (how long an ad takes to
// load, whether purchases complete, fail or ask the player first ...), the room service's
// app settings and the link handler. The code defaults are quiet ones for tests: a room
// on a free loopback port of its own, no link handler. The application reads
// assets/services.yaml and then, when present, services.yaml in its data folder.

#include "platform/scene/Document.h"
#include "platform/services/PurchaseService.h"
#include "platform/services/ReviewService.h"

#include <string>
#include <string_view>
#include <vector>

namespace gloam {

// A value that must never reach a log line, the state dump or a message: it has no
// formatter and no stream operator, and reading it takes a deliberate call.
class Secret {
public:
    Secret() = default;
    explicit Secret(std::string value) : m_value(std::move(value)) {}
    bool empty() const { return m_value.empty(); }
    std::string_view reveal() const { return m_value; }

private:
    std::string m_value;
};

struct AdSettings {
    double loadSeconds = 1.0;        // real seconds from the load request to the answer
    bool fill = true;                // false: every load answers "No fill."
    std::vector<std::string> units;  // ad units the network knows; empty: any
};

struct ReviewSettings {
    double requestSeconds = 0.5;
    ReviewErrorCode requestError = ReviewErrorCode::NoError;  // what every request answers
    bool showDialog = true;  // false: launches complete without asking (the store declines)
};

struct SignInSettings {
    bool available = true;    // false: sign-in answers Cancelled
    std::string displayName;  // empty: the desktop user's name, else "Player"
};

enum class PurchaseOutcome { Complete, Fail, Confirm };
GLOAM_ENUM_NAMES(PurchaseOutcome, {"Complete", 0}, {"Fail", 1}, {"Confirm", 2})

struct PurchaseSettings {
    bool available = true;  // false: initialisation fails
    double seconds = 0.5;   // real seconds a purchase takes once the player has agreed
    PurchaseOutcome outcome = PurchaseOutcome::Complete;  // Confirm: the player is asked first
    PurchaseFailure failureReason = PurchaseFailure::Declined;  // for Fail
    std::vector<std::string> products;  // the store's catalogue; empty: every configured product
    // The key for checking purchase receipts. Nothing reads it; it is kept as a secret.
    Secret receiptKey;
};

struct RoomSettings {
    std::string appId = "gloam";          // clients of another app are refused
    std::string bindAddress = "127.0.0.1";  // where a master listens and clients bind
    std::string masterAddress = "127.0.0.1";
    int port = 0;  // 0: a free port of its own (nobody else can join)
    int maxPlayers = 4;
    std::string playerObject = "NetPlayer";  // the one network object a player may spawn
    double connectTimeoutSeconds = 5.0;
};

struct LinkSettings {
    std::string handler;  // program started with the address; empty: links are not opened
};

struct ServiceSettings {
    AdSettings ads;
    ReviewSettings review;
    SignInSettings signIn;
    PurchaseSettings purchase;
    RoomSettings room;
    LinkSettings links;
};

// Reads a settings file over `settings`: every value it gives replaces the current one.
// Values that do not fit are reported (file:line:column) and leave the current value.
// False when the file cannot be read or parsed at all.
bool loadServiceSettings(const std::string& path, ServiceSettings& settings, std::vector<DocError>& errors);
bool parseServiceSettings(std::string_view text, const std::string& fileName, ServiceSettings& settings,
                          std::vector<DocError>& errors);

}  // namespace gloam
