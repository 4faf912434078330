/*
 * Keeps loaded scenes in memory as detached object copies, so a later load of the same file can be
 * made by copying instead of parsing. keep() stores a snapshot once a file has been built before,
 * and restore() makes live objects from it after checking that every source file still has the
 * same bytes. Both go through copyObjects, which copies the tree first and then redirects
 * references to the copies through Remap. Entries are ordered by recent use, newest at the front,
 * and the back ones are dropped above capacity_.
 */
#include "scene_cache.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "json_limits.h"
#include "platform/registry.h"
#include "runtime.h"
#include "scene_loader.h"

namespace sh::engine {

bool readFileBytes(const std::filesystem::path& file, std::string& out) {
    // As the loader reads: a regular file only, so a FIFO in its place cannot stall a load.
    std::string error;
    bool missing = false;
    return readRegularFile(file.string(), out, error, missing);
}

namespace {

/// Originals to copies, for objects and for every component a field can hold.
class Remap {
public:
    void add(ObjectImpl& from, ObjectImpl& to) {
        objects_[&from] = &to;
        put<Object>(&from, &to);
        put<Body>(from.body(), to.body());
        put<Animator>(from.animator(), to.animator());
        put<AudioSource>(from.audio(), to.audio());
        put<Button>(from.button(), to.button());
        put<Text>(from.text(), to.text());
        put<Image>(from.image(), to.image());
    }
    // An object outside the copied set comes back unchanged, and so does null.
    ObjectImpl* object(ObjectImpl* o) const {
        auto it = objects_.find(o);
        return it == objects_.end() ? o : it->second;
    }
    /// A reference into the copied objects moves to the copy; any other stays.
    void field(FieldValue& v) const {
        std::visit(
            [&](auto& x) {
                using T = std::decay_t<decltype(x)>;
                // The cast back from void* is sound only because put<T> stored the address as the
                // same T, so a new pointer type in FieldValue needs its own put line in add().
                // Without one, copied fields of that type would go on pointing at the original.
                if constexpr (std::is_pointer_v<T>) {
                    if (!x) return;
                    auto it = parts_.find(static_cast<const void*>(x));
                    if (it != parts_.end()) x = static_cast<T>(it->second);
                }
            },
            v);
    }

private:
    template <class T>
    void put(T* from, T* to) {
        if (from) parts_[static_cast<const void*>(from)] = static_cast<void*>(to);
    }
    std::unordered_map<const ObjectImpl*, ObjectImpl*> objects_;
    std::unordered_map<const void*, void*> parts_;
};

/// Copies `from` (in order) onto objects made by `make`: placement, tree,
/// components, behaviours with their public fields, and widget bindings, all
/// pointing at the copies.
std::vector<ObjectImpl*> copyObjects(Runtime& rt, const std::vector<ObjectImpl*>& from,
                                     const std::function<ObjectImpl&(const ObjectImpl&)>& make) {
    std::vector<ObjectImpl*> to;
    to.reserve(from.size());
    std::unordered_map<const ObjectImpl*, ObjectImpl*> copyOf;
    for (ObjectImpl* s : from) {
        ObjectImpl& d = make(*s);
        d.name_ = s->name_;
        d.tag_ = s->tag_;
        d.fileId = s->fileId;
        d.layer_ = s->layer_;
        d.active_ = s->active_;
        d.local_ = s->local_;
        copyOf[s] = &d;
        to.push_back(&d);
    }
    auto mapped = [&](ObjectImpl* o) {
        auto it = copyOf.find(o);
        return it == copyOf.end() ? o : it->second;
    };
    // Linking waits until all the copies exist, because a parent or child may come later in the
    // list than the object naming it.
    Remap remap;
    for (std::size_t i = 0; i < from.size(); ++i) {
        ObjectImpl& s = *from[i];
        ObjectImpl& d = *to[i];
        d.parent_ = s.parent_ ? mapped(s.parent_) : nullptr;
        d.children_.reserve(s.children_.size());
        for (ObjectImpl* c : s.children_) d.children_.push_back(mapped(c));
        // Must run before remap.add, which reads the addresses of the copy's components.
        copyComponents(rt, s, d);
        remap.add(s, d);
    }
    // A separate pass, since a field on the first object may refer to a component of the last, and
    // remap is complete only now.
    for (std::size_t i = 0; i < from.size(); ++i) {
        ObjectImpl& s = *from[i];
        ObjectImpl& d = *to[i];
        d.behaviours_.reserve(s.behaviours_.size());
        for (const auto& slot : s.behaviours_) {
            const ClassInfo* info = ClassRegistry::instance().of(*slot.b);
            // A behaviour whose class is not in the registry is left out of the copy.
            if (!info) continue;
            auto b = info->create();
            b->attach(d, rt);
            b->setEnabled(slot.b->enabled());
            for (const auto& f : info->fields) {
                // Non-public fields keep the values that create() and attach() gave them.
                if (!f.isPublic) continue;
                FieldValue v = f.get(*slot.b);
                remap.field(v);
                f.set(*b, v);
            }
            d.addBehaviour(std::move(b), *info);
        }
        if (d.widget_) {
            auto fix = [&](std::vector<Binding>& list) {
                for (auto& bind : list) bind.target = remap.object(bind.target);
            };
            fix(d.widget_->pointerDown);
            fix(d.widget_->pointerUp);
            if (d.widget_->button) fix(d.widget_->button->onClick);
        }
    }
    return to;
}

}  // namespace

void SceneCache::keep(Runtime& rt, const std::string& file,
                      const std::vector<std::pair<std::filesystem::path, std::string>>& sources,
                      const std::vector<std::unique_ptr<ObjectImpl>>& store,
                      const std::map<std::string, ObjectImpl*>& templates) {
    if (capacity_ == 0) return;
    // insert() reports true for a name not seen before, so the first build is only noted and the
    // second is the first one copied.
    if (builtOnce_.insert(file).second) return;
    Entry e;
    e.file = file;
    // The bytes the load was built from (a prefab used twice was read twice, alike).
    for (const auto& source : sources)
        if (std::none_of(e.sources.begin(), e.sources.end(), [&](const auto& s) { return s.first == source.first; }))
            e.sources.push_back(source);
    std::vector<ObjectImpl*> from;
    from.reserve(store.size());
    for (const auto& o : store) from.push_back(o.get());
    const auto copies = copyObjects(rt, from, [&](const ObjectImpl& s) -> ObjectImpl& {
        e.objects.push_back(std::make_unique<ObjectImpl>(rt, 0));
        e.objects.back()->isTemplate = s.isTemplate;
        return *e.objects.back();
    });
    // Roots are stored as positions, because each restore yields new addresses: a root at from[3]
    // is found again as made[3].
    for (const auto& [prefab, root] : templates)
        for (std::size_t i = 0; i < from.size(); ++i)
            if (from[i] == root) e.templates.emplace_back(prefab, i);
    // Drops an older snapshot of the same file, so restore() finds one entry per name.
    entries_.remove_if([&](const Entry& x) { return x.file == file; });
    entries_.push_front(std::move(e));
    while (entries_.size() > capacity_) entries_.pop_back();
}

bool SceneCache::restore(Runtime& rt, const std::string& file, std::map<std::string, ObjectImpl*>& templates) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.file == file; });
    if (it == entries_.end()) return false;
    std::string bytes;
    // One changed or unreadable source discards the whole entry. The name stays in builtOnce_, so
    // the next keep() stores a fresh snapshot at once.
    for (const auto& [path, kept] : it->sources)
        if (!readFileBytes(path, bytes) || bytes != kept) {
            entries_.erase(it);
            return false;
        }
    // Moves the list node to the front without copying it, marking the entry as most recently
    // used.
    entries_.splice(entries_.begin(), entries_, it);
    const Entry& e = entries_.front();
    std::vector<ObjectImpl*> from;
    from.reserve(e.objects.size());
    for (const auto& o : e.objects) from.push_back(o.get());
    // The runtime gets new objects and the entry keeps its own, so changes made during play do not
    // reach the snapshot.
    const auto made = copyObjects(rt, from, [&](const ObjectImpl& s) -> ObjectImpl& { return rt.newObject(s.isTemplate); });
    for (const auto& [prefab, index] : e.templates) templates[prefab] = made[index];
    // Bodies in scene order, as the loader makes them.
    for (ObjectImpl* o : made)
        if (!o->isTemplate) rt.addToPhysics(*o);
    return true;
}

}  // namespace sh::engine
