/*
 * Turns scene and prefab JSON into objects of a Runtime, copies the parts and behaviours of
 * finished objects, and checks a whole content folder. A load goes through Builder: it first
 * flattens nested objects and prefab instances into one list of entries, then runs over that list
 * in passes, so that a reference may name an object written further down. Entries point into
 * parsed documents instead of copying them, so those documents have to live until the last pass is
 * done. A problem is thrown as a LoadError that names the file and the place in it;
 * validateContent turns the first one into a line of text and a false result.
 */
#include "scene_loader.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <unordered_map>

#include "animator.h"
#include "audio.h"
#include "devlog.h"
#include "fast_json.h"
#include "fields.h"
#include "json_limits.h"
#include "json_text.h"
#include "load_error.h"
#include "platform/registry.h"
#include "shared_parses.h"

namespace sh::engine {

using json = ContentJson;
namespace fs = std::filesystem;

namespace {

// Least width and height of a box, circle or capsule, compared before the object's scale is
// applied. Polygons are judged by their points in makesPolygon instead.
constexpr float kSmallestCollider = 0.001f;

// A content file's parse; the load notes the bytes it was built from. With
// `orNull`, null when the file is not there.
std::shared_ptr<const json> readJson(Runtime& rt, const fs::path& file, bool orNull = false) {
    // Filled by the parse with the text it read, then moved into the runtime's notes; those bytes
    // are what a kept scene is later compared with.
    std::string bytes;
    auto doc = orNull ? parsedContentFileIfThere(file, bytes) : parsedContentFile(file, bytes);
    // Builder asks for a prefab once a load and keeps the parse, so ten instances of one prefab
    // note its bytes once.
    if (doc) rt.noteSource(file, std::move(bytes));
    return doc;
}

// A JSON null that stands for a missing key. vec3 and color take null as "use the default", so for
// them a missing key and a written null come to the same.
const json kAbsent;

// A folder of that name does not count as a file. A failed query gives false here instead of an
// exception, so the caller can report the name at the place that used it.
bool isFile(const fs::path& p) {
    std::error_code ec;  // a name too long for the file system is simply not there
    return fs::is_regular_file(p, ec);
}

/// Whether a number fits a float (1e39 does not: it would become infinite).
bool fitsFloat(const json& v) { return std::fabs(v.get<double>()) <= std::numeric_limits<float>::max(); }
// Expects a JSON integer, which get checks first. Unsigned values take their own branch because
// one above the signed 64-bit range would turn negative when read as signed: 18446744073709551615
// would become -1 and pass.
bool fitsInt(const json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max());
    return v.get<std::int64_t>() >= std::numeric_limits<int>::min() && v.get<std::int64_t>() <= std::numeric_limits<int>::max();
}

/// Whether points make a polygon a physics shape can take: at least three
/// apart from each other and not all on one line.
bool makesPolygon(const std::vector<Vec2>& pts) {
    // Points closer than 0.001 to one already taken are left out; the test compares squared
    // distances, hence 1e-6.
    std::vector<Vec2> apart;
    for (const Vec2& p : pts) {
        bool near = false;
        for (const Vec2& q : apart) near |= (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) < 1e-6f;
        if (!near) apart.push_back(p);
    }
    // The cross product is twice the signed area of the triangle a, b, c. With a and b fixed, one
    // c off their line is enough: (0,0), (1,0), (0,1) gives 1 and passes, while (0,0), (1,0),
    // (2,0) gives 0. With fewer than three distinct points the loop does not run and the answer is
    // false.
    for (std::size_t i = 2; i < apart.size(); ++i) {
        const Vec2 a = apart[0], b = apart[1], c = apart[i];
        if (std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) > 1e-6f) return true;
    }
    return false;
}

/// A part's members (a body's, a collider's...) once its keys are checked,
/// looked up in a short list instead of the document's map.
class Members {
public:
    // Just enough for the longest list, the eight keys of a collider. A part that gains a ninth
    // key needs a larger value here, or checkKeys does not compile.
    static constexpr std::size_t kMaxKeys = 8;
    // A linear scan; null means the key was not written, which callers use to tell a missing
    // member from a null one.
    const json* operator()(std::string_view key) const {
        for (std::size_t i = 0; i < count_; ++i)
            if (keys_[i] == key) return values_[i];
        return nullptr;
    }
    // Gives kAbsent for a missing key, so the result can go straight to vec3, vec2 or color
    // without a test.
    const json& operator[](std::string_view key) const {
        const json* v = (*this)(key);
        return v ? *v : kAbsent;
    }
    bool contains(std::string_view key) const { return (*this)(key) != nullptr; }
    // Keeps a view of the key and a pointer to the value, not copies, so the JSON object passed to
    // checkKeys must outlive this list.
    void add(std::string_view key, const json& value) {
        assert(count_ < kMaxKeys);  // checkKeys allows no more keys than this
        keys_[count_] = key;
        values_[count_++] = &value;
    }

private:
    std::array<std::string_view, kMaxKeys> keys_{};
    std::array<const json*, kMaxKeys> values_{};
    std::size_t count_ = 0;
};

/// The keys an object definition may have, in the order of kObjectKeys.
enum Key {
    // A value here is also the position of its name in kObjectKeys and the slot in Entry::key. A
    // key added or moved in just one of the two lists makes definitions land under the wrong slot.
    kId, kName, kTag, kLayer, kActive, kPosition, kRotation, kScale, kBody, kColliders, kSprite, kAnimator, kAudio,
    kCamera, kCanvas, kRect, kRaycast, kButton, kText, kImage, kPointerDown, kPointerUp, kBehaviours, kComment,
    kChildren, kParent, kKeyCount
};
constexpr std::string_view kObjectKeys[kKeyCount] = {
    "id", "name", "tag", "layer", "active", "position", "rotation", "scale", "body", "colliders", "sprite",
    "animator", "audio", "camera", "canvas", "rect", "raycast", "button", "text", "image", "pointerDown",
    "pointerUp", "behaviours", "comment", "children", "parent"};

/// kObjectKeys in name order, for a binary search: a level's load looks up
/// some fifteen hundred keys.
constexpr auto kSortedKeys = [] {
    // Sorted at compile time, each name carrying its Key along. readKeys searches the table with
    // KeyLess, so that order has to agree with the plain string_view order used by this sort.
    std::array<std::pair<std::string_view, Key>, kKeyCount> t{};
    for (int i = 0; i < kKeyCount; ++i) t[std::size_t(i)] = {kObjectKeys[i], Key(i)};
    std::sort(t.begin(), t.end());
    return t;
}();

/// One object definition after prefabs are expanded.
struct Entry {
    const json* def;  // in the scene's document or in the prefab instance's copy; "children" and "parent" read already
    std::string fullId;  // unique in the scene: "instance/inner" for prefab parts
    std::string prefix;  // how references written in its file are qualified
    const std::string* file = nullptr;  // the file it was written in: a string the Builder outlives
    std::string parentRef;  // full id of the parent, or empty
    bool parentQualified = true;
    std::array<const json*, kKeyCount> key{};  // the definition's value of each key, or null
    ObjectImpl* object = nullptr;                // once created
};

