/*
 * Generates walk, run, idle and lunge clips by posing a skeleton at evenly spaced times and
 * storing the result as keys. makeProceduralClip() checks the request, then for each key resets
 * one shared Pose to rest, lets gait(), idle() or lunge() shape it, and records each bone's local
 * rotation and the place of the first bone. The motions set the hips first, because placeLeg()
 * solves the legs by IK from wherever the hips are. Trunk, head and arms are plain turns on top of
 * the rest rotations. Angles are in degrees, +y is up and +z is forward.
 */
#include "platform/animation/ProceduralClips.h"

#include "platform/animation/Skeleton.h"
#include "platform/scene/FieldCodecs.h"

#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gloam {

// One record serves all the kinds, and each reads a part of it: speed, stance, lift, bob, armSwing
// and armLag count for walk and run, turn and seed for idle, tilt for idle and lunge, reach for
// lunge.
void ProceduralMotion::describe(RecordBuilder<ProceduralMotion>& r) {
    r.field("kind", &ProceduralMotion::kind);
    r.field("skeleton", &ProceduralMotion::skeleton);
    r.field("rootBone", &ProceduralMotion::rootBone);
    r.field("length", &ProceduralMotion::length);
    r.field("speed", &ProceduralMotion::speed);
    r.field("stance", &ProceduralMotion::stance);
    r.field("lift", &ProceduralMotion::lift);
    r.field("bob", &ProceduralMotion::bob);
    r.field("crouch", &ProceduralMotion::crouch);
    r.field("lean", &ProceduralMotion::lean);
    r.field("armSwing", &ProceduralMotion::armSwing);
    r.field("armLag", &ProceduralMotion::armLag);
    r.field("headPitch", &ProceduralMotion::headPitch);
    r.field("tilt", &ProceduralMotion::tilt);
    r.field("turn", &ProceduralMotion::turn);
    r.field("breath", &ProceduralMotion::breath);
    r.field("jaw", &ProceduralMotion::jaw);
    r.field("reach", &ProceduralMotion::reach);
    r.field("seed", &ProceduralMotion::seed);
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2 * kPi;
constexpr float kKeysPerSecond = 30;

// The same Euler convention as transforms: z first, then x, then y (degrees).
Quat euler(Vec3 degrees) {
    const Vec3 r = glm::radians(degrees);
    // The rightmost factor acts first, which gives the z, x, y order; toEuler() depends on it.
    return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) * glm::angleAxis(r.z, Vec3(0, 0, 1));
}

// Its inverse, in -180..180 degrees.
Vec3 toEuler(Quat q) {
    const Mat4 m = glm::mat4_cast(glm::normalize(q));
    // For this order the third matrix column is (sin y cos x, -sin x, cos y cos x), so x comes
    // from its middle entry. The clamp keeps a rounding error past 1 from making asin return NaN.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    const float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Within about 0.8 degrees of x = ±90, cos x is almost 0 and y and z turn about the same
        // axis. The whole turn is given to y and z is set to 0.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return glm::degrees(Vec3(x, y, z));
}

