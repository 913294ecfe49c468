/*
 * Plays many games of one scene in a single process and judges them for stuck monsters and growing
 * memory. playBatch keeps one Runtime for all games and resets clock, random numbers and level
 * before each; every frame is then stepped and shown to the registered probe, which decides when
 * the game is over. A probe must be registered before playBatch is called. runBatch prints the
 * games as they end and turns the totals into an exit code.
 */
#include "platform/app/BatchRun.h"

#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Services.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace gloam {
namespace {

// The factory is created on the first call, so registering a probe during static initialization
// works whatever the order of the source files.
std::function<std::unique_ptr<BatchProbe>()>& probeFactory() {
    static std::function<std::unique_ptr<BatchProbe>()> factory;
    return factory;
}

// Memory after the first hour of game time is held to the peak within it, grown by this share.
constexpr double kWarmUpSeconds = 3600.0;
constexpr double kAllowedGrowth = 0.05;

// The process's resident memory now, read without allocating.
double residentMegabytes() {
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    // A buffer on the stack, so taking a sample does not itself add to the memory being measured.
    // One byte is kept back for the terminator.
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return 0;
    text[n] = '\0';
    char* end = nullptr;
    std::strtoull(text, &end, 10);  // the whole size, then the resident part
    const unsigned long long pages = std::strtoull(end, nullptr, 10);
    // The figure read is in pages: 15800 pages of 4096 bytes are about 61.7 MB.
    return static_cast<double>(pages) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A game still Playing when its frames are used up ran out of time, hence the text after the
// switch.
const char* outcomeText(GameOutcome o) {
    switch (o) {
        case GameOutcome::Caught: return "caught";
        case GameOutcome::Won: return "won";
        case GameOutcome::Playing: break;
    }
    return "time up";
}

}  // namespace

// A later registration replaces the earlier one.
void registerBatchProbe(std::function<std::unique_ptr<BatchProbe>()> factory) { probeFactory() = std::move(factory); }

bool playBatch(const CommandLine& cl, BatchResult& result, const std::function<void(const BatchGame&)>& onGame,
               const AgentFactory& newAgent) {
    // No factory, or a factory that returns null, both end in the message below.
    std::unique_ptr<BatchProbe> probe = probeFactory() ? probeFactory()() : nullptr;
    if (!probe) {
        std::fprintf(stderr, "gloam: this build has no game to play in batches\n");
        return false;
    }
    const std::string scene = cl.scene.empty() ? "Floor1" : cl.scene;
    Runtime runtime({cl.dataDir, cl.seed});
    applySettings(cl, runtime);
    configureServices(runtime, assetsRoot(), cl.dataDir);
    // The hook captures this variable by reference, so replacing the agent between games changes
    // who plays without a new hook. While it is null the probe supplies the input.
    std::unique_ptr<InputAgent> agent;
    runtime.setInputHook([&](Runtime& rt) {
        if (agent) agent->feed(rt);
        else probe->input(rt);
    });
    const auto frames = static_cast<uint64_t>(std::llround(cl.seconds.value_or(0.0) / cl.step));
    double playedSeconds = 0;
    // Clears whatever the caller's result held, so the counts cover this batch alone.
    result = {};
    result.games.reserve(static_cast<size_t>(cl.games));
    for (int i = 0; i < cl.games; ++i) {
        BatchGame game;
        game.seed = cl.seed + static_cast<uint64_t>(i);
        // Each game starts as a run of its own would: clock at zero, random numbers from its seed.
        const float timeScale = runtime.time().timeScale;
        runtime.time() = Time{};
        runtime.time().timeScale = timeScale;
        // Seeded before the scene loads, so random numbers drawn during loading also come from
        // this game's seed.
        runtime.random().seed(game.seed);
        // The last game's agent is gone before the level is reloaded; the new one is made only
        // after the probe has got the game going.
        agent.reset();
        if (!runtime.scenes().loadNow(scene)) {
            std::fprintf(stderr, "gloam: cannot load scene '%s' for game %d\n", scene.c_str(), i + 1);
            return false;
        }
        probe->begin(runtime, game.seed, cl.walk);
        if (newAgent) agent = newAgent();
        game.peakMegabytes = residentMegabytes();
        for (uint64_t f = 0; f < frames && !runtime.quitRequested(); ++f) {
            runtime.step(cl.step);
            game.outcome = probe->observe(runtime);
            // Sampled at frame 0 and every 60th after it, once a second of game time at a 1/60 s
            // step, which spares a file read on each frame.
            if (f % 60 == 0) game.peakMegabytes = std::max(game.peakMegabytes, residentMegabytes());
            if (game.outcome != GameOutcome::Playing) break;
        }
        // Catches the end of a game that stopped between samples: one that ends at frame 90 was
        // last sampled at frame 60.
        game.peakMegabytes = std::max(game.peakMegabytes, residentMegabytes());
        game.seconds = runtime.time().time;
        game.longestStall = probe->longestStall();
        probe->describe(runtime, game);
        // Counts games, not monsters, and a stall of exactly kJamSeconds already counts.
        if (game.longestStall >= kJamSeconds) ++result.jammed;

        // The first hour of game time (at most half the games) sets the bound for the rest.
        const bool warmUp = playedSeconds < kWarmUpSeconds && i < std::max(1, cl.games / 2);
        // Added after the warm-up test, so a game that starts within the hour belongs to it as a
        // whole. With ten games of 1000 s, the first four start at 0, 1000, 2000 and 3000 s and
        // set the bound; the fifth starts at 4000 s and is held to it. The first game is warm-up
        // in any case, so a bound exists before the first comparison.
        playedSeconds += game.seconds;
        if (warmUp) {
            result.baselineMegabytes = std::max(result.baselineMegabytes, game.peakMegabytes);
            // A baseline of 60 MB allows later games 63 MB.
            result.boundMegabytes = result.baselineMegabytes * (1.0 + kAllowedGrowth);
        } else if (game.peakMegabytes > result.boundMegabytes) {
            ++result.overBound;
        }
        result.games.push_back(game);
        if (onGame) onGame(game);
    }
    return true;
}

// The room appears only for a catch in a named place, and the pictures only when the probe filled
// them in, so lines vary in length.
std::string batchGameLine(const BatchGame& g) {
    std::string line = fmt::format("game seed {}: {} at {:.1f} s", g.seed, outcomeText(g.outcome), g.seconds);
    if (g.outcome == GameOutcome::Caught && !g.place.empty()) line += " in " + g.place;
    if (g.picturesFound >= 0) line += fmt::format(", pictures {}/{}", g.picturesFound, g.picturesNeeded);
    line += fmt::format(", longest stall {:.1f} s, peak {:.1f} MB", g.longestStall, g.peakMegabytes);
    return line;
}

int runBatch(const CommandLine& cl) {
    log::setQuiet(true);
    BatchResult result;
    const bool played = playBatch(cl, result, [](const BatchGame& g) {
        std::printf("%s\n", batchGameLine(g).c_str());
        // Flushed after each line, so progress shows at once even when the output goes to a file
        // or a pipe.
        std::fflush(stdout);
    });
    if (!played) return 2;
    // Indexed by the value of GameOutcome (Playing 0, Caught 1, Won 2); a new outcome needs a
    // larger array.
    int counts[3] = {0, 0, 0};
    const BatchGame* worst = nullptr;
    double peak = 0;
    for (const BatchGame& g : result.games) {
        ++counts[static_cast<int>(g.outcome)];
        // Strictly greater, so among equal stalls the earliest game's seed is reported. The
        // pointer stays valid because the list no longer grows.
        if (!worst || g.longestStall > worst->longestStall) worst = &g;
        peak = std::max(peak, g.peakMegabytes);
    }
    std::printf("batch: %zu games: %d caught, %d won, %d time up; longest stall %.1f s (seed %llu); %d jammed "
                "(stall of %.0f s or more); peak memory %.1f MB, first hour %.1f MB, bound %.1f MB, %d over it\n",
                result.games.size(), counts[static_cast<int>(GameOutcome::Caught)],
                counts[static_cast<int>(GameOutcome::Won)], counts[static_cast<int>(GameOutcome::Playing)],
                worst ? worst->longestStall : 0.0, worst ? static_cast<unsigned long long>(worst->seed) : 0ull,
                result.jammed, kJamSeconds, peak, result.baselineMegabytes, result.boundMegabytes, result.overBound);
    // 1 means the games were played but one jammed or went over the bound; 2, returned above,
    // means the batch could not be played through.
    return result.ok() ? 0 : 1;
}

}  // namespace gloam
