#pragma once
// What the bot reads off the interface, as a player reads it: the picture counter ("2/8"),
// the tip line, the inventory slots' icons (where to put a finger to drag one), and which
// panel is up (the opening cutscene, the game-over or the won panel).

#include "platform/core/Ref.h"
#include "platform/core/Types.h"

#include <string>

namespace gloam {

class GameControll;
class Scene;

class BotHud {
public:
    // Finds the level's interface; false when the scene has no game in it.
    bool bind(Scene& scene);
    bool bound() const;

    // The counter as shown, "found/needed"; false when it shows no such text.
    bool pictures(int& found, int& needed) const;
    bool allPicturesFound() const;
    std::string tip() const;
    int slotCount() const;
    // The centre of slot i's icon, in screen pixels.
    Vec2 slotPoint(int i) const;
    // Where to tap to dismiss the cutscene (its button), when it is up.
    bool cutscenePoint(Vec2& out) const;
    bool caught() const;
    bool won() const;

private:
    Ref<GameControll> m_game;
};

}  // namespace gloam
