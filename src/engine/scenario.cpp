/*
 * Plays a JSON scenario against a headless game and reports results as JSON lines on `out` and
 * problems as text on `err`. The text is parsed and its numbers checked first; then setUp turns
 * the top-level keys into host options, builds a Host over a temporary preference store and loads
 * the first scene. After that the steps run in order on that one host. Input steps merely queue
 * events, which oneFrame hands over when a later step runs frames, while read, expect and until
 * look at the game through slash-separated paths. A path that names nothing counts as a failed
 * expectation when it is compared, but ends the run when a step must act on it. The result is 0
 * when everything matched, 1 when some expectation failed and 2 when the scenario could not be
 * carried out.
 */
#include "scenario.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>

#include "fields.h"
#include "host.h"
#include "json_limits.h"
#include "load_error.h"
#include "platform/registry.h"
#include "animator.h"
#include "ui.h"

namespace sh::engine {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

/// A malformed scenario: exits 2 naming the step.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Numbers the runner cannot use safely, refused before anything runs: a
/// fraction beyond an int is undefined when read as one, and a frame count in
/// the millions runs for hours.
constexpr double kLargestFraction = 2147483647.0;
// Bounds both "run" and the "max_frames" of an until step. The message in checkNumbers spells the
// number out, so the two must change together.
constexpr std::int64_t kMostFrames = 1000000;
// With the default frame of 1/60 second this comes to 600000 frames, below the frame limit above,
// but a shorter "frame" gives more.
constexpr double kMostSeconds = 10000;

// Walks the whole document and builds a readable place name on the way down. For {"steps":
// [{"run": -1}]} the root has an empty name, the list is called "steps", its first element becomes
// "step 0", and the error starts with: step 0 "run".
void checkNumbers(const json& v, const std::string& where) {
    // Written as a negated comparison so that NaN is refused too, since comparing with NaN is
    // false. Whole numbers do not pass through this test; the frame counts have their own below.
    if (v.is_number_float() && !(std::fabs(v.get<double>()) <= kLargestFraction))
        throw Malformed(where + ": the number " + v.dump() + " is too large");
    // Elements of the scenario's step list are named "step 0", "step 1" and so on, matching the
    // index that go prints; elements of other arrays get a bracketed index after the array's own
    // name.
    if (v.is_array())
        for (std::size_t i = 0; i < v.size(); ++i)
            checkNumbers(v[i], where == "steps" ? "step " + std::to_string(i) : where + "[" + std::to_string(i) + "]");
    if (!v.is_object()) return;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string at = where + (where.empty() ? "" : " ") + "\"" + it.key() + "\"";
        // An empty place name marks the document root, so a nested key that happens to be called
        // "steps" is treated as an ordinary value.
        if (where.empty() && it.key() == "steps") {
            checkNumbers(*it, "steps");
            continue;
        }
        // These keys are checked wherever they occur in the document, at the top level as well as
        // in a step. A text or boolean passes here and fails in the step that reads it, which can
        // then name itself.
        if ((it.key() == "run" || it.key() == "max_frames") && it->is_number()) {  // other kinds: the step says
            // The JSON library stores a non-negative whole number as unsigned, so it is also
            // compared as unsigned; a value such as 18446744073709551615 cannot get by through its
            // signed reading. A fraction such as 1.5 is refused, and so is 60.0, which is stored
            // as a float.
            if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > kMostFrames ||
                (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(kMostFrames)))
                throw Malformed(at + ": a frame count is a whole number from 0 to 1000000");
        } else if (it.key() == "run_seconds" && it->is_number() && !(std::fabs(it->get<double>()) <= kMostSeconds)) {
            throw Malformed(at + ": at most 10000 seconds");
        }
        checkNumbers(*it, at);
    }
}
/// A path that names nothing in the running scene (a failed expectation, not a malformed file).
struct Missing : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Keeps empty parts: "a//b" gives "a", "" and "b", and an empty path gives one empty part. The
// result therefore has at least one element, which lets read and write take parts[0] without
// asking.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '/') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

json vec3(Vec3 v) { return json::array({v.x, v.y, v.z}); }

// With two numbers the z comes from `fallback`. Setting a position to [1, 2] on an object at z 5
// passes its present position here and so gives (1, 2, 5). Callers that want a plain point leave
// the fallback at zero and ignore z.
Vec3 toVec3(const json& v, Vec3 fallback = {}) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3) throw Malformed("expected [x, y] or [x, y, z]");
    return {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : fallback.z};
}

/// "YYYY-MM-DD HH:MM:SS", optionally with a fraction of a second (".7", ".700").
std::optional<std::pair<Moment, double>> parseClock(const std::string& text) {
    // Without a dot this is npos, and substr(0, npos) is the whole text, so both forms take the
    // same way through parseMoment.
    const std::size_t dot = text.find('.');
    auto whole = parseMoment(std::string_view(text).substr(0, dot));
    if (!whole) return std::nullopt;
    double fraction = 0;
    if (dot != std::string::npos) {
        const std::string digits = text.substr(dot + 1);
        // A dot must be followed by one to nine digits and nothing else. The check also keeps stod
        // below from seeing a sign, an exponent or an empty text.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        // The digits are read as a decimal fraction, not as a count of milliseconds: ".7" and
        // ".700" both give 0.7, and ".07" gives 0.07.
        fraction = std::stod("0." + digits);
    }
    return std::make_pair(*whole, fraction);
}

// Comparing a JSON value that is not a text with these words is simply false, so a number or null
// ends in the same message as a misspelled word. Used both for the top-level key and for the step
// of that name.
HostOptions::ClockRuns clockRuns(const json& v) {
    if (v == "still") return HostOptions::ClockRuns::Still;
    if (v == "wall") return HostOptions::ClockRuns::Wall;
    if (v == "game") return HostOptions::ClockRuns::Game;
    throw Malformed("\"clock_runs\" is \"still\", \"wall\" or \"game\"");
}

