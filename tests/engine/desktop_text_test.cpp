// Desktop text: runs by script and font, right-to-left order, wrapping,
// shrinking to fit and alignment; and the fonts that fontconfig finds cover
// every text of the game's table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/desktop/fonts.h"
#include "engine/desktop/layout.h"
#include "lives/texts.h"

namespace d = sh::engine::desktop;
using d::Face;

namespace {

std::string utf8(const std::u32string& s) { return d::encodeUtf8(s); }

std::vector<std::string> texts(const std::vector<d::Run>& runs) {
    std::vector<std::string> out;
    for (const auto& r : runs) out.push_back(utf8(r.text));
    return out;
}

// Every character half the size wide; lines a quarter more than the size.
class FakeMeasure : public d::TextMeasure {
public:
    float width(const d::Run& run, float px) override { return float(run.text.size()) * px * 0.5f; }
    float lineHeight(float px) override { return px * 1.25f; }
};

std::vector<std::string> lineTexts(const d::TextBlock& b) {
    std::vector<std::string> out;
    for (const auto& l : b.lines) {
        std::string s;
        for (const auto& r : l.runs) s += utf8(r.text);
        out.push_back(s);
    }
    return out;
}

TEST(DesktopText, Utf8RoundTripsAndBadBytesBecomeReplacements) {
    const std::string s = "Kaç yaşındasın? 你几岁？ 🐇";
    EXPECT_EQ(d::encodeUtf8(d::decodeUtf8(s)), s);
    EXPECT_EQ(d::decodeUtf8("a\xff" "b"), (std::u32string{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(d::decodeUtf8("\xe4\xbd"), (std::u32string{0xFFFD, 0xFFFD}));  // cut short
}

TEST(DesktopText, RunsFollowTheScriptsFont) {
    struct Case {
        const char* text;
        Face han;
        std::vector<Face> faces;
        std::vector<bool> rtl;
    };
    const std::vector<Case> cases = {
        {"Θέλετε να αποχωρήσετε;", Face::ChineseSimplified, {Face::Latin}, {false}},
        {"كم عمرك؟", Face::ChineseSimplified, {Face::Arabic}, {true}},
        {"בן כמה אתה?", Face::ChineseSimplified, {Face::Hebrew}, {true}},
        {"ระดับล้มเหลว", Face::ChineseSimplified, {Face::Thai}, {false}},
        // Kana make the Han characters Japanese whatever the language says.
        {"レベル完了", Face::ChineseSimplified, {Face::Japanese}, {false}},
        {"級別已完成", Face::ChineseTraditional, {Face::ChineseTraditional}, {false}},
        {"레벨 완료", Face::ChineseSimplified, {Face::Korean}, {false}},
        {"LEVEL 12 اكتمال", Face::ChineseSimplified, {Face::Latin, Face::Arabic}, {false, true}},
    };
    for (const auto& c : cases) {
        auto runs = d::splitRuns(d::decodeUtf8(c.text), c.han);
        ASSERT_EQ(runs.size(), c.faces.size()) << c.text;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].face, c.faces[i]) << c.text << " run " << i;
            EXPECT_EQ(runs[i].rtl, c.rtl[i]) << c.text << " run " << i;
        }
    }
    EXPECT_EQ(d::hanFace("Japanese"), Face::Japanese);
    EXPECT_EQ(d::hanFace("Chinese (traditional)"), Face::ChineseTraditional);
    EXPECT_EQ(d::hanFace("English"), Face::ChineseSimplified);
}

TEST(DesktopText, NeutralsTheFontLacksGoToTheLatinFont) {
    auto noAsciiInHebrew = [](Face f, char32_t c) { return !(f == Face::Hebrew && c == U'?'); };
    auto runs = d::splitRuns(d::decodeUtf8("בן כמה אתה?"), Face::ChineseSimplified, noAsciiInHebrew);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].face, Face::Latin);
    EXPECT_EQ(utf8(runs[1].text), "?");
    // Drawn first, at the left end of the right-to-left line.
    EXPECT_EQ(texts(d::visualOrder(runs, true)), (std::vector<std::string>{"?", "בן כמה אתה"}));
}