// Builds one scene or one prefab template and is then thrown away: its lists fill up during build
// and are not emptied for a second run. The document and the file name given to build must outlive
// the call, because the entries keep pointers to both.
class Builder {
public:
    // With `templates` set, the new objects are created as templates and are not added to physics.
    Builder(Runtime& rt, bool templates) : rt_(rt), templates_(templates) {}
    ~Builder() {
        // Just the copies made for changed prefab instances are taken apart here. The parses in
        // parsed_ are shared with other holders and must stay whole.
        for (auto& d : docs_) dismantleJson(*d);
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // Returns the object of the first entry, which for a prefab is its root, or null when
    // "objects" is an empty array.
    ObjectImpl* build(const json& doc, const std::string& file) {
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
            throw LoadError(file, "", "expected an object with an \"objects\" array");
        // Refusing other keys makes a misspelt one an error at load instead of a setting that
        // silently does nothing.
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects" && it.key() != "screen" && it.key() != "comment")
                throw LoadError(file, "", "unknown key '" + it.key() + "'");
        // Fills entries_ and reserves each full id in objects_ with a null pointer; no object
        // exists yet. It must see the whole document before the passes below, so that ids used
        // twice are found first.
        expand(doc["objects"], "", file, "", 0);
        // Each pass runs over the whole list before the next begins. link needs the pointers that
        // create puts into objects_, and noCycle needs the parents that link sets.
        for (auto& e : entries_) create(e);
        for (auto& e : entries_) link(e);
        for (auto& e : entries_) noCycle(e);
        for (auto& e : entries_) components(e);
        // Comes after components, which make the bodies and colliders, and before behaviours are
        // attached.
        if (!templates_)
            for (auto& e : entries_) rt_.addToPhysics(*e.object);
        for (auto& e : entries_) behaviours(e);
        // Last, because a binding is accepted only if its target already carries a behaviour of
        // the named class.
        for (auto& e : entries_) bindings(e);
        return entries_.empty() ? nullptr : entries_.front().object;
    }

private:
    static std::string where(const Entry& e) { return "object '" + e.fullId + "'"; }

    // Asks the file system once for each path in a load and remembers the answer, a "no" included.
    // The animator code in components shares the same map under the same path strings.
    bool fileThere(const fs::path& p) {
        const auto [it, fresh] = there_.try_emplace(p.string(), false);
        if (fresh) it->second = isFile(p);
        return it->second;
    }

    // Does not return, and callers count on that: they go on to use values that are valid only
    // when the check before has passed.
    [[noreturn]] void fail(const Entry& e, const std::string& place, const std::string& problem) {
        throw LoadError(*e.file, where(e) + (place.empty() ? "" : ", " + place), problem);
    }

    // Flattens one "objects" or "children" list. `prefix` qualifies the ids found in it, `parent`
    // is the full id they hang under, and `depth` counts prefabs within prefabs; nested children
    // keep the same depth.
    void expand(const json& list, const std::string& prefix, const std::string& file, const std::string& parent,
                int depth) {
        if (depth > 16) throw LoadError(file, "", "prefabs nest too deep (a prefab includes itself?)");
        if (!list.is_array()) throw LoadError(file, "", "\"children\" must be an array");
        // A list of pointers, because expandPrefab hands expandItems a mix of shared parsed
        // objects and changed copies.
        std::vector<const json*> items;
        items.reserve(list.size());
        for (const auto& d : list) items.push_back(&d);
        expandItems(items, prefix, file, parent, depth);
    }

    static std::string itemPlace(std::size_t i) { return "objects[" + std::to_string(i) + "]"; }

    // Appends each object before its children, in document order. That order is kept by the later
    // passes, so it is also the order of creation, of children under a parent and of attaching
    // behaviours.
    void expandItems(const std::vector<const json*>& list, const std::string& prefix, const std::string& file,
                     const std::string& parent, int depth) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& d = *list[i];
            if (!d.is_object()) throw LoadError(file, itemPlace(i), "expected an object");
            // An item with "prefab" is an instance: it gets no entry of its own, and the prefab's
            // objects stand in its place.
            if (findMember(d, "prefab")) {
                expandPrefab(d, prefix, file, parent, depth, itemPlace(i));
                continue;
            }
            Entry e;
            const json* idValue = findMember(d, "id");
            const json* nameValue = findMember(d, "name");
            // Checked here, before the id is used, because the id is needed to name the object in
            // later messages. Until then the item is named by its position, as in objects[2].
            for (const auto& [key, v] : {std::pair{"id", idValue}, std::pair{"name", nameValue}})
                if (v && !v->is_string())
                    throw LoadError(file, itemPlace(i) + " '" + key + "'", "wrong type: " + jsonKind(*v));
            const json* idOrName = idValue ? idValue : nameValue;
            // The "id" wins over the "name", so an empty "id" is refused even beside a good name.
            // The conditional makes a temporary string in both cases, and the reference keeps it
            // alive.
            const std::string& id = idOrName ? idOrName->get_ref<const std::string&>() : std::string();
            if (id.empty()) throw LoadError(file, itemPlace(i), "an object needs an \"id\" or a \"name\"");
            e.fullId = prefix + id;
            e.prefix = prefix;
            // Stores the address, so callers must pass a string that lasts through the load, not a
            // local one. For a prefab it is the key of its entry in parsed_.
            e.file = &file;
            e.def = &d;
            // A written "parent" wins over the nesting. It may name an object further down, so it
            // is kept as written and looked up in link; a parent given by nesting is a full id
            // already.
            if (const json* p = findMember(d, "parent")) {
                if (!p->is_string()) throw LoadError(file, where(e), "\"parent\" must be an object id");
                e.parentRef = p->get<std::string>();
                e.parentQualified = false;
            } else {
                e.parentRef = parent;
            }
            // Reserves the id before the object exists. Two instances of one prefab do not clash,
            // since their parts differ by prefix: "door1/handle" and "door2/handle".
            if (!objects_.try_emplace(e.fullId, nullptr).second) throw LoadError(file, where(e), "the id is used twice");
            // A copy is needed because e is moved away next, and the recursion below adds to
            // entries_, which may move the strings inside it while `parent` still refers to one.
            const std::string fullId = e.fullId;
            entries_.push_back(std::move(e));
            // The prefix stays the same, so ids are flat within a file: a child "lamp" of "wall"
            // is "lamp", not "wall/lamp".
            if (const json* children = findMember(d, "children")) expand(*children, prefix, file, fullId, depth);
        }
    }

    // Gives an empty string for a malformed behaviour, which mergeInto takes as matching nothing;
    // the error is then reported by the behaviours pass.
    static std::string classOf(const json& b) {
        return b.is_object() && b.contains("class") && b["class"].is_string() ? b["class"].get<std::string>() : "";
    }

    // Applies an instance's changes to one object definition, key by key. Behaviours are matched
    // by class, objects are merged, and other values replace what was there. With body {"mass": 1,
    // "bullet": true}, a patch {"mass": 3} in "body" leaves {"mass": 3, "bullet": true}.
    static void mergeInto(json& target, const json& patch) {
        for (auto it = patch.begin(); it != patch.end(); ++it) {
            if (it.key() == "behaviours" && target.contains("behaviours") && it->is_array()) {
                // There is no list to merge into, so the patch's array takes its place.
                if (!target["behaviours"].is_array()) {
                    target[it.key()] = *it;
                    continue;
                }
                // The fields go to each behaviour of the same class on the object, since the inner
                // loop does not stop at the first. A class the object lacks is added as a new
                // behaviour.
                for (const auto& pb : *it) {
                    bool merged = false;
                    for (auto& tb : target["behaviours"])
                        if (classOf(tb) == classOf(pb) && !classOf(pb).empty()) {
                            // Merging creates "fields" if the target has none. With {"speed": 1,
                            // "range": 5}, a patch {"speed": 2} gives {"speed": 2, "range": 5}.
                            if (pb.contains("fields")) tb["fields"].merge_patch(pb["fields"]);
                            merged = true;
                        }
                    if (!merged) target["behaviours"].push_back(pb);
                }
            } else if (it->is_object() && target.contains(it.key()) && target[it.key()].is_object()) {
                // A JSON merge patch: nested objects merge in turn, and a null inside the patch
                // removes that member, so it falls back to the loader's default.
                target[it.key()].merge_patch(*it);
            } else {
                // Replaces the whole value, arrays such as "colliders" and "children" included. A
                // null at this level is stored as null, not taken as a removal.
                target[it.key()] = *it;
            }
        }
    }

    // Follows the rule of expandItems: the name counts only when there is no "id".
    static bool named(const json& d, const std::string& id) {
        const json* key = d.contains("id") ? &d["id"] : d.contains("name") ? &d["name"] : nullptr;
        return key && key->is_string() && key->get_ref<const std::string&>() == id;
    }

    // Whether the object or one of its descendants is `id`, first match in
    // document order (a list that is not an object is reported when expanded).
    static bool holds(const json& d, const std::string& id) {
        if (!d.is_object()) return false;
        if (named(d, id)) return true;
        if (d.contains("children") && d["children"].is_array())
            for (const auto& c : d["children"])
                if (holds(c, id)) return true;
        return false;
    }

    // Walks in the same order as holds and so changes the very object that holds found. Prefab
    // instances among the children are not opened here; naming one by its id merges the changes
    // into the instance's own definition, and they take effect when it is expanded in its turn.
    static bool applyOverride(json& d, const std::string& id, const json& patch) {
        if (!d.is_object()) return false;
        if (named(d, id)) {
            mergeInto(d, patch);
            return true;
        }
        if (d.contains("children") && d["children"].is_array())
            for (auto& c : d["children"])
                if (applyOverride(c, id, patch)) return true;
        return false;
    }

    // Puts a prefab's objects into entries_ under the instance's id: an instance "door1" of a
    // prefab holding "root" and "handle" gives "door1/root" and "door1/handle". Changes come in a
    // fixed order, first the instance's own keys on the root, then "override", so an override that
    // names the root has the last word.
    void expandPrefab(const json& d, const std::string& prefix, const std::string& file, const std::string& parent,
                      int depth, const std::string& at) {
        if (!d["prefab"].is_string()) throw LoadError(file, at, "\"prefab\" must be a file name");
        if (!d.contains("id") || !d["id"].is_string())
            throw LoadError(file, at, "a prefab instance needs an \"id\"");
        // Prefab names are relative to the content folder, not to the file that mentions them.
        const std::string pfile = d["prefab"].get<std::string>();
        const fs::path path = rt_.contentDir() / pfile;
        // Its entry's name stays while the load lasts: the entries name their file with it.
        const auto seen = parsed_.try_emplace(path.string()).first;
        // References to the elements of an unordered_map stay valid when it grows, so nested
        // prefabs may add entries while this one is still in use.
        const std::string& pathName = seen->first;
        auto& parsed = seen->second;
        // A missing file gives null here, so that the error names the instance that asked for it
        // and not just the prefab's path.
        if (!parsed) parsed = readJson(rt_, path, true);
        if (!parsed)
            throw LoadError(file, at + " (" + d["id"].get<std::string>() + ")", "no prefab '" + pfile + "' in content");
        const json& doc = *parsed;
        // An instance needs a root to take its changes and its parent, so unlike a scene a prefab
        // may not have an empty list.
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array() || doc["objects"].empty())
            throw LoadError(path.string(), "", "expected an object with a non-empty \"objects\" array");
        // The prefab's objects as parsed, shared; the instance's changes go to
        // copies of just the top-level objects they touch.
        std::vector<const json*> objs;
        for (const auto& o : doc["objects"]) objs.push_back(&o);
        // Null for an object still shared with the parse, else its copy, so that several changes
        // to one object make one copy and build on each other.
        std::vector<json*> mine(objs.size(), nullptr);
        auto changed = [&](std::size_t i) -> json& {
            if (!mine[i]) {
                // Held by unique_ptr, so the copy's address stays the same as docs_ grows; entries
                // point into it until the load ends.
                docs_.push_back(std::make_unique<json>(*objs[i]));
                objs[i] = mine[i] = docs_.back().get();
            }
            return *mine[i];
        };
        // The instance's own changes to the prefab's root: its other keys.
        json root = json::object();
        // Collects what the instance changes on the root. The four skipped keys steer the instance
        // itself; "id" in particular does not replace the root's id but becomes the prefix of the
        // parts.
        for (const auto& [key, value] : d.get_ref<const json::object_t&>())
            if (key != "prefab" && key != "id" && key != "override" && key != "parent")
                root.get_ref<json::object_t&>().emplace(key, value);
        // Copying is put off until there is a change, so a plain instance shares the prefab's
        // parse entirely.
        if (!root.empty()) mergeInto(changed(0), root);
        if (d.contains("override")) {
            if (!d["override"].is_object()) throw LoadError(file, at, "\"override\" must map ids to changes");
            for (auto it = d["override"].begin(); it != d["override"].end(); ++it)
                if (!it->is_object())
                    throw LoadError(file, at + " (" + d["id"].get<std::string>() + "), override '" + it.key() + "'",
                                    "expected an object of changes, got " + jsonKind(*it));
                else {
                    // Finds the first top-level object that is, or contains, the named one, so
                    // that just that tree is copied. Reaching the end means no object has the id,
                    // which is an error rather than a change that gets lost.
                    std::size_t i = 0;
                    while (i < objs.size() && !holds(*objs[i], it.key())) ++i;
                    if (i == objs.size())
                        throw LoadError(file, at + " (" + d["id"].get<std::string>() + ")",
                                        "override names '" + it.key() + "', which " + pfile + " does not have");
                    applyOverride(changed(i), it.key(), *it);
                }
        }
        std::string p = parent;
        bool qualified = true;
        if (d.contains("parent")) {
            if (!d["parent"].is_string()) throw LoadError(file, at, "\"parent\" must be an object id");
            p = d["parent"].get<std::string>();
            qualified = false;
        }
        const std::size_t first = entries_.size();
        // expandItems does not check the depth itself, so a prefab that includes itself at the top
        // level is stopped here. Depth 16 is still allowed: sixteen prefabs may nest, the
        // seventeenth is refused.
        if (depth + 1 > 16) throw LoadError(path.string(), "", "prefabs nest too deep (a prefab includes itself?)");
        expandItems(objs, prefix + d["id"].get<std::string>() + "/", pathName, p, depth + 1);
        if (!qualified && first < entries_.size()) {
            entries_[first].parentRef = prefix + p;
            entries_[first].parentQualified = true;
            if (!objects_.count(entries_[first].parentRef)) {
                entries_[first].parentRef = p;
            }
        }
    }

    // A reference is looked up in the entry's own prefab, then in each prefab
    // around it, then in the scene: an override written in an outer prefab can
    // name the outer prefab's other parts.
    ObjectImpl* lookup(const Entry& e, const std::string& ref) {
        // With scope "door1/lock/" and ref "handle" it tries "door1/lock/handle", then
        // "door1/handle", then "handle", so the nearest match wins. Before the create pass a found
        // entry still holds null, so this is of use only afterwards.
        std::string scope = e.prefix;
        for (;;) {
            auto it = objects_.find(scope + ref);
            if (it != objects_.end()) return it->second;
            if (scope.empty()) return nullptr;
            // The search starts before the closing slash, to find the one that ends the scope
            // outside. "door1/lock/" is cut to "door1/", and that, having no other slash, to the
            // empty scope of the scene.
            const auto cut = scope.find_last_of('/', scope.size() - 2);
            scope.erase(cut == std::string::npos ? 0 : cut + 1);
        }
    }

    // `bad` reports a problem and does not return.
    template <class Bad>
    static Vec3 vec3(const json& v, Vec3 fallback, const Bad& bad) {
        // Null, written or missing, gives the fallback. An array of two takes just z from the
        // fallback, so a scale [2, 3] becomes (2, 3, 1) and a position [2, 3] becomes (2, 3, 0).
        if (v.is_null()) return fallback;
        if (!v.is_array() || v.size() < 2 || v.size() > 3) bad("expected [x, y] or [x, y, z]");
        const auto& items = v.get_ref<const json::array_t&>();
        float out[3] = {0, 0, fallback.z};
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!items[i].is_number()) bad("expected numbers");
            // Checked before the conversion, as a value like 1e39 would otherwise reach the object
            // as infinity.
            if (!fitsFloat(items[i])) bad("a number is too large (beyond 3.4e38)");
            out[i] = items[i].get<float>();
        }
        return {out[0], out[1], out[2]};
    }
    // Goes through vec3 for its checks, so an array of three is accepted too and its third number
    // is dropped.
    template <class Bad>
    static Vec2 vec2(const json& v, Vec2 fallback, const Bad& bad) {
        Vec3 r = vec3(v, {fallback.x, fallback.y, 0}, bad);
        return {r.x, r.y};
    }
    // Writes over `out` in place, which must hold the default beforehand. With three numbers the
    // alpha keeps its default, and with null the whole colour does.
    template <class Bad>
    static void color(const json& v, float out[4], const Bad& bad) {
        if (v.is_null()) return;
        if (!v.is_array() || v.size() < 3 || v.size() > 4) bad("expected [r, g, b] or [r, g, b, a]");
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) bad("expected numbers");
            if (!fitsFloat(v[i])) bad("a number is too large (beyond 3.4e38)");
            out[i] = v[i].get<float>();
        }
    }

    // Three ways to the same check: by key in a JSON object, by key in a part already checked by
    // checkKeys, and with the value already found.
    template <class T>
    T get(const Entry& e, const json& obj, const char* key, T fallback, std::string_view place) {
        return get<T>(e, findMember(obj, key), key, std::move(fallback), place);
    }
    template <class T>
    T get(const Entry& e, const Members& part, const char* key, T fallback, std::string_view place) {
        return get<T>(e, part(key), key, std::move(fallback), place);
    }
    // Returns the fallback only when the key is missing. Unlike in vec3 a written null is a wrong
    // type here. `place` comes before the quoted key in messages, so it must end in a space or be
    // empty: "body " gives "body 'mass'".
    template <class T>
    T get(const Entry& e, const json* found, const char* key, T fallback, std::string_view place) {
        if (!found) return fallback;
        const json& v = *found;
        bool ok;
        // A whole number is accepted for a float, but 1.0 is refused for an int, since JSON keeps
        // it as a floating-point value.
        if constexpr (std::is_same_v<T, bool>) ok = v.is_boolean();
        else if constexpr (std::is_same_v<T, int>) ok = v.is_number_integer();
        else if constexpr (std::is_arithmetic_v<T>) ok = v.is_number();
        else ok = v.is_string();
        if (!ok) fail(e, std::string(place) + "'" + key + "'", "wrong type: " + jsonKind(v));
        // The type check says nothing about size, and converting a number out of range would
        // change its value without notice.
        if constexpr (std::is_same_v<T, int>) {
            if (!fitsInt(v)) fail(e, std::string(place) + "'" + key + "'", "the number is too large for an integer");
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!fitsFloat(v)) fail(e, std::string(place) + "'" + key + "'", "the number is too large (beyond 3.4e38)");
        }
        return v.get<T>();
    }

    // Checks a part's keys and returns its members.
    template <std::size_t N>
    Members checkKeys(const Entry& e, const json& obj, const std::string_view (&allowed)[N], std::string_view place) {
        // A JSON object holds each key once, so with N allowed keys at most N members get through
        // to add. Checking N while compiling is what keeps the list from running over.
        static_assert(N <= Members::kMaxKeys, "a part may allow at most as many keys as Members holds");
        if (!obj.is_object()) fail(e, std::string(place), "expected an object, got " + jsonKind(obj));
        Members part;
        for (const auto& [key, value] : obj.get_ref<const json::object_t&>()) {
            if (std::find(std::begin(allowed), std::end(allowed), std::string_view(key)) == std::end(allowed))
                fail(e, std::string(place), "unknown key '" + key + "'");
            part.add(key, value);
        }
        return part;
    }

    // Checks the keys of an object definition and notes where each one's value is.
    void readKeys(Entry& e) {
        if (!e.def->is_object()) fail(e, "", "expected an object, got " + jsonKind(*e.def));
        for (const auto& [key, value] : e.def->get_ref<const json::object_t&>()) {
            // lower_bound gives the first name that is not less than the key, which may be a
            // different name or the end; both mean the key is unknown.
            const auto k = std::lower_bound(kSortedKeys.begin(), kSortedKeys.end(), key,
                                            [](const auto& a, const std::string& b) { return KeyLess::less(a.first, b); });
            if (k == kSortedKeys.end() || k->first != key) fail(e, "", "unknown key '" + key + "'");
            // Points into the definition, which must not change from here on. Merging of prefab
            // changes is over by then, because expansion runs before the create pass.
            e.key[k->second] = &value;
        }
    }

    // The counterpart of Members::operator[] for the object's own keys: a missing one reads as
    // null.
    static const json& valueOf(const Entry& e, Key k) { return e.key[k] ? *e.key[k] : kAbsent; }

    // Makes the object and sets what needs no other object: names, tag, layer, active state and
    // local transform. The scale has to be set here because components tests it for objects with
    // colliders.
    void create(Entry& e) {
        readKeys(e);
        ObjectImpl& o = rt_.newObject(templates_);
        // From here on lookup can find the object; once the pass is over, no reserved id is left
        // null.
        objects_[e.fullId] = e.object = &o;
        auto bad = [&](const char* key) {
            // The key is captured by value, because the parameter of the outer lambda is gone when
            // the handler runs. The entry outlives the handler and is captured by reference.
            return [&, key](const std::string& p) { fail(e, std::string("'") + key + "'", p); };
        };
        // fileId is the full id and name_ is not: the part {"id": "lamp"} of instance "door1" gets
        // fileId "door1/lamp" and the name "lamp". Names may therefore repeat in a scene, ids may
        // not.
        o.fileId = e.fullId;
        // The id, when there is one, was found to be a string while expanding.
        o.name_ = get<std::string>(e, e.key[kName], "name", e.key[kId] ? e.key[kId]->get<std::string>() : std::string(), "");
        o.tag_ = get<std::string>(e, e.key[kTag], "tag", std::string("Untagged"), "");
        o.layer_ = get<int>(e, e.key[kLayer], "layer", 0, "");
        if (o.layer_ < 0 || o.layer_ > 31) fail(e, "'layer'", "a layer is 0 to 31");
        o.active_ = get<bool>(e, e.key[kActive], "active", true, "");
        o.local_.position = vec3(valueOf(e, kPosition), {}, bad("position"));
        o.local_.rotation = get<float>(e, e.key[kRotation], "rotation", 0.f, "");
        o.local_.scale = vec3(valueOf(e, kScale), {1, 1, 1}, bad("scale"));
    }

    // Sets both directions, parent_ and children_, so the two agree. An entry without a parent
    // reference stays at the top of the scene.
    void link(Entry& e) {
        if (e.parentRef.empty()) return;
        // A full id is taken straight from the map, while a reference as written in a file goes
        // through the scopes.
        ObjectImpl* p = e.parentQualified ? objects_[e.parentRef] : lookup(e, e.parentRef);
        if (!p) fail(e, "'parent'", "no object with id '" + e.parentRef + "'");
        ObjectImpl* o = e.object;
        o->parent_ = p;
        p->children_.push_back(o);
    }

    // Runs before later code walks the tree. The step count catches a loop the object hangs under
    // without being part of it: if a's parent is b, and b and c are each other's parent, the walk
    // from a does not meet a again. A chain without a loop has fewer steps than there are entries.
    void noCycle(Entry& e) {
        const ObjectImpl* self = e.object;
        std::size_t steps = 0;
        for (const ObjectImpl* p = self->parent_; p; p = p->parent_)
            if (p == self || ++steps > entries_.size())
                fail(e, "'parent'", "the chain of parents comes back to this object");
    }

    // Adds the parts that need no other object of the scene. Behaviours and bindings, which may
    // point at other objects, wait for their own passes.
    void components(Entry& e) {
        ObjectImpl& o = *e.object;
        const fs::path& content = rt_.contentDir();
        if (e.key[kBody]) {
            const Members b = checkKeys(e, *e.key[kBody], {"type", "mass", "gravityScale", "fixedRotation", "linearDamping", "angularDamping", "bullet"},
                      "body");
            const std::string type = get<std::string>(e, b, "type", std::string("dynamic"), "body ");
            // fail does not return; the value after the comma is there just to give the expression
            // a type.
            BodyType t = type == "dynamic" ? BodyType::Dynamic
                         : type == "kinematic" ? BodyType::Kinematic
                         : type == "static" ? BodyType::Static
                                            : (fail(e, "body 'type'", "expected dynamic, kinematic or static"), BodyType::Static);
            o.body_.emplace(o, t);
            auto& bd = o.body_->def;
            bd.mass = get<float>(e, b, "mass", 1.f, "body ");
            if (bd.mass <= 0) fail(e, "body 'mass'", "must be positive");
            bd.gravityScale = get<float>(e, b, "gravityScale", 1.f, "body ");
            bd.fixedRotation = get<bool>(e, b, "fixedRotation", false, "body ");
            bd.linearDamping = get<float>(e, b, "linearDamping", 0.f, "body ");
            bd.angularDamping = get<float>(e, b, "angularDamping", 0.05f, "body ");
            bd.bullet = get<bool>(e, b, "bullet", false, "body ");
        }
        if (e.key[kColliders]) {
            const json& colliders = *e.key[kColliders];
            if (!colliders.is_array()) fail(e, "'colliders'", "expected an array");
            // Only exactly 0 is refused, in x or y, and only for objects with colliders; a
            // negative scale passes.
            if (o.local_.scale.x == 0 || o.local_.scale.y == 0)
                fail(e, "'scale'", "an object with colliders cannot have a scale of 0");
            int i = 0;
            for (const auto& collider : colliders) {
                const std::string place = "colliders[" + std::to_string(i++) + "]";
                // get appends the quoted key directly, so this form ends in a space: "colliders[1]
                // 'density'". checkKeys and fail take the form without it.
                const std::string keyPlace = place + " ";
                const Members c = checkKeys(e, collider, {"shape", "size", "offset", "points", "trigger", "friction", "bounciness", "density"}, place);
                auto bad = [&](const std::string& p) { fail(e, place, p); };
                ColliderDef cd;
                cd.shape = get<std::string>(e, c, "shape", std::string("box"), keyPlace);
                if (cd.shape != "box" && cd.shape != "circle" && cd.shape != "capsule" && cd.shape != "polygon")
                    fail(e, place + " 'shape'", "expected box, circle, capsule or polygon, got '" + cd.shape + "'");
                cd.size = vec2(c["size"], {1, 1}, bad);
                if (cd.size.x <= 0 || cd.size.y <= 0) fail(e, place + " 'size'", "must be positive");
                cd.offset = vec2(c["offset"], {}, bad);
                if (cd.shape == "polygon") {
                    // "points" is looked at only for a polygon. For the other shapes it is an
                    // allowed key that has no effect.
                    if (!c.contains("points") || !c["points"].is_array() || c["points"].size() < 3 ||
                        c["points"].size() > 8)
                        fail(e, place + " 'points'", "a polygon needs 3 to 8 points");
                    for (const auto& p : c["points"]) cd.points.push_back(vec2(p, {}, bad));
                    // Three or more points may still give no area, for example when two coincide
                    // or all lie in a row.
                    if (!makesPolygon(cd.points))
                        fail(e, place + " 'points'", "the points make no polygon (they coincide or lie on one line)");
                }
                // Judged by the smaller side: a size of [0.5, 0.0005] is positive and still
                // refused. "size" does not describe a polygon, so polygons are exempt.
                if (cd.shape != "polygon" && std::min(cd.size.x, cd.size.y) < kSmallestCollider)
                    fail(e, place + " 'size'", "too small to make a shape (at least 0.001)");
                cd.trigger = get<bool>(e, c, "trigger", false, keyPlace);
                cd.friction = get<float>(e, c, "friction", 0.4f, keyPlace);
                cd.bounciness = get<float>(e, c, "bounciness", 0.f, keyPlace);
                cd.density = get<float>(e, c, "density", 1.f, keyPlace);
                o.colliders_.push_back(std::make_unique<ColliderImpl>(o, cd));
            }
        }
        if (e.key[kSprite]) {
            const Members s = checkKeys(e, *e.key[kSprite], {"name", "order", "size", "color"}, "sprite");
            auto sr = std::make_unique<SpriteRenderer>();
            sr->sprite = get<std::string>(e, s, "name", std::string(), "sprite ");
            // An empty name means no sprite and passes; only a name that was written is looked up.
            if (!sr->sprite.empty() && !rt_.hasSprite(sr->sprite))
                fail(e, "sprite 'name'", "no sprite '" + sr->sprite + "' in content/sprites");
            sr->order = get<int>(e, s, "order", 0, "sprite ");
            auto bad = [&](const std::string& p) { fail(e, "sprite", p); };
            sr->size = vec2(s["size"], {1, 1}, bad);
            color(s["color"], sr->color, bad);
            o.sprite_ = std::move(sr);
        }
        if (e.key[kAnimator]) {
            const std::string file = get<std::string>(e, e.key[kAnimator], "animator", std::string(), "");
            // A missing controller is this object's fault; a bad one names its own file.
            const fs::path path = content / file;
            // Asks once a load for each controller path. fileThere uses the same map, so what is
            // noted here answers for it as well.
            const auto [seen, fresh] = there_.try_emplace(path.string(), false);
            std::shared_ptr<const AnimatorController> ctl;
            if (fresh) {
                // The first read of a controller in this runtime says whether it is there.
                if (!rt_.keepsController(file)) ctl = rt_.controller(file, true);
                // A controller that was read proves its file is there and spares a query. If the
                // runtime held it already, or the read gave nothing, the file system decides.
                seen->second = ctl || isFile(path);
            }
            if (!seen->second) fail(e, "'animator'", "no animator controller '" + file + "' in content");
            // Reached without a controller when the runtime held it already or when an earlier
            // object of this load asked for the path.
            if (!ctl) ctl = rt_.controller(file);
            o.animatorFile = file;
            o.animator_ = std::make_unique<AnimatorProxy>(rt_, o, std::make_unique<AnimatorImpl>(ctl, rt_.log(), o.name_));
        }
        if (e.key[kAudio]) {
            const Members a = checkKeys(e, *e.key[kAudio], {"clip", "loop", "playOnStart"}, "audio");
            o.audio_ = std::make_unique<AudioSourceImpl>(rt_, o.name_);
            o.audio_->clip.name = get<std::string>(e, a, "clip", std::string(), "audio ");
            // A source without a clip is allowed; one that names a clip must find it.
            if (o.audio_->clip && !rt_.hasSound(o.audio_->clip.name))
                fail(e, "audio 'clip'", "no sound '" + o.audio_->clip.name + "' in content/sounds");
            o.audio_->loop = get<bool>(e, a, "loop", false, "audio ");
            o.audio_->playOnStart = get<bool>(e, a, "playOnStart", false, "audio ");
        }
        if (e.key[kCamera]) {
            const Members c = checkKeys(e, *e.key[kCamera], {"size", "background"}, "camera");
            o.camera_ = std::make_unique<CameraDef>();
            o.camera_->size = get<float>(e, c, "size", 5.f, "camera ");
            color(c["background"], o.camera_->background, [&](const std::string& p) { fail(e, "camera", p); });
        }
        widget(e, o);
    }

    // Builds the part of an object that belongs to the user interface. The lists of "onClick",
    // "pointerDown" and "pointerUp" stay empty here and are filled by bindings, once behaviours
    // exist.
    void widget(Entry& e, ObjectImpl& o) {
        // The pointer keys count too, so that bindings finds a widget to put their lists in.
        // "raycast" is not among them: alone it makes no widget and is not read.
        const bool any = e.key[kCanvas] || e.key[kRect] || e.key[kButton] || e.key[kText] || e.key[kImage] ||
                         e.key[kPointerDown] || e.key[kPointerUp];
        if (!any) return;
        auto w = std::make_unique<WidgetPart>();
        if (e.key[kCanvas]) {
            const Members c = checkKeys(e, *e.key[kCanvas], {"reference", "match", "order"}, "canvas");
            w->isCanvas = true;
            w->canvas.reference = vec2(c["reference"], {1920, 1080}, [&](const std::string& p) { fail(e, "canvas", p); });
            w->canvas.match = get<float>(e, c, "match", 0.5f, "canvas ");
            w->canvas.order = get<int>(e, c, "order", 0, "canvas ");
        }
        if (e.key[kRect]) {
            const Members r = checkKeys(e, *e.key[kRect], {"anchorMin", "anchorMax", "anchor", "pivot", "size", "position"}, "rect");
            auto bad = [&](const std::string& p) { fail(e, "rect", p); };
            // "anchor" sets both corners, and the two keys below then replace either one: anchor
            // [0, 1] with anchorMax [1, 1] gives a minimum of (0, 1) and a maximum of (1, 1). The
            // order of these lines matters for that.
            if (r.contains("anchor")) w->rect.anchorMin = w->rect.anchorMax = vec2(r["anchor"], {0.5f, 0.5f}, bad);
            w->rect.anchorMin = vec2(r["anchorMin"], w->rect.anchorMin, bad);
            w->rect.anchorMax = vec2(r["anchorMax"], w->rect.anchorMax, bad);
            w->rect.pivot = vec2(r["pivot"], {0.5f, 0.5f}, bad);
            w->rect.size = vec2(r["size"], {100, 100}, bad);
            w->rect.position = vec2(r["position"], {}, bad);
        }
        w->raycast = get<bool>(e, e.key[kRaycast], "raycast", true, "");
        if (e.key[kButton]) {
            // "onClick" is accepted here so that it is not reported as unknown, but it is read in
            // bindings.
            const Members b = checkKeys(e, *e.key[kButton], {"interactable", "onClick"}, "button");
            w->button = std::make_unique<ButtonImpl>(o);
            w->button->interactable_ = get<bool>(e, b, "interactable", true, "button ");
        }
        if (e.key[kText]) {
            const Members t = checkKeys(e, *e.key[kText], {"text", "size", "color", "align"}, "text");
            w->text = std::make_unique<TextImpl>();
            w->text->text_ = get<std::string>(e, t, "text", std::string(), "text ");
            w->text->fontSize = get<float>(e, t, "size", 40.f, "text ");
            w->text->align = get<std::string>(e, t, "align", std::string("center"), "text ");
            color(t["color"], w->text->color, [&](const std::string& p) { fail(e, "text", p); });
        }
        if (e.key[kImage]) {
            const Members im = checkKeys(e, *e.key[kImage], {"sprite", "color"}, "image");
            w->image = std::make_unique<ImageImpl>(o);
            w->image->sprite_ = get<std::string>(e, im, "sprite", std::string(), "image ");
            if (!w->image->sprite_.empty() && !rt_.hasSprite(w->image->sprite_))
                fail(e, "image 'sprite'", "no sprite '" + w->image->sprite_ + "' in content/sprites");
            color(im["color"], w->image->color, [&](const std::string& p) { fail(e, "image", p); });
        }
        o.widget_ = std::move(w);
    }

    // Turns {"ref": id} into an object of this load and {"prefab": file} into a shared template.
    // It throws a plain runtime_error, because the place of the field is known only to behaviours,
    // which adds it.
    ObjectImpl* resolveRef(const Entry& e, const json& v) {
        if (v.is_object() && v.size() == 1 && v.contains("ref") && v["ref"].is_string()) {
            ObjectImpl* o = lookup(e, v["ref"].get<std::string>());
            if (!o) throw std::runtime_error("no object with id '" + v["ref"].get<std::string>() + "'");
            return o;
        }
        if (v.is_object() && v.size() == 1 && v.contains("prefab") && v["prefab"].is_string()) {
            const std::string pfile = v["prefab"].get<std::string>();
            // Asked first, so that a missing prefab is reported at the field that names it.
            if (!fileThere(rt_.contentDir() / pfile))
                throw std::runtime_error("no prefab '" + pfile + "' in content");
            return &rt_.prefabTemplate(pfile);
        }
        throw std::runtime_error("expected {\"ref\": id}, {\"prefab\": file} or null, got " + jsonKind(v));
    }

    // Creates each listed behaviour and sets its fields from JSON. Runs after the create pass for
    // the whole scene, so a field may refer to an object defined later.
    void behaviours(Entry& e) {
        if (!e.key[kBehaviours]) return;
        ObjectImpl& o = *e.object;
        if (!e.key[kBehaviours]->is_array()) fail(e, "'behaviours'", "expected an array");
        for (const auto& bd : *e.key[kBehaviours]) {
            if (!bd.is_object() || !bd.contains("class") || !bd["class"].is_string())
                fail(e, "'behaviours'", "each behaviour needs a \"class\"");
            const std::string cls = bd["class"].get<std::string>();
            // Called for the check alone; the members are read from the JSON object directly.
            checkKeys(e, bd, {"class", "fields", "enabled"}, "behaviour '" + cls + "'");
            const ClassInfo* info = ClassRegistry::instance().find(cls);
            if (!info) fail(e, "behaviour '" + cls + "'", "unknown behaviour class");
            auto b = info->create();
            // The behaviour is attached to its object before "enabled" and the fields are set, and
            // handed over to the object only when both are done.
            b->attach(o, rt_);
            b->setEnabled(get<bool>(e, bd, "enabled", true, "behaviour '" + cls + "' "));
            if (bd.contains("fields")) {
                if (!bd["fields"].is_object()) fail(e, "behaviour '" + cls + "'", "\"fields\" must be an object");
                for (auto it = bd["fields"].begin(); it != bd["fields"].end(); ++it) {
                    const std::string place = "behaviour '" + cls + "', field '" + it.key() + "'";
                    const FieldInfo* fi = info->field(it.key());
                    if (!fi) fail(e, place, "no such field");
                    if (!fi->isPublic) fail(e, place, "the field is private and cannot be set from a scene");
                    try {
                        FieldValue v = fieldFromJson(*it, fi->type, [&](const json& r) { return resolveRef(e, r); });
                        // An empty clip passes, as for an audio source; a named one has to be
                        // among the content's sounds.
                        if (auto* s = std::get_if<SoundClip>(&v); s && *s && !rt_.hasSound(s->name))
                            throw std::runtime_error("no sound '" + s->name + "' in content/sounds");
                        fi->set(*b, v);
                    } catch (const LoadError&) {
                        // Such an error, from a broken prefab behind the field for instance, names
                        // its own file already. Wrapping it would put the blame on this scene.
                        throw;
                    } catch (const std::exception& ex) {
                        fail(e, place, ex.what());
                    }
                }
            }
            o.addBehaviour(std::move(b), *info);
        }
    }

    // Reads a list of calls to make on a click or a pointer event and checks each one fully now:
    // the target exists, the class is known, the class has the operation, and the target carries
    // that class. A wrong binding thus fails the load and not the click.
    std::vector<Binding> bindingList(const Entry& e, const json& list, const std::string& place) {
        const std::string keyPlace = place + " ";
        std::vector<Binding> out;
        if (!list.is_array()) fail(e, place, "expected an array of bindings");
        for (const auto& binding : list) {
            const Members b = checkKeys(e, binding, {"target", "class", "op", "arg"}, place);
            Binding bind;
            const std::string target = get<std::string>(e, b, "target", std::string(), keyPlace);
            bind.target = lookup(e, target);
            if (!bind.target) fail(e, place + " 'target'", "no object with id '" + target + "'");
            bind.className = get<std::string>(e, b, "class", std::string(), keyPlace);
            bind.operation = get<std::string>(e, b, "op", std::string(), keyPlace);
            bind.arg = get<int>(e, b, "arg", 0, keyPlace);
            const ClassInfo* info = ClassRegistry::instance().find(bind.className);
            if (!info) fail(e, place, "unknown behaviour class '" + bind.className + "'");
            if (!info->operation(bind.operation))
                fail(e, place, bind.className + " has no operation '" + bind.operation + "'");
            bool has = false;
            // Compares the registered class of each behaviour with the wanted one by address, so a
            // different class does not count, whatever its relation to it.
            for (auto& s : bind.target->behaviours_) has |= ClassRegistry::instance().of(*s.b) == info;
            if (!has) fail(e, place, "object '" + target + "' has no " + bind.className);
            out.push_back(bind);
        }
        return out;
    }

    void bindings(Entry& e) {
        ObjectImpl& o = *e.object;
        if (!o.widget_) return;
        // widget has checked by now that the value is an object and has made the button, so both
        // can be used without another test.
        if (e.key[kButton])
            if (const auto click = e.key[kButton]->find("onClick"); click != e.key[kButton]->end())
                o.widget_->button->onClick = bindingList(e, *click, "button 'onClick'");
        if (e.key[kPointerDown]) o.widget_->pointerDown = bindingList(e, *e.key[kPointerDown], "'pointerDown'");
        if (e.key[kPointerUp]) o.widget_->pointerUp = bindingList(e, *e.key[kPointerUp], "'pointerUp'");
    }

    Runtime& rt_;
    // Whether the objects become templates of a prefab and not live parts of a scene.
    bool templates_;
    // Grows only while expanding; the passes then change its entries but add none.
    std::vector<Entry> entries_;
    // The prefabs' parses, shared, by file: one read of a prefab however many instances it has.
    std::unordered_map<std::string, std::shared_ptr<const json>> parsed_;
    std::unordered_map<std::string, bool> there_;  // whether a content file is there, asked once a load
    std::vector<std::unique_ptr<json>> docs_;          // objects a prefab instance changed, copied
    std::unordered_map<std::string, ObjectImpl*> objects_;  // by full id, from expanding on; set once created
};

}  // namespace

