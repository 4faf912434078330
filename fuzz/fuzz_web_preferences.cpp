// The phone build's preference store reading what a browser holds: a damaged
// text is kept aside unchanged, every key the desktop's reading keeps is
// carried over, and after a write the store reads back whole.
#include <cstring>

#include "browser_store.h"
#include "engine/devlog.h"
#include "engine/preferences.h"
#include "engine/web/web_preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The page hands the store over as a C string: it ends at the first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), ::strnlen(reinterpret_cast<const char*>(data), size));
    const std::string key = "springhare.preferences";
    auto& storage = sh::fuzz::browserStorage();
    storage.clear();
    storage[key] = text;
    const sh::engine::StoreContents expected = sh::engine::parseStoreText(text);
    sh::engine::DevLog log;
    log.setEcho(false);
    {
        sh::engine::web::WebPreferences prefs(key, log);
        for (const auto& [k, v] : expected.ints)
            if (!prefs.hasKey(k) || prefs.getInt(k) != v) __builtin_trap();  // a readable key lost
        for (const auto& [k, v] : expected.texts)
            if (!prefs.hasKey(k) || prefs.getString(k) != v) __builtin_trap();
        if (!expected.problem.empty()) {
            bool aside = false;
            for (const auto& [k, v] : storage) aside = aside || (k.rfind(key + ".damaged-", 0) == 0 && v == text);
            if (!aside) __builtin_trap();  // the damaged text not kept as it was
        }
        prefs.setInt("cansayisi", prefs.getInt("cansayisi") + 1);
        prefs.setString("olumtarihi1", prefs.getString("olumtarihi1") + "x");
    }
    const sh::engine::StoreContents saved = sh::engine::parseStoreText(storage[key]);
    if (!saved.problem.empty()) __builtin_trap();  // it wrote a store it cannot read
    sh::engine::web::WebPreferences again(key, log);
    if (!again.hasKey("cansayisi") || !again.hasKey("olumtarihi1")) __builtin_trap();
    for (const auto& [k, v] : expected.ints)
        if (k != "cansayisi" && k != "olumtarihi1" && again.getInt(k) != v) __builtin_trap();
    return 0;
}
