// The message table: one lookup by message and device language.
#include "lives/texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/application.h"

namespace {

using sh::texts::lookup;
using sh::texts::Message;

// Close neighbours are tested side by side, so a lookup that confused Danish with Norwegian, or
// the two Chinese scripts, would fail here. Texts must match exactly, spaces and capitals
// included.
TEST(texts, LanguagesWithARowGetTheirOwnTexts) {
    struct Case {
        const char* language;
        Message message;
        const char* text;
    };
    const Case cases[] = {
        {"Turkish", Message::AgeQuestion, "Kaç yaşındasın?"},
        {"Turkish", Message::QuitQuestion, "Çıkmak istiyor musun?"},
        // Danish asks the age the Norwegian way, but quits in Danish.
        {"Danish", Message::AgeQuestion, "Hvor gammel er du?"},
        {"Norwegian", Message::AgeQuestion, "Hvor gammel er du?"},
        {"Danish", Message::QuitQuestion, "Vil du forlade spillet?"},
        {"Norwegian", Message::QuitQuestion, "Vil du forlate spillet?"},
        {"Chinese (traditional)", Message::LevelCompleted, "級別已完成"},
        {"Chinese (simplified)", Message::LevelCompleted, "级别已完成"},
        {"German", Message::LevelFailed, "LEVEL GESCHEITERT"},
        {"Vietnamese", Message::AdvertWarning, "KHÔNG CÓ KẾT NỐI INTERNET HOẶC KHÔNG SN SÀNG ĐỂ QUẢNG CÁO"},
        // The four texts that begin with a space keep it.
        {"French", Message::AgeQuestion, " Quel âge avez - vous ?"},
        {"French", Message::QuitQuestion, " Voulez-vous quitter le jeu?"},
        {"Greek", Message::AgeQuestion, " Πόσο χρονών είσαι?"},
        {"Italian", Message::AgeQuestion, " Quanti anni hai ?"},
    };
    for (const Case& c : cases) EXPECT_EQ(lookup(c.message, c.language), c.text) << c.language;
}

TEST(texts, AnyOtherLanguageGetsEnglish) {
    // Indexed by the numeric value of Message, so the order must follow the enum, which has to
    // count up from 0 without gaps. A new message needs its English text here too, or the loop up
    // to MessageCount reads past the end.
    const char* english[] = {"How old are you?", "Do you want to quit?", "LEVEL FAILED", "LEVEL COMPLETED",
                             "NO INTERNET CONNECTION OR NOT READY FOR ADVERTISING"};
    // The last two show that names match exactly: a small first letter or a trailing space is
    // enough to miss the Turkish row.
    for (const char* language : {"English", "Basque", "Faroese", "SerboCroatian", "Chinese", "Unknown", "",
                                 "turkish", "Turkish "}) {
        for (int m = 0; m < sh::texts::MessageCount; ++m)
            EXPECT_EQ(lookup(static_cast<Message>(m), language), english[m]) << '"' << language << '"';
    }
}

// The device language reaches the table through the locale mapping: every
// row must be a name that mapping gives, or its texts would never show.
TEST(texts, EveryRowIsADeviceLanguageName) {
    const auto rows = sh::texts::rows();
    // An exact count, so adding or removing a row means changing it here.
    ASSERT_EQ(rows.size(), 38u);
    std::set<std::string> seen;
    for (const auto& row : rows) {
        EXPECT_TRUE(seen.insert(std::string(row.language)).second) << row.language << " twice";
        // The row's name goes in as if it were a locale; it must come back unchanged to count as a
        // name the mapping gives.
        EXPECT_EQ(sh::engine::languageFromLocale(row.language), row.language);
        for (auto text : row.texts) EXPECT_FALSE(text.empty()) << row.language;
    }
}

// Locales can share a row, as nb_NO and nn_NO do. The region settles the Chinese script, so plain
// zh matches neither row and gets English, as eu_ES does.
TEST(texts, RealLocalesPickTheirRow) {
    const std::pair<const char*, const char*> cases[] = {
        {"tr_TR.UTF-8", "SEVİYE GEÇİLEMEDİ"},
        {"nb_NO", "NIVÅ FEILET"},
        {"nn_NO", "NIVÅ FEILET"},
        {"zh_CN", "失败"},
        {"zh_SG", "失败"},
        {"zh_TW", "失敗"},
        {"zh_HK", "失敗"},
        {"pt_BR", "NÍVEL FALHADO"},
        {"eu_ES", "LEVEL FAILED"},
        {"zh", "LEVEL FAILED"},
    };
    for (const auto& [locale, text] : cases)
        EXPECT_EQ(lookup(Message::LevelFailed, sh::engine::languageFromLocale(locale)), text) << locale;
}

}  // namespace
