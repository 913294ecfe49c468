/*
 * Parses the arguments, then makes an ordered choice: a parse error exits with 2, version and help
 * text with 0, and otherwise the chosen run supplies the exit status.
 */
#include "bot/Bot.h"
#include "bot/BotBatch.h"
#include "platform/app/App.h"
#include "platform/app/CommandLine.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = gloam::parseCommandLine(args, error);
    if (!cl) {
        std::fprintf(stderr, "gloam: %s\n", error.c_str());
        return 2;
    }
    if (cl->version) {
        std::fputs(gloam::versionText().c_str(), stdout);
        return 0;
    }
    if (cl->help) {
        std::fputs(gloam::usageText().c_str(), stdout);
        return 0;
    }
    if (cl->balance) return gloam::runBalance(*cl);
    if (cl->headless && cl->games > 0 && cl->bot) return gloam::runBotBatch(*cl);
    std::unique_ptr<gloam::Bot> bot;
    // This scope owns the bot until runApp returns; without one, runApp gets null.
    if (cl->bot) bot = std::make_unique<gloam::Bot>(gloam::BotSkill::fromLevel(cl->botSkill), cl->botSkill);
    return gloam::runApp(*cl, bot.get());
}
