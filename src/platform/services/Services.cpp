/*
 * Creates the local services of a run time and passes each poll and scene end on to all six. The
 * factory registered at program start gives scenes a ServicesInScene, which forwards their frame
 * and ending to the run time's Services. configureServices then lays the settings files over the
 * built-in values.
 */
#include "platform/services/Services.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/DesktopLinkService.h"
#include "platform/services/EnetRoomService.h"
#include "platform/services/LocalAdService.h"
#include "platform/services/LocalPurchaseService.h"
#include "platform/services/LocalReviewService.h"
#include "platform/services/LocalSignInService.h"

#include <filesystem>

namespace gloam {
namespace {

// Every scene takes the services into its frame: polled before the fixed steps, told when
// the scene ends.
class ServicesInScene : public SceneService {
public:
    // Owns no service: it finds them through the run time at each call, so a replaced one is
    // picked up.
    explicit ServicesInScene(Scene& scene) : m_scene(scene) {}
    void beforeFrame() override { m_scene.runtime().services().poll(); }
    void onSceneEnding() override { m_scene.runtime().services().sceneEnding(m_scene); }

private:
    Scene& m_scene;
};

// Runs for its effect during static initialisation; nothing reads the value.
[[maybe_unused]] const bool registered = [] {
    SceneManager::registerServiceFactory([](Scene& scene) { return std::make_unique<ServicesInScene>(scene); });
    return true;
}();

}  // namespace

// m_settings is declared before the service pointers, so it exists before the services given parts
// of it and is destroyed after them.
Services::Services(Runtime& runtime) : m_runtime(runtime) {
    const std::string& dataDir = runtime.options().dataDir;
    m_ads = std::make_unique<LocalAdService>(runtime, m_settings.ads);
    m_purchases = std::make_unique<LocalPurchaseService>(runtime, m_settings.purchase,
                                                         dataDir.empty() ? std::string() : dataDir + "/purchases.log");
    m_signIn = std::make_unique<LocalSignInService>(m_settings.signIn);
    m_review = std::make_unique<LocalReviewService>(runtime, m_settings.review);
    m_room = std::make_unique<EnetRoomService>(runtime, m_settings.room);
    m_links = std::make_unique<DesktopLinkService>(m_settings.links);
}

// Defaulted here because deleting through unique_ptr needs the complete service types, which the
// header only declares.
Services::~Services() = default;

// The old service is destroyed at once, so references to it end here. Null must not be passed:
// poll and the accessors dereference the pointer.
void Services::setAds(std::unique_ptr<AdService> s) { m_ads = std::move(s); }
void Services::setPurchases(std::unique_ptr<PurchaseService> s) { m_purchases = std::move(s); }
void Services::setSignIn(std::unique_ptr<SignInService> s) { m_signIn = std::move(s); }
void Services::setReview(std::unique_ptr<ReviewService> s) { m_review = std::move(s); }
void Services::setRoom(std::unique_ptr<RoomService> s) { m_room = std::move(s); }
void Services::setLinks(std::unique_ptr<LinkService> s) { m_links = std::move(s); }

void Services::poll() {
    m_ads->poll();
    m_purchases->poll();
    m_signIn->poll();
    m_review->poll();
    m_room->poll();
    m_links->poll();
}

void Services::sceneEnding(Scene& scene) {
    m_ads->sceneEnding(scene);
    m_purchases->sceneEnding(scene);
    m_signIn->sceneEnding(scene);
    m_review->sceneEnding(scene);
    m_room->sceneEnding(scene);
    m_links->sceneEnding(scene);
}

void configureServices(Runtime& runtime, const std::string& assetsRoot, const std::string& dataDir) {
    ServiceSettings& settings = runtime.services().settings();
    std::vector<std::string> files{assetsRoot + "/services.yaml"};
    if (!dataDir.empty()) files.push_back(dataDir + "/services.yaml");
    // Later files win: loadSeconds 2 in the assets and 0 in the data folder ends as 0.
    for (size_t i = 0; i < files.size(); ++i) {
        std::error_code ec;
        // With the error code, a path that cannot be examined is skipped rather than throwing.
        if (!std::filesystem::exists(files[i], ec)) {
            if (i == 0) log::info("services", "{} not found; the services keep their built-in settings", files[i]);
            continue;
        }
        std::vector<DocError> errors;
        loadServiceSettings(files[i], settings, errors);
        for (const DocError& e : errors) log::error("services", "{}", e.text());
        // Left out after any problem, although the values that fitted have been applied.
        if (errors.empty()) log::info("services", "settings read from {}", files[i]);
    }
}

}  // namespace gloam
