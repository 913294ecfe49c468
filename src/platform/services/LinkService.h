#pragma once
// The device's link handler: opens a web address in the desktop's browser. Only addresses
// that the game has permitted, and only well-formed http or https ones, are opened; the
// handler program is started with the address as its one argument, never through a shell.

#include "platform/services/Service.h"

#include <string_view>

namespace gloam {

class LinkService : public Service {
public:
    // Lets openURL open this exact address. Refused (false, with a log line) when it is no
    // well-formed http or https address.
    virtual bool permit(std::string_view url) = 0;
    // Starts the handler for a permitted address. False (with a log line) when the address
    // is not permitted or the handler cannot be started.
    virtual bool openURL(std::string_view url) = 0;
};

// Whether the text is an http or https address of at most 2048 bytes, with a host, made
// only of the characters an address may hold (no spaces, quotes, control bytes).
bool isWebAddress(std::string_view url);

}  // namespace gloam
