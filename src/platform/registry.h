#pragma once
// What a scene file and the scenario runner can see of a behaviour class.
// Each class declares, beside itself:
//
//   void tavsankontrol::describe(sh::Describe<tavsankontrol>& d) {
//       d.pub("havucsayisi", &tavsankontrol::havucsayisi)
//        .priv("ziplamaTime", &tavsankontrol::ziplamaTime)
//        .op("sicramakontrol1", &tavsankontrol::sicramakontrol1);
//   }
//   static sh::Registered<tavsankontrol> registered("tavsankontrol");
//
// Public fields are settable from scene files; all fields are readable by the
// scenario runner; operations are what buttons and scenarios may call.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "behaviour.h"
#include "components.h"
#include "math.h"
#include "object.h"
#include "services.h"

namespace sh {

using FieldValue = std::variant<bool, int, float, std::string, Vec2, Vec3, Object*, Body*, Animator*,
                                AudioSource*, Button*, Text*, Image*, SoundClip, Moment>;

/// Names of the FieldValue alternatives, in order, as scene files and errors spell them.
inline constexpr const char* kFieldTypeNames[] = {
    "bool", "int", "float", "text", "vec2", "vec3", "object", "body", "animator",
    "audio source", "button", "text widget", "image", "sound", "moment"};

template <class M, class V = FieldValue, std::size_t I = 0>
constexpr std::size_t fieldTypeIndex() {
    static_assert(I < std::variant_size_v<V>, "unsupported field type");
    if constexpr (std::is_same_v<M, std::variant_alternative_t<I, V>>)
        return I;
    else
        return fieldTypeIndex<M, V, I + 1>();
}

struct FieldInfo {
    std::string name;
    std::size_t type;  // index into FieldValue
    bool isPublic;
    std::function<FieldValue(Behaviour&)> get;
    std::function<void(Behaviour&, const FieldValue&)> set;
};

struct OperationInfo {
    std::string name;
    bool takesInt;
    std::function<void(Behaviour&, int)> call;
};

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Behaviour>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* field(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const OperationInfo* operation(std::string_view n) const {
        for (auto& o : operations)
            if (o.name == n) return &o;
        return nullptr;
    }
};

class ClassRegistry {
public:
    static ClassRegistry& instance() {
        static ClassRegistry r;
        return r;
    }
    void add(ClassInfo info) {
        auto name = info.name;
        byType_[info.type] = name;
        classes_[name] = std::move(info);
    }
    const ClassInfo* find(std::string_view name) const {
        auto it = classes_.find(std::string(name));
        return it == classes_.end() ? nullptr : &it->second;
    }
    const ClassInfo* of(const Behaviour& b) const {
        auto it = byType_.find(typeid(b));
        return it == byType_.end() ? nullptr : find(it->second);
    }
    const std::map<std::string, ClassInfo>& all() const { return classes_; }

private:
    std::map<std::string, ClassInfo> classes_;
    std::map<std::type_index, std::string> byType_;
};

template <class T>
class Describe {
public:
    explicit Describe(ClassInfo& info) : info_(info) {}

    template <class M>
    Describe& pub(std::string name, M T::*member) {
        return field(std::move(name), member, true);
    }
    template <class M>
    Describe& priv(std::string name, M T::*member) {
        return field(std::move(name), member, false);
    }
    Describe& op(std::string name, void (T::*fn)()) {
        info_.operations.push_back(
            {std::move(name), false, [fn](Behaviour& b, int) { (static_cast<T&>(b).*fn)(); }});
        return *this;
    }
    Describe& op(std::string name, void (T::*fn)(int)) {
        info_.operations.push_back(
            {std::move(name), true, [fn](Behaviour& b, int a) { (static_cast<T&>(b).*fn)(a); }});
        return *this;
    }

private:
    template <class M>
    Describe& field(std::string name, M T::*member, bool isPublic) {
        info_.fields.push_back({std::move(name), fieldTypeIndex<M>(), isPublic,
                                [member](Behaviour& b) { return FieldValue(static_cast<T&>(b).*member); },
                                [member](Behaviour& b, const FieldValue& v) {
                                    static_cast<T&>(b).*member = std::get<M>(v);
                                }});
        return *this;
    }
    ClassInfo& info_;
};

/// One static instance per class registers it under its scene-file name.
template <class T>
struct Registered {
    explicit Registered(const char* name) {
        ClassInfo info;
        info.name = name;
        info.type = typeid(T);
        info.create = [] { return std::make_unique<T>(); };
        Describe<T> d(info);
        T::describe(d);
        ClassRegistry::instance().add(std::move(info));
    }
};

}  // namespace sh
