/*
 * Turns locale strings into device-language names and picks the string to use. EngineApplication
 * returns a language that was set as it stands; otherwise the environment variables are read anew,
 * and the first usable value goes through languageFromLocale. That function tries the value as a
 * full language name, then cuts it into subtags and looks the first one up in a fixed table.
 * Chinese is handled apart from the table because its name also depends on the later subtags. The
 * helpers pass views around, and only the final result is copied into a string.
 */
#include "engine/application.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace sh::engine {
namespace {

constexpr std::string_view simplifiedChinese = "Chinese (simplified)";
constexpr std::string_view traditionalChinese = "Chinese (traditional)";
constexpr std::string_view plainChinese = "Chinese";

// One row of the lookup table. The rows are searched from the top and the first match wins, so a
// code placed in two rows would only ever give the upper one's name. The views point at literals
// and stay valid for the whole run.
struct Language {
    std::string_view codes;  // ISO 639-1 and 639-2 codes, and retired ones, space-separated
    std::string_view name;
};

// The 38 names of the text table come first, spelled exactly as there.
constexpr std::array languages{
    Language{"en eng", "English"},
    Language{"tr tur", "Turkish"},
    Language{"de deu ger gsw", "German"},
    Language{"fr fra fre", "French"},
    Language{"el ell gre", "Greek"},
    Language{"it ita", "Italian"},
    Language{"no nb nn nor nob nno", "Norwegian"},
    Language{"ar ara", "Arabic"},
    Language{"bg bul", "Bulgarian"},
    Language{"af afr", "Afrikaans"},
    Language{"be bel", "Belarusian"},
    Language{"ca cat", "Catalan"},
    Language{"cs ces cze", "Czech"},
    Language{"da dan", "Danish"},
    Language{"nl nld dut", "Dutch"},
    Language{"et est", "Estonian"},
    Language{"fi fin", "Finnish"},
    Language{"he iw heb", "Hebrew"},
    Language{"hu hun", "Hungarian"},
    Language{"is isl ice", "Icelandic"},
    Language{"id in ind", "Indonesian"},
    Language{"ja jpn", "Japanese"},
    Language{"ko kor", "Korean"},
    Language{"lv lav", "Latvian"},
    Language{"lt lit", "Lithuanian"},
    Language{"pl pol", "Polish"},
    Language{"pt por", "Portuguese"},
    Language{"ro mo ron rum", "Romanian"},
    Language{"ru rus", "Russian"},
    Language{"sk slk slo", "Slovak"},
    Language{"sl slv", "Slovenian"},
    Language{"es spa", "Spanish"},
    Language{"sv swe", "Swedish"},
    Language{"th tha", "Thai"},
    Language{"uk ukr", "Ukrainian"},
    Language{"vi vie", "Vietnamese"},
    // Languages without a row of their own.
    Language{"eu eus baq", "Basque"},
    Language{"fo fao", "Faroese"},
    Language{"sh sr hr bs srp hrv bos cnr", "SerboCroatian"},
    Language{"sq sqi alb", "Albanian"},
    Language{"am amh", "Amharic"},
    Language{"hy hye arm", "Armenian"},
    Language{"az aze", "Azerbaijani"},
    Language{"bn ben", "Bengali"},
    Language{"br bre", "Breton"},
    Language{"my mya bur", "Burmese"},
    Language{"cy cym wel", "Welsh"},
    Language{"eo epo", "Esperanto"},
    Language{"fa fas per", "Persian"},
    Language{"fil tl tgl", "Filipino"},
    Language{"fy fry", "Frisian"},
    Language{"ga gle", "Irish"},
    Language{"gd gla", "Scottish Gaelic"},
    Language{"gl glg", "Galician"},
    Language{"gu guj", "Gujarati"},
    Language{"ha hau", "Hausa"},
    Language{"hi hin", "Hindi"},
    Language{"ig ibo", "Igbo"},
    Language{"ka kat geo", "Georgian"},
    Language{"kk kaz", "Kazakh"},
    Language{"kl kal", "Greenlandic"},
    Language{"km khm", "Khmer"},
    Language{"kn kan", "Kannada"},
    Language{"ku kur", "Kurdish"},
    Language{"ky kir", "Kyrgyz"},
    Language{"la lat", "Latin"},
    Language{"lb ltz", "Luxembourgish"},
    Language{"lo lao", "Lao"},
    Language{"mk mkd mac", "Macedonian"},
    Language{"ml mal", "Malayalam"},
    Language{"mn mon", "Mongolian"},
    Language{"mr mar", "Marathi"},
    Language{"ms msa may", "Malay"},
    Language{"mt mlt", "Maltese"},
    Language{"ne nep", "Nepali"},
    Language{"oc oci", "Occitan"},
    Language{"pa pan", "Punjabi"},
    Language{"ps pus", "Pashto"},
    Language{"se sme", "Northern Sami"},
    Language{"si sin", "Sinhala"},
    Language{"so som", "Somali"},
    Language{"sw swa", "Swahili"},
    Language{"ta tam", "Tamil"},
    Language{"te tel", "Telugu"},
    Language{"tg tgk", "Tajik"},
    Language{"tk tuk", "Turkmen"},
    Language{"tt tat", "Tatar"},
    Language{"ur urd", "Urdu"},
    Language{"uz uzb", "Uzbek"},
    Language{"xh xho", "Xhosa"},
    Language{"yi ji yid", "Yiddish"},
    Language{"yo yor", "Yoruba"},
    Language{"zu zul", "Zulu"},
};

// Handles ASCII letters only and leaves other bytes alone. Unlike std::tolower it does not depend
// on the process locale, so the result is the same on every device.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Besides being quick, this keeps the index below within b.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool isAlpha(std::string_view s) {
    for (char c : s)
        if (lower(c) < 'a' || lower(c) > 'z') return false;
    // An empty text is not alphabetic, so a locale such as "_TR", whose first subtag is empty,
    // ends as "Unknown".
    return !s.empty();
}