// The words are the same as those queueTouches accepts, so a touch read back can be compared with
// the phase a scenario wrote.
const char* phaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    return "";
}

/// `exact`: objects must hold the same keys, not only the expected ones.
bool matches(const json& expected, const json& actual, double tol, bool exact = false) {
    // Whole numbers and fractions compare with each other here, so an expected 3 matches an actual
    // 3.00005 at the default tolerance of 0.0001. The tolerance reaches numbers nested in arrays
    // and objects too.
    if (expected.is_number() && actual.is_number())
        return std::fabs(expected.get<double>() - actual.get<double>()) <= tol;
    // Arrays must agree in length and order even when `exact` is false; the leniency about extra
    // content is for objects.
    if (expected.is_array() && actual.is_array()) {
        if (expected.size() != actual.size()) return false;
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (!matches(expected[i], actual[i], tol, exact)) return false;
        return true;
    }
    if (expected.is_object() && actual.is_object()) {
        // Only the keys the scenario names are compared, unless it asks for exactly those.
        if (exact && expected.size() != actual.size()) return false;
        // A key the actual object lacks is a mismatch, even when the expected value is null. With
        // `exact` the sizes are already known to be equal, so finding each expected key rules out
        // extra ones.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (!actual.contains(it.key()) || !matches(*it, actual[it.key()], tol, exact)) return false;
        return true;
    }
    // Reached for texts, booleans, null and values of different kinds. Null equals null, which is
    // how a scenario expects an absent preference or a root object's parent; true does not equal
    // 1.
    return expected == actual;
}

// One run of one scenario, holding the host, the queued input and the counters that the steps
// share. It keeps references to the two streams, so they must outlive it. Built for a single call
// of go.
class Run {
public:
    Run(const fs::path& file, std::ostream& out, std::ostream& err, ScenarioOptions opt)
        : file_(file), out_(out), err_(err), opt_(opt) {}

    void advanceClock(const json& v) {
        // The calendar works on years 0000 to 9999; beyond them its sums overflow.
        static const std::int64_t first = parseMoment("0000-01-01 00:00:00")->seconds;
        // Both limits are parsed once, on the first use, and are valid dates, so the optional
        // results are read without a check.
        static const std::int64_t last = parseMoment("9999-12-31 23:59:59")->seconds;
        // A fraction of a second is refused, not rounded. An unsigned value above INT64_MAX is
        // refused before it is read as signed, where it would turn negative and move the clock
        // back.
        if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
            throw Malformed("\"clock_advance\" takes whole seconds");
        std::int64_t to = 0;
        // The overflow test has to come first, because `to` holds a wrapped sum when the addition
        // overflows. The sum serves just for this range check; the clock is then moved by the
        // difference itself, which may be negative.
        if (__builtin_add_overflow(host_->clock()->now().seconds, v.get<std::int64_t>(), &to) || to < first || to > last)
            throw Malformed("\"clock_advance\" would move the clock outside the years 0000 to 9999");
        host_->clock()->advance(v.get<std::int64_t>());
    }

    /// The scenario file's JSON, or false with the problem written to err_.
    bool readScenario(json& doc) {
        std::string text, error;
        bool missing = false;
        // On failure the reason in `error` is added to the message unless the file is simply
        // missing.
        if (!readRegularFile(file_.string(), text, error, missing)) {
            err_ << file_.string() << ": cannot open the scenario" << (missing ? "" : " (" + error + ")") << "\n";
            return false;
        }
        // Nesting is looked at in the raw text before parsing, since checkNumbers and matches
        // recurse once per level of the document. A problem found here skips the parse and becomes
        // the message.
        std::string problem = nestingProblem(text);
        if (problem.empty()) {
            try {
                doc = json::parse(text);
            } catch (const json::exception& e) {  // out_of_range too: a number beyond double
                problem = e.what();
            }
        }
        if (!problem.empty()) {
            err_ << file_.string() << ": not valid JSON: " << problem << "\n";
            return false;
        }
        // Done before any host exists, so a bad number in the last step is reported without
        // running the first one.
        try {
            checkNumbers(doc, "");
        } catch (const Malformed& e) {
            err_ << file_.string() << ": " << e.what() << "\n";
            return false;
        }
        return true;
    }

