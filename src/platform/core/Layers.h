#pragma once
// The names of the 32 layers. Scene files name layers; code mostly uses the numbers.

#include <string>
#include <string_view>

namespace gloam::layers {

inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Water = 4;
inline constexpr int UI = 5;
inline constexpr int Player = 8;
inline constexpr int Enemy = 9;
inline constexpr int Interact = 10;
inline constexpr int Obstacle = 11;
// A picture the player holds in front of the camera: in no sight, interaction or default ray
// cast, drawn by the player's camera over the world (PicturePaper's default layer).
inline constexpr int HeldPicture = 12;
inline constexpr int Props = 13;
inline constexpr int Trigger = 14;
inline constexpr int Walls = 15;

// The layer's name, or "" for an unnamed layer.
std::string_view name(int layer);
// The layer with this name (or a decimal number 0..31), or -1.
int fromName(std::string_view name);

}  // namespace gloam::layers
