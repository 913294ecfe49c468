#pragma once
// How well the bot plays, from one number: 0 the slowest and shortest-sighted bot, 1 the
// best. The reaction time is how long a new sight takes to change what the bot does; the
// sight distance is how far it makes things out in the dark; the glance time is how often it
// looks behind it as it walks (a careful player turns round often).

#include <algorithm>

namespace gloam {

struct BotSkill {
    float reactionTime = 0.5f;   // seconds
    float sightDistance = 11.0f; // metres
    float glanceEvery = 5.0f;    // seconds between two looks behind

    static BotSkill fromLevel(float level) {
        const float k = std::clamp(level, 0.0f, 1.0f);
        return {0.8f - 0.6f * k, 6.0f + 10.0f * k, 8.0f - 5.0f * k};
    }
};

}  // namespace gloam
