/*
 * Checks the conversion between seconds counted from 1970 and one fixed text form, in both
 * directions, along with the spans and clocks that work on such moments. Chosen edge dates, a long
 * sweep against gmtime_r, a run under the installed locales and a list of malformed texts each
 * test the conversion from another side. The last tests move a ManualClock by hand and read it
 * directly or through an EngineCalendar, which uses the system time when given no clock. The
 * locale test changes state of the whole process and must restore it before it ends.
 */
#include "engine/calendar.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <ctime>
#include <locale>
#include <string>
#include <vector>

using sh::Moment;
using sh::engine::formatMoment;
using sh::engine::parseMoment;

namespace {

struct Known {
    std::int64_t seconds;
    const char* text;
};

// The rows sit on edges: the second before 1970, 29 February in years divisible by 400, 1 March
// 1900 right after the 28th, and 2147483648, one past the largest signed 32-bit value. Year 0000
// is a leap year too: its two rows lie 5097600 s or 59 days apart, which is 31 + 28.
const Known knownMoments[] = {
    {0, "1970-01-01 00:00:00"},
    {-1, "1969-12-31 23:59:59"},
    {951782400, "2000-02-29 00:00:00"},
    {1709251199, "2024-02-29 23:59:59"},
    {2147483648, "2038-01-19 03:14:08"},
    {-2203891200, "1900-03-01 00:00:00"},
    {4107501296, "2100-02-28 12:34:56"},
    {13574585228, "2400-02-29 06:07:08"},
    {-11670998399, "1600-02-29 00:00:01"},
    {-62167219200, "0000-01-01 00:00:00"},
    {-62162121600, "0000-02-29 00:00:00"},
    {253402300799, "9999-12-31 23:59:59"},
};

std::vector<std::string> installedLocales() {
    // These names come first so the locale test has something to try even if the command yields
    // nothing. A name listed twice is merely checked twice.
    std::vector<std::string> names = {"C", "POSIX", "C.UTF-8"};
    if (FILE* p = ::popen("locale -a 2>/dev/null", "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) {
            std::string name(buf);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
            if (!name.empty()) names.push_back(name);
        }
        ::pclose(p);
    }
    return names;
}

}  // namespace

TEST(Calendar, KnownMomentsFormatAndParseBothWays) {
    for (const Known& k : knownMoments) {
        EXPECT_EQ(formatMoment(Moment{k.seconds}), k.text);
        const auto parsed = parseMoment(k.text);
        // ASSERT leaves the test here, since the next line must not read an empty optional.
        ASSERT_TRUE(parsed.has_value()) << k.text;
        EXPECT_EQ(parsed->seconds, k.seconds) << k.text;
    }
}

TEST(Calendar, AgreesWithTheCLibraryAcrossCenturies) {
    // Steps of a day plus 7 s and 1 min walk through every date and many
    // times of day between 1601 and 2399.
    const std::int64_t from = -11644473600, to = 13569465600, step = 86400 + 67;
    for (std::int64_t s = from; s < to; s += step) {
        const std::time_t t = static_cast<std::time_t>(s);
        std::tm tm{};
        // gmtime_r works in UTC, so the machine's time zone has no influence. ASSERT ends the
        // sweep at its first mismatch instead of reporting up to about 290,000 of them.
        ASSERT_NE(::gmtime_r(&t, &tm), nullptr);
        char expected[96];
        std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                      tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        ASSERT_EQ(formatMoment(Moment{s}), expected) << s;
        const auto back = parseMoment(expected);
        ASSERT_TRUE(back.has_value()) << expected;
        ASSERT_EQ(back->seconds, s) << expected;
    }
}

TEST(Calendar, FormIsTheSameUnderEveryInstalledLocale) {
    const Moment m{1709251199};
    for (const std::string& name : installedLocales()) {
        SCOPED_TRACE(name);
        // Null means the C library lacks this locale, so the name is skipped, not failed.
        if (std::setlocale(LC_ALL, name.c_str()) == nullptr) continue;
        try {
            // The C++ global locale matters separately because new streams adopt it; one with
            // digit grouping could write the year as 2,024.
            std::locale::global(std::locale(name));
        } catch (const std::runtime_error&) {
            // The C library knows it but the C++ library does not; setlocale alone still counts.
        }
        EXPECT_EQ(formatMoment(m), "2024-02-29 23:59:59");
        EXPECT_EQ(parseMoment("2024-02-29 23:59:59"), std::optional<Moment>(m));
    }
    // Both settings outlive this test, so later ones would otherwise inherit the last locale
    // tried.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
}