// The extension is added to the name, so "jump" with ".wav" looks for jump.wav. Two dots in a row
// are refused wherever they stand: "../x" would climb out of the folder, and "a..b" is turned down
// with it.
bool assetExists(const fs::path& contentDir, const std::string& folder, const std::string& name, const char* ext) {
    if (name.empty() || name.find("..") != std::string::npos) return false;
    return isFile(contentDir / folder / (name + ext));
}

std::map<int, std::string> readBuildList(const fs::path& contentDir) {
    return readBuildListFile(contentDir / "build.json");
}

namespace {

// The long way of reading the build list, from a parsed document, with a message for each kind of
// problem.
std::map<int, std::string> buildListOf(const fs::path& file, const json& doc) {
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_object())
        throw LoadError(file.string(), "", "expected {\"scenes\": {\"0\": \"scenes/....json\", ...}}");
    std::map<int, std::string> out;
    for (auto it = doc["scenes"].begin(); it != doc["scenes"].end(); ++it) {
        int index = -1;
        try {
            // stoi stops at the first character that is not part of a number, so "3a" would pass
            // as 3; comparing the count of characters used with the length catches it. For "x" or
            // a number too big for an int it throws, and index keeps its -1.
            std::size_t used = 0;
            index = std::stoi(it.key(), &used);
            if (used != it.key().size()) index = -1;
        } catch (...) {
        }
        if (index < 0 || index > 94) throw LoadError(file.string(), "scenes", "'" + it.key() + "' is not a build index 0 to 94");
        if (!it->is_string()) throw LoadError(file.string(), "scenes." + it.key(), "expected a scene file name");
        out[index] = it->get<std::string>();
    }
    return out;
}

}  // namespace

