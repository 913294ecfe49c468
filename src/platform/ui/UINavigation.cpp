/*
 * Moves a focus between buttons and sliders with the navigation buttons, and clicks or steps the
 * focused one. On a frame where such a button goes down, beforeFrame gathers the reachable
 * elements from the canvases of UIEventSystem, looks up the focused object among them and then
 * acts: cancel before submit, submit before directions. The element list is rebuilt by each
 * gather, so pointers into it must not be kept, while the focus lasts across frames. Focus shows
 * as a lighter image colour, and the original is stored to be put back.
 */
#include "platform/ui/UINavigation.h"

#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ComponentLookup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIEventSystem.h"

#include <cmath>
#include <limits>

namespace gloam {
namespace {

constexpr size_t kExpectedElements = 64;

// Accepts null, so the result of a component lookup can be passed straight in.
bool usable(const Component* c) { return c && c->isActiveAndEnabled() && c->hasStarted(); }

bool anyTouchBegan(const Input& in) {
    for (const Touch& t : in.touches())
        if (t.phase == TouchPhase::Began) return true;
    return false;
}

Color lighter(Color c) {
    // Each channel goes the fraction k of the way to 1: with a k of 0.5, 0.2 would become 0.6.
    // Alpha is raised to at least 0.9, so a faint image still shows its focus.
    const float k = UINavigation::kHighlight;
    return {c.r + (1.0f - c.r) * k, c.g + (1.0f - c.g) * k, c.b + (1.0f - c.b) * k, std::max(c.a, 0.9f)};
}

}  // namespace

UINavigation::UINavigation(Scene& scene) : m_scene(scene) { m_elements.reserve(kExpectedElements); }

UINavigation* UINavigation::of(Scene& scene) { return scene.service<UINavigation>(); }

void UINavigation::setFocus(SceneObject* element) {
    if (element == m_focus.get()) return;
    // Must come before highlight, because m_lit and its two colours describe one image at a time.
    unhighlight();
    m_focus = element;
    highlight(element);
}

void UINavigation::highlight(SceneObject* element) {
    if (!element) return;
    // A slider shows its focus on its handle, a button on its own image.
    Image* image = nullptr;
    if (Slider* slider = ui::componentOf<Slider>(*element); slider && slider->handleRect)
        image = ui::componentOf<Image>(slider->handleRect->sceneObject());
    // Reached by buttons, and also by a slider that has no handle or whose handle has no image.
    if (!image) image = ui::componentOf<Image>(*element);
    if (!image) return;
    m_lit = image;
    m_litOriginal = image->color;
    m_litShown = lighter(image->color);
    image->setColor(m_litShown);
}

void UINavigation::unhighlight() {
    // A colour the scene changed meanwhile is the scene's: it stays.
    if (Image* image = m_lit.get(); image && image->color == m_litShown) image->setColor(m_litOriginal);
    m_lit = nullptr;
}

void UINavigation::beforeFrame() {
    const Input& in = m_scene.runtime().input();
    m_frame = m_scene.runtime().time().frameCount;
    SceneObject* focus = m_focus.get();
    // A click, a new touch, a locked cursor or a focused element gone inactive drops the focus.
    // Only the locked cursor ends navigation for the frame, so a button pressed together with a
    // click still acts below.
    if (in.cursorLocked() || in.mouseButtonDown(0) || anyTouchBegan(in) || (focus && !focus->activeInHierarchy())) {
        setFocus(nullptr);
        if (in.cursorLocked()) return;
    }
    const bool up = in.buttonDown("UI Up"), down = in.buttonDown("UI Down");
    const bool left = in.buttonDown("UI Left"), right = in.buttonDown("UI Right");
    const bool submit = in.buttonDown("Submit"), cancel = in.buttonDown("Cancel");
    if (!up && !down && !left && !right && !submit && !cancel) return;

    // Left until a button is known to be down, since it casts a ray for each candidate that has an
    // area.
    gather();
    const Element* current = find(m_focus.get());
    // The focused element can no longer be used or reached, so the rest of the frame runs as if
    // nothing had focus.
    if (!current) setFocus(nullptr);

    if (cancel) {
        // The first cancel button in gathered order wins, so the front canvas has priority. With
        // none, control falls through to submit and the directions.
        for (const Element& e : m_elements)
            if (e.button && e.button->cancel) {
                setFocus(nullptr);
                // Set before Click, so handlers already see it. The return that follows matters
                // too: a handler may change the interface that the gathered elements describe.
                m_cancelClickedFrame = m_frame;
                e.button->Click();
                return;
            }
    }
    if (submit) {
        // Without a focus, a lone button is clicked at once; with several elements the first
        // submit only focuses the first of them, and the next one acts on it.
        if (current) {
            if (current->button) current->button->Click();
        } else if (m_elements.size() == 1 && m_elements.front().button) {
            m_elements.front().button->Click();
        } else if (!m_elements.empty()) {
            setFocus(m_elements.front().object);
        }
        return;
    }
    if (!up && !down && !left && !right) return;
    // The first direction press only brings up the focus and does not move it.
    if (!current) {
        if (!m_elements.empty()) setFocus(m_elements.front().object);
        return;
    }
    // Left and right change a focused slider instead of moving the focus; up and down still leave
    // it.
    if (current->slider && (left || right) && left != right) {
        step(*current, right ? 1.0f : -1.0f);
        return;
    }
    // Right wins over left and up over down. Up with right gives (1, 1), which needs no
    // normalising, because the length scales all scores in nearest alike.
    const Vec2 direction(right ? 1.0f : left ? -1.0f : 0.0f, up ? 1.0f : down ? -1.0f : 0.0f);
    if (direction == Vec2(0.0f)) return;
    if (const Element* next = nearest(*current, direction)) setFocus(next->object);
}

void UINavigation::gather() {
    m_elements.clear();
    UIEventSystem* events = UIEventSystem::of(m_scene);
    if (!events) return;
    // Top canvas first, so the first element is the one of the panel in front.
    const auto& canvases = events->canvases();
    for (size_t i = canvases.size(); i-- > 0;)
        if (canvases[i]->isActiveAndEnabled()) gatherBelow(canvases[i]->sceneObject());
}

void UINavigation::gatherBelow(SceneObject& object) {
    const auto& children = object.transform().children();
    for (size_t i = 0; i < children.size(); ++i) {
        SceneObject& child = children[i]->sceneObject();
        if (!child.activeInHierarchy() || child.isPendingDestroy()) continue;
        // A canvas below a canvas is gathered in its own turn.
        if (ui::componentOf<Canvas>(child)) continue;
        Element e;
        e.object = &child;
        if (Button* b = ui::componentOf<Button>(child); usable(b) && b->interactable) e.button = b;
        // A button takes precedence over a slider on the same object, so an element has one or the
        // other.
        if (Slider* s = ui::componentOf<Slider>(child); !e.button && usable(s) && s->interactable) e.slider = s;
        if ((e.button || e.slider) && reachable(child, e.rect)) m_elements.push_back(e);
        // Runs even when the child itself was not added, since elements may sit inside a plain
        // container.
        gatherBelow(child);
    }
}

bool UINavigation::reachable(SceneObject& object, ScreenRect& rect) {
    UIRect* r = ui::componentOf<UIRect>(object);
    if (!r) return false;
    rect = r->screenRect();
    // Written as a negated test so that a NaN size is refused as well.
    if (!(rect.size.x > 0 && rect.size.y > 0)) return false;
    UIEventSystem* events = UIEventSystem::of(m_scene);
    SceneObject* hit = events ? events->raycast(rect.center()) : nullptr;
    // Hitting a descendant counts, such as a graphic inside a button. If something else catches
    // the ray at the centre, the element is left out, which keeps the focus off what a panel in
    // front covers.
    return hit && (hit == &object || hit->transform().isChildOf(&object.transform()));
}

const UINavigation::Element* UINavigation::find(const SceneObject* object) const {
    if (!object) return nullptr;
    for (const Element& e : m_elements)
        if (e.object == object) return &e;
    return nullptr;
}

const UINavigation::Element* UINavigation::nearest(const Element& from, Vec2 direction) const {
    // Distance along the direction, with sideways distance counted double, among the
    // elements ahead; the ahead test uses the rectangles' centres.
    const Vec2 origin = from.rect.center();
    const Element* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Element& e : m_elements) {
        if (e.object == from.object) continue;
        const Vec2 d = e.rect.center() - origin;
        const float along = d.x * direction.x + d.y * direction.y;
        if (along <= 0.5f) continue;
        const float aside = std::abs(d.x * direction.y - d.y * direction.x);
        // Going right from (0, 0), an element at (100, 0) scores 100, while one at (60, 30) scores
        // 60 + 2 * 30 = 120, so the straight one wins although it is farther away. On a tie the
        // one gathered first stays.
        const float score = along + 2.0f * aside;
        if (score < bestScore) {
            bestScore = score;
            best = &e;
        }
    }
    return best;
}

void UINavigation::step(const Element& e, float sign) {
    Slider& s = *e.slider;
    const float range = s.maxValue - s.minValue;
    if (!std::isfinite(range)) return;
    // A slider from 0 to 10 moves by 0.5 a step, or by 1 with whole numbers. The abs below keeps
    // right raising the value even if maxValue is less than minValue.
    const float amount = s.wholeNumbers ? 1.0f : range / 20.0f;
    s.setValue(s.value() + sign * std::abs(amount));
}

namespace {
// Registers the factory for this service during static initialization, in the same way as the
// event system.
[[maybe_unused]] const bool registered = [] {
    SceneManager::registerServiceFactory([](Scene& scene) { return std::make_unique<UINavigation>(scene); });
    return true;
}();
}  // namespace

}  // namespace gloam
