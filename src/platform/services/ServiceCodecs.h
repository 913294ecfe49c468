#pragma once
// State-dump codecs for the service handles that components hold (an ad, a store
// controller, a review flow): the handle's own short text, or null when nothing is held.
// Handles are run-time state only; a scene file cannot set one. Include after
// platform/scene/FieldCodecs.h in a component's source file.

#include "platform/scene/FieldCodecs.h"
#include "platform/services/Service.h"

#include <memory>

namespace gloam {

namespace codec {
inline void refuseHandle(const DocNode& n, LoadContext& ctx) {
    ctx.error(n, "a service handle is run-time state and cannot be set in a scene file");
}
}  // namespace codec

template <DescribedHandle T>
struct Codec<std::unique_ptr<T>> : ValueCodec {
    std::string kind() const override { return "service handle"; }
    void load(void*, const DocNode& n, LoadContext& ctx) const override { codec::refuseHandle(n, ctx); }
    void dump(const void* v, JsonWriter& out) const override {
        const auto& p = *static_cast<const std::unique_ptr<T>*>(v);
        if (p) out.value(p->handleText());
        else out.null();
    }
};

template <DescribedHandle T>
struct Codec<std::shared_ptr<T>> : ValueCodec {
    std::string kind() const override { return "service handle"; }
    void load(void*, const DocNode& n, LoadContext& ctx) const override { codec::refuseHandle(n, ctx); }
    void dump(const void* v, JsonWriter& out) const override {
        const auto& p = *static_cast<const std::shared_ptr<T>*>(v);
        if (p) out.value(p->handleText());
        else out.null();
    }
};

}  // namespace gloam
