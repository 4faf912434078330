// The preference store's file: opened (kept aside or carried over when
// damaged), written and saved again, then reopened.
#include "engine/devlog.h"
#include "engine/preferences.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto dir = sh::fuzz::scratch() / "store";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    const auto file = dir / "preferences.json";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    sh::engine::DevLog log;
    log.setEcho(false);
    {
        sh::engine::FilePreferences prefs(file, log);
        prefs.setInt("cansayisi", prefs.getInt("cansayisi") + 1);
        prefs.setString("olumtarihi1", prefs.getString("olumtarihi1") + "x");
        if (!prefs.commit()) __builtin_trap();
    }
    sh::engine::FilePreferences again(file, log);
    if (!again.hasKey("cansayisi")) __builtin_trap();  // a save that did not read back
    return 0;
}
