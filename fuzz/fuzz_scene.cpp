// Scene and prefab files: built against the real content (its prefabs,
// sprites, sounds and controllers), bodies included, as the game loads them.
// The quick JSON reader the loads use must take only what the library's
// parser takes and read it alike, kinds of numbers included.
#include <string_view>

#include "engine/devlog.h"
#include "engine/fast_json.h"
#include "engine/load_error.h"
#include "engine/runtime.h"
#include "fuzz_support.h"

namespace {

using sh::engine::ContentJson;

bool sameKinds(const ContentJson& a, const ContentJson& b) {
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !sameKinds(*i, *j)) return false;
        return true;
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameKinds(a[i], b[i])) return false;
        return true;
    }
    return a.dump() == b.dump();
}

void quickReaderAgrees(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ContentJson fast;
    if (!sh::engine::parseJsonFast(text, fast)) return;
    ContentJson library;
    try {
        library = ContentJson::parse(text);
    } catch (const ContentJson::exception&) {
        __builtin_trap();  // the quick reader took text the library refuses
    }
    if (!sameKinds(fast, library)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quickReaderAgrees(data, size);
    static sh::engine::DevLog log = [] {
        sh::engine::DevLog l;
        l.setEcho(false);
        return l;
    }();
    const auto file = sh::fuzz::writeInput("scene.json", data, size);
    sh::engine::Services services;
    services.log = &log;
    sh::engine::RuntimeConfig config;
    config.contentDir = SH_CONTENT_DIR;
    {
        sh::engine::Runtime rt(config, services);
        try {
            rt.loadSceneFileNow(file);
        } catch (const sh::engine::LoadError&) {
        }
    }
    {
        sh::engine::Runtime rt(config, services);
        try {
            rt.prefabTemplate(file.string());  // an absolute name stays as it is
        } catch (const sh::engine::LoadError&) {
        }
    }
    log.clear();
    return 0;
}
