#pragma once
// Opens permitted web addresses with the desktop's handler program (the settings name it,
// for example xdg-open), started directly with an argument vector: the address is one
// argument and never passes through a shell. Finished handlers are reaped at each poll.

#include "platform/services/LinkService.h"
#include "platform/services/ServiceSettings.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace gloam {

class DesktopLinkService : public LinkService {
public:
    explicit DesktopLinkService(const LinkSettings& settings);
    ~DesktopLinkService() override;

    bool permit(std::string_view url) override;
    bool openURL(std::string_view url) override;
    void poll() override;

    int handlersStarted() const { return m_started; }
    size_t handlersRunning() const { return m_children.size(); }

private:
    const LinkSettings& m_settings;
    std::vector<std::string> m_permitted;
    std::vector<pid_t> m_children;
    int m_started = 0;
};

}  // namespace gloam