    // Runs the whole scenario and gives the exit status. A failed expectation is counted and the
    // run goes on; an exception ends it with 2. Each way out after setUp has begun calls cleanUp,
    // because setUp may have made the host or the folder before it threw.
    int go() {
        json doc;
        if (!readScenario(doc)) return 2;
        // Started after the file is read and parsed, so the measured time covers building the host
        // and loading the scene as well as the steps.
        const auto wallStart = std::chrono::steady_clock::now();
        try {
            setUp(doc);
            // The value call returns a copy, which this const reference keeps alive for the rest
            // of the block. Without "steps" the list is empty and the scenario just checks that
            // its scene loads.
            const json& steps = doc.value("steps", json::array());
            if (!steps.is_array()) throw Malformed("\"steps\" must be an array");
            for (std::size_t i = 0; i < steps.size(); ++i) {
                // Kept as a member because expect and until print it with a mismatch.
                stepIndex_ = int(i);
                try {
                    // Errors of a step are caught inside the loop, where the index and the step's
                    // JSON are at hand for the message. The handlers further down thus serve setUp
                    // and the check that "steps" is an array.
                    step(steps[i]);
                } catch (const std::exception& e) {
                    // Malformed, a value of the wrong type, content that does not load, a
                    // path part that is no number: all name the step.
                    err_ << file_.string() << ": step " << i << " " << steps[i].dump() << ": " << e.what() << "\n";
                    cleanUp();
                    return 2;
                }
            }
        } catch (const Malformed& e) {
            // The handlers go from the special types to std::exception, which would otherwise take
            // them all. The last one catches, for instance, the JSON library's error for a
            // "language" that is not a text.
            err_ << file_.string() << ": " << e.what() << "\n";
            cleanUp();
            return 2;
        } catch (const LoadError& e) {
            err_ << e.what() << "\n";
            cleanUp();
            return 2;
        } catch (const std::exception& e) {
            err_ << file_.string() << ": " << e.what() << "\n";
            cleanUp();
            return 2;
        }
        // Statistics come after the last step, so a run that ended with 2 prints none, while one
        // with failed expectations still does.
        if (opt_.stats) {
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            rusage ru{};
            // This is the peak for the whole process, so scenarios run earlier in the same process
            // count towards it.
            getrusage(RUSAGE_SELF, &ru);
            json s = {{"frames", framesRun_},
                      {"simulated_seconds", simulated_},
                      {"wall_seconds", wall},
                      {"simulated_per_wall", wall > 0 ? simulated_ / wall : 0.0},
                      {"peak_memory_kb", ru.ru_maxrss}};
            out_ << json{{"stats", s}}.dump() << "\n";
        }
        cleanUp();
        return failures_ ? 1 : 0;
    }

private:
    // Works in a fixed order: keys and options first, because the Host takes the options when it
    // is built; then the folder, the host and the preferences; the scene last, so that its
    // behaviours find the preferences already stored when they start.
    void setUp(const json& doc) {
        if (!doc.is_object()) throw Malformed("a scenario is a JSON object");
        // An unknown key is an error because a misspelled one would otherwise leave its default in
        // place unnoticed. A new top-level key must be added to this list as well as read below.
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            static const char* known[] = {"scene", "build_list", "screen", "frame", "language", "network", "clock", "clock_runs", "physics_step", "prefs", "ads", "steps", "comment"};
            bool ok = false;
            for (auto* k : known) ok |= it.key() == k;
            if (!ok) throw Malformed("unknown key '" + it.key() + "'");
        }
        HostOptions o;
        o.echoLog = opt_.echoLog;
        o.runtime.declineUnheardTriggers = !opt_.hearAllTriggers;
        if (doc.contains("screen")) {
            auto s = toVec3(doc["screen"]);
            o.runtime.screen = {s.x, s.y};
        }
        frame_ = doc.value("frame", 1.0 / 60.0);
        // The negated form refuses NaN too. Zero must be refused because the run_seconds step
        // divides by this value.
        if (!(frame_ > 0)) throw Malformed("\"frame\" must be a positive number of seconds");
        o.language = doc.value("language", std::string("English"));
        o.network = doc.value("network", true);
        // A fixed default date keeps runs repeatable whatever the day on which they are made.
        const std::string clock = doc.value("clock", std::string("2026-01-01 12:00:00"));
        auto start = parseClock(clock);
        if (!start) throw Malformed("\"clock\" must read \"YYYY-MM-DD HH:MM:SS\" or \"YYYY-MM-DD HH:MM:SS.fff\", got \"" + clock + "\"");
        o.manualClock = start->first;
        o.manualClockFraction = start->second;
        if (doc.contains("clock_runs")) o.clockRuns = clockRuns(doc["clock_runs"]);
        if (doc.contains("physics_step")) {
            const json& st = doc["physics_step"];
            // The kind is tested first, since get on a text would throw a less helpful error. The
            // upper limit is the most scaled time the runtime takes in one frame, 0.3333333
            // seconds by default.
            if (!st.is_number() || !(st.get<double>() > 0) || st.get<double>() > o.runtime.maxStepTime)
                throw Malformed("\"physics_step\" must be seconds above 0, at most " + std::to_string(o.runtime.maxStepTime));
            o.runtime.fixedStep = st.get<float>();
        }
        if (doc.contains("ads")) o.ads = adSettings(doc["ads"]);
        if (doc.contains("build_list")) {
            // The build list that scene indices load from, found like "scene".
            if (!doc["build_list"].is_string()) throw Malformed("\"build_list\" must be a build list file");
            fs::path p = doc["build_list"].get<std::string>();
            // The path as written is tried first and the scenario's own folder second. When
            // neither exists the path stays as written, so the error from loading shows what the
            // scenario said.
            if (!fs::exists(p) && fs::exists(file_.parent_path() / p)) p = file_.parent_path() / p;
            o.runtime.buildList = p;
        }

        // A fresh store in a temporary folder of its own.
        std::random_device rd;
        // The process number and a random number keep simultaneous runs, and several runs in one
        // process, out of each other's stores.
        tempDir_ = fs::temp_directory_path() / ("springhare-sim-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        fs::create_directories(tempDir_);
        o.prefsFile = tempDir_ / "preferences.json";
        host_ = std::make_unique<Host>(o);
        host_->ads().keepRecords(true);  // events/ads and events/ad_calls read them
        if (doc.contains("prefs")) {
            if (!doc["prefs"].is_object()) throw Malformed("\"prefs\" maps keys to integers or texts");
            // Goes through the host's own store, so the host must exist by now.
            for (auto it = doc["prefs"].begin(); it != doc["prefs"].end(); ++it) setPref(it.key(), *it);
        }
        if (!doc.contains("scene")) throw Malformed("a scenario needs a \"scene\": a build index or a scene file");
        const json& scene = doc["scene"];
        // An index is looked up in the build list; a file is loaded directly and leaves the
        // runtime's current index at -1.
        if (scene.is_number_integer()) {
            host_->runtime().loadSceneNow(scene.get<int>());
        } else if (scene.is_string()) {
            fs::path p = scene.get<std::string>();
            if (!fs::exists(p) && fs::exists(file_.parent_path() / p)) p = file_.parent_path() / p;
            host_->runtime().loadSceneFileNow(p);
        } else {
            throw Malformed("\"scene\" must be a build index or a scene file");
        }
    }