// Eases from 0 to 1 with no slope at either end, and stays at 0 or 1 outside the edges. Halfway
// between them it gives 0.5. The edges must differ, as their gap is the divisor.
float smooth01(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

float fraction(float x) { return x - std::floor(x); }

// Smooth noise in -1..1 over time, repeating after `period` seconds.
float wobble(float t, float period, float rate, int seed) {
    // Whole cycles make the noise close at the period: 8 seconds at rate 0.3 is 2.4, rounded to 2,
    // and the other two sines then run 5 and 8 times. The three amplitudes add up to 1, which
    // keeps the sum within -1..1.
    const float cycles = std::max(1.0f, std::round(period * rate));
    const float a = kTwoPi * t / period;
    // The seed only shifts the phases, so callers pass seed + 1, seed + 2 and so on to keep body
    // parts from moving alike.
    const float s = static_cast<float>(seed) * 1.618f;
    return 0.55f * std::sin(a * cycles + s) + 0.3f * std::sin(a * (cycles * 2 + 1) + s * 2.3f) +
           0.15f * std::sin(a * (cycles * 3 + 2) + s * 4.1f);
}

// Bone indices of one body side, -1 where the skeleton has no such bone. Pose::turn() ignores -1,
// but placeLeg() indexes thigh, shin and foot directly.
struct Side {
    int shoulder = -1, upper = -1, fore = -1, hand = -1, fingers = -1, thigh = -1, shin = -1, foot = -1, toe = -1;
};

// Looks the bones up by name once per clip. It keeps a reference, so the skeleton must outlive it.
struct Rig {
    const Skeleton& s;
    int hips, spine, chest, neck, skull, jaw;
    Side side[2];  // left, right

    explicit Rig(const Skeleton& skeleton)
        : s(skeleton), hips(skeleton.find("Hips")), spine(skeleton.find("Spine")), chest(skeleton.find("Chest")),
          neck(skeleton.find("Neck")), skull(skeleton.find("Skull")), jaw(skeleton.find("Jaw")) {
        for (int k = 0; k < 2; ++k) {
            const std::string x = k == 0 ? "L" : "R";
            Side& b = side[k];
            // The values are matched by position, so their order must stay that of the members of
            // Side.
            b = {skeleton.find("Shoulder" + x), skeleton.find("UpperArm" + x), skeleton.find("Forearm" + x),
                 skeleton.find("Hand" + x),     skeleton.find("Fingers" + x),  skeleton.find("Thigh" + x),
                 skeleton.find("Shin" + x),     skeleton.find("Foot" + x),     skeleton.find("Toe" + x)};
        }
    }
    // Names the first bone missing of those used as plain indices, the hips and both legs, or
    // returns an empty string. The other bones are optional.
    std::string missing() const {
        if (hips < 0) return "Hips";
        for (int k = 0; k < 2; ++k) {
            const char* x = k == 0 ? "L" : "R";
            if (side[k].thigh < 0) return std::string("Thigh") + x;
            if (side[k].shin < 0) return std::string("Shin") + x;
            if (side[k].foot < 0) return std::string("Foot") + x;
        }
        return {};
    }
};

// A pose of the skeleton: each bone's local rotation, the hips' place, and their world
// matrices in skeleton space.
struct Pose {
    const Skeleton& s;
    std::vector<Quat> local;
    Vec3 hips{0.0f};
    std::vector<Mat4> world;

    explicit Pose(const Skeleton& skeleton) : s(skeleton) {
        for (const Bone& b : skeleton.bones()) local.push_back(b.rotation);
        hips = skeleton.bones().front().position;
        // Only sized here: at() and worldRotation() mean nothing until solve() has run, and go
        // stale when a local rotation or the hips change.
        world.resize(local.size());
    }
    // Adds a turn (degrees) on top of the bone's rest rotation.
    void turn(int bone, Vec3 degrees) {
        // Starts from the rest rotation and not from the current one, so a second turn of the same
        // bone replaces the first.
        if (bone >= 0) local[static_cast<size_t>(bone)] = s.bones()[static_cast<size_t>(bone)].rotation * euler(degrees);
    }
    // One pass is enough only because a parent stands before its children in bones(). The first
    // bone takes its place from `hips` instead of its rest position.
    void solve() {
        for (size_t i = 0; i < local.size(); ++i) {
            const Bone& b = s.bones()[i];
            const Mat4 m = glm::translate(Mat4(1.0f), i == 0 ? hips : b.position) * glm::mat4_cast(local[i]);
            world[i] = b.parent < 0 ? m : world[static_cast<size_t>(b.parent)] * m;
        }
    }
    Quat worldRotation(int bone) const { return glm::quat_cast(world[static_cast<size_t>(bone)]); }
    Vec3 at(int bone) const { return Vec3(world[static_cast<size_t>(bone)][3]); }
};

// The direction from a bone to its child at rest, in the bone's own frame.
Vec3 childDirection(const Skeleton& s, int child) {
    const Vec3 d = s.bones()[static_cast<size_t>(child)].position;
    // A child that sits right on its parent gives no direction, so straight down stands in.
    return glm::dot(d, d) > 0 ? glm::normalize(d) : Vec3(0, -1, 0);
}

Quat between(Vec3 a, Vec3 b) {
    const float c = glm::dot(a, b);
    // Directions less than about a quarter of a degree apart count as equal. Both inputs must be
    // unit vectors for the dot product to be the cosine.
    if (c > 0.99999f) return Quat(1, 0, 0, 0);
    return glm::rotation(a, b);
}

// Two-bone IK: turns thigh and shin so the ankle reaches `ankle` with the knee toward
// +z, then sets the foot to `footPitch` degrees (toes down) in skeleton space. Solves the pose.
void placeLeg(Pose& pose, const Side& leg, Vec3 ankle, float footPitch, float toeBend) {
    const Skeleton& s = pose.s;
    // The hips may have been moved or turned since the last solve, and the hip joint is read from
    // the world matrices.
    pose.solve();
    const Vec3 hip = pose.at(leg.thigh);
    const float a = glm::length(s.bones()[static_cast<size_t>(leg.shin)].position);
    const float b = glm::length(s.bones()[static_cast<size_t>(leg.foot)].position);
    Vec3 toAnkle = ankle - hip;
    float d = glm::length(toAnkle);
    const Vec3 u = d > 1e-6f ? toAnkle / d : Vec3(0, -1, 0);
    // Keeps the distance within what the two bones can span, so a triangle exists. With a = b =
    // 0.45 the most is about 0.8996: an ankle wanted 1.0 away leaves the leg almost straight,
    // pointing at it but falling short.
    d = std::clamp(d, std::abs(a - b) + 1e-3f, (a + b) * 0.9995f);
    // The part of +z at right angles to the hip-ankle line is the way the knee bends. It vanishes
    // when the leg itself points along z, hence the fallback.
    Vec3 w = Vec3(0, 0, 1) - u * glm::dot(Vec3(0, 0, 1), u);
    w = glm::dot(w, w) > 1e-8f ? glm::normalize(w) : Vec3(0, 0, 1);
    // The law of cosines gives the angle at the hip. With a = b = 0.45 and d = 0.8 the cosine is
    // 0.889, so the knee lies 0.4 along the line and about 0.21 out toward w.
    const float cosA = std::clamp((a * a + d * d - b * b) / (2 * a * d), -1.0f, 1.0f);
    const Vec3 knee = hip + a * (cosA * u + std::sqrt(1 - cosA * cosA) * w);
    const Vec3 reached = hip + u * d;

    // The thigh must have a parent bone, as its index is used unchecked.
    const int parent = s.bones()[static_cast<size_t>(leg.thigh)].parent;
    const Quat parentWorld = pose.worldRotation(parent);
    // Thigh: from its rest direction under the current hips to the knee.
    const Quat thighRest = parentWorld * s.bones()[static_cast<size_t>(leg.thigh)].rotation;
    // The shortest turn from the rest direction to the wanted one adds no twist of its own. The
    // result is in skeleton space and is brought back into the parent's frame on the next line.
    const Quat thighWorld = between(glm::normalize(thighRest * childDirection(s, leg.shin)), glm::normalize(knee - hip)) * thighRest;
    pose.local[static_cast<size_t>(leg.thigh)] = glm::inverse(parentWorld) * thighWorld;
    // The shin starts from the thigh as just placed, so the thigh has to be solved first.
    const Quat shinRest = thighWorld * s.bones()[static_cast<size_t>(leg.shin)].rotation;
    const Quat shinWorld = between(glm::normalize(shinRest * childDirection(s, leg.foot)), glm::normalize(reached - knee)) * shinRest;
    pose.local[static_cast<size_t>(leg.shin)] = glm::inverse(thighWorld) * shinWorld;
    // Built without the shin or the hips, so the foot keeps its pitch on the ground however the
    // leg above it bends.
    const Quat footWorld = euler(Vec3(footPitch, 0, 0)) * s.bones()[static_cast<size_t>(leg.foot)].rotation;
    pose.local[static_cast<size_t>(leg.foot)] = glm::inverse(shinWorld) * footWorld;
    if (leg.toe >= 0) pose.turn(leg.toe, Vec3(toeBend, 0, 0));
    pose.solve();
}

// Where a foot's ball sits at rest, and the ankle above it.
struct FootRest {
    Vec3 ankle, ball;
};
FootRest footRest(const Skeleton& s, const Side& leg) {
    FootRest f;
    f.ankle = s.joint(leg.foot);
    // Without a toe bone the ball is put at height 0, a little in front of the ankle.
    f.ball = leg.toe >= 0 ? s.joint(leg.toe) : f.ankle + Vec3(0, -f.ankle.y, 0.1f);
    f.ball.y = std::max(f.ball.y, 0.0f);
    return f;
}

// The ankle for a ball placed at `ball`, the foot pitched about it.
Vec3 ankleOver(const FootRest& rest, Vec3 ball, float pitch) {
    // Turns the ankle about the ball, so the ball stays put while the heel rises. An ankle 0.08
    // above and 0.1 behind the ball goes to about 0.12 above and 0.05 behind at a pitch of 30.
    return ball + euler(Vec3(pitch, 0, 0)) * (rest.ankle - rest.ball);
}

// Leans the trunk, keeps the head looking `headPitch` below level (plus `nod`), and turns it.
void holdTrunkAndHead(Pose& p, const Rig& r, float hipsPitch, float spinePitch, float chestPitch, float neckPitch,
                      float headPitch, Vec3 headExtra, float chestYaw, float jaw) {
    p.turn(r.spine, {spinePitch, chestYaw * 0.4f, 0});
    p.turn(r.chest, {chestPitch, chestYaw * 0.6f, 0});
    p.turn(r.neck, {neckPitch, headExtra.y * 0.4f, headExtra.z * 0.3f});
    // The skull inherits the pitch of all the bones below it, so that sum is taken off again. Hips
    // 2, spine 4, chest 4 and neck 1 carry 11; for a headPitch of 5 the skull turns by -6.
    const float carried = hipsPitch + spinePitch + chestPitch + neckPitch;
    p.turn(r.skull, {headPitch - carried + headExtra.x, headExtra.y * 0.6f, headExtra.z * 0.7f});
    p.turn(r.jaw, {jaw, 0, 0});
}

// Angles in degrees. A negative pitch swings a hanging arm forward, toward +z.
struct Arms {
    float upperPitch = 0, roll = 3, forePitch = -8, handPitch = 0, fingerCurl = 15, shrug = 0;
};
void placeArm(Pose& p, const Side& arm, int side, const Arms& a) {
    const float out = side == 0 ? -1.0f : 1.0f;  // the left arm's outside is -x
    p.turn(arm.shoulder, {0, 0, out * a.shrug});
    // The sign flips with the side, so a positive roll moves either arm away from the body.
    p.turn(arm.upper, {a.upperPitch, 0, out * a.roll});
    p.turn(arm.fore, {a.forePitch, 0, 0});
    p.turn(arm.hand, {a.handPitch, 0, -out * 3});
    p.turn(arm.fingers, {a.fingerCurl, 0, 0});
}

void gait(const ProceduralMotion& m, const Rig& r, float t, Pose& p) {
    const Skeleton& s = r.s;
    // One cycle is a step of each foot; phase 0 is the moment the left foot lands.
    const float phase = t / m.length;
    const float stance = m.stance;
    // When each foot is down for less than half of the cycle, there are moments with both in the
    // air, and the motion is shaped as a run.
    const bool flight = stance < 0.5f;
    // At speed 1.4, length 1.1 and stance 0.6 this is 0.924, just what the ground passes in that
    // time, so planted feet don't slide when the object moves at m.speed.
    const float span = m.speed * m.length * stance;  // how far a planted foot passes under the body
    const Vec3 hipsRest = s.bones()[static_cast<size_t>(r.hips)].position;
    const float mid = stance * 0.5f;
    // Two bobs a cycle, one per step. A walk is highest when the body passes over the planted
    // foot, a run is lowest there.
    const float bob = (flight ? -1.0f : 1.0f) * m.bob * std::cos(2 * kTwoPi * (phase - mid));
    // Once a cycle, toward -x when the left foot carries the weight and toward +x for the right
    // one.
    const float sway = m.bob * 0.8f * -std::cos(kTwoPi * (phase - mid));
    p.hips = hipsRest + Vec3(sway, -m.crouch + bob, 0);
    const float hipYaw = (flight ? 9.0f : 6.0f) * std::sin(kTwoPi * phase);
    const float hipsPitch = m.lean * 0.2f;
    p.turn(r.hips, {hipsPitch, hipYaw, 2.5f * std::sin(kTwoPi * (phase - mid))});

    const float heelOff = flight ? 35.0f : 22.0f;
    for (int k = 0; k < 2; ++k) {
        const Side& leg = r.side[k];
        const FootRest rest = footRest(s, leg);
        // The right foot runs half a cycle behind the left.
        const float f = fraction(phase + 0.5f * static_cast<float>(k));
        float z, y = 0, pitch, toe = 0;
        if (f < stance) {
            const float q = f / stance;
            // Moves back evenly from span/2 to -span/2, since the ground passes at a constant
            // speed.
            z = span * (0.5f - q);
            pitch = heelOff * smooth01(0.6f, 1.0f, q);
            // Bends the toes back by as much as the foot tips, so they stay flat on the ground
            // while the heel lifts.
            toe = -pitch;
        } else {
            const float q = (f - stance) / (1 - stance);
            // Starts at -span/2 where the stance ended and comes back to span/2 where the next
            // begins, so the foot doesn't jump between the two halves.
            z = span * (-0.5f + (0.5f - 0.5f * std::cos(kPi * q)));
            y = m.lift * std::sin(kPi * q);
            // Begins at the pitch the stance ended with, goes to 12 degrees toes up by 60% of the
            // swing and is level again at landing.
            pitch = glm::mix(heelOff, -12.0f, smooth01(0.0f, 0.6f, q)) * (1 - smooth01(0.85f, 1.0f, q));
            toe = -pitch * (1 - smooth01(0.0f, 0.3f, q));
        }
        const Vec3 ball(rest.ball.x, rest.ball.y + y, rest.ball.z + z);
        placeLeg(p, leg, ankleOver(rest, ball, pitch), pitch, toe);
    }

    const float breath = m.breath * std::sin(kTwoPi * phase);
    // The chest turns against the hips: a hip yaw of 6 gets -7.8 on top, which leaves the
    // shoulders at -1.8.
    holdTrunkAndHead(p, r, hipsPitch, m.lean * 0.4f, m.lean * 0.4f + breath * 0.3f, m.lean * 0.1f, m.headPitch,
                     {1.5f * std::sin(2 * kTwoPi * (phase - mid)), 0, -2.0f * std::sin(kTwoPi * (phase - mid))},
                     -hipYaw * 1.3f, m.jaw * (flight ? 0.8f + 0.2f * std::sin(2 * kTwoPi * phase) : 1.0f));
    for (int k = 0; k < 2; ++k) {
        // An arm swings with the leg of the other side, trailing it.
        const float swing = std::cos(kTwoPi * (phase - m.armLag) + (k == 0 ? 0.0f : kPi));
        Arms a;
        // Positive pitch is backward, so with no armLag the left arm is furthest back as the left
        // foot lands in front.
        a.upperPitch = m.armSwing * swing - (flight ? 25.0f : 4.0f);
        // The elbow follows the upper arm by 0.12 of a cycle and the hand by 0.2, so the swing
        // runs down the arm. The elbow bends between -8 and -18 degrees in a walk, -8 and -43 in a
        // run.
        a.forePitch = -8.0f - (flight ? 35.0f : 10.0f) * (0.5f + 0.5f * std::cos(kTwoPi * (phase - m.armLag - 0.12f) + (k == 0 ? 0.0f : kPi)));
        a.handPitch = 8.0f * std::cos(kTwoPi * (phase - m.armLag - 0.2f) + (k == 0 ? 0.0f : kPi));
        a.roll = flight ? 12.0f : 3.0f;
        a.fingerCurl = flight ? 35.0f : 18.0f;
        a.shrug = 2.0f * swing;
        placeArm(p, r.side[k], k, a);
    }
}

void idle(const ProceduralMotion& m, const Rig& r, float t, Pose& p) {
    const Skeleton& s = r.s;
    const float L = m.length;
    // A whole number of breaths a loop, about one every 3.5 seconds.
    const float breaths = std::max(1.0f, std::round(L / 3.5f));
    const float breathing = std::sin(kTwoPi * breaths * t / L);
    const Vec3 hipsRest = s.bones()[static_cast<size_t>(r.hips)].position;
    p.hips = hipsRest + Vec3(0.01f * wobble(t, L, 0.2f, m.seed), -m.crouch + 0.006f * breathing, 0);
    const float hipsPitch = m.lean * 0.2f;
    p.turn(r.hips, {hipsPitch, 2.0f * wobble(t, L, 0.15f, m.seed + 1), 0});
    for (int k = 0; k < 2; ++k) {
        const FootRest rest = footRest(s, r.side[k]);
        // The feet stay at their rest places while the hips drift, and the IK takes up the
        // difference in the knees.
        placeLeg(p, r.side[k], rest.ankle, 0, 0);
    }
    // The head drifts, tilts, and now and then jerks aside and holds there.
    float jerkRoll = 0, jerkYaw = 0;
    for (int j = 0; j < 2; ++j) {
        // For a length of 10 the jerks begin at 3.0 and 7.5 seconds and have faded by 4.6 and 9.1,
        // before the loop closes.
        const float at = L * (0.3f + 0.45f * static_cast<float>(j));
        const float since = t - at;
        if (since >= 0 && since < 1.6f) {
            // Snaps over in 0.09 seconds, holds until 0.9, then eases back by 1.6. The second jerk
            // goes the other way.
            const float snap = smooth01(0.0f, 0.09f, since) * (1 - smooth01(0.9f, 1.6f, since));
            jerkRoll += (j == 0 ? 1.0f : -0.7f) * m.tilt * 1.2f * snap;
            jerkYaw += (j == 0 ? -0.5f : 0.8f) * (m.tilt + m.turn * 0.3f) * snap;
        }
    }
    const Vec3 head(3.0f * wobble(t, L, 0.3f, m.seed + 2),
                    m.turn * std::sin(kTwoPi * t / L) + jerkYaw + 3.0f * wobble(t, L, 0.25f, m.seed + 3),
                    m.tilt * (0.6f + 0.4f * wobble(t, L, 0.2f, m.seed + 4)) + jerkRoll);
    // The jaw moves between 0.1 and 1.0 of m.jaw, in whole cycles per loop so that the ends meet.
    const float jaw = m.jaw * (0.55f + 0.45f * std::sin(kTwoPi * t / L * std::max(1.0f, std::round(L / 2.5f))));
    // The breath tips spine and chest back, but the head stays level because its pitch is
    // corrected for what the trunk carries.
    holdTrunkAndHead(p, r, hipsPitch, m.lean * 0.4f - m.breath * 0.3f * breathing, m.lean * 0.4f - m.breath * breathing,
                     m.lean * 0.1f, m.headPitch, head, 3.0f * wobble(t, L, 0.2f, m.seed + 5), jaw);
    for (int k = 0; k < 2; ++k) {
        Arms a;
        // Each arm has its own seed, so the two don't drift in step.
        a.upperPitch = -3.0f + 2.5f * breathing + 2.0f * wobble(t, L, 0.3f, m.seed + 6 + k);
        a.forePitch = -8.0f - 3.0f * breathing;
        a.fingerCurl = 20.0f + 10.0f * wobble(t, L, 0.6f, m.seed + 8 + k);
        a.shrug = 2.5f * breathing;
        placeArm(p, r.side[k], k, a);
    }
}

void lunge(const ProceduralMotion& m, const Rig& r, float t, Pose& p) {
    const Skeleton& s = r.s;
    // These times are in seconds and don't scale with m.length: it winds up until 0.12 and strikes
    // until 0.36. A longer clip only draws out the hold after it.
    const float coil = smooth01(0.0f, 0.12f, t);
    const float strike = smooth01(0.12f, 0.36f, t);
    // Rises to 1 at 0.12 seconds and gives way as the strike grows: at 0.24 both are 0.5, at 0.36
    // this is 0 again.
    const float gather = coil * (1 - strike);
    const float hold = smooth01(0.36f, m.length, t);
    // After the strike it shakes, fast and small.
    const float shake = m.tilt * strike;
    // Two sines of different rates multiplied make it uneven, and k shifts them so each part
    // shakes its own way. Scaled by the strike, it is still during the wind-up.
    auto tremble = [&](int k) { return shake * std::sin(t * 71.0f + static_cast<float>(k) * 1.7f) * std::sin(t * 23.0f + static_cast<float>(k)); };

    const Vec3 hipsRest = s.bones()[static_cast<size_t>(r.hips)].position;
    p.hips = hipsRest + Vec3(0, -m.crouch - 0.1f * gather - 0.06f * strike, m.reach * strike + 0.06f * hold);
    const float hipsPitch = m.lean * 0.2f + 8.0f * strike + 4.0f * gather;
    p.turn(r.hips, {hipsPitch, 0, 0});
    // The left foot steps in with the strike; the right one stays and rises onto its toes.
    for (int k = 0; k < 2; ++k) {
        const FootRest rest = footRest(s, r.side[k]);
        const float step = k == 0 ? smooth01(0.1f, 0.34f, t) : 0.0f;
        // Half a sine over the step: 0 at both ends, highest in the middle, so the foot leaves and
        // meets the ground smoothly.
        const float lift = k == 0 ? 0.12f * std::sin(kPi * step) : 0.0f;
        const float pitch = k == 0 ? 0.0f : 25.0f * strike;
        const Vec3 ball = rest.ball + Vec3(0, lift, m.reach * 1.1f * step);
        placeLeg(p, r.side[k], ankleOver(rest, ball, pitch), pitch, -pitch);
    }
    const float spinePitch = m.lean * 0.4f + 6.0f * strike + 8.0f * gather;
    const float chestPitch = m.lean * 0.4f + 6.0f * strike - 6.0f * gather;
    const float neckPitch = m.lean * 0.1f + 4.0f * strike;
    // The head comes up to face what it lunges at, cocked, creeping further over.
    const Vec3 head(-18.0f * gather + tremble(0), tremble(1), 14.0f * hold + tremble(2) * 0.5f);
    // The wanted head pitch passes from m.headPitch to 32 degrees above level as the strike comes
    // in, whatever the trunk does below it.
    holdTrunkAndHead(p, r, hipsPitch, spinePitch, chestPitch, neckPitch, m.headPitch * (1 - strike) - 32.0f * strike, head,
                     0, m.jaw * smooth01(0.16f, 0.34f, t) + tremble(3) * 1.5f);
    // The arms fly up and forward, bent, the hands spread either side of its face.
    for (int k = 0; k < 2; ++k) {
        Arms a;
        a.upperPitch = 25.0f * gather - 50.0f * strike + tremble(4 + k);
        a.roll = 8.0f + 12.0f * strike;
        a.forePitch = -10.0f - 80.0f * strike + 15.0f * gather;
        a.handPitch = -30.0f * strike;
        // The fingers open from 15 to -15 by 0.3 seconds and then claw in to 40 by 0.7, with the
        // tremble on top.
        a.fingerCurl = 15.0f - 30.0f * smooth01(0.12f, 0.3f, t) + 55.0f * smooth01(0.4f, 0.7f, t) + tremble(6 + k);
        a.shrug = 12.0f * strike;
        placeArm(p, r.side[k], k, a);
    }
}

}  // namespace