std::map<int, std::string> readBuildListFile(const fs::path& file) {
    std::string bytes;
    // The parse is a temporary that lives until the end of this statement, long enough for
    // buildListOf, which copies the names into its result.
    return buildListOf(file, *parsedContentFile(file, bytes));
}

namespace {

/// The build list straight from its text, for a list with plain indices 0 to
/// 94, each once, and texts for its other members; anything else goes the
/// long way, which names its problems.
bool quickBuildList(std::string_view text, std::map<int, std::string>& out) {
    // On false, `out` may be filled in part and must be dropped by the caller.
    JsonText t(text);
    bool scenes = false;
    const bool read = t.members([&](std::string_view key) {
        if (key != "scenes") {
            std::string_view comment;
            return t.string(comment);
        }
        // A second "scenes" is left to the full parse.
        if (scenes) return false;
        scenes = true;
        return t.members([&](std::string_view index) {
            // Takes "0" and "94" but not "", "07" or "100". This also keeps n at two digits, so it
            // cannot overflow.
            if (index.empty() || index.size() > 2 || (index.size() > 1 && index[0] == '0')) return false;
            int n = 0;
            for (const char c : index) {
                if (c < '0' || c > '9') return false;
                n = n * 10 + (c - '0');
            }
            std::string_view scene;
            // emplace reports false for an index that is there already, so a repeated one falls
            // back to the long way too.
            return n <= 94 && t.string(scene) && out.emplace(n, std::string(scene)).second;
        });
    });
    // Text after the closing brace, or no "scenes" at all, counts as not read.
    return read && scenes && t.atEnd();
}

}  // namespace