// Compares whole words, not parts of them: in "en eng" both "en" and "eng" are found, but "ng" is
// not.
bool hasWord(std::string_view words, std::string_view word) {
    std::size_t start = 0;
    while (start < words.size()) {
        std::size_t end = words.find(' ', start);
        if (end == std::string_view::npos) end = words.size();
        if (equalsIgnoringCase(words.substr(start, end - start), word)) return true;
        // Steps over the space. After the last word this passes the end of the list and stops the
        // loop.
        start = end + 1;
    }
    return false;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Splits at '_' and '-' alike, so "zh-Hant-TW" gives "zh", "Hant" and "TW". The parts are views
// into s and live no longer than its characters.
std::vector<std::string_view> subtags(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The loop also visits the position just past the end, which closes the last part. So there is
    // at least one part even for an empty string, and the caller may take front() unchecked.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '_' || s[i] == '-') {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Starts at 1 because tags[0] is the language code itself.
std::string_view chineseVariant(const std::vector<std::string_view>& tags) {
    // A script subtag decides before a region.
    for (std::size_t i = 1; i < tags.size(); ++i) {
        if (equalsIgnoringCase(tags[i], "Hans")) return simplifiedChinese;
        if (equalsIgnoringCase(tags[i], "Hant")) return traditionalChinese;
    }
    // A loop of its own, so that a script wins wherever it stands: "zh-TW-Hans" is simplified
    // although the region comes first. Among regions the first one listed here decides, and others
    // are passed over, so "zh_US" ends as plain "Chinese".
    for (std::size_t i = 1; i < tags.size(); ++i) {
        for (std::string_view r : {"CN", "SG", "MY"})
            if (equalsIgnoringCase(tags[i], r)) return simplifiedChinese;
        for (std::string_view r : {"TW", "HK", "MO"})
            if (equalsIgnoringCase(tags[i], r)) return traditionalChinese;
    }
    return plainChinese;
}

// "C", "POSIX" and their codeset forms ("C.UTF-8") name no language.
bool namesNoLanguage(std::string_view value) {
    // "C.UTF-8" is cut to "C", and ".UTF-8" to an empty base. The comparison below minds case,
    // unlike the one for language names.
    const std::string_view base = value.substr(0, value.find_first_of(".@"));
    return base.empty() || base == "C" || base == "POSIX";
}

}  // namespace

// Full names are tried before codes, since "Turkish" is too long to pass as a code and "Chinese
// (simplified)" holds more than letters. The name is returned in the table's spelling, whatever
// case was given.
std::string languageFromLocale(std::string_view locale) {
    const std::string_view whole = trim(locale);
    for (const Language& l : languages)
        if (equalsIgnoringCase(whole, l.name)) return std::string(l.name);
    for (std::string_view name : {simplifiedChinese, traditionalChinese, plainChinese})
        if (equalsIgnoringCase(whole, name)) return std::string(name);

    // language[_territory][.codeset][@modifier], or language[-script][-region]...
    const std::vector<std::string_view> tags = subtags(whole.substr(0, whole.find_first_of(".@")));
    // "sr_RS@latin" has lost its modifier by now and leaves "sr" and "RS"; "sr" then finds
    // "SerboCroatian". For languages other than Chinese the later subtags have no effect.
    const std::string_view code = tags.front();
    if (!isAlpha(code) || code.size() < 2 || code.size() > 3) return "Unknown";
    // Must come before the table search, which has no row for these codes and would end in
    // "Unknown".
    if (hasWord("zh zho chi", code)) return std::string(chineseVariant(tags));
    for (const Language& l : languages)
        if (hasWord(l.codes, code)) return std::string(l.name);
    return "Unknown";
}

std::string systemLanguageFromEnvironment() {
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* raw = std::getenv(variable);
        if (raw == nullptr) continue;
        std::string_view value = raw;
        // One side is made a string_view so that the characters are compared; == on two plain
        // pointers would compare addresses.
        if (variable == std::string_view("LANGUAGE")) {
            // A priority list, "tr:en"; the first non-empty entry counts.
            while (!value.empty() && value.front() == ':') value.remove_prefix(1);
            // ":tr:en" has become "tr:en" and is cut to "tr". Without a colon, find gives npos and
            // the whole value stays.
            value = value.substr(0, value.find(':'));
        }
        value = trim(value);
        // This moves on to the next variable, not to the next entry of the list: with LANGUAGE set
        // to "C:tr", LC_ALL is asked next and "tr" is not looked at.
        if (namesNoLanguage(value)) continue;
        // The first value that names a language is final. If it is not recognised the result is
        // "Unknown", and the remaining variables are not tried.
        return languageFromLocale(value);
    }
    return "English";
}

std::string EngineApplication::systemLanguage() const {
    // An empty name that was set still counts as set and is returned as such.
    return language_ ? *language_ : systemLanguageFromEnvironment();
}

}  // namespace sh::engine
