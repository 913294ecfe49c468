#pragma once
// The player's side of being caught, as PlayerController.CatchPlayer(state) runs it:
//   1  freezes the caught player: leaves the monster-eyes and camera views, silences the
//      breathing, stops the player's routines, locks it for good and stands it up at once;
//   2  plays the dying sound (if any) and starts the game-over sequence (ScreenFade(2)).
// Other states do nothing. An empty controller reference stops state 1 at its first step
// and state 2 after the sound, as any empty scene reference does.

#include "platform/core/Ref.h"

namespace gloam {

class GameControll;
class PlayerController;

void CatchPlayer(PlayerController& player, const Ref<GameControll>& gameControll, int state);

}  // namespace gloam