std::map<int, std::string> readBuildListText(const fs::path& file, const std::string& bytes) {
    // `quick` lives only for this statement, so a half-filled map does not leak into the full
    // parse.
    if (std::map<int, std::string> quick; quickBuildList(bytes, quick)) return quick;
    return buildListOf(file, *parsedContentText(file, bytes));
}

namespace {

/// Any other failure while building still names the file.
template <class F>
auto namingTheFile(const std::string& file, F&& f) {
    // A LoadError passes unchanged, since it may name a prefab deeper down; other exceptions get
    // `file` put in front.
    try {
        return f();
    } catch (const LoadError&) {
        throw;
    } catch (const std::exception& e) {
        throw LoadError(file, "", e.what());
    }
}

}  // namespace

void loadSceneFile(Runtime& rt, const fs::path& file) {
    // The Builder, the parse and the name string are temporaries of one statement and so live
    // until build returns. Its entries point into the last two, so splitting this up means keeping
    // them in variables.
    namingTheFile(file.string(), [&] { Builder(rt, false).build(*readJson(rt, file), file.string()); });
}

// Builds the prefab's objects as templates and returns the first one, the root. Unlike an instance
// in a scene it applies no changes.
ObjectImpl& loadPrefabTemplate(Runtime& rt, const std::string& file) {
    const fs::path path = rt.contentDir() / file;
    ObjectImpl* root =
        namingTheFile(path.string(), [&] { return Builder(rt, true).build(*readJson(rt, path), path.string()); });
    if (!root) throw LoadError(path.string(), "", "the prefab has no objects");
    return *root;
}

