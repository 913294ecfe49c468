/*
 * Opens web addresses by starting an external handler program, and only those the game has
 * permitted beforehand. permit() checks an address and remembers it; openURL() looks for exactly
 * that text, starts the handler and keeps its process id. poll() has to be called from time to
 * time to collect handlers that have ended.
 */
#include "platform/services/DesktopLinkService.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace gloam {

bool isWebAddress(std::string_view url) {
    if (url.size() > 2048) return false;
    std::string_view rest;
    if (url.starts_with("https://")) rest = url.substr(8);
    else if (url.starts_with("http://")) rest = url.substr(7);
    else return false;
    // A host: up to the first '/', '?' or '#', without user information.
    const size_t hostEnd = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, hostEnd);
    if (host.empty() || host.find('@') != std::string_view::npos) return false;
    // Unreserved and reserved characters of an address, and '%' for escapes: no spaces,
    // quotes, backslashes, angle brackets or control bytes.
    static constexpr std::string_view kAllowed =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&()*+,;=%";
    return std::all_of(url.begin(), url.end(), [](char c) { return kAllowed.find(c) != std::string_view::npos; });
}

DesktopLinkService::DesktopLinkService(const LinkSettings& settings) : m_settings(settings) {}

DesktopLinkService::~DesktopLinkService() {
    // Handlers still running go on without us; reap those that are done.
    poll();
}

// Permitting an address twice succeeds and stores it once.
bool DesktopLinkService::permit(std::string_view url) {
    if (!isWebAddress(url)) {
        log::error("links", "refused to permit an address that is no plain http or https address");
        return false;
    }
    if (std::find(m_permitted.begin(), m_permitted.end(), url) == m_permitted.end()) m_permitted.emplace_back(url);
    return true;
}

// True means the handler was started, not that a page was shown.
bool DesktopLinkService::openURL(std::string_view url) {
    if (std::find(m_permitted.begin(), m_permitted.end(), url) == m_permitted.end()) {
        log::error("links", "refused to open an address the game has not permitted");
        return false;
    }
    const std::string& handler = m_settings.handler;
    if (handler.empty()) {
        log::info("links", "no link handler is set; {} not opened", url);
        return false;
    }
    // A string_view need not end in a null byte, which argv requires.
    const std::string address(url);
    // The address travels as one argument with no shell in between, so '&' or '$' in it is not
    // interpreted here. The whole handler setting is taken as the program name.
    char* argv[] = {const_cast<char*>(handler.c_str()), const_cast<char*>(address.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The handler reads nothing of ours.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // Returns the error number itself instead of setting errno, hence strerror(rc) below.
    const int rc = posix_spawnp(&pid, handler.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        log::error("links", "cannot start the link handler '{}': {}", handler, std::strerror(rc));
        return false;
    }
    m_children.push_back(pid);
    ++m_started;
    log::info("links", "opening {} with {}", url, handler);
    return true;
}

// WNOHANG keeps this from blocking the frame. A result of 0 means still running; an ended child or
// a failed wait is dropped from the list, and `i` stays put because the next entry moves into its
// place.
void DesktopLinkService::poll() {
    for (size_t i = 0; i < m_children.size();) {
        int status = 0;
        const pid_t r = ::waitpid(m_children[i], &status, WNOHANG);
        if (r == 0) {
            ++i;
            continue;
        }
        if (r == m_children[i] && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            log::warn("links", "the link handler ended with status {}", WEXITSTATUS(status));
        m_children.erase(m_children.begin() + static_cast<long>(i));
    }
}

}  // namespace gloam
