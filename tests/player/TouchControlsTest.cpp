#include "PlayerTestSupport.h"

#include "platform/input/TouchLookAxes.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIRect.h"
#include "player/CameraLook.h"
#include "player/FixedTouchField.h"
#include "player/FixedTouchField2.h"
#include "player/JoystickControll.h"
#include "player/MouseLook.h"
#include "player/TouchController.h"

namespace gloam::test {
namespace {

float sinDeg(float d) { return std::sin(glm::radians(d)); }
float cosDeg(float d) { return std::cos(glm::radians(d)); }

// The template's controls on the level's 1280 x 720 screen (canvas scale 1: units are pixels),
// played by touch: the stick and the buttons are up from the first frame in touch mode.
class TouchControlsTest : public PlayerLevelTest {
protected:
    void SetUp() override {
        PlayerLevelTest::SetUp();
        input().useMode(InputMode::Touch);
        level->frames(2);  // shown, then started, so pointer events reach them
        ui = level->scene->findByPath("Player/PlayerUI");
        stick = level->scene->findByPath("Player/PlayerUI/Stick")->getComponent<JoystickControll>();
        knob = level->scene->findByPath("Player/PlayerUI/Stick/Knob")->getComponent<UIRect>();
        ASSERT_TRUE(ui && stick && knob);
        stickCentre = stick->getComponent<UIRect>()->screenRect().center();
    }
    Vec2 centreOf(const char* path) {
        return level->scene->findByPath(path)->getComponent<UIRect>()->screenRect().center();
    }
    Input& input() { return level->runtime.input(); }
    void frame() { level->frames(1); }
    void tapAt(int finger, Vec2 p) {
        input().touchDown(finger, p);
        frame();
        input().touchUp(finger, p);
        frame();
    }
    // An element of `size` pixels centred on the screen under the controls' canvas.
    SceneObject& area(const char* name, float size) {
        SceneObject& o = level->scene->createObject(name, &ui->transform());
        o.addComponent<UIRect>()->setSizeDelta(Vec2(size));
        o.addComponent<Image>();
        return o;
    }

    // The behaviour both touch-area types share, on a fresh area of that type.
    template <class Field>
    void checkTouchArea(SceneObject& o) {
        Input& in = input();
        Field& f = *o.addComponent<Field>();
        frame();  // pointer events reach started components only
        const Vec2 c(640, 360);
        in.setMousePosition(c);
        in.touchDown(0, c);
        frame();
        EXPECT_TRUE(f.Pressed);
        EXPECT_EQ(f.PointerOld, c);
        EXPECT_EQ(f.TouchDist, Vec2(0.0f));
        in.touchMove(0, c + Vec2(30, -10));
        frame();
        EXPECT_EQ(f.TouchDist, Vec2(30, -10));
        frame();
        EXPECT_EQ(f.TouchDist, Vec2(0.0f)) << "movement since the previous frame";
        in.touchUp(0, c + Vec2(30, -10));
        frame();
        EXPECT_FALSE(f.Pressed);
        EXPECT_EQ(f.TouchDist, Vec2(0.0f));

        // Finger 7 is no index of the single current touch: the area follows the mouse.
        in.touchDown(7, c);
        frame();
        in.setMousePosition(c + Vec2(10, 20));
        frame();
        EXPECT_EQ(f.TouchDist, Vec2(10, 20));
        in.touchUp(7, c);
        frame();
    }

