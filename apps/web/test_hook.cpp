/*
 * Answers a text query about the running game with one JSON string, built afresh on each call from
 * the live scene. General facts and the visible texts go in first; the query is then split at its
 * slashes to find an object, and optionally one field of one of its behaviours through the class
 * registry. Whatever is not found is left out of the answer rather than reported as an error.
 */
#include "test_hook.h"

#include <nlohmann/json.hpp>

#include "engine/runtime.h"
#include "engine/ui.h"
#include "platform/registry.h"

namespace sh::engine::web {

using nlohmann::json;

namespace {

// Tries the plain types in turn; a field holding another type, such as an object reference, comes
// back as null.
json fieldValue(Behaviour& b, const FieldInfo& f) {
    const FieldValue v = f.get(b);
    if (auto* x = std::get_if<bool>(&v)) return *x;
    if (auto* x = std::get_if<int>(&v)) return *x;
    if (auto* x = std::get_if<float>(&v)) return *x;
    if (auto* x = std::get_if<std::string>(&v)) return *x;
    return nullptr;
}

}  // namespace

std::string probe(Runtime& rt, const std::string& query, Vec2 canvas, bool advertCovering) {
    json out{{"scene", rt.currentIndex()}, {"frame", rt.frameCount()}, {"advert", advertCovering}};
    json texts = json::array();
    for (ObjectImpl* o : rt.objects())
        if (o->widget_ && o->widget_->text && o->activeInHierarchy() && !o->widget_->text->text_.empty())
            texts.push_back(o->widget_->text->text_);
    out["texts"] = texts;
    // Without a slash find gives npos, and substr then takes the whole query as the name.
    const auto slash = query.find('/');
    const std::string name = query.substr(0, slash);
    ObjectImpl* o = name.empty() ? nullptr : rt.findObject(name);
    // An empty name skips the lookup. Either way the reply has no "object" key, which is how a
    // caller tells a missing object from an inactive one.
    if (!o) return out.dump();
    json obj{{"active", o->activeInHierarchy()}, {"x", o->position().x}, {"y", o->position().y},
             {"sx", o->localScale().x}};
    if (Body* b = o->body()) obj["vy"] = b->velocity().y, obj["vx"] = b->velocity().x;
    if (o->widget_) {
        const Rect r = widgetRect(*o, canvas);
        // Flips y from a bottom-left to a top-left origin: on a canvas 800 high, a rectangle with
        // y 100 and height 50 gets top 800 - 100 - 50 = 650.
        obj["rect"] = {r.x, canvas.y - r.y - r.h, r.w, r.h};
        if (o->widget_->text) obj["text"] = o->widget_->text->text_;
        if (o->widget_->button) obj["interactable"] = o->widget_->button->interactable();
    }
    if (slash != std::string::npos) {
        // "door/lock/open" gives class "lock" and field "open". With no second slash the count
        // passed to substr runs past the end and is clipped, so the class is the rest and the
        // field is empty.
        const auto second = query.find('/', slash + 1);
        const std::string cls = query.substr(slash + 1, second - slash - 1);
        const std::string field = second == std::string::npos ? "" : query.substr(second + 1);
        for (int i = 0; i < o->behaviourCount(); ++i) {
            Behaviour& b = o->behaviour(i);
            const ClassInfo* info = ClassRegistry::instance().of(b);
            if (!info || info->name != cls) continue;
            // The loop does not stop at a match: with several behaviours of the class, the last
            // one's value stays.
            if (const FieldInfo* f = info->field(field)) obj["field"] = fieldValue(b, *f);
        }
    }
    out["object"] = obj;
    return out.dump();
}

}  // namespace sh::engine::web
