/*
 * Gives each test its own runtime over a throwaway folder. World makes the folder first, builds
 * the host's options from it, opens the host, and only then loads a scene if one was named. Its
 * accessors and its frame loop all go through that one host. Lookups throw instead of returning
 * null, so a test with the wrong fixture fails with the object's name in the message.
 */
#pragma once
// A runtime as the engine tests drive it: a temporary preference store, a
// still clock, no log echo, and a fixture scene from tests/fixtures/engine.
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/host.h"
#include "engine/objects.h"
#include "engine/runtime.h"

namespace sh::enginetest {

inline std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(SH_TEST_FIXTURES) / "engine" / name;
}

class TempDir {
public:
    TempDir() {
        static int counter = 0;
        // The process id keeps test programs running side by side apart, and the counter keeps the
        // folders of one process apart.
        path_ = std::filesystem::temp_directory_path() /
                ("springhare-engine-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // A folder left behind by an earlier process with the same id would bring its old
        // preferences into this test.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code remove_all does not throw on a file system error; an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Two copies would share one folder, and the first to go would delete it under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class World {
public:
    explicit World(const std::string& scene = "", engine::RuntimeConfig config = {})
        : host_(options(dir_, std::move(config))) {
        // Without a name the runtime starts empty, for tests that load a scene themselves.
        if (!scene.empty()) rt().loadSceneFileNow(fixture(scene));
    }

    engine::Runtime& rt() { return host_.runtime(); }
    engine::Host& host() { return host_; }
    const std::filesystem::path& dir() const { return dir_.path(); }

    void run(int frames, float seconds = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) rt().frame(seconds);
    }

    engine::ObjectImpl& obj(const std::string& name, int nth = 1) {
        engine::ObjectImpl* o = rt().findObject(name, nth);
        if (!o) throw std::runtime_error("the scene has no object '" + name + "'");
        return *o;
    }
    template <class T>
    T& get(const std::string& name, int nth = 1) {
        T* b = obj(name, nth).get<T>();
        if (!b) throw std::runtime_error("object '" + name + "' lacks the behaviour asked for");
        return *b;
    }

private:
    static engine::HostOptions options(const TempDir& dir, engine::RuntimeConfig config) {
        engine::HostOptions o;
        o.runtime = std::move(config);
        o.prefsFile = dir.path() / "preferences.json";
        o.manualClock = Moment{1767268800};  // 2026-01-01 12:00:00
        o.echoLog = false;
        return o;
    }

    TempDir dir_;  // before host_: the store lives in it
    // Destroyed before dir_, so the store is closed by the time its folder is removed.
    engine::Host host_;
};

}  // namespace sh::enginetest