// Gives d its own parts with the settings of s. d must have its name already, as the animator and
// the audio source are made with it, and is expected to have no parts yet, since colliders are
// added to what is there. Binding targets still point at the source's objects until copyBehaviours
// moves them.
void copyComponents(Runtime& rt, ObjectImpl& s, ObjectImpl& d) {
    // A body marked implicit is not copied; hasPart does not count one either.
    if (s.body_ && !s.body_->implicit) {
        d.body_.emplace(d, s.body_->type_);
        d.body_->def = s.body_->def;
    }
    for (auto& c : s.colliders_) d.colliders_.push_back(std::make_unique<ColliderImpl>(d, c->def));
    // The copy gets a new animator on the same controller file, so it does not take over the state
    // the source's animator has reached.
    if (!s.animatorFile.empty()) {
        d.animatorFile = s.animatorFile;
        d.animator_ = std::make_unique<AnimatorProxy>(
            rt, d, std::make_unique<AnimatorImpl>(rt.controller(s.animatorFile), rt.log(), d.name_));
    }
    // Only the three settings are carried over, not whether the source is playing.
    if (s.audio_) {
        d.audio_ = std::make_unique<AudioSourceImpl>(rt, d.name_);
        d.audio_->clip = s.audio_->clip;
        d.audio_->loop = s.audio_->loop;
        d.audio_->playOnStart = s.audio_->playOnStart;
    }
    if (s.sprite_) d.sprite_ = std::make_unique<SpriteRenderer>(*s.sprite_);
    if (s.camera_) d.camera_ = std::make_unique<CameraDef>(*s.camera_);
    if (s.widget_) {
        auto w = std::make_unique<WidgetPart>();
        w->isCanvas = s.widget_->isCanvas;
        w->canvas = s.widget_->canvas;
        w->rect = s.widget_->rect;
        w->raycast = s.widget_->raycast;
        w->pointerDown = s.widget_->pointerDown;
        w->pointerUp = s.widget_->pointerUp;
        if (s.widget_->button) {
            w->button = std::make_unique<ButtonImpl>(*s.widget_->button);
            // The copied button still names the source as its owner, so it has to be pointed at d.
            w->button->owner_ = &d;
        }
        if (s.widget_->text) w->text = std::make_unique<TextImpl>(*s.widget_->text);
        if (s.widget_->image) {
            // Made new for d, which sets the owner from the start; the sprite and the colour are
            // then carried over.
            w->image = std::make_unique<ImageImpl>(d);
            w->image->sprite_ = s.widget_->image->sprite_;
            std::copy(std::begin(s.widget_->image->color), std::end(s.widget_->image->color), w->image->color);
        }
        d.widget_ = std::move(w);
    }
}

