#pragma once
// UTC moments as text, and the calendars the engine hands to game code.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace sh::engine {

/// "YYYY-MM-DD HH:MM:SS" in UTC, proleptic Gregorian. Independent of the
/// process locale, so a text written on one device reads back on any other.
/// Years outside 0000-9999 come out longer (and with a sign when negative);
/// parseMoment does not accept those.
std::string formatMoment(sh::Moment m);

/// Exactly the form above with years 0000-9999 and valid fields (no leap
/// second, no surrounding space); anything else gives nullopt.
std::optional<sh::Moment> parseMoment(std::string_view text);

/// A clock that moves only when told; for tests and scenarios. It keeps
/// fractions of a second, but reads like the device clock: whole seconds,
/// rounded down.
class ManualClock {
public:
    explicit ManualClock(sh::Moment start = {}, double fraction = 0) : now_(start) { run(fraction); }
    sh::Moment now() const { return now_; }
    /// The part of the current second that has passed, 0 to 1.
    double fraction() const { return fraction_; }
    void set(sh::Moment m) {
        now_ = m;
        fraction_ = 0;
    }
    void advance(std::int64_t seconds) { now_.seconds += seconds; }
    /// Moves on by a span that may hold fractions of a second, such as a frame.
    void run(double seconds);
    /// A clock function reading this clock; it must outlive its users.
    std::function<sh::Moment()> source() const {
        return [this] { return now_; };
    }

private:
    sh::Moment now_;
    double fraction_ = 0;
};

class EngineCalendar final : public sh::Calendar {
public:
    using Clock = std::function<sh::Moment()>;
    explicit EngineCalendar(Clock clock = &EngineCalendar::systemNow);

    sh::Moment now() const override;
    std::string format(sh::Moment m) const override;
    std::optional<sh::Moment> parse(std::string_view text) const override;

    /// The system's UTC clock, whole seconds (rounded down).
    static sh::Moment systemNow();

private:
    Clock clock_;
};

}  // namespace sh::engine