TEST(DesktopText, RightToLeftParagraphsDrawTheirRunsFromTheRight) {
    // Digits inside Arabic read left to right.
    auto runs = d::splitRuns(d::decodeUtf8("المستوى 12 اكتمال"), Face::ChineseSimplified);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FALSE(runs[1].rtl);
    EXPECT_EQ(utf8(runs[1].text), "12");
    EXPECT_TRUE(d::paragraphRtl(d::decodeUtf8("  المستوى LEVEL")));
    EXPECT_FALSE(d::paragraphRtl(d::decodeUtf8("12 LEVEL المستوى")));
    auto order = d::visualOrder(runs, true);
    EXPECT_EQ(texts(order), (std::vector<std::string>{" اكتمال", "12", "المستوى "}));

    // A right-to-left stretch inside a left-to-right line keeps its own order reversed.
    std::vector<d::Run> mixed = {{U"A", Face::Latin, d::Script::Latin, false},
                                 {U"B", Face::Arabic, d::Script::Arabic, true},
                                 {U"C", Face::Hebrew, d::Script::Hebrew, true},
                                 {U"D", Face::Latin, d::Script::Latin, false}};
    EXPECT_EQ(texts(d::visualOrder(mixed, false)), (std::vector<std::string>{"A", "C", "B", "D"}));
    EXPECT_EQ(texts(d::visualOrder(mixed, true)), (std::vector<std::string>{"D", "C", "B", "A"}));
    std::vector<d::Run> latinInside = {{U"B", Face::Arabic, d::Script::Arabic, true},
                                       {U"X", Face::Latin, d::Script::Latin, false},
                                       {U"Y", Face::Thai, d::Script::Thai, false},
                                       {U"C", Face::Arabic, d::Script::Arabic, true}};
    EXPECT_EQ(texts(d::visualOrder(latinInside, true)), (std::vector<std::string>{"C", "X", "Y", "B"}));
}

TEST(DesktopText, WrapsAtSpacesAndKeepsTheSizeWhenItFits) {
    FakeMeasure m;
    // 10 px a character: 15 characters to a 150 px line.
    auto b = d::layoutText("LEVEL FAILED", {300, 100}, 20, 6, m, Face::ChineseSimplified);
    EXPECT_EQ(lineTexts(b), (std::vector<std::string>{"LEVEL FAILED"}));
    EXPECT_FLOAT_EQ(b.px, 20);
    EXPECT_TRUE(b.fits);
    b = d::layoutText("NO INTERNET CONNECTION OR NOT READY", {150, 200}, 20, 6, m, Face::ChineseSimplified);
    EXPECT_EQ(lineTexts(b), (std::vector<std::string>{"NO INTERNET", "CONNECTION OR", "NOT READY"}));
    EXPECT_FLOAT_EQ(b.px, 20);
    for (const auto& l : b.lines) EXPECT_LE(l.width, 150);
    // The French texts begin with a space on purpose; a forced break starts a line.
    b = d::layoutText(" Quel âge\navez - vous ?", {1000, 200}, 20, 6, m, Face::ChineseSimplified);
    EXPECT_EQ(lineTexts(b), (std::vector<std::string>{" Quel âge", "avez - vous ?"}));
}

TEST(DesktopText, ShrinksUntilItFitsAndBreaksWordsOnlyAtTheSmallestSize) {
    FakeMeasure m;
    // Three lines at 20 px do not fit 50 px of height: smaller until they do.
    auto b = d::layoutText("NO INTERNET CONNECTION OR NOT READY", {150, 50}, 20, 6, m, Face::ChineseSimplified);
    EXPECT_LT(b.px, 20);
    EXPECT_TRUE(b.fits);
    EXPECT_LE(b.height(), 50);
    for (const auto& l : b.lines) EXPECT_LE(l.width, 150);
    // A word too wide for the box shrinks rather than breaks...
    b = d::layoutText("INTERNETTTILKOBLING", {100, 100}, 20, 6, m, Face::ChineseSimplified);
    EXPECT_EQ(b.lines.size(), 1u);
    EXPECT_LE(b.lines[0].width, 100);
    // ...until the smallest size, where it breaks between letters, never before a Thai vowel mark.
    b = d::layoutText("ไม่มีการเชื่อมต่ออินเทอร์เน็ต", {20, 100}, 20, 8, m, Face::ChineseSimplified);
    EXPECT_FLOAT_EQ(b.px, 8);
    ASSERT_GT(b.lines.size(), 1u);
    for (const auto& l : b.lines) {
        ASSERT_FALSE(l.runs.empty());
        const char32_t first = l.runs.front().text.front();
        EXPECT_NE(d::scriptOf(first), d::Script::Mark) << utf8(l.runs.front().text);
    }
}