// Copies behaviours for a whole tree at once; `map` pairs each source object with its copy. It
// needs copyComponents done for the entire map first, since fields and bindings are moved to the
// parts and button lists of the copies.
void copyBehaviours(Runtime& rt, const CopyMap& map) {
    auto copyOf = [&](ObjectImpl* o) -> ObjectImpl* {
        for (auto& [from, to] : map)
            if (from == o) return to;
        return nullptr;
    };
    // A reference into the copied tree moves to the copy; any other stays.
    auto remap = [&](FieldValue& v) {
        std::visit(
            [&](auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, Object*>) {
                    if (auto* c = copyOf(static_cast<ObjectImpl*>(x))) x = c;
                } else if constexpr (std::is_pointer_v<T>) {
                    // Null stays null. Without this test it could match a source object that lacks
                    // the part and be treated as a reference to it.
                    if (!x) return;
                    for (auto& [from, to] : map) {
                        // A pointer to a part is recognised by asking each source object for its
                        // part of that type, and is replaced by the same part of the copy.
                        // Pointers to parts outside the tree match none and stay.
                        if constexpr (std::is_same_v<T, Body*>) { if (from->body() == x) x = to->body(); }
                        else if constexpr (std::is_same_v<T, Animator*>) { if (from->animator() == x) x = to->animator(); }
                        else if constexpr (std::is_same_v<T, AudioSource*>) { if (from->audio() == x) x = to->audio(); }
                        else if constexpr (std::is_same_v<T, Button*>) { if (from->button() == x) x = to->button(); }
                        else if constexpr (std::is_same_v<T, Text*>) { if (from->text() == x) x = to->text(); }
                        else if constexpr (std::is_same_v<T, Image*>) { if (from->image() == x) x = to->image(); }
                    }
                }
            },
            v);
    };
    for (auto& [from, to] : map) {
        for (auto& slot : from->behaviours_) {
            const ClassInfo* info = ClassRegistry::instance().of(*slot.b);
            if (!info) continue;
            auto b = info->create();
            b->attach(*to, rt);
            b->setEnabled(slot.b->enabled());
            for (const auto& f : info->fields) {
                // Private fields are not carried over; they keep what create gave the new
                // behaviour.
                if (!f.isPublic) continue;
                FieldValue v = f.get(*slot.b);
                remap(v);
                f.set(*b, v);
            }
            to->addBehaviour(std::move(b), *info);
        }
        // copyComponents copied these lists with the source's targets. A button in a copied panel
        // that acts on the panel must now act on the copy, while targets outside the tree stay.
        if (from->widget_ && to->widget_) {
            auto fix = [&](std::vector<Binding>& list) {
                for (auto& b : list)
                    if (auto* c = copyOf(b.target)) b.target = c;
            };
            fix(to->widget_->pointerDown);
            fix(to->widget_->pointerUp);
            if (to->widget_->button) fix(to->widget_->button->onClick);
        }
    }
}

namespace {

const char* partName(Part p) {
    switch (p) {
        case Part::Body: return "body";
        case Part::Collider: return "collider";
        case Part::CapsuleCollider: return "capsule collider";
        case Part::PolygonCollider: return "polygon collider";
        case Part::TriggerArea: return "trigger collider";
        case Part::Animator: return "animator";
        case Part::Audio: return "audio source";
        case Part::AudioClip: return "audio source with a clip";
        case Part::Text: return "text widget";
    }
    return "?";
}

// Answers for a part named in a class's needs. Part::Collider is met by a trigger as well, and the
// more exact kinds by one fitting collider among several.
bool hasPart(const ObjectImpl& o, Part p) {
    auto anyCollider = [&](auto pred) {
        return std::any_of(o.colliders_.begin(), o.colliders_.end(), [&](const auto& c) { return pred(c->def); });
    };
    switch (p) {
        case Part::Body: return o.body_ && !o.body_->implicit;
        case Part::Collider: return !o.colliders_.empty();
        case Part::CapsuleCollider: return anyCollider([](const ColliderDef& d) { return d.shape == "capsule"; });
        case Part::PolygonCollider: return anyCollider([](const ColliderDef& d) { return d.shape == "polygon"; });
        case Part::TriggerArea: return anyCollider([](const ColliderDef& d) { return d.trigger; });
        case Part::Animator: return o.animator_ != nullptr;
        case Part::Audio: return o.audio_ != nullptr;
        case Part::AudioClip: return o.audio_ && o.audio_->clip;
        case Part::Text: return o.widget_ && o.widget_->text;
    }
    return false;
}

// Only pointers and sound clips can be unset. A number, a bool or a text counts as set even when
// it is 0, false or empty.
bool isSet(const FieldValue& v) {
    return std::visit(
        [](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_pointer_v<T>) return x != nullptr;
            else if constexpr (std::is_same_v<T, SoundClip>) return bool(x);
            else return true;
        },
        v);
}

