// The lives ledger's spend and countdown rules, on a bare runtime with a
// still clock (the displays are covered by the scenarios under lives/).
#include "lives/lives_ledger.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "engine/calendar.h"
#include "engine/host.h"
#include "lives/saved_keys.h"

namespace {

namespace fs = std::filesystem;
using Slots = std::array<std::string, 5>;

// Marks a slot that holds no death; the tables below compare it as plain text.
constexpr const char* Yok = "yok";

// A host on its own folder and clock for each test. dir_ is declared before host_ because the
// host's options are built from it.
class lives_ledger : public ::testing::Test {
protected:
    lives_ledger() : dir_(makeDir()), host_(options(dir_)) {}
    ~lives_ledger() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    sh::Game& game() { return host_.runtime(); }
    sh::Preferences& prefs() { return host_.prefs(); }
    // Moves the clock to an exact moment; it does not advance by itself. The text must be one
    // parseMoment can read, as the result is dereferenced directly.
    void at(const char* moment) { host_.clock()->set(*sh::engine::parseMoment(moment)); }

    // Writes straight to the store, past the ledger's own rules, so a test can also set up states
    // such as -1 or 6 lives, or a stale text in a high slot.
    void preset(int lives, const Slots& slots) {
        prefs().setInt(sh::keys::Lives, lives);
        for (int i = 0; i < 5; ++i) prefs().setString(sh::keys::DeathSlot[i], slots[i]);
    }
    // Returns all five slots together, so one comparison also catches a change in a slot that
    // should have been left alone.
    Slots slots() {
        Slots s;
        for (int i = 0; i < 5; ++i) s[i] = prefs().getString(sh::keys::DeathSlot[i]);
        return s;
    }
    int lives() { return prefs().getInt(sh::keys::Lives); }

private:
    static fs::path makeDir() {
        static int counter = 0;
        fs::path p = fs::temp_directory_path() /
                     ("springhare-ledger-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(p);
        return p;
    }
    static sh::engine::HostOptions options(const fs::path& dir) {
        sh::engine::HostOptions o;
        o.prefsFile = dir / "preferences.json";
        o.manualClock = *sh::engine::parseMoment("2026-01-01 12:00:00");
        o.echoLog = false;
        return o;
    }
    fs::path dir_;
    sh::engine::Host host_;
};

// A spend moves the filled slots one place up and writes a new first slot: the old first slot plus
// ten minutes, or the current time at full stock. With 3 lives, {12:10, 12:00} becomes {12:20,
// 12:10, 12:00}. The first slot is thus the newest, and 5 minus the lives gives the number of
// filled ones.
TEST_F(lives_ledger, SpendFollowsTheSlotTable) {
    struct Case {
        const char* name;
        int before;
        Slots slotsBefore;
        int after;
        Slots slotsAfter;
    };
    const char* t1200 = "2026-01-01 12:00:00";
    const char* t1210 = "2026-01-01 12:10:00";
    const char* t1220 = "2026-01-01 12:20:00";
    const char* t1230 = "2026-01-01 12:30:00";
    const char* t1240 = "2026-01-01 12:40:00";
    // The death happens at 12:05; only a full stock uses its moment.
    const Case cases[] = {
        {"full stock", 5, {Yok, Yok, Yok, Yok, Yok}, 4, {"2026-01-01 12:05:00", Yok, Yok, Yok, Yok}},
        {"4 lives", 4, {t1200, Yok, Yok, Yok, Yok}, 3, {t1210, t1200, Yok, Yok, Yok}},
        {"3 lives", 3, {t1210, t1200, Yok, Yok, Yok}, 2, {t1220, t1210, t1200, Yok, Yok}},
        {"2 lives", 2, {t1220, t1210, t1200, Yok, Yok}, 1, {t1230, t1220, t1210, t1200, Yok}},
        {"1 life", 1, {t1230, t1220, t1210, t1200, Yok}, 0, {t1240, t1230, t1220, t1210, t1200}},
        // Nothing further at zero lives, nor outside 0 to 5.
        {"0 lives", 0, {t1240, t1230, t1220, t1210, t1200}, 0, {t1240, t1230, t1220, t1210, t1200}},
        {"negative", -1, {t1200, Yok, Yok, Yok, Yok}, -1, {t1200, Yok, Yok, Yok, Yok}},
        {"above 5", 6, {Yok, Yok, Yok, Yok, Yok}, 6, {Yok, Yok, Yok, Yok, Yok}},
        // Slots above the filled ones are not touched, whatever they hold.
        {"stale slot 2 at full stock", 5, {Yok, "x", Yok, Yok, Yok}, 4, {"2026-01-01 12:05:00", "x", Yok, Yok, Yok}},
        {"stale slot 5 at 3 lives", 3, {t1210, t1200, Yok, Yok, "x"}, 2, {t1220, t1210, t1200, Yok, "x"}},
    };
    for (const Case& c : cases) {
        // Clock and store are set anew for each row, so no row depends on the one before it.
        at("2026-01-01 12:05:00");
        preset(c.before, c.slotsBefore);
        sh::lives::spendLife(game());
        EXPECT_EQ(lives(), c.after) << c.name;
        EXPECT_EQ(slots(), c.slotsAfter) << c.name;
    }
}

// Each slot holds the start of a ten-minute wait, not the moment of the death. The deaths at 12:03
// and 12:05 are therefore stored as 12:10 and 12:20, and the three lives fall due at 12:10, 12:20
// and 12:30.
TEST_F(lives_ledger, LivesReturnTenMinutesApartFromTheFirstDeath) {
    preset(5, {Yok, Yok, Yok, Yok, Yok});
    for (const char* death : {"2026-01-01 12:00:00", "2026-01-01 12:03:00", "2026-01-01 12:05:00"}) {
        at(death);
        sh::lives::spendLife(game());
    }
    EXPECT_EQ(lives(), 2);
    EXPECT_EQ(slots(), (Slots{"2026-01-01 12:20:00", "2026-01-01 12:10:00", "2026-01-01 12:00:00", Yok, Yok}));
}

// By 13:00 the first wait is 50 minutes overdue, yet the new slot is 12:10 and not 13:00. Spending
// does not hand back the due life either: the count goes from 4 to 3.
TEST_F(lives_ledger, OverdueLedgerStillChainsFromTheNewestSlot) {
    preset(4, {"2026-01-01 12:00:00", Yok, Yok, Yok, Yok});
    at("2026-01-01 13:00:00");
    sh::lives::spendLife(game());
    EXPECT_EQ(lives(), 3);
    EXPECT_EQ(slots(), (Slots{"2026-01-01 12:10:00", "2026-01-01 12:00:00", Yok, Yok, Yok}));
}

// The death at 12:09:59 is stored as 12:10:00 and leaves the older wait alone. At that moment 599
// seconds have passed and the countdown reads "0:0"; one second later the wait is complete, the
// 12:00 slot is cleared, and the next wait begins at its full length.
TEST_F(lives_ledger, DeathWhileALifeIsPendingKeepsItsTiming) {
    preset(4, {"2026-01-01 12:00:00", Yok, Yok, Yok, Yok});
    at("2026-01-01 12:09:59");
    sh::lives::spendLife(game());
    auto step = sh::lives::regenerationStep(game());
    EXPECT_FALSE(step.regenerated);
    EXPECT_EQ(step.countdown, "0:0");
    at("2026-01-01 12:10:00");
    step = sh::lives::regenerationStep(game());
    EXPECT_TRUE(step.regenerated);
    EXPECT_EQ(lives(), 4);
    EXPECT_EQ(slots(), (Slots{"2026-01-01 12:10:00", Yok, Yok, Yok, Yok}));
}

// A slot written under another text form (or damaged) must not lock the
// life away: it counts as due at once, and a death chains from now.
TEST_F(lives_ledger, UnreadableSlotCountsAsDueNow) {
    preset(4, {"01/01/2026 12:00:00", Yok, Yok, Yok, Yok});
    at("2026-01-01 12:05:00");
    sh::lives::spendLife(game());
    EXPECT_EQ(lives(), 3);
    EXPECT_EQ(slots(), (Slots{"2026-01-01 12:05:00", "01/01/2026 12:00:00", Yok, Yok, Yok}));

    // The oldest slot is served first, and it is the unreadable one, so a life comes back at once.
    // The second step then meets the readable 12:05 slot with no time elapsed and shows a full
    // wait.
    auto step = sh::lives::regenerationStep(game());
    EXPECT_TRUE(step.regenerated);
    EXPECT_EQ(lives(), 4);
    step = sh::lives::regenerationStep(game());
    EXPECT_FALSE(step.regenerated);
    EXPECT_EQ(step.countdown, "9:59");
}

// The text is 599 minus the elapsed seconds, split into minutes and seconds: 485 leaves 114, shown
// as "1:54", and 594 leaves 5, shown as "0:5". Negative elapsed times count as 0.
TEST(lives_ledger_countdown, ShowsMinutesAndSecondsLeftWithoutLeadingZeros) {
    const std::pair<long long, const char*> cases[] = {
        {0, "9:59"}, {1, "9:58"}, {60, "8:59"}, {485, "1:54"}, {594, "0:5"}, {599, "0:0"},
        // The clock was set back: never more than the full wait.
        {-1, "9:59"}, {-30, "9:59"}, {-86400, "9:59"},
    };
    for (const auto& [elapsed, text] : cases) EXPECT_EQ(sh::lives::countdownText(elapsed), text) << elapsed;
}

}  // namespace
