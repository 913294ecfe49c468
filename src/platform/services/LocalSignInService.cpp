/*
 * Queues sign-in callbacks and answers the whole queue at the next poll() with one shared status.
 * The profile and flag are set before the callbacks run, so a callback can already read them.
 */
#include "platform/services/LocalSignInService.h"

#include "platform/core/Log.h"

#include <cstdlib>

namespace gloam {

std::string profileName(std::string_view raw) {
    std::string name;
    for (char c : raw) {
        if (name.size() == 32) break;
        if (c >= 0x20 && c < 0x7f) name += c;
    }
    return name;
}

// Keeps a reference, so the settings must outlive the service; poll() reads their values afresh.
LocalSignInService::LocalSignInService(const SignInSettings& settings) : m_settings(settings) {}

void LocalSignInService::authenticate(Callback done) { m_pending.push_back(std::move(done)); }

void LocalSignInService::poll() {
    if (m_pending.empty()) return;
    // Emptying the queue first lets a callback call authenticate() again without disturbing the
    // loop; that request waits for the next poll.
    std::vector<Callback> pending = std::move(m_pending);
    m_pending.clear();
    SignInStatus status = SignInStatus::Cancelled;
    if (m_settings.available) {
        std::string name = profileName(m_settings.displayName);
        if (name.empty())
            if (const char* user = std::getenv("USER")) name = profileName(user);
        if (name.empty()) name = "Player";
        m_profile = {"local:" + name, name};
        m_authenticated = true;
        status = SignInStatus::SignedIn;
        log::info("sign-in", "signed in to the local profile '{}'", name);
    } else {
        m_profile = {};
        m_authenticated = false;
        log::info("sign-in", "the local sign-in is switched off; signed out");
    }
    for (auto& done : pending)
        if (done) done(status);
}

}  // namespace gloam