/// Checks what each behaviour of a freshly loaded scene expects of it (see
/// SceneNeeds), and so for the templates its fields point at, whose copies
/// run in this scene. `index` is the scene's build index, or -1.
void checkNeeds(Runtime& rt, const std::string& file, int index, const std::map<int, std::string>& build) {
    const std::vector<ObjectImpl*>& scene = rt.objects();
    // Names and tags may repeat; this and `tagged` give the first match in the runtime's order,
    // and the checks below look at that one.
    auto named = [&](const std::string& name) -> ObjectImpl* {
        for (auto* o : scene)
            if (o->name_ == name) return o;
        return nullptr;
    };
    auto tagged = [&](const std::string& tag) -> ObjectImpl* {
        for (auto* o : scene)
            if (o->tag_ == tag) return o;
        return nullptr;
    };
    auto carries = [](const ObjectImpl& o, const std::string& cls) {
        for (const auto& s : o.behaviours_)
            if (const ClassInfo* i = ClassRegistry::instance().of(*s.b); i && i->name == cls) return true;
        return false;
    };
    auto label = [](const ObjectImpl& o) {
        return "object '" + o.fileId + "'" + (o.fileId == o.name_ ? "" : " (named '" + o.name_ + "')");
    };
    // A work list with the text that describes each object in messages. It starts with the scene's
    // objects and grows as templates are found.
    std::vector<std::pair<ObjectImpl*, std::string>> todo;
    for (auto* o : scene) todo.emplace_back(o, label(*o));
    // The template roots queued so far. A template used by many fields is checked once, and
    // templates that point at each other do not keep the loop going forever.
    std::set<const ObjectImpl*> templates;
    for (std::size_t k = 0; k < todo.size(); ++k) {
        ObjectImpl& o = *todo[k].first;
        const std::string where = todo[k].second;
        for (const auto& slot : o.behaviours_) {
            const ClassInfo* info = ClassRegistry::instance().of(*slot.b);
            if (!info) continue;
            const SceneNeeds& n = info->needs;
            // Throws in each case; the lines after a call rely on that, for instance when they use
            // a pointer just found to be null.
            auto fail = [&](const std::string& problem) {
                throw LoadError(file, where + ", behaviour '" + info->name + "'", problem);
            };
            // An empty tag and a negative layer mean that the class asks for nothing there.
            if (!n.tag.empty() && o.tag_ != n.tag) fail("its object must be tagged '" + n.tag + "', not '" + o.tag_ + "'");
            if (n.layer >= 0 && o.layer_ != n.layer)
                fail("its object must be on layer " + std::to_string(n.layer) + ", not " + std::to_string(o.layer_));
            for (Part p : n.parts)
                if (!hasPart(o, p)) fail(std::string("its object has no ") + partName(p));
            for (const auto& want : n.params) {
                // An empty object name stands for the behaviour's own object. Other names are
                // looked for in the scene, also when the behaviour sits on a template, since its
                // copies will run there.
                ObjectImpl* t = want.object.empty() ? &o : named(want.object);
                const std::string whose = want.object.empty() ? "its object" : "object '" + want.object + "'";
                if (!t) fail("no object named '" + want.object + "' in the scene");
                if (!t->animator_) fail(whose + " has no animator");
                const AnimatorController& ctl = *t->animator_->impl().controller();
                const bool wantBool = want.kind == Param::Bool;
                const std::string kind = wantBool ? "bool" : "trigger";
                for (const auto& name : want.names) {
                    const auto i = ctl.parameterIndex(name);
                    // Whether the parameter exists is settled before its type is read, because the
                    // index is used without a further test.
                    if (!i) fail(whose + "'s animator " + t->animatorFile + " has no " + kind + " parameter '" + name + "'");
                    if ((ctl.parameters()[*i].type == AnimatorController::ParameterType::Bool) != wantBool)
                        fail(whose + "'s animator " + t->animatorFile + " has '" + name + "', but not as a " + kind);
                }
            }
            for (const auto& f : n.fields) {
                const FieldInfo* fi = info->field(f);
                if (!fi) fail("the class expects a field '" + f + "' that it does not have");
                // Reads the value the loaded behaviour really holds, so a default from the class
                // counts as well as one written in the scene.
                if (!isSet(fi->get(*slot.b))) fail("field '" + f + "' is not set");
            }
            for (const auto& want : n.objects) {
                ObjectImpl* t = named(want.name);
                if (!t) fail("no object named '" + want.name + "' in the scene");
                if (!want.className.empty() && !carries(*t, want.className))
                    fail("object '" + want.name + "' has no behaviour '" + want.className + "'");
            }
            for (const auto& want : n.tags) {
                ObjectImpl* t = tagged(want.tag);
                if (!t) fail("no object tagged '" + want.tag + "' in the scene");
                if (want.part && !hasPart(*t, *want.part))
                    fail(label(*t) + ", tagged '" + want.tag + "', has no " + partName(*want.part));
            }
            for (const auto& s : n.sounds)
                if (soundFile(rt.contentDir(), s).empty()) fail("no sound '" + s + "' in content/sounds");
            auto needScene = [&](int i, const std::string& why) {
                if (!build.count(i)) fail("it loads scene " + std::to_string(i) + why + ", which build.json does not list");
            };
            // Skipped when the scene has no build index, as is the check of the scene that follows
            // it. Both ends of the range are allowed.
            if (n.ownSceneFirst >= 0 && index >= 0 && (index < n.ownSceneFirst || index > n.ownSceneLast))
                fail("it belongs in a scene at build index " + std::to_string(n.ownSceneFirst) + " to " +
                     std::to_string(n.ownSceneLast) + ", not " + std::to_string(index));
            for (int i : n.scenes) needScene(i, "");
            // The number of the next scene is worked out from this one: if sceneAfter gives 4 for
            // index 3, the build list must hold a scene 4.
            if (n.sceneAfter && index >= 0) needScene(n.sceneAfter(index), " after scene " + std::to_string(index));
            // Follows the object fields, private ones included, to templates. A template can be
            // copied into the running scene, so its behaviours must find there what they need.
            for (const auto& f : info->fields) {
                if (f.type != fieldTypeIndex<Object*>()) continue;
                auto* t = static_cast<ObjectImpl*>(std::get<Object*>(f.get(*slot.b)));
                if (!t || !t->isTemplate || !templates.insert(t).second) continue;
                // Queues the template's root and its descendants, since a copy brings its children
                // along. Each is described with the field that led to it, so the message shows the
                // way back to the scene.
                std::vector<ObjectImpl*> tree{t};
                while (!tree.empty()) {
                    ObjectImpl* x = tree.back();
                    tree.pop_back();
                    todo.emplace_back(x, "template " + label(*x) + " (copied through field '" + f.name + "' of " + where + ")");
                    tree.insert(tree.end(), x->children_.begin(), x->children_.end());
                }
            }
        }
    }
}

}  // namespace

// Loads the build scenes first, then the other files under scenes, prefabs and animators, and
// stops at the first problem, which it writes to `out`.
bool validateContent(const fs::path& contentDir, std::ostream& out) {
    DevLog log;
    log.setEcho(false);
    Services services;
    services.log = &log;
    RuntimeConfig config;
    config.contentDir = contentDir;
    config.keptScenes = 0;  // every scene is loaded once, in a runtime of its own
    int checked = 0;
    try {
        const std::map<int, std::string> build = readBuildList(contentDir);
        std::set<fs::path> scenes;
        for (const auto& [index, file] : build) {
            // A new runtime for each file, so that nothing left by one load can hide a problem in
            // the next. The log and the services are declared outside and outlive each of them.
            Runtime rt(config, services);
            rt.loadSceneFileNow(contentDir / file, index);
            checkNeeds(rt, (contentDir / file).string(), index, build);
            // Kept in canonical form, so the walk below knows the file again however build.json
            // spells its path.
            scenes.insert(fs::weakly_canonical(contentDir / file));
            ++checked;
        }
        for (const char* folder : {"scenes", "prefabs", "animators"}) {
            if (!fs::is_directory(contentDir / folder)) continue;
            std::vector<fs::path> files;
            for (const auto& entry : fs::recursive_directory_iterator(contentDir / folder))
                if (entry.path().extension() == ".json") files.push_back(entry.path());
            // The file system lists files in no set order; sorting makes repeated runs report the
            // same problem first.
            std::sort(files.begin(), files.end());
            for (const auto& f : files) {
                Runtime rt(config, services);
                // Relative to the content folder and with forward slashes, the form in which
                // content files name prefabs and controllers.
                const std::string rel = fs::relative(f, contentDir).generic_string();
                if (std::string(folder) == "scenes") {
                    // Checked above with its build index, so it is neither loaded nor counted
                    // again.
                    if (scenes.count(fs::weakly_canonical(f))) continue;
                    rt.loadSceneFileNow(f);
                    // With index -1 the checks that depend on the scene's own place in the build
                    // are left out.
                    checkNeeds(rt, f.string(), -1, build);
                } else if (std::string(folder) == "prefabs") {
                    // Only loaded: what its behaviours need is a matter of the scene around them,
                    // and checkNeeds follows templates from the scenes that use them.
                    rt.prefabTemplate(rel);
                } else {
                    rt.controller(rel);
                }
                ++checked;
            }
        }
    } catch (const LoadError& e) {
        // The message names the file and the place, so nothing is added to it.
        out << e.what() << "\n";
        return false;
    } catch (const std::exception& e) {  // the folder itself: unreadable, a name too long
        out << contentDir.string() << ": " << e.what() << "\n";
        return false;
    }
    out << "content is valid: " << checked << " files checked\n";
    return true;
}

}  // namespace sh::engine
