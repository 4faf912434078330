/*
 * Converts between UTC seconds since 1970 and calendar text, and moves the hand-driven clock.
 * Formatting splits a moment into a day number and a rest of the day; parsing checks every field
 * before it joins them again. Two inverse functions map day numbers to dates, counting years from
 * March so that a leap day falls at the year's end. EngineCalendar passes its calls on to these
 * functions and to the clock it was given.
 */
#include "engine/calendar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace sh::engine {
namespace {

constexpr std::int64_t secondsPerDay = 86400;

// Howard Hinnant's days_from_civil / civil_from_days, with 64-bit years.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February belong to the year before. 1970-01-01 becomes year 1969 with
    // day-of-year 306, and the sum below comes to exactly 0.
    y -= m <= 2;
    // Rounds down for negative years too, since plain division rounds towards zero: year -1 gives
    // era -1 and yoe 399, so yoe stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days before the month, counted from March as 0: April gives (153 + 2) / 5 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month, day;
};

Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days so that dividing by 365 is exact. On an era's last day, 146096 - 100
    // + 4 - 1 = 145999, which gives 399 and not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    return {y, m, d};
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(std::int64_t y, unsigned m) {
    static constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table unchecked.
    return m == 2 && isLeap(y) ? 29 : lengths[m - 1];
}

void appendDigits(std::string& out, std::uint64_t value, int width) {
    char buf[24];
    int n = 0;
    // Runs at least once, so zero gives a digit. The digits come out backwards and are turned
    // round below; width only pads and never cuts.
    do {
        buf[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i) out += '0';
    while (n > 0) out += buf[--n];
}

// Reads `count` ASCII digits at `pos`; -1 if any is not a digit.
int readDigits(std::string_view text, std::size_t pos, std::size_t count) {
    int value = 0;
    // There is no bounds check: pos + count must lie within the text, which parseMoment ensures by
    // testing the length first.
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string formatMoment(sh::Moment m) {
    // Floor division, so moments before 1970 land on the right day.
    std::int64_t days = m.seconds / secondsPerDay;
    std::int64_t rest = m.seconds % secondsPerDay;
    // The remainder takes the sign of the seconds. For -1, day 0 and rest -1 become day -1 and
    // rest 86399: 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += secondsPerDay;
        --days;
    }
    const Civil c = civilFromDays(days);
    std::string out;
    out.reserve(20);
    if (c.year < 0) out += '-';
    // Negated as unsigned, which is defined even for the lowest 64-bit value.
    appendDigits(out, c.year < 0 ? 0 - static_cast<std::uint64_t>(c.year)
                                 : static_cast<std::uint64_t>(c.year), 4);
    out += '-';
    appendDigits(out, c.month, 2);
    out += '-';
    appendDigits(out, c.day, 2);
    out += ' ';
    appendDigits(out, static_cast<std::uint64_t>(rest / 3600), 2);
    out += ':';
    appendDigits(out, static_cast<std::uint64_t>(rest / 60 % 60), 2);
    out += ':';
    appendDigits(out, static_cast<std::uint64_t>(rest % 60), 2);
    return out;
}

std::optional<sh::Moment> parseMoment(std::string_view text) {
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const int year = readDigits(text, 0, 4);
    const int month = readDigits(text, 5, 2);
    const int day = readDigits(text, 8, 2);
    const int hour = readDigits(text, 11, 2);
    const int minute = readDigits(text, 14, 2);
    const int second = readDigits(text, 17, 2);
    // A field with a non-digit reads as -1 and fails here. The month must pass before daysInMonth
    // is called with it.
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    // "2024-02-29" passes, "2023-02-29" does not.
    if (static_cast<unsigned>(day) > daysInMonth(year, static_cast<unsigned>(month)))
        return std::nullopt;
    const std::int64_t days =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return sh::Moment{days * secondsPerDay + hour * 3600 + minute * 60 + second};
}

void ManualClock::run(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative spans.
    if (!(seconds > 0)) return;
    // Frame durations are floats summed many times: a second counts as passed a
    // hair before its exact end, so sixty frames of 1/60 s make one.
    constexpr double slack = 1e-6;
    fraction_ += seconds;
    const double whole = std::floor(fraction_ + slack);
    now_.seconds += static_cast<std::int64_t>(whole);
    // A second counted early leaves a small negative rest: 0.9999995 counts as 1 and leaves
    // -0.0000005, which is raised to 0.
    fraction_ = std::max(0.0, fraction_ - whole);
}

EngineCalendar::EngineCalendar(Clock clock) : clock_(std::move(clock)) {}

sh::Moment EngineCalendar::now() const { return clock_(); }

std::string EngineCalendar::format(sh::Moment m) const { return formatMoment(m); }

std::optional<sh::Moment> EngineCalendar::parse(std::string_view text) const {
    return parseMoment(text);
}

sh::Moment EngineCalendar::systemNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // floor rounds down before 1970 as well, where duration_cast would round towards zero.
    return sh::Moment{std::chrono::floor<std::chrono::seconds>(since).count()};
}

}  // namespace sh::engine
