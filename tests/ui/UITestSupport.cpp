/*
 * Builds the canvases, elements and event calls that the UI tests share, and registers the probe
 * components with their types. Tests compose these helpers, then read what the probes recorded
 * after stepping the runtime.
 */
#include "UITestSupport.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam::test {

std::vector<std::string> PointerProbe::hooks() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.hook);
    return out;
}

void PointerProbe::record(const char* hook, const PointerEvent& e) {
    const SceneObject* over = e.hovered.get();
    // The hovered object's name is stored as text, so a record stays readable whatever later
    // happens to that object.
    events.push_back({hook, e.pointerId, e.position, e.delta, over ? over->name() : ""});
}

EventList callOf(Component& target, const char* operation) {
    EventCall call;
    call.target = target.sceneObject().handle();
    call.type = &target.type();
    // The operation is looked up in the target's own type, so the name must match one registered
    // there.
    call.operation = target.type().operation(operation);
    call.operationName = operation;
    call.targetPath = target.sceneObject().path();
    EventList list;
    list.calls.push_back(call);
    return list;
}

Canvas& UITest::canvas(const char* name, int sortOrder) {
    auto* c = scene.createObject(name).addComponent<Canvas>();
    c->sortOrder = sortOrder;
    return *c;
}

UIRect& UITest::element(const char* name, SceneObject& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                        Vec2 anchoredPosition, Vec2 sizeDelta, bool withImage) {
    SceneObject& o = scene.createObject(name, &parent.transform());
    auto* r = o.addComponent<UIRect>();
    r->setAnchors(anchorMin, anchorMax);
    r->setPivot(pivot);
    r->setSizeDelta(sizeDelta);
    r->setAnchoredPosition(anchoredPosition);
    if (withImage) o.addComponent<Image>();
    return *r;
}

GLOAM_COMPONENT_BEGIN(PointerProbe)
GLOAM_COMPONENT_END

GLOAM_COMPONENT_BEGIN(DragProbe)
GLOAM_COMPONENT_END

GLOAM_COMPONENT_BEGIN(CallCounter)
t.state("calls", &CallCounter::calls);
// This registered name is what callOf(counter, "Bump") and a scene file's "call: Bump" refer to.
t.op("Bump", &CallCounter::Bump);
GLOAM_COMPONENT_END

}  // namespace gloam::test