    static AdSettings adSettings(const json& a) {
        AdSettings s;
        // Turns a readiness into seconds: "ready" is 0, "none" is an empty optional, and a number
        // stands for itself. A negative number fails the third test and falls through to the
        // error.
        auto ready = [](const json& v) -> std::optional<float> {
            if (v == "ready") return 0.f;
            if (v == "none") return std::nullopt;
            if (v.is_number() && v.get<float>() >= 0) return v.get<float>();
            throw Malformed("advert readiness is \"ready\", \"none\" or seconds");
        };
        // Settings that are not mentioned keep the defaults of AdSettings.
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (it.key() == "interstitial") s.interstitialReadyAfter = ready(*it);
            else if (it.key() == "rewarded") s.rewardedReadyAfter = ready(*it);
            else if (it.key() == "rewarded_outcome") {
                const std::string v = it->get<std::string>();
                if (v == "complete") s.rewardedOutcome = AdSettings::Outcome::Complete;
                else if (v == "closed") s.rewardedOutcome = AdSettings::Outcome::Closed;
                else if (v == "fail") s.rewardedOutcome = AdSettings::Outcome::Fail;
                else throw Malformed("\"rewarded_outcome\" is complete, closed or fail");
            } else if (it.key() == "duration") s.duration = it->get<float>();
            else throw Malformed("unknown advert setting '" + it.key() + "'");
        }
        return s;
    }

    // Shared by the top-level "prefs" and by setting prefs/KEY in a step. The kind of the JSON
    // value picks the store's kind: 5 is stored as an integer and "5" as a text, while true, 1.5
    // and null are refused.
    void setPref(const std::string& key, const json& v) {
        if (v.is_number_integer()) host_->prefs().setInt(key, v.get<int>());
        else if (v.is_string()) host_->prefs().setString(key, v.get<std::string>());
        else throw Malformed("preference '" + key + "' must be an integer or a text");
    }

    // The host goes first, so that nothing of it is still using the preference file when the
    // folder is removed. The error_code form keeps a failed removal from throwing, and an empty
    // path means setUp stopped before it made the folder.
    void cleanUp() {
        host_.reset();
        std::error_code ec;
        if (!tempDir_.empty()) fs::remove_all(tempDir_, ec);
    }

    // Valid between setUp's creation of the host and cleanUp.
    Runtime& rt() { return host_->runtime(); }

    // ---- input queued for coming frames ----

    struct Pending {
        // Entries are written as positional lists in the steps below, so the order of these
        // members matters; `id` has a default and may be left off the end.
        int frame;  // 0: the next frame that runs
        enum { Down, Up, Move, KeyDown, KeyUp, Cancel } kind;
        std::string widget;  // centre of this widget, or
        Vec2 at;             // this point
        std::string key;
        int id = 0;          // the touch; 0 is the primary pointer
    };

    // Works from the widget's present rectangle and the present screen size. A name that finds no
    // object throws Missing, whereas an object that is no widget is Malformed.
    Vec2 widgetCentre(const std::string& name) {
        ObjectImpl* o = object(name);
        if (!o->widget_) throw Malformed("object '" + name + "' is not a widget");
        return widgetRect(*o, rt().config().screen).centre();
    }

    void runFrames(int n) {
        for (int i = 0; i < n; ++i) oneFrame();
    }

    // Hands over the input that is due, runs one frame, then calls the host's hook, which
    // therefore sees the state after the frame. The run and until steps both advance the game
    // through here.
    void oneFrame() {
        auto& in = rt().inputState();
        for (auto& p : pending_) {
            if (p.frame != 0) continue;
            // The centre is worked out now and not when the step was queued, so a widget that has
            // moved is hit where it currently stands. If it has gone since, this throws and the
            // step that runs the frames is blamed.
            Vec2 at = p.widget.empty() ? p.at : widgetCentre(p.widget);
            switch (p.kind) {
                case Pending::Down: in.queue({PointerEvent::Down, p.id, at}); break;
                case Pending::Up: in.queue({PointerEvent::Up, p.id, at}); break;
                case Pending::Move: in.queue({PointerEvent::Move, p.id, at}); break;
                case Pending::Cancel: in.queue({PointerEvent::Cancel, p.id, at}); break;
                case Pending::KeyDown: in.queueKey(p.key, true); break;
                case Pending::KeyUp: in.queueKey(p.key, false); break;
            }
        }
        // Removal must come before the countdown. A tap queues a press at 0 and a release at 1:
        // the first frame sends the press, drops it and brings the release to 0, and the second
        // frame sends it. Counting down first would drop the release unsent.
        std::erase_if(pending_, [](const Pending& p) { return p.frame == 0; });
        for (auto& p : pending_) --p.frame;
        rt().frame(float(frame_));
        if (opt_.onFrame) opt_.onFrame(rt());
        ++framesRun_;
        // Adds the unscaled frame length, so the total for the statistics grows even while the
        // game's time scale is 0.
        simulated_ += frame_;
    }

    // ---- paths ----

    ObjectImpl* object(const std::string& key) {
        std::string name = key;
        int nth = 1;
        // "Coin#2" means the second object named Coin, and a bare name means the first. The name
        // is cut after the number has been read, so for "Coin#x", where stoi throws, the whole key
        // stays the name. The last # counts, so names may contain others.
        if (auto hash = key.rfind('#'); hash != std::string::npos) {
            try {
                nth = std::stoi(key.substr(hash + 1));
                name = key.substr(0, hash);
            } catch (...) {
            }
        }
        ObjectImpl* o = rt().findObject(name, nth);
        if (!o) throw Missing("no object named '" + key + "'");
        return o;
    }

    // Finds the first behaviour of exactly this class on the object and hands its class
    // description back through `info`. A class the registry does not know is a mistake in the
    // scenario; a known class the object lacks is Missing, which an expectation may report as a
    // mismatch.
    Behaviour* behaviourOf(ObjectImpl* o, const std::string& cls, const ClassInfo*& info) {
        info = ClassRegistry::instance().find(cls);
        if (!info) throw Malformed("unknown behaviour class '" + cls + "'");
        for (auto& s : o->behaviours_)
            if (ClassRegistry::instance().of(*s.b) == info) return s.b.get();
        throw Missing("object '" + o->name_ + "' has no " + cls);
    }

    // Builds the list in full and then applies what follows the kind: events/sounds gives the
    // entries and events/sounds/count their number. An unknown kind is refused before the rest of
    // the path is looked at.
    json events(const std::string& kind, const std::vector<std::string>& rest) {
        json list = json::array();
        if (kind == "sounds") {
            for (auto& s : rt().sounds())
                list.push_back({{"frame", s.frame}, {"object", s.object}, {"clip", s.clip}, {"action", s.action}});
        } else if (kind == "triggers") {
            for (auto& t : rt().triggers()) list.push_back({{"frame", t.frame}, {"object", t.object}, {"trigger", t.trigger}});
        } else if (kind == "log") {
            for (auto& l : host_->log().lines()) list.push_back({{"frame", l.frame}, {"text", l.text}});
        } else if (kind == "ads") {
            for (auto& a : host_->ads().records())
                list.push_back({{"frame", a.frame}, {"kind", a.kind}, {"what", a.what}, {"code", a.code}, {"error", a.error}});
        } else if (kind == "ad_calls") {
            for (auto& c : host_->ads().calls())
                list.push_back({{"frame", c.frame}, {"call", c.call}, {"kind", c.kind}, {"outcome", c.outcome}});
        } else if (kind == "scenes") {
            for (auto& s : rt().sceneEvents()) list.push_back({{"frame", s.frame}, {"index", s.index}});
        } else {
            throw Malformed("unknown event list '" + kind + "'");
        }
        if (rest.empty()) return list;
        if (rest.size() == 1 && rest[0] == "count") return list.size();
        throw Malformed("events/" + kind + " is followed only by /count");
    }

    // Answers one path without changing the game. Fixed heads such as prefs and time are tried
    // before object names, so they win over an object with the same name for the path shapes
    // listed here. Missing is thrown for what the scene lacks, Malformed for a path that makes no
    // sense.
    json read(const std::string& path) {
        auto parts = split(path);
        const std::string& head = parts[0];
        if (head == "prefs" && parts.size() == 1) return wholeStore();
        if (head == "input" && parts.size() == 2 && parts[1] == "touches") return touches();
        if (head == "prefs" && parts.size() == 2) {
            auto& p = host_->prefs();
            // Integers are looked up before texts. An absent key reads as null and not as Missing,
            // so a scenario can expect null for a preference that was never set or was removed.
            const json snap = p.snapshot();
            if (snap.contains("ints") && snap["ints"].contains(parts[1])) return snap["ints"][parts[1]];
            if (snap.contains("texts") && snap["texts"].contains(parts[1])) return snap["texts"][parts[1]];
            return nullptr;
        }
        if (head == "time" && parts.size() == 2) {
            if (parts[1] == "scale") return rt().timeScale();
            if (parts[1] == "game") return rt().gameTime();
            if (parts[1] == "frame") return rt().frameCount();
            if (parts[1] == "unscaled") return rt().unscaledTime();
            if (parts[1] == "clock") return formatMoment(host_->clock()->now());
            throw Malformed("time/ is followed by scale, game, frame, unscaled or clock");
        }
        if (head == "scene" && parts.size() == 2 && parts[1] == "index") return rt().currentIndex();
        if (head == "physics" && parts.size() == 4 && parts[1] == "touch")
            return rt().layersCollide(std::stoi(parts[2]), std::stoi(parts[3]));
        if (head == "events" && parts.size() >= 2)
            return events(parts[1], std::vector<std::string>(parts.begin() + 2, parts.end()));
        if (head == "app" && parts.size() == 2 && parts[1] == "quit") return host_->app().quitRequested();
        // Must come before the general lookup below, which throws for an unknown object; here that
        // case is the answer false. An object that is still found is asked itself.
        if (parts.size() == 2 && parts[1] == "exists") {
            try {
                return object(head)->exists();
            } catch (const Missing&) {
                return false;
            }
        }
        if (parts.size() < 2) throw Malformed("a path is OBJECT/WHAT, got '" + path + "'");
        ObjectImpl* o = object(head);
        const std::string& what = parts[1];
        // A word that matches nothing in this block falls through to the final error, except
        // "animator", which gets its own message about the path's form.
        if (parts.size() == 2) {
            if (what == "position") return vec3(o->position());
            if (what == "localPosition") return vec3(o->localPosition());
            if (what == "scale") return vec3(o->localScale());
            if (what == "rotation") return o->rotation();
            if (what == "velocity") {
                if (!o->body()) throw Missing("object '" + head + "' has no body");
                auto v = o->body()->velocity();
                return json::array({v.x, v.y});
            }
            if (what == "gravityScale") {
                if (!o->body()) throw Missing("object '" + head + "' has no body");
                return o->body()->gravityScale();
            }
            if (what == "layer") return o->layer();
            if (what == "active") return o->activeSelf();
            if (what == "activeInHierarchy") return o->activeInHierarchy();
            if (what == "tag") return o->tag();
            if (what == "parent") return o->parent() ? json(o->parent()->name()) : json(nullptr);
            if (what == "text") {
                if (!o->text()) throw Missing("object '" + head + "' has no text widget");
                return o->text()->text();
            }
            if (what == "interactable") {
                if (!o->button()) throw Missing("object '" + head + "' has no button");
                return o->button()->interactable();
            }
            if (what == "sprite") {
                // An interface image comes first. Otherwise an animator's current sprite goes
                // before the object's own sprite field, which the animation need not have updated.
                if (o->image()) return o->image()->sprite();
                if (o->animator_) return std::string(o->animator_->impl().currentSprite());  // what the screen shows
                if (o->sprite_) return o->sprite_->sprite;
                throw Missing("object '" + head + "' has no sprite");
            }
        }
        if (what == "animator") {
            if (!o->animator_) throw Missing("object '" + head + "' has no animator");
            // The four-part trigger count is taken before the length check, which would refuse it.
            // The word "state" is reserved, so a parameter of that name cannot be read this way.
            if (parts.size() == 4 && parts[3] == "count") return triggerCount(*o, parts[2]);
            if (parts.size() != 3) throw Malformed("animator paths are OBJECT/animator/PARAMETER, /TRIGGER/count or /state");
            if (parts[2] == "state") return std::string(o->animator_->state());
            auto v = o->animator_->impl().parameter(parts[2]);
            if (!v) throw Missing("the animator of '" + head + "' has no parameter '" + parts[2] + "'");
            return *v;
        }
        // What is left with three parts is OBJECT/CLASS/FIELD, answered through the class
        // registry. "animator" was handled above and never reaches this.
        if (parts.size() == 3) {
            const ClassInfo* info = nullptr;
            Behaviour* b = behaviourOf(o, what, info);
            const FieldInfo* f = info->field(parts[2]);
            if (!f) throw Malformed(what + " has no field '" + parts[2] + "'");
            return fieldToJson(f->get(*b));
        }
        throw Malformed("unknown path '" + path + "'");
    }

    // The counterpart of read for the paths that can be set; anything else ends in the error at
    // the bottom. For physics/touch/A/B the value says whether the layers touch, so it is inverted
    // for the runtime's call, which takes whether to ignore them.
    void write(const std::string& path, const json& v) {
        auto parts = split(path);
        if (parts[0] == "prefs" && parts.size() == 2) return setPref(parts[1], v);
        if (parts[0] == "time" && parts.size() == 2 && parts[1] == "scale") return rt().setTimeScale(v.get<float>());
        // Stands in for the layer switches of behaviours a fixture leaves out.
        if (parts[0] == "physics" && parts.size() == 4 && parts[1] == "touch")
            return rt().ignoreLayerCollision(std::stoi(parts[2]), std::stoi(parts[3]), !v.get<bool>());
        if (parts.size() < 2) throw Malformed("a path is OBJECT/WHAT, got '" + path + "'");
        ObjectImpl* o = object(parts[0]);
        const std::string& what = parts[1];
        if (parts.size() == 2) {
            // The present vector is passed as fallback, so two numbers change x and y and leave z
            // alone. The same holds for the local position and the scale.
            if (what == "position") return o->setPosition(toVec3(v, o->position()));
            if (what == "localPosition") return o->setLocalPosition(toVec3(v, o->localPosition()));
            if (what == "scale") return o->setLocalScale(toVec3(v, o->localScale()));
            if (what == "rotation") return o->setRotation(v.get<float>());
            if (what == "layer") return o->setLayer(v.get<int>());
            if (what == "active") return o->setActive(v.get<bool>());
            // The component is part of the condition: without a body the path falls through to the
            // "cannot set" error. The gravity scale, text and interactable lines work alike.
            if (what == "velocity" && o->body()) {
                auto p = toVec3(v);
                return o->body()->setVelocity({p.x, p.y});
            }
            if (what == "gravityScale" && o->body()) return o->body()->setGravityScale(v.get<float>());
            if (what == "text" && o->text()) return o->text()->setText(v.get<std::string>());
            if (what == "interactable" && o->button()) return o->button()->setInteractable(v.get<bool>());
        }
        if (what == "animator" && parts.size() == 3 && o->animator_) return o->animator_->setBool(parts[2], v.get<bool>());
        if (parts.size() == 3) {
            const ClassInfo* info = nullptr;
            Behaviour* b = behaviourOf(o, what, info);
            const FieldInfo* f = info->field(parts[2]);
            if (!f) throw Malformed(what + " has no field '" + parts[2] + "'");
            try {
                // The callback resolves an object reference inside the value by name, with the
                // same #N form as in paths. An object that is not found throws Missing, which is a
                // runtime_error and so becomes Malformed with the path in front.
                f->set(*b, fieldFromJson(v, f->type, [&](const json& r) -> ObjectImpl* {
                           if (r.is_object() && r.contains("ref")) return object(r["ref"].get<std::string>());
                           throw std::runtime_error("a reference is {\"ref\": OBJECT NAME}");
                       }));
            } catch (const std::runtime_error& e) {
                throw Malformed(path + ": " + e.what());
            }
            return;
        }
        throw Malformed("cannot set '" + path + "'");
    }

    // ---- steps ----

    void step(const json& s) {
        // Verbs are tried in the order below and the first one present decides; other keys in the
        // step, such as "value" or "tolerance", are options that the verb reads for itself.
        if (!s.is_object() || s.empty()) throw Malformed("a step is an object with one verb");
        if (s.size() == 1 && s.contains("comment")) return;  // a note between steps
        if (s.contains("run")) return runFrames(s["run"].get<int>());
        if (s.contains("run_seconds")) {
            // Rounds up to whole frames, so at least the asked time passes: 0.51 seconds at 1/60
            // is 30.6 and gives 31 frames. The small subtraction keeps a quotient such as
            // 60.00000000001, which is rounding noise, from becoming 61.
            const int n = int(std::ceil(s["run_seconds"].get<double>() / frame_ - 1e-9));
            return runFrames(n);
        }
        if (s.contains("until")) return until(s);
        if (s.contains("press")) return queueWidget(s["press"], Pending::Down, 0);
        if (s.contains("release")) return queueWidget(s["release"], Pending::Up, 0);
        // Both halves are just queued, so two frames must run before the tap is complete. The
        // press goes with the next frame and the release with the one after it.
        if (s.contains("tap")) {
            queueWidget(s["tap"], Pending::Down, 0);
            return queueWidget(s["tap"], Pending::Up, 1);
        }
        if (s.contains("pointer_down")) return queuePoint(s["pointer_down"], Pending::Down);
        if (s.contains("pointer_move")) return queuePoint(s["pointer_move"], Pending::Move);
        if (s.contains("pointer_up")) return queuePoint(s["pointer_up"], Pending::Up);
        if (s.contains("touch")) return queueTouches(s["touch"]);
        if (s.contains("remove_pref")) return host_->prefs().removeKey(s["remove_pref"].get<std::string>());
        if (s.contains("clock_runs")) return host_->setClockRuns(clockRuns(s["clock_runs"]));
        // Like pointer events, a key change waits for the next frame. Widget and point stay empty
        // and are not used for keys.
        if (s.contains("key_down")) return pending_.push_back({0, Pending::KeyDown, "", {}, s["key_down"].get<std::string>()});
        if (s.contains("key_up")) return pending_.push_back({0, Pending::KeyUp, "", {}, s["key_up"].get<std::string>()});
        if (s.contains("call")) return call(s);
        if (s.contains("set")) {
            if (!s.contains("value")) throw Malformed("\"set\" needs a \"value\"");
            // The value is checked for first, so a "set" without one fails before its path is
            // looked up.
            return guarded([&] { write(s["set"].get<std::string>(), s["value"]); });
        }
        if (s.contains("clock_advance")) return advanceClock(s["clock_advance"]);
        if (s.contains("app_pause")) return rt().applicationPause(s["app_pause"].get<bool>());
        if (s.contains("load_scene")) {
            // A build index, or a scene file as for "scene".
            const json& scene = s["load_scene"];
            if (scene.is_string()) {
                fs::path p = scene.get<std::string>();
                // Resolved in the same way as the opening scene. Unlike a load asked for by game
                // code, both kinds load at once, within this step.
                if (!fs::exists(p) && fs::exists(file_.parent_path() / p)) p = file_.parent_path() / p;
                return rt().loadSceneFileNow(p);
            }
            return rt().loadSceneNow(scene.get<int>());
        }
        if (s.contains("language")) return host_->app().setLanguage(s["language"].get<std::string>());
        if (s.contains("network")) return host_->app().setNetworkReachable(s["network"].get<bool>());
        if (s.contains("ad_event")) {
            const json& e = s["ad_event"];
            if (!e.is_object() || !e.contains("kind") || !e.contains("code"))
                throw Malformed("\"ad_event\" is {\"kind\": interstitial|rewarded, \"code\": N, \"error\": TEXT}");
            // A false result is taken to mean an unknown kind. "error" is optional and defaults to
            // an empty text.
            if (!host_->ads().inject(e["kind"].get<std::string>(), e["code"].get<int>(), e.value("error", std::string())))
                throw Malformed("an advert event's kind is \"interstitial\" or \"rewarded\"");
            return;
        }
        if (s.contains("read")) return readStep(s["read"]);
        if (s.contains("expect")) return expect(s);
        // The JSON object keeps its keys sorted, so a step with several unknown keys is reported
        // by the alphabetically first one.
        throw Malformed("unknown verb '" + s.begin().key() + "'");
    }

    // For steps that act on the scene: there a name that finds nothing makes the step malformed
    // and is not something to compare. Malformed and other exceptions pass through unchanged.
    template <class F>
    void guarded(F f) {
        try {
            f();
        } catch (const Missing& e) {
            throw Malformed(e.what());
        }
    }

    void queueWidget(const json& name, decltype(Pending::Down) kind, int frame) {
        if (!name.is_string()) throw Malformed("expected a widget's object name");
        // The centre is computed and thrown away to check the name now. A wrong name is then
        // blamed on this step and not on the later one that runs the frames.
        guarded([&] { (void)widgetCentre(name.get<std::string>()); });
        pending_.push_back({frame, kind, name.get<std::string>(), {}, {}});
    }

    // Makes an event for the primary pointer, touch 0, due on the next frame. A z given in the
    // point is ignored.
    void queuePoint(const json& at, decltype(Pending::Down) kind) {
        auto p = toVec3(at);
        pending_.push_back({0, kind, "", {p.x, p.y}, {}});
    }

    /// {"id": N, "phase": P, "at": [x, y] or WIDGET}, or a list of them for one frame.
    void queueTouches(const json& t) {
        // Each touch in the list becomes an entry for the same coming frame, in list order, so
        // several fingers can act together. The checks apply to each one, and an error in a later
        // touch ends the run.
        if (t.is_array()) {
            for (const auto& one : t) queueTouches(one);
            return;
        }
        if (!t.is_object() || !t.contains("id") || !t.contains("phase"))
            throw Malformed("a touch is {\"id\": N, \"phase\": P, \"at\": [x, y] or WIDGET}");
        // The kind here is a placeholder that the phase below replaces; the id is set at once
        // because it is the last member.
        Pending p{0, Pending::Move, "", {}, {}, t["id"].get<int>()};
        const std::string phase = t["phase"].get<std::string>();
        // Returns before "at" is asked for, so a stationary touch needs no position and queues
        // nothing.
        if (phase == "stationary") return;  // a held touch that does not move reads so by itself
        if (phase == "began") p.kind = Pending::Down;
        else if (phase == "moved") p.kind = Pending::Move;
        else if (phase == "ended") p.kind = Pending::Up;
        else if (phase == "cancelled") p.kind = Pending::Cancel;
        else throw Malformed("a touch's phase is began, moved, stationary, ended or cancelled");
        if (!t.contains("at")) throw Malformed("a touch needs \"at\": [x, y] or a widget's name");
        if (t["at"].is_string()) {
            p.widget = t["at"].get<std::string>();
            guarded([&] { (void)widgetCentre(p.widget); });
        } else {
            const Vec3 at = toVec3(t["at"]);
            p.at = {at.x, at.y};
        }
        pending_.push_back(p);
    }

    // Flattens the snapshot's integers and texts into one object from key to value. Together with
    // "exact" on an expectation this checks that the store holds the named keys and no others.
    json wholeStore() {
        const json snap = host_->prefs().snapshot();
        json all = json::object();
        for (const char* kind : {"ints", "texts"})
            if (snap.contains(kind))
                for (auto it = snap[kind].begin(); it != snap[kind].end(); ++it) all[it.key()] = *it;
        return all;
    }

    json touches() {
        auto& in = rt().inputState();
        json list = json::array();
        for (int i = 0; i < in.touchCount(); ++i) {
            const Touch t = in.touch(i);
            list.push_back({{"id", t.id}, {"phase", phaseName(t.phase)}, {"position", {t.position.x, t.position.y}}});
        }
        return list;
    }

    // Asks the controller before the counter, so a misspelled trigger or a boolean parameter is
    // Missing and cannot pass as a count of 0. A real trigger that has not been fired gives 0.
    json triggerCount(ObjectImpl& o, const std::string& trigger) {
        const auto& ctl = *o.animator_->impl().controller();
        const auto i = ctl.parameterIndex(trigger);
        if (!i || ctl.parameters()[*i].type == AnimatorController::ParameterType::Bool)
            throw Missing("the animator of '" + o.name_ + "' has no trigger '" + trigger + "'");
        return o.animator_->firedCount(trigger);
    }

    void call(const json& s) {
        auto parts = split(s["call"].get<std::string>());
        if (parts.size() != 3) throw Malformed("\"call\" is OBJECT/CLASS/OPERATION");
        guarded([&] {
            ObjectImpl* o = object(parts[0]);
            const ClassInfo* info = nullptr;
            // Called for its checks and for `info`; the behaviour it returns is not needed, since
            // the runtime finds the target again by class name. The operation's name is checked
            // here as well, so a wrong one is reported before anything is called.
            behaviourOf(o, parts[1], info);
            if (!info->operation(parts[2])) throw Malformed(parts[1] + " has no operation '" + parts[2] + "'");
            rt().call(*o, parts[1], parts[2], s.value("arg", 0));
        });
    }

    // Lets a missing object or component take part in a comparison: the value becomes {"missing":
    // TEXT}, which differs from an ordinary expected value and explains itself in the output.
    // Malformed is not caught, so a senseless path still ends the run.
    json readOrError(const std::string& path) {
        try {
            return read(path);
        } catch (const Missing& e) {
            return json{{"missing", e.what()}};
        }
    }

    // Writes one line with the frame number and the values keyed by path. A path listed twice
    // appears once, and a missing one shows its explanation in place of a value.
    void readStep(const json& paths) {
        if (!paths.is_array()) throw Malformed("\"read\" takes an array of paths");
        json values = json::object();
        for (const auto& p : paths) values[p.get<std::string>()] = readOrError(p.get<std::string>());
        out_ << json{{"frame", rt().frameCount()}, {"values", values}}.dump() << "\n";
    }

    // Compares each path and prints a line for each mismatch without stopping, so one step can add
    // several to the failure count. The tolerance and "exact" apply to the whole step.
    void expect(const json& s) {
        const double tol = s.value("tolerance", 1e-4);
        const bool exact = s.value("exact", false);
        if (!s["expect"].is_object()) throw Malformed("\"expect\" maps paths to values");
        for (auto it = s["expect"].begin(); it != s["expect"].end(); ++it) {
            json actual = readOrError(it.key());
            if (!matches(*it, actual, tol, exact)) {
                ++failures_;
                out_ << json{{"step", stepIndex_}, {"frame", rt().frameCount()}, {"path", it.key()},
                             {"expected", *it}, {"actual", actual}}.dump()
                     << "\n";
            }
        }
    }

    // Runs frames until all the paths match at the same moment. The test comes before each frame,
    // so a condition that already holds costs no frame. The default of 600 frames is ten seconds
    // at 1/60.
    void until(const json& s) {
        const json& cond = s["until"];
        if (!cond.is_object() || cond.empty()) throw Malformed("\"until\" maps paths to values");
        const int max = s.value("max_frames", 600);
        const double tol = s.value("tolerance", 1e-4);
        auto met = [&] {
            for (auto it = cond.begin(); it != cond.end(); ++it)
                if (!matches(*it, readOrError(it.key()), tol)) return false;
            return true;
        };
        for (int i = 0; i < max; ++i) {
            if (met()) return;
            oneFrame();
        }
        // The loop ends right after a frame, so the state that the last frame left still has to be
        // tested. With "max_frames" 0 this is the sole test.
        if (met()) return;
        // Counts one failure however many paths disagree. The values are read again for the report
        // because the test stops at the first mismatch.
        ++failures_;
        json actual = json::object();
        for (auto it = cond.begin(); it != cond.end(); ++it) actual[it.key()] = readOrError(it.key());
        out_ << json{{"step", stepIndex_}, {"frame", rt().frameCount()}, {"until", cond}, {"max_frames", max},
                     {"actual", actual}}.dump()
             << "\n";
    }

    fs::path file_;
    std::ostream& out_;
    std::ostream& err_;
    ScenarioOptions opt_;
    // Null until setUp has made it, and again after cleanUp.
    std::unique_ptr<Host> host_;
    fs::path tempDir_;
    // Seconds per frame, unscaled. Kept as a double for the division in run_seconds and for the
    // running total; the runtime receives it as a float.
    double frame_ = 1.0 / 60.0;
    // Input waiting for its frame. Entries outlive the step that queued them, and those still here
    // when the scenario ends are never sent.
    std::vector<Pending> pending_;
    // Mismatched paths of expect steps plus until steps that ran out of frames; go just asks
    // whether it is zero.
    int failures_ = 0;
    int stepIndex_ = -1;
    long framesRun_ = 0;
    double simulated_ = 0;
};

}  // namespace

// The temporary Run lasts until go has returned, so the host and its folder belong to this call
// alone.
int runScenario(const fs::path& file, std::ostream& out, std::ostream& err, ScenarioOptions options) {
    return Run(file, out, err, options).go();
}

}  // namespace sh::engine
