// Loading a scene again copies what its first load built: the copy must be the
// scene the files describe, wired to itself and never to the kept objects, and
// an edited scene, prefab or build list file must be read again.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio.h"
#include "engine/fields.h"
#include "engine/load_error.h"
#include "engine_world.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using sh::engine::ObjectImpl;
using sh::enginetest::World;

json bindings(const std::vector<sh::engine::Binding>& list) {
    json out = json::array();
    for (const auto& b : list) out.push_back({b.target ? b.target->fileId : "", b.className, b.operation, b.arg});
    return out;
}

/// Everything a load decides about the live objects, by file ids, in scene
/// order. Along the way it checks that every reference (parent, children,
/// fields, bindings) lands on an object made by this load.
json describeScene(sh::engine::Runtime& rt) {
    const auto& objects = rt.objects();
    int first = objects.empty() ? 0 : objects.front()->id();
    for (auto* o : objects) first = std::min(first, o->id());
    auto mine = [&](const ObjectImpl* o) {
        EXPECT_TRUE(o == nullptr || o->id() >= first) << "a reference into another load: " << o->fileId;
    };
    json out = json::array();
    for (ObjectImpl* o : objects) {
        json d = {{"id", o->fileId}, {"name", o->name_}, {"tag", o->tag_}, {"layer", o->layer_},
                  {"active", o->active_}, {"template", o->isTemplate}};
        d["at"] = {o->local_.position.x, o->local_.position.y, o->local_.position.z, o->local_.rotation,
                   o->local_.scale.x, o->local_.scale.y};
        mine(o->parent_);
        d["parent"] = o->parent_ ? o->parent_->fileId : "";
        for (auto* c : o->children_) {
            mine(c);
            d["children"].push_back(c->fileId);
        }
        if (o->body_) d["body"] = {int(o->body_->type_), o->body_->implicit, o->body_->def.mass, o->body_->b2 != nullptr};
        for (auto& c : o->colliders_) d["colliders"].push_back({c->def.shape, c->def.size.x, c->def.size.y, c->def.trigger, c->fixtures.size()});
        if (o->sprite_) d["sprite"] = {o->sprite_->sprite, o->sprite_->order};
        if (o->animator_) d["animator"] = {o->animatorFile, std::string(o->animator_->state())};
        if (o->audio_) d["audio"] = {o->audio_->clip.name, o->audio_->loop, o->audio_->playOnStart};
        if (auto& w = o->widget_) {
            d["widget"] = {w->isCanvas, w->rect.size.x, w->rect.position.y, w->raycast, bindings(w->pointerDown),
                           bindings(w->pointerUp)};
            for (auto& b : w->pointerDown) mine(b.target);
            if (w->button) {
                d["button"] = {w->button->interactable_, bindings(w->button->onClick)};
                for (auto& b : w->button->onClick) mine(b.target);
            }
            if (w->text) d["text"] = w->text->text_;
            if (w->image) d["image"] = w->image->sprite_;
        }
        for (auto& slot : o->behaviours_) {
            const sh::ClassInfo* info = sh::ClassRegistry::instance().of(*slot.b);
            EXPECT_NE(info, nullptr);
            if (!info) continue;
            json b = {{"class", info->name}, {"enabled", slot.b->enabled()}, {"started", slot.started}};
            EXPECT_EQ(&slot.b->object(), o);
            for (const auto& f : info->fields) {
                const sh::FieldValue v = f.get(*slot.b);
                if (auto* target = std::get_if<sh::Object*>(&v)) mine(static_cast<ObjectImpl*>(*target));
                if (auto* body = std::get_if<sh::Body*>(&v); body && *body) mine(&static_cast<ObjectImpl&>((*body)->object()));
                b["fields"][f.name] = sh::engine::fieldToJson(v);
            }
            d["behaviours"].push_back(b);
        }
        out.push_back(d);
    }
    return out;
}

sh::engine::RuntimeConfig keeping(std::size_t scenes) {
    sh::engine::RuntimeConfig c;
    c.keptScenes = scenes;
    return c;
}

