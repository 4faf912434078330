#pragma once
// The in-memory localStorage the phone build's store is fuzzed against.
#include <map>
#include <string>

namespace sh::fuzz {
std::map<std::string, std::string>& browserStorage();
}
