/*
 * Checks how a locale string becomes a language name, how the process environment supplies that
 * string, and how an EngineApplication puts an explicitly set language above both. The mapping is
 * tested first as a plain table, without touching the environment. The later tests change real
 * environment variables, so they use a fixture that records four of them before a test and puts
 * them back after it. Each of these tests writes all four before reading a language, so the locale
 * of the machine running them cannot affect the result.
 */
#include "engine/application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using sh::engine::EngineApplication;
using sh::engine::languageFromLocale;
using sh::engine::systemLanguageFromEnvironment;

TEST(Application, LocalesMapToTheTextTableNames) {
    // Case does not matter (TR_tr), the region may follow _ or -, and a codeset after . or a
    // modifier after @ leaves these results unchanged. Only for Chinese do script and region alter
    // the name here: zh_TW is traditional, while zh_US gives plain Chinese.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "English"},
        {"en", "English"},
        {"tr_TR.UTF-8", "Turkish"},
        {"TR_tr", "Turkish"},
        {"de", "German"},
        {"de_CH.utf8", "German"},
        {"fr_CA", "French"},
        {"el_GR.ISO-8859-7", "Greek"},
        {"it-IT", "Italian"},
        {"nb_NO", "Norwegian"},
        {"nn_NO", "Norwegian"},
        {"no", "Norwegian"},
        {"ar_EG", "Arabic"},
        {"bg", "Bulgarian"},
        {"af_ZA", "Afrikaans"},
        {"be_BY@latin", "Belarusian"},
        {"ca_ES@valencia", "Catalan"},
        {"zh_CN", "Chinese (simplified)"},
        {"zh_CN.GB18030", "Chinese (simplified)"},
        {"zh_SG", "Chinese (simplified)"},
        {"zh-Hans", "Chinese (simplified)"},
        {"zh_TW", "Chinese (traditional)"},
        {"zh_HK.UTF-8", "Chinese (traditional)"},
        {"zh-Hant", "Chinese (traditional)"},
        {"zh-Hant-CN", "Chinese (traditional)"},  // the script decides before the region
        {"zh-Hans-TW", "Chinese (simplified)"},
        {"zh", "Chinese"},
        {"zh_US", "Chinese"},
        {"cs_CZ", "Czech"},
        {"da_DK", "Danish"},
        {"nl_BE", "Dutch"},
        {"et", "Estonian"},
        {"fi_FI", "Finnish"},
        {"he_IL", "Hebrew"},
        {"iw", "Hebrew"},
        {"hu", "Hungarian"},
        {"is_IS", "Icelandic"},
        {"id_ID", "Indonesian"},
        {"in", "Indonesian"},
        {"ja_JP.eucJP", "Japanese"},
        {"ko_KR", "Korean"},
        {"lv", "Latvian"},
        {"lt_LT", "Lithuanian"},
        {"pl", "Polish"},
        {"pt-BR", "Portuguese"},
        {"pt_PT", "Portuguese"},
        {"ro_RO", "Romanian"},
        {"ru_RU.KOI8-R", "Russian"},
        {"sk", "Slovak"},
        {"sl_SI", "Slovenian"},
        {"es_419", "Spanish"},
        {"es-MX", "Spanish"},
        {"sv_FI", "Swedish"},
        {"th_TH", "Thai"},
        {"uk_UA", "Ukrainian"},
        {"vi_VN", "Vietnamese"},
        {"fil_PH", "Filipino"},
        // Known, but without a row of the table.
        {"eu_ES", "Basque"},
        {"fo_FO", "Faroese"},
        {"sr_RS@latin", "SerboCroatian"},
        {"hr_HR", "SerboCroatian"},
        {"bs", "SerboCroatian"},
        {"sh", "SerboCroatian"},
        {"cy_GB", "Welsh"},
        // Names themselves.
        {"Turkish", "Turkish"},
        {"chinese (traditional)", "Chinese (traditional)"},
        // Nothing to recognise.
        {"", "Unknown"},
        {"C", "Unknown"},
        {"xx_YY", "Unknown"},
        {"klingon", "Unknown"},
        {"123", "Unknown"},
        {"_TR", "Unknown"},
    };
    for (const auto& [locale, name] : cases) EXPECT_EQ(languageFromLocale(locale), name) << '"' << locale << '"';
}