// Returns an empty string on success and otherwise what is wrong. All checks come before the first
// write, so a refused request leaves the clip as it was.
std::string makeProceduralClip(const ProceduralMotion& m, const Skeleton& skeleton, AnimationClip& clip) {
    const bool gaits = m.kind == "walk" || m.kind == "run";
    if (!gaits && m.kind != "idle" && m.kind != "lunge") return "kind '" + m.kind + "' is none of walk, run, idle, lunge";
    const Rig rig(skeleton);
    if (std::string missing = rig.missing(); !missing.empty())
        return "skeleton '" + skeleton.name() + "' has no bone '" + missing + "', which a " + m.kind + " moves";
    // Written as a negated range so that NaN, which fails every comparison, is refused as well.
    if (!(m.length >= 0.2f && m.length <= 60.0f)) return "length is 0.2..60 seconds";
    if (gaits && !(m.stance > 0.05f && m.stance < 0.95f)) return "stance is a share between 0.05 and 0.95";
    if (gaits && !(m.speed >= 0 && m.speed < 30)) return "speed is 0..30 metres a second";
    const std::string& rootName = skeleton.bones().front().name;
    const size_t slash = m.rootBone.rfind('/');
    const std::string last = slash == std::string::npos ? m.rootBone : m.rootBone.substr(slash + 1);
    if (last != rootName) return "rootBone '" + m.rootBone + "' does not end at the skeleton's first bone '" + rootName + "'";
    // With a rootBone of Body/Rig/Hips the prefix is Body/Rig/, and it goes in front of every
    // track path; without a slash it is empty.
    const std::string prefix = slash == std::string::npos ? std::string() : m.rootBone.substr(0, slash + 1);

    clip.length = m.length;
    clip.wrap = m.kind == "lunge" ? WrapMode::Clamp : WrapMode::Loop;
    // Only the length, wrap mode and tracks are replaced; whatever else the clip holds stays.
    clip.tracks.clear();
    const int bones = skeleton.boneCount();
    std::vector<AnimationTrack> rotation(static_cast<size_t>(bones));
    AnimationTrack hips;
    hips.path = prefix + skeleton.path(0);
    hips.property = AnimatedProperty::Position;
    hips.width = 3;
    for (int b = 0; b < bones; ++b) {
        rotation[static_cast<size_t>(b)].path = prefix + skeleton.path(b);
        rotation[static_cast<size_t>(b)].property = AnimatedProperty::Rotation;
        rotation[static_cast<size_t>(b)].width = 3;
    }
    // Counts the intervals, so there is one key more: 1.1 seconds gives 33 intervals and 34 keys.
    const int samples = std::max(2, static_cast<int>(std::lround(m.length * kKeysPerSecond)));
    Pose pose(skeleton);
    for (int i = 0; i <= samples; ++i) {
        // A loop's last key repeats its first exactly, so the seam does not show.
        const float t = i == samples && clip.wrap == WrapMode::Loop ? 0.0f : m.length * static_cast<float>(i) / samples;
        // The pose is reused for every key, so it goes back to rest first and nothing carries over
        // from the key before.
        for (int b = 0; b < bones; ++b) pose.local[static_cast<size_t>(b)] = skeleton.bones()[static_cast<size_t>(b)].rotation;
        pose.hips = skeleton.bones().front().position;
        if (gaits) gait(m, rig, t, pose);
        else if (m.kind == "idle") idle(m, rig, t, pose);
        else lunge(m, rig, t, pose);
        // Kept apart from t: a loop's last key is posed at time 0 but must stand at the clip's
        // end.
        const float keyTime = m.length * static_cast<float>(i) / samples;
        for (int b = 0; b < bones; ++b) {
            AnimationTrack& track = rotation[static_cast<size_t>(b)];
            Vec3 e = toEuler(pose.local[static_cast<size_t>(b)]);
            // Keep each angle within half a turn of the key before, so keys blend the short way.
            if (!track.keys.empty())
                for (int c = 0; c < 3; ++c) {
                    const float previous = track.keys.back().value[c];
                    // If the last key was 170 and this angle comes out as -175, the difference of
                    // -345 rounds to one turn and 185 is stored, a step of 15 instead of almost a
                    // full turn back.
                    e[c] -= 360.0f * std::round((e[c] - previous) / 360.0f);
                }
            track.keys.push_back({keyTime, {e.x, e.y, e.z, 0}});
        }
        hips.keys.push_back({keyTime, {pose.hips.x, pose.hips.y, pose.hips.z, 0}});
    }
    clip.tracks.push_back(std::move(hips));
    for (AnimationTrack& t : rotation) clip.tracks.push_back(std::move(t));
    return {};
}

}  // namespace gloam