    SceneObject* ui = nullptr;
    JoystickControll* stick = nullptr;
    UIRect* knob = nullptr;
    Vec2 stickCentre{0.0f};
};

TEST_F(TouchControlsTest, TheStickIsThePointerOffsetOverTheBaseSizeWithinLengthOne) {
    const float r = 1.0f / std::sqrt(2.0f);
    const struct {
        const char* what;
        Vec2 press;  // from the base's centre, in pixels (the base is 240 across)
        bool drag;
        Vec2 to;
        Vec2 value;
    } cases[] = {
        {"a press alone sets the value at once", {60, 0}, false, {}, {0.25f, 0}},
        {"the base's edge gives 0.5", {0, -120}, false, {}, {0, -0.5f}},
        {"far outside: length 1 in the finger's direction", {0, 0}, true, {600, 600}, {r, r}},
        {"far outside along an axis", {0, 0}, true, {-2000, 0}, {-1, 0}},
    };
    int finger = 0;
    for (const auto& c : cases) {
        input().touchDown(finger, stickCentre + c.press);
        frame();
        if (c.drag) {
            input().touchMove(finger, stickCentre + c.to);
            frame();
        }
        EXPECT_NEAR(stick->value().x, c.value.x, 1e-4f) << c.what;
        EXPECT_NEAR(stick->value().y, c.value.y, 1e-4f) << c.what;
        EXPECT_NEAR(glm::length(stick->value()), glm::length(c.value), 1e-4f) << c.what;
        EXPECT_NEAR(input().axis("Horizontal"), c.value.x, 1e-4f) << c.what;
        EXPECT_NEAR(input().axis("Vertical"), c.value.y, 1e-4f) << c.what;
        // The knob goes half the base's size along the value.
        EXPECT_NEAR(knob->anchoredPosition().x, c.value.x * 120.0f, 1e-2f) << c.what;
        EXPECT_NEAR(knob->anchoredPosition().y, c.value.y * 120.0f, 1e-2f) << c.what;

        input().touchUp(finger, stickCentre + (c.drag ? c.to : c.press));
        frame();
        EXPECT_EQ(stick->value(), Vec2(0.0f)) << c.what;
        EXPECT_EQ(input().axis("Horizontal"), 0.0f) << c.what;
        EXPECT_EQ(input().axis("Vertical"), 0.0f) << c.what;
        EXPECT_EQ(knob->anchoredPosition(), Vec2(0.0f)) << c.what;
        ++finger;
    }
}

TEST_F(TouchControlsTest, TheStickRegistersItsAxesWhileEnabledAndWalksThePlayer) {
    EXPECT_TRUE(input().axisExists("Horizontal"));
    EXPECT_TRUE(input().axisExists("Vertical"));
    stick->setEnabled(false);
    EXPECT_FALSE(input().axisExists("Horizontal"));
    EXPECT_FALSE(input().axisExists("Vertical"));
    stick->setEnabled(true);
    EXPECT_TRUE(input().axisExists("Horizontal"));
    EXPECT_TRUE(input().axisExists("Vertical"));

    // Pushed all the way forward: the stick's Vertical 1 walks at the walking speed.
    input().touchDown(1, stickCentre);
    frame();
    input().touchMove(1, stickCentre + Vec2(0, 500));
    level->seconds(0.5f);
    const Vec3 start = level->position();
    level->seconds(1.0f);
    EXPECT_NEAR(level->position().z - start.z, 2.5f, 0.05f);
}

TEST_F(TouchControlsTest, TheRunAndCrouchButtonsToggleOncePerPress) {
    PlayerController& p = *level->player;
    const Vec2 run = centreOf("Player/PlayerUI/RunButton");
    input().touchDown(2, run);
    level->frames(10);  // held: it went down once
    EXPECT_TRUE(p.m_running);
    input().touchUp(2, run);
    frame();
    EXPECT_TRUE(p.m_running);
    tapAt(2, run);
    EXPECT_FALSE(p.m_running);

    tapAt(3, centreOf("Player/PlayerUI/CrouchButton"));
    EXPECT_TRUE(p.crouch);
}

TEST_F(TouchControlsTest, AFingerOutsideTheControlsLooksThroughTheLookAxes) {
    const Vec2 world(800, 500);
    ASSERT_FALSE(UIEventSystem::of(*level->scene)->raycast(world));
    input().touchDown(4, world);
    frame();
    input().touchMove(4, world + Vec2(50, 0));
    frame();
    EXPECT_FLOAT_EQ(input().axis("Mouse X"), 5.0f) << "50 pixels at 0.1 a pixel";
    frame();
    EXPECT_EQ(input().axis("Mouse X"), 0.0f) << "a still finger looks nowhere";
    // Mouse X 5 for one frame at mouseSensetivity 60: 5 x 120 / 60 = 10 degrees.
    const Vec3 f = level->player->transform().forward();
    EXPECT_NEAR(f.x, sinDeg(10), 1e-4f);
    EXPECT_NEAR(f.z, cosDeg(10), 1e-4f);
    input().touchUp(4, world + Vec2(50, 0));
    frame();

    // A finger that goes down on the stick moves, but never looks.
    input().touchDown(5, stickCentre);
    frame();
    input().touchMove(5, stickCentre + Vec2(40, 0));
    frame();
    EXPECT_EQ(input().axis("Mouse X"), 0.0f);
    EXPECT_GT(input().axis("Horizontal"), 0.0f);
}

TEST_F(TouchControlsTest, TouchAreasReportTheMovementOfThePressingPointer) {
    SceneObject& first = area("Field2", 300);
    checkTouchArea<FixedTouchField2>(first);
    first.setActive(false);
    checkTouchArea<FixedTouchField>(area("Field", 300));
}

TEST_F(TouchControlsTest, TouchControllerTurnsTheCameraThroughCameraLook) {
    SceneObject& field = area("LookField", 300);
    auto* touch = field.addComponent<FixedTouchField2>();
    SceneObject& sliderObject = area("Sensitivity", 10);
    sliderObject.transform().setLocalPosition(Vec3(600, 0, 0));
    auto* slider = sliderObject.addComponent<Slider>();
    slider->maxValue = 100;
    slider->setValue(40);
    auto* controller = level->scene->createObject("Controller").addComponent<TouchController>();
    SceneObject& rig = level->scene->createObject("Rig");
    SceneObject& camera = level->scene->createObject("Cam", &rig.transform());
    // Every field set before the look's first frame tick.
    camera.setActive(false);
    auto* look = camera.addComponent<CameraLook>();
    look->PlayerBody = &rig.transform();
    look->m_slider = slider;
    controller->_FixedTouchField = touch;
    controller->_CameraLook = look;
    camera.setActive(true);
    frame();

    const Vec2 c(640, 360);
    input().touchDown(0, c);
    frame();
    const struct {
        Vec2 move;        // pixels this frame
        float pitch;      // the camera's local pitch after it, degrees (positive down)
        float yaw;        // the body's yaw after it, degrees
        float slider;     // set before the frame; counts from the next one
    } steps[] = {
        {{30, -300}, 90, 20, 40},   // 30 px x 40 / 60 = 20 degrees; the pitch stops at 90
        {{30, 600}, -90, 40, 80},   // still 40 this frame; stops at -90
        {{30, 0}, -90, 80, 80},     // 80 from now on
    };
    Vec2 at = c;
    for (const auto& s : steps) {
        slider->setValue(s.slider);
        at += s.move;
        input().touchMove(0, at);
        frame();
        EXPECT_NEAR(look->XRotation, s.pitch, 1e-4f);
        EXPECT_NEAR(camera.transform().forward().y, -sinDeg(s.pitch), 1e-4f);
        const Vec3 f = rig.transform().forward();
        EXPECT_NEAR(f.x, sinDeg(s.yaw), 1e-4f) << s.yaw;
        EXPECT_NEAR(f.z, cosDeg(s.yaw), 1e-4f) << s.yaw;
    }

    // A sensitivity that is not a number turns nothing, and the slider replaces it at once.
    look->Sensivity = std::nanf("");
    at += Vec2(30, 0);
    input().touchMove(0, at);
    frame();
    EXPECT_NEAR(rig.transform().forward().x, sinDeg(80), 1e-4f);
    EXPECT_EQ(look->Sensivity, 80.0f);
    at += Vec2(30, 0);
    input().touchMove(0, at);
    frame();
    EXPECT_NEAR(rig.transform().forward().x, sinDeg(120), 1e-4f);
}

// Look input is the movement of a frame, so a swipe turns the same angle whatever the frame
// rate: a 100-pixel swipe over a fifth of a second, in equal steps of one frame each.
TEST_F(TouchControlsTest, ASwipeTurnsTheSameAngleAtEveryFrameRate) {
    auto yawOf = [](const Transform& t) { return glm::degrees(std::atan2(t.forward().x, t.forward().z)); };
    for (const int hz : {30, 60, 120}) {
        SCOPED_TRACE(testing::Message() << hz << " frames a second");
        PlayerLevel& l = reload();
        const float dt = 1.0f / static_cast<float>(hz);
        const int steps = hz / 5;
        Input& in = l.runtime.input();
        auto swipe = [&](int finger, Vec2 from) {
            in.touchDown(finger, from);
            l.runtime.step(dt);
            for (int i = 1; i <= steps; ++i) {
                in.touchMove(finger, from + Vec2(100.0f * static_cast<float>(i) / static_cast<float>(steps), 0));
                l.runtime.step(dt);
            }
            for (int i = 0; i < 3; ++i) l.runtime.step(dt);  // the finger rests, then lifts
            in.touchUp(finger, from + Vec2(100, 0));
            for (int i = 0; i < 3; ++i) l.runtime.step(dt);
        };

        // The player from the look axes: 100 px x 0.1 = 10 axis units, at 2 x 60 / 60 degrees each.
        const float before = yawOf(l.player->transform());
        swipe(1, Vec2(800, 500));
        EXPECT_NEAR(yawOf(l.player->transform()) - before, 20.0f, 1e-3f) << "PlayerController";

        // CameraLook from a touch field: 100 px at 40 / 60 degrees each.
        SceneObject& ui = *l.scene->findByPath("Player/PlayerUI");
        SceneObject& field = l.scene->createObject("LookField", &ui.transform());
        field.addComponent<UIRect>()->setSizeDelta(Vec2(300));
        field.addComponent<Image>();
        auto* touch = field.addComponent<FixedTouchField2>();
        SceneObject& sliderObject = l.scene->createObject("Sensitivity", &ui.transform());
        sliderObject.addComponent<UIRect>()->setSizeDelta(Vec2(10));
        sliderObject.transform().setLocalPosition(Vec3(600, 0, 0));
        auto* slider = sliderObject.addComponent<Slider>();
        slider->maxValue = 100;
        slider->setValue(40);
        SceneObject& rig = l.scene->createObject("Rig");
        SceneObject& camera = l.scene->createObject("Cam", &rig.transform());
        camera.setActive(false);
        auto* look = camera.addComponent<CameraLook>();
        look->PlayerBody = &rig.transform();
        look->m_slider = slider;
        auto* controller = l.scene->createObject("Controller").addComponent<TouchController>();
        controller->_FixedTouchField = touch;
        controller->_CameraLook = look;
        camera.setActive(true);
        l.runtime.step(dt);
        swipe(0, Vec2(590, 360));  // finger 0: the field follows the touch of that index
        EXPECT_NEAR(yawOf(rig.transform()), 100.0f * 40.0f / 60.0f, 1e-3f) << "CameraLook";
    }
}

TEST_F(TouchControlsTest, MouseLookSmoothsTheRawMotionAndLimitsOnlyPitchByDefault) {
    SceneObject& body = level->scene->createObject("MouseBody");
    SceneObject& camera = level->scene->createObject("MouseCam");
    camera.transform().setLocalEulerAngles(Vec3(10, 30, 0));
    camera.setActive(false);
    auto* look = camera.addComponent<MouseLook>();
    look->characterBody = &body;
    camera.setActive(true);
    frame();
    EXPECT_EQ(MouseLook::instance.get(), look);
    EXPECT_TRUE(input().cursorLocked());
    EXPECT_NEAR(look->targetDirection.x, 10.0f, 1e-3f);
    EXPECT_NEAR(look->targetDirection.y, 30.0f, 1e-3f);

    // 10 pixels = raw axis 1, times sensitivity 2 and smoothing 3 = 6, a third of it taken.
    input().addMouseMotion(Vec2(10, 0));
    frame();
    EXPECT_NEAR(look->accumulated().x, 2.0f, 1e-5f);
    frame();
    EXPECT_NEAR(look->accumulated().x, 2.0f + 4.0f / 3.0f, 1e-5f) << "the smoothed motion runs on";

    for (int i = 0; i < 30; ++i) {
        input().addMouseMotion(Vec2(1000, 1000));
        frame();
    }
    EXPECT_EQ(look->accumulated().y, 90.0f);
    EXPECT_GT(look->accumulated().x, 1000.0f) << "yaw is unlimited";
    // Pitched up 90 from its starting 10 down: 80 up.
    EXPECT_NEAR(camera.transform().forward().y, sinDeg(80), 1e-3f);
    const float yaw = look->accumulated().x;
    const Vec3 f = body.transform().forward();
    EXPECT_NEAR(f.x, sinDeg(yaw), 1e-3f);
    EXPECT_NEAR(f.z, cosDeg(yaw), 1e-3f);

    // Without a body the object turns itself: yaw about the world up axis over its pitch.
    SceneObject& solo = level->scene->createObject("SoloCam");
    solo.setActive(false);
    auto* own = solo.addComponent<MouseLook>();
    own->clampInDegrees = Vec2(360, 120);
    solo.setActive(true);
    frame();
    for (int i = 0; i < 5; ++i) {
        input().addMouseMotion(Vec2(20, 1000));
        frame();
    }
    const Vec2 a = own->accumulated();
    ASSERT_EQ(a.y, 60.0f);
    ASSERT_GT(a.x, 10.0f);
    const Vec3 g = solo.transform().forward();
    EXPECT_NEAR(g.x, sinDeg(a.x) * cosDeg(60), 1e-3f);
    EXPECT_NEAR(g.y, sinDeg(60), 1e-3f);
    EXPECT_NEAR(g.z, cosDeg(a.x) * cosDeg(60), 1e-3f);
}

}  // namespace
}  // namespace gloam::test
