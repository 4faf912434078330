// The browser's localStorage for the phone build's store under the fuzzer: a
// map in memory behind the page functions the store calls. Values cross as
// C strings, as they do from the page.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "browser_store.h"

namespace sh::fuzz {
std::map<std::string, std::string>& browserStorage() {
    static std::map<std::string, std::string> items;
    return items;
}
}  // namespace sh::fuzz

extern "C" char* sh_js_store_get(const char* key, char* /*error*/) {
    const auto& items = sh::fuzz::browserStorage();
    const auto it = items.find(key);
    return it == items.end() ? nullptr : ::strdup(it->second.c_str());
}

extern "C" int sh_js_store_set(const char* key, const char* value, char* /*error*/) {
    sh::fuzz::browserStorage()[key] = value;
    return 1;
}
