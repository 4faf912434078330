/*
 * Converts behaviour fields between JSON and the FieldValue variant. Reading is one template,
 * fromJson, behind two overloads, one for plain json and one for ContentJson; it picks the
 * conversion by the variant's type index and throws through wrong() when the value's kind does not
 * fit. References go through the caller's resolver first and are then narrowed to the component
 * the field wants. Writing is a visit over the variant and is meant for printing: references come
 * out as names or flags, not in the form the resolver takes.
 */
#include "fields.h"

#include <stdexcept>

#include "animator.h"
#include "calendar.h"
#include "objects.h"
#include "runtime.h"

namespace sh::engine {

using nlohmann::json;

namespace {

template <class Json>
std::string kindOf(const Json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a bool";
    // Integers are tested before is_number, which is true for them as well; the other way round, 3
    // would be reported as "a number 3".
    if (v.is_number_integer() || v.is_number_unsigned()) return "an integer " + v.dump();
    if (v.is_number()) return "a number " + v.dump();
    if (v.is_string()) return "a text " + v.dump();
    if (v.is_array()) return "an array";
    return "an object";
}

template <class Json>
[[noreturn]] void wrong(const char* expected, const Json& v) {
    throw std::runtime_error(std::string("expected ") + expected + ", got " + kindOf(v));
}

// Takes integers as well as floats, so 3 is fine for a float field; true is not a number to the
// library and is refused.
template <class Json>
float number(const Json& v) {
    if (!v.is_number()) wrong("a number", v);
    return v.template get<float>();
}

template <class Json>
Vec3 vec(const Json& v, int n) {
    // A three-part vector may be given as two: [4, 5] fills x and y and leaves z at Vec3's
    // default. A two-part vector must have exactly two.
    if (!v.is_array() || (v.size() != std::size_t(n) && !(n == 3 && v.size() == 2))) wrong(n == 2 ? "[x, y]" : "[x, y, z]", v);
    Vec3 r;
    r.x = number(v[0]);
    r.y = number(v[1]);
    if (v.size() > 2) r.z = number(v[2]);
    return r;
}

// `get` is the ObjectImpl accessor for the wanted component. A null object gives a null field, but
// an object that lacks the component is an error, so a wrong reference does not pass as an unset
// one.
template <class C>
C* component(ObjectImpl* o, C* (ObjectImpl::*get)(), const char* what) {
    if (!o) return nullptr;
    C* c = (o->*get)();
    if (!c) throw std::runtime_error("object '" + o->fileId + "' has no " + what);
    return c;
}

template <class Json, class Resolver>
FieldValue fromJson(const Json& v, std::size_t type, const Resolver& resolve) {
    // Plain values return from this switch; a type that is not listed falls out of it and is
    // treated as a reference.
    switch (type) {
        case fieldTypeIndex<bool>():
            if (!v.is_boolean()) wrong("a bool", v);
            return v.template get<bool>();
        case fieldTypeIndex<int>():
            // 2.0 is refused like 1.5, since the library holds both as floats.
            if (!v.is_number_integer()) wrong("an integer", v);
            return v.template get<int>();
        case fieldTypeIndex<float>(): return number(v);
        case fieldTypeIndex<std::string>():
            if (!v.is_string()) wrong("a text", v);
            return v.template get<std::string>();
        case fieldTypeIndex<Vec2>(): {
            // Read through the shared Vec3 reader; z is dropped, as the size check allows only two
            // items.
            Vec3 p = vec(v, 2);
            return Vec2{p.x, p.y};
        }
        case fieldTypeIndex<Vec3>(): return vec(v, 3);
        case fieldTypeIndex<SoundClip>():
            if (!v.is_string()) wrong("a sound name", v);
            return SoundClip{v.template get<std::string>()};
        case fieldTypeIndex<Moment>(): {
            if (!v.is_string()) wrong("a moment \"YYYY-MM-DD HH:MM:SS\"", v);
            auto m = parseMoment(v.template get<std::string>());
            // Text that parseMoment cannot read gets the same message as a value that is no text.
            if (!m) wrong("a moment \"YYYY-MM-DD HH:MM:SS\"", v);
            return *m;
        }
        default: break;
    }
    // References.
    ObjectImpl* o = v.is_null() ? nullptr : resolve(v);
    // Here `o` is null only for a JSON null or when the resolver returned null. An unsupported
    // type is noticed after the resolver has run.
    switch (type) {
        // The cast makes the variant hold Object*, the alternative that `type` names.
        case fieldTypeIndex<Object*>(): return static_cast<Object*>(o);
        case fieldTypeIndex<Body*>(): return component<Body>(o, &ObjectImpl::body, "body");
        case fieldTypeIndex<Animator*>(): return component<Animator>(o, &ObjectImpl::animator, "animator");
        case fieldTypeIndex<AudioSource*>(): return component<AudioSource>(o, &ObjectImpl::audio, "audio source");
        case fieldTypeIndex<Button*>(): return component<Button>(o, &ObjectImpl::button, "button");
        case fieldTypeIndex<Text*>(): return component<Text>(o, &ObjectImpl::text, "text widget");
        case fieldTypeIndex<Image*>(): return component<Image>(o, &ObjectImpl::image, "image");
        default: throw std::runtime_error("unsupported field type");
    }
}

}  // namespace

std::string jsonKind(const json& v) { return kindOf(v); }
std::string jsonKind(const ContentJson& v) { return kindOf(v); }

FieldValue fieldFromJson(const json& v, std::size_t type, const RefResolver& resolve) {
    return fromJson(v, type, resolve);
}
FieldValue fieldFromJson(const ContentJson& v, std::size_t type, const ContentRefResolver& resolve) {
    return fromJson(v, type, resolve);
}

namespace {
json nameOf(Object* o) { return o ? json(o->name()) : json(nullptr); }
json vec3(Vec3 v) { return json::array({v.x, v.y, v.z}); }
}  // namespace

json fieldToJson(const FieldValue& v) {
    return std::visit(
        [](auto&& x) -> json {
            using T = std::decay_t<decltype(x)>;
            // if constexpr compiles only the branch that fits each alternative, so x->object() is
            // never asked of a type without it. A SoundClip that tests false prints as null, which
            // fromJson would not accept for a sound. Body and Image print their object's name.
            if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                          std::is_same_v<T, std::string>)
                return x;
            else if constexpr (std::is_same_v<T, Vec2>)
                return json::array({x.x, x.y});
            else if constexpr (std::is_same_v<T, Vec3>)
                return vec3(x);
            else if constexpr (std::is_same_v<T, SoundClip>)
                return x ? json(x.name) : json(nullptr);
            else if constexpr (std::is_same_v<T, Moment>)
                return formatMoment(x);
            else if constexpr (std::is_same_v<T, Object*>)
                return nameOf(x);
            else if constexpr (std::is_same_v<T, Body*>)
                return x ? nameOf(&x->object()) : json(nullptr);
            else if constexpr (std::is_same_v<T, Image*>)
                return x ? nameOf(&x->object()) : json(nullptr);
            else
                return x ? json(true) : json(nullptr);  // other components: set or not
        },
        v);
}

}  // namespace sh::engine