TEST(DesktopText, CjkWrapsBetweenCharactersButNotBeforeClosingMarks) {
    FakeMeasure m;
    // 5 characters to a line.
    auto b = d::layoutText("インターネット接続がないか？", {50, 200}, 20, 20, m, Face::Japanese);
    for (const auto& l : lineTexts(b)) EXPECT_NE(l.rfind("？", 0), 0u) << l;
    EXPECT_EQ(lineTexts(b).front(), "インターネ");
}

TEST(DesktopText, AlignmentPlacesLinesAndBlocks) {
    struct Case {
        const char* name;
        float h, v;
    };
    for (auto c : std::vector<Case>{{"left", 0, 0.5f},
                                    {"center", 0.5f, 0.5f},
                                    {"right", 1, 0.5f},
                                    {"UpperLeft", 0, 0},
                                    {"LowerRight", 1, 1},
                                    {"top", 0.5f, 0},
                                    {"", 0.5f, 0.5f}}) {
        const auto a = d::parseAlignment(c.name);
        EXPECT_FLOAT_EQ(a.h, c.h) << c.name;
        EXPECT_FLOAT_EQ(a.v, c.v) << c.name;
    }
    EXPECT_FLOAT_EQ(d::lineX(d::parseAlignment("right"), 300, 100), 200);
    EXPECT_FLOAT_EQ(d::lineX(d::parseAlignment("center"), 300, 100), 100);
    EXPECT_FLOAT_EQ(d::blockY(d::parseAlignment("lower"), 100, 40), 60);
}

// The real fonts: every character of every message of the 38 languages has a
// glyph in the font its run is set in, so no text shows empty boxes.
TEST(DesktopFonts, EveryTextOfTheTableHasItsGlyphs) {
    std::vector<std::string> logged;
    d::FontBook fonts([&](const std::string& line) { logged.push_back(line); });
    for (Face f : {Face::Latin, Face::Arabic, Face::Hebrew, Face::Thai, Face::Japanese, Face::ChineseSimplified,
                   Face::ChineseTraditional, Face::Korean})
        EXPECT_NE(fonts.fileOf(f).find("Noto"), std::string::npos) << d::faceName(f) << ": " << fonts.fileOf(f);
    for (const auto& row : sh::texts::rows()) {
        const Face han = d::hanFace(row.language);
        for (auto text : row.texts) {
            auto runs = d::splitRuns(d::decodeUtf8(text), han, [&](Face f, char32_t c) { return fonts.covers(f, c); });
            for (const auto& r : runs) {
                for (char32_t c : r.text)
                    EXPECT_TRUE(fonts.covers(r.face, c))
                        << row.language << ": U+" << std::hex << unsigned(c) << " in " << d::faceName(r.face);
                EXPECT_GT(fonts.width(r, 24), 0) << row.language;
            }
        }
    }
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST(DesktopFonts, ShapedArabicJoinsItsLetters) {
    d::FontBook fonts([](const std::string&) {});
    // Joined forms are narrower than the same letters standing apart.
    const d::Run joined{d::decodeUtf8("المستوى"), Face::Arabic, d::Script::Arabic, true};
    float apart = 0;
    for (char32_t c : joined.text) apart += fonts.width({{c}, Face::Arabic, d::Script::Arabic, true}, 40);
    EXPECT_LT(fonts.width(joined, 40), apart * 0.95f);
}

}  // namespace