// The real screens: the start menu, a level, a story scene and the level map.
TEST(SceneCache, AReloadOfEachRealScreenIsTheSceneItsFilesDescribe) {
    for (int index : {0, 1, 91, 94}) {
        SCOPED_TRACE("build index " + std::to_string(index));
        World fresh("", keeping(0));
        fresh.rt().loadSceneNow(index);
        const json expected = describeScene(fresh.rt());

        World kept("", keeping(8));
        kept.rt().loadSceneNow(index);
        kept.run(30);  // the kept copy must not pick up what the first scene went on to do
        kept.rt().loadSceneNow(0 == index ? 94 : 0);
        kept.rt().loadSceneNow(index);  // built again, and kept from here
        EXPECT_EQ(describeScene(kept.rt()), expected);
        kept.run(30);
        kept.rt().loadSceneNow(0 == index ? 94 : 0);
        kept.rt().loadSceneNow(index);  // the kept copy
        EXPECT_EQ(describeScene(kept.rt()), expected);
        EXPECT_EQ(kept.rt().physicsWorld().bodyCount(), fresh.rt().physicsWorld().bodyCount());

        // Both run alike from there.
        fresh.run(120);
        kept.run(120);
        EXPECT_EQ(describeScene(kept.rt()), describeScene(fresh.rt()));
    }
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(SceneCache, AnEditedSceneOrPrefabFileIsReadAgain) {
    sh::enginetest::TempDir content;
    const fs::path prefab = content.path() / "prefabs" / "part.json";
    const fs::path scene = content.path() / "scene.json";
    write(prefab, R"({"objects": [{"id": "part", "tag": "yer"}]})");
    write(scene, R"({"objects": [{"prefab": "prefabs/part.json", "id": "p"}, {"id": "other"}]})");
    sh::engine::RuntimeConfig config;
    config.contentDir = content.path();
    World w("", config);

    w.rt().loadSceneFileNow(scene);
    EXPECT_EQ(w.obj("part").tag(), "yer");
    w.rt().loadSceneFileNow(scene);
    EXPECT_EQ(w.obj("part").tag(), "yer");

    write(prefab, R"({"objects": [{"id": "part", "tag": "enemy"}]})");
    w.rt().loadSceneFileNow(scene);
    EXPECT_EQ(w.obj("part").tag(), "enemy");

    write(scene, R"({"objects": [{"prefab": "prefabs/part.json", "id": "p"}, {"id": "renamed"}]})");
    w.rt().loadSceneFileNow(scene);
    EXPECT_EQ(w.rt().findObject("other"), nullptr);
    EXPECT_NE(w.rt().findObject("renamed"), nullptr);

    // A broken edit is reported as on a first load, not hidden by the kept copy.
    write(prefab, R"({"objects": [{"id": "part", "tag": 7}]})");
    EXPECT_THROW(w.rt().loadSceneFileNow(scene), sh::engine::LoadError);
    fs::remove(prefab);
    EXPECT_THROW(w.rt().loadSceneFileNow(scene), sh::engine::LoadError);
}

TEST(SceneCache, AnEditedBuildListIsReadAgain) {
    sh::enginetest::TempDir content;
    write(content.path() / "one.json", R"({"objects": [{"id": "first"}]})");
    write(content.path() / "two.json", R"({"objects": [{"id": "second"}]})");
    write(content.path() / "build.json", R"({"scenes": {"0": "one.json"}})");
    sh::engine::RuntimeConfig config;
    config.contentDir = content.path();
    World w("", config);

    w.rt().loadSceneNow(0);
    EXPECT_NE(w.rt().findObject("first"), nullptr);
    write(content.path() / "build.json", R"({"scenes": {"0": "two.json"}})");
    w.rt().loadSceneNow(0);
    EXPECT_NE(w.rt().findObject("second"), nullptr);
    write(content.path() / "build.json", R"({"scenes": {"1": "two.json"}})");
    EXPECT_THROW(w.rt().loadSceneNow(0), sh::engine::LoadError);
}

}  // namespace
