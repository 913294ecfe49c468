#pragma once
// Animation clips made in code for a figure's skeleton: a walk and a run cycle by foot
// placement (each foot stays planted on the ground while the body passes over it, then
// swings to its next place; the legs reach their feet by two-bone IK), standing with
// breathing and head tilts, and a lunge. Each makes ordinary key tracks (rotation per bone,
// position for the hips) sampled 30 times a second, so animators play and blend them like
// clips written out by hand. Declared among a scene file's animations:
//
//   animations:
//     - name: MonsterWalk
//       procedural: {kind: walk, skeleton: Gaunt, rootBone: Body/Hips, length: 1.3, speed: 1.2}
//
// `rootBone` is the path from the animated object to the skeleton's first bone. The bones
// are found by name: Hips, Spine, Chest, Neck, Skull, Jaw, and ShoulderL, UpperArmL,
// ForearmL, HandL, FingersL, ThighL, ShinL, FootL, ToeL with their R twins; Hips and the
// legs are needed, the others are moved when present. A walk or run is made for `speed`
// metres a second: played at speed / that, its feet do not slide.

#include "platform/animation/AnimationClip.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class Skeleton;

struct ProceduralMotion {
    std::string kind = "walk";  // walk, run, idle, lunge
    std::string skeleton;
    std::string rootBone;
    float length = 1.2f;    // seconds of one cycle (walk, run, idle) or of the whole lunge
    float speed = 1.0f;     // metres a second the gait is made for
    float stance = 0.62f;   // share of a cycle each foot is planted (below 0.5: a run with flight)
    float lift = 0.12f;     // how high a swinging foot rises
    float bob = 0.03f;      // up and down of the hips
    float crouch = 0.05f;   // hips lowered from the rest pose
    float lean = 10.0f;     // degrees the torso leans forward beyond its rest
    float armSwing = 18.0f; // degrees the arms swing
    float armLag = 0.08f;   // share of a cycle the arms trail the legs
    float headPitch = 0.0f; // where the head looks, in degrees below level
    float tilt = 6.0f;      // degrees the head tilts to the side (idle), or shakes (lunge)
    float turn = 0.0f;      // degrees the head turns from side to side (idle)
    float breath = 2.0f;    // degrees the chest rises with each breath
    float jaw = 0.0f;       // degrees the jaw hangs open
    float reach = 0.8f;     // metres the lunge carries the hips forward
    int seed = 1;
    GLOAM_RECORD(ProceduralMotion);
};

// Fills the clip's tracks, length and wrap from the motion; "" or what is wrong (an unknown
// kind, a bone the kind needs and the skeleton lacks, a value out of its range).
std::string makeProceduralClip(const ProceduralMotion& motion, const Skeleton& skeleton, AnimationClip& clip);

}  // namespace gloam
