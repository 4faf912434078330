#include "engine/fast_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

using json = sh::engine::ContentJson;
using sh::engine::parseJsonFast;

namespace {

// What the library's parser makes of the text, or nothing when it refuses it.
std::optional<json> reference(const std::string& text) {
    try {
        return json::parse(text);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// Equal values of the same kinds: 1 (unsigned), -1 (signed) and 1.0 (double)
// compare equal in nlohmann, but a loader that asks is_number_integer must
// get the same answer from both.
bool sameKinds(const json& a, const json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !sameKinds(*i, *j)) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameKinds(a[i], b[i])) return false;
        return true;
    }
    if (a.is_number_float()) return std::memcmp(&a.get_ref<const double&>(), &b.get_ref<const double&>(), sizeof(double)) == 0;
    return a == b;
}

}  // namespace

TEST(FastJson, TakesWhatTheLibraryTakesWithTheSameValuesAndKinds) {
    const char* cases[] = {
        R"({"objects": [{"id": "a", "position": [1, -2.5, 3e2], "active": true, "tag": null}]})",
        R"([0, -0, 1, -1, 18446744073709551615, -9223372036854775808, 0.1, -0.0, 1E5, 1e-5, 2.5e+3, 123456789.123456789, 1e-400])",
        // Around the short way for decimals of fifteen digits and powers of ten to 22.
        R"([2.5, -8.25, 0.3, 123456789012345e-22, 123456789012345e22, 1234567890123456e-22, 0.1e-21, 1e22, 1e23, 1e-22, 1e-23, 9.999999999999999e22, 4.9e-324, 1.7976931348623157e308])",
        R"({"text": "tab\there \"quoted\" back\\slash \/ \b\f\n\r", "empty": "", "": 1})",
        "{\"utf8\": \"\xc3\xa7\xc4\xb1 \xe2\x82\xac \xf0\x9f\x90\x87\"}",
        " \t\r\n{ \"a\" : [ ] , \"b\" : { } }\n ",
        "true", "false", "null", "42", "\"alone\"", "[[[[[]]]]]",
    };
    for (const char* c : cases) {
        json fast;
        ASSERT_TRUE(parseJsonFast(c, fast)) << c;
        const auto ref = reference(c);
        ASSERT_TRUE(ref) << c;
        EXPECT_TRUE(sameKinds(fast, *ref)) << c << "\nfast: " << fast.dump() << "\nlibrary: " << ref->dump();
    }
}

TEST(FastJson, LeavesEverythingElseToTheLibrary) {
    const char* cases[] = {
        // errors the library reports with its own message
        "", "   ", "{", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a: 1}", "[01]", "[1.]", "[.5]", "[-]", "[1e]", "[+1]",
        "[tru]", "[nulls]", "{} {}", "\"open", "\"bad \\x escape\"", "\"tab\tinside\"", "\"\xc0\xaf\"",
        "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe2\x82\"", "[1e999]",
        // valid, but taken by the library: a duplicate key, \u, a BOM, beyond 64 bits, below a double
        "{\"a\": 1, \"a\": 2}", "\"\\u00e7\"", "\xef\xbb\xbf{}", "[18446744073709551616]", "[-9223372036854775809]",
    };
    for (const char* c : cases) {
        json fast;
        EXPECT_FALSE(parseJsonFast(c, fast)) << c;
    }
    json deep;
    EXPECT_TRUE(parseJsonFast(std::string(256, '[') + std::string(256, ']'), deep));
    EXPECT_FALSE(parseJsonFast(std::string(257, '[') + std::string(257, ']'), deep));
}

TEST(FastJson, ReadsEveryContentFileAsTheLibraryDoes) {
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(SH_CONTENT_DIR)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const auto ref = reference(s.str());
        json fast;
        if (!parseJsonFast(s.str(), fast)) continue;  // the library's to read
        ++files;
        ASSERT_TRUE(ref) << e.path();
        EXPECT_TRUE(sameKinds(fast, *ref)) << e.path();
    }
    EXPECT_GT(files, 100);
}