TEST(Calendar, RejectsAnythingButTheExactForm) {
    // Several rows, such as +024-01-01 00:00:00, have the correct 19 characters, so a length check
    // alone would not reject them; each position has to be checked.
    const char* rejected[] = {
        "",
        "2024-02-30 00:00:00",   // February of a leap year has 29 days
        "2023-02-29 12:00:00",   // not a leap year
        "1900-02-29 00:00:00",   // centuries are not leap years...
        "2024-04-31 00:00:00",
        "2024-13-01 00:00:00",
        "2024-00-10 00:00:00",
        "2024-01-00 00:00:00",
        "2024-01-01 24:00:00",
        "2024-01-01 23:60:00",
        "2024-01-01 23:59:60",   // no leap seconds
        "2024-01-01T00:00:00",
        "2024-01-01 00:00:00Z",
        " 2024-01-01 00:00:00",
        "2024-01-01 00:00:00 ",
        "2024-1-01 00:00:00",
        "2024-01-01 0:00:00 ",
        "2024/01/01 00:00:00",
        "+024-01-01 00:00:00",
        "-001-01-01 00:00:00",
        "2024-01-01 00:00",
        "yok",
        "01/02/2024 10:00:00 AM",
    };
    for (const char* text : rejected) EXPECT_FALSE(parseMoment(text).has_value()) << '"' << text << '"';
    // The explicit length keeps the final NUL inside the view, making 19 characters with a
    // non-digit at the end.
    EXPECT_FALSE(parseMoment(std::string_view("2024-01-01 00:00:0\0", 19)).has_value());
    // ...unless they divide by 400.
    EXPECT_TRUE(parseMoment("2000-02-29 00:00:00").has_value());
}

TEST(Calendar, SpanPartsTruncateTowardZeroAndCarryTheSign) {
    struct Case {
        std::int64_t total, days, hours, minutes, seconds;
    };
    // 90061 is 86400 + 3600 + 60 + 1. For -86399 the parts are 0, -23, -59 and -59; rounding down
    // instead would give -1 day and +1 second.
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {90061, 1, 1, 1, 1},
        {-90061, -1, -1, -1, -1},
        {-59, 0, 0, 0, -59},
        {-3600, 0, -1, 0, 0},
        {-86399, 0, -23, -59, -59},
        {599, 0, 0, 9, 59},
    };
    for (const Case& c : cases) {
        const sh::Span span = Moment{1000000 + c.total} - Moment{1000000};
        EXPECT_EQ(span.totalSeconds, c.total);
        EXPECT_EQ(span.days(), c.days) << c.total;
        EXPECT_EQ(span.hours(), c.hours) << c.total;
        EXPECT_EQ(span.minutes(), c.minutes) << c.total;
        EXPECT_EQ(span.seconds(), c.seconds) << c.total;
    }
    EXPECT_EQ(sh::addMinutes(Moment{0}, 10), Moment{600});
    EXPECT_EQ(sh::addMinutes(Moment{0}, -10), Moment{-600});
}

TEST(Calendar, EngineCalendarReadsItsClock) {
    sh::engine::ManualClock clock(Moment{1709251199});
    // The calendar sees later changes to the clock, so the clock is declared first and outlives
    // it.
    sh::engine::EngineCalendar calendar(clock.source());
    EXPECT_EQ(calendar.now(), Moment{1709251199});
    clock.advance(1);
    EXPECT_EQ(calendar.format(calendar.now()), "2024-03-01 00:00:00");
    clock.set(Moment{-1});
    EXPECT_EQ(calendar.parse(calendar.format(calendar.now())), std::optional<Moment>(Moment{-1}));

    const std::time_t before = std::time(nullptr);
    const Moment now = sh::engine::EngineCalendar().now();
    const std::time_t after = std::time(nullptr);
    // time() may read a coarser clock that lags the precise one by a tick, so
    // either side of a second's turn allows a second's slack.
    EXPECT_GE(now.seconds, before - 1);
    EXPECT_LE(now.seconds, after + 1);
}

TEST(Calendar, AManualClockKeepsFractionsButReadsWholeSeconds) {
    // The second argument is the starting fraction of a second: 0.7 + 0.2 stays below one, so the
    // reading remains 100.
    sh::engine::ManualClock clock(Moment{100}, 0.7);
    EXPECT_EQ(clock.now(), Moment{100});
    clock.run(0.2);
    EXPECT_EQ(clock.now(), Moment{100});
    clock.run(0.1);
    EXPECT_EQ(clock.now(), Moment{101});  // 0.7 + 0.2 + 0.1 is a whole second, float sums or not
    // Sixty float steps of 1/60 may add up to slightly off 1, yet must count as a full second.
    for (int i = 0; i < 60; ++i) clock.run(1.f / 60);
    EXPECT_EQ(clock.now(), Moment{102});
    clock.run(2.5);
    EXPECT_EQ(clock.now(), Moment{104});
    // 2.5 s on top of 102 gives 104 and a half; the tolerance absorbs what rounding the earlier
    // steps left behind.
    EXPECT_NEAR(clock.fraction(), 0.5, 1e-4);
    clock.run(-3);  // time never runs back
    EXPECT_EQ(clock.now(), Moment{104});
    clock.set(Moment{7});
    EXPECT_EQ(clock.fraction(), 0);
}
