// Scene and prefab files: built against the real content (its prefabs,
// sprites, sounds and controllers), bodies included, as the game loads them.
#include "engine/devlog.h"
#include "engine/load_error.h"
#include "engine/runtime.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