class ApplicationEnvironment : public ::testing::Test {
protected:
    // saved_ is matched to these names by index. setAll spells out the same four names, so a name
    // added here must be added there too.
    static constexpr const char* variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        for (const char* v : variables) {
            const char* value = std::getenv(v);
            // The text is copied because a later setenv may invalidate the pointer from getenv. An
            // empty optional records that the variable was unset, which differs from being set to
            // an empty text.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(variables); ++i) set(variables[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    // Null removes the variable. The final 1 makes setenv replace an existing value.
    static void set(const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    static void setAll(const char* language, const char* all, const char* messages, const char* lang) {
        set("LANGUAGE", language);
        set("LC_ALL", all);
        set("LC_MESSAGES", messages);
        set("LANG", lang);
    }

private:
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(ApplicationEnvironment, FirstVariableThatNamesALanguageWins) {
    struct Case {
        const char *language, *all, *messages, *lang, *expected;
    };
    // Columns follow the search order and null means unset. Empty values, C and POSIX are passed
    // over, and LANGUAGE is a colon-separated list whose empty entries are skipped, so :pt_BR:fr
    // gives Portuguese. With nothing left the answer is English, but an unrecognised xx_YY ends
    // the search as Unknown even though LANG names Turkish.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "English"},
        {nullptr, nullptr, nullptr, "tr_TR.UTF-8", "Turkish"},
        {nullptr, nullptr, "de_DE", "tr_TR.UTF-8", "German"},
        {nullptr, "fr_FR", "de_DE", "tr_TR", "French"},
        {"it:fr", "fr_FR", "de_DE", "tr_TR", "Italian"},
        {":pt_BR:fr", nullptr, nullptr, "tr_TR", "Portuguese"},
        {"", "", "", "ja_JP", "Japanese"},
        {"C", "POSIX", "C.UTF-8", "ko_KR.UTF-8", "Korean"},
        {nullptr, "C", nullptr, nullptr, "English"},
        {nullptr, nullptr, nullptr, "eu_ES", "Basque"},
        {nullptr, "xx_YY", nullptr, "tr_TR", "Unknown"},
    };
    for (const Case& c : cases) {
        setAll(c.language, c.all, c.messages, c.lang);
        EXPECT_EQ(systemLanguageFromEnvironment(), c.expected)
            << (c.language ? c.language : "-") << " " << (c.all ? c.all : "-") << " "
            << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST_F(ApplicationEnvironment, ApplicationReadsTheEnvironmentUntilALanguageIsSet) {
    setAll(nullptr, nullptr, nullptr, "da_DK.UTF-8");
    EngineApplication app;
    EXPECT_EQ(app.systemLanguage(), "Danish");
    set("LANG", "tr_TR.UTF-8");  // read anew on every call
    EXPECT_EQ(app.systemLanguage(), "Turkish");

    // A set language hides the environment until clearLanguage, after which the current LANG
    // counts again, not the Danish one present at construction.
    app.setLanguage("Chinese (traditional)");
    EXPECT_EQ(app.systemLanguage(), "Chinese (traditional)");
    app.setLanguage("Basque");
    EXPECT_EQ(app.systemLanguage(), "Basque");
    app.clearLanguage();
    EXPECT_EQ(app.systemLanguage(), "Turkish");

    EXPECT_TRUE(app.networkReachable());
    app.setNetworkReachable(false);
    EXPECT_FALSE(app.networkReachable());

    EXPECT_FALSE(app.quitRequested());
    // quit only raises a flag that the caller can poll; control returns here.
    app.quit();
    EXPECT_TRUE(app.quitRequested());
}
