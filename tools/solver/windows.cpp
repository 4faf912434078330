#include "windows.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "checkpoints.h"
#include "remote.h"
#include "workers.h"

namespace sh::solver {

namespace {

constexpr int kReaimSpan = 8;  // a later jump is re-aimed by up to this many frames either way
constexpr int kRestarts = 32;  // plays one probe may start, re-aims and re-timings included

/// The recorded play as the probes compare with it: where each move begins
/// (the frame the rabbit stood again) and the ground it lands on.
struct Recorded {
    std::vector<int> starts, grounds;
};

/// From the outcomes of the start and of each move played of a play of `n` moves.
Recorded recordedOf(const std::vector<Outcome>& outcomes, std::size_t n) {
    Recorded r;
    r.starts.assign(n, 0);
    r.grounds.assign(n, 0);
    for (std::size_t j = 0; j < n && j + 1 < outcomes.size(); ++j) {
        r.starts[j] = outcomes[j].frame;
        r.grounds[j] = outcomes[j + 1].at.groundId;
    }
    return r;
}

Recorded recordedOf(const LevelRef& level, const std::vector<Action>& actions, const std::filesystem::path& dir) {
    LevelRun run(level.index(), level.variant, dir, level.runList());
    return recordedOf(replay(run, actions).outcomes, actions.size());
}

/// The i-th way to play a later move j that begins at frame `start` instead of
/// the recorded one: its wait re-timed so that it lets go when the recording
/// does (the level's moving things where they were), then its recorded wait,
/// both with the recorded hold; then re-timed and re-aimed +1, -1, +2, ...
/// frames. False for a way that does not apply (try the next).
constexpr int kWays = 2 + 2 * kReaimSpan;
bool laterMove(const Action& recorded, int recordedStart, int start, int i, Action& out) {
    out = recorded;
    const int retimed = std::max(0, recorded.wait + recordedStart - start);
    if (i == 0) return out.wait = retimed, true;
    if (i == 1) return retimed != recorded.wait;  // the recorded wait, when it differs
    if (recorded.hold == 0) return false;         // a ride has no hold to re-aim
    const int h = i - 1;                          // 1, 2, ...: +1, -1, +2, ...
    out.wait = retimed;
    out.hold = recorded.hold + (h + 1) / 2 * (h % 2 ? 1 : -1);
    return out.hold >= 1 && out.hold <= kMaxHold;
}

/// Where a probe's plays start: a landing of its moves, reached by replaying
/// them on a fresh run of the level or by a copy of a process parked there.
class Starts {
public:
    virtual ~Starts() = default;
    /// Stands at landing `from` of `moves`, the moves before it played; false
    /// when one of those does not land. Move `from` is about to change, so
    /// nothing kept of the landings after it is of use any more.
    virtual bool at(int from, const std::vector<Action>& moves) = 0;
    /// Plays move j from the landing it stands at.
    virtual Outcome perform(int j, const Action& a) = 0;
    /// The run's frame count where it stands.
    virtual int frame() const = 0;
};

/// Every play from the level's start.
class Replays final : public Starts {
public:
    Replays(const LevelRef& level, const std::filesystem::path& dir) : level_(level), dir_(dir) {}
    bool at(int from, const std::vector<Action>& moves) override {
        run_.reset();  // its store's folder is free again before the next opens it
        run_.emplace(level_.index(), level_.variant, dir_, level_.runList());
        const Play before = replay(*run_, std::vector<Action>(moves.begin(), moves.begin() + from));
        return int(before.actions.size()) == from && before.outcomes.back().result == Result::Landed;
    }
    Outcome perform(int, const Action& a) override { return solver::perform(*run_, a); }
    int frame() const override { return run_->frameCount(); }

private:
    const LevelRef& level_;
    std::filesystem::path dir_;
    std::optional<LevelRun> run_;
};

/// The recorded play parked at its landings in a worker, made by one replay.
struct ParkedPlay {
    std::vector<Checkpoint> at;  // at[i]: landing i * stride
    int stride = 1;
    int reached = -1;  // the last landing with every move before it landed
    int size = 0;      // moves in the play
    Recorded rec;
};

std::unique_ptr<ParkedPlay> parkPlay(const LevelRef& level, const std::vector<Action>& actions,
                                     const std::filesystem::path& dir) {
    auto p = std::make_unique<ParkedPlay>();
    const int n = int(actions.size());
    p->size = n;
    // Half the processes a worker keeps go to the recorded play, the rest to a probe's own landings.
    p->stride = std::max(1, (n + kParkedPerWorker / 2 - 1) / (kParkedPerWorker / 2));
    Outcome o;
    Checkpoint run = Checkpoint::start(level, dir, o);
    std::vector<Outcome> outcomes{o};
    // As replay() plays it: on while each move lands.
    for (int j = 0; j < n && outcomes.back().result == Result::Landed; ++j) {
        p->reached = j;
        if (j % p->stride == 0) p->at.push_back(run.fork());
        outcomes.push_back(run.perform(j, actions[j]));
    }
    if (outcomes.back().result == Result::Landed) p->reached = n;
    p->rec = recordedOf(outcomes, std::size_t(n));
    return p;
}

/// A probe of jump k played on from parked processes: the recorded play's
/// landing before jump k, then a process parked at each landing after it
/// this probe reached, so that re-aiming a move replays nothing before it.
class Parked final : public Starts {
public:
    Parked(const ParkedPlay& play, int k) : play_(play), k_(k), byLanding_(play.size + 1) {}
    bool at(int from, const std::vector<Action>& moves) override {
        for (int j = from + 1; j <= play_.size; ++j) forget(j);
        int p = from;
        while (p > k_ && !byLanding_[p]) --p;
        if (p > k_) {
            active_ = byLanding_[p].fork();
        } else {
            if (k_ > play_.reached) return false;
            p = k_ / play_.stride * play_.stride;
            active_ = play_.at[p / play_.stride].fork();
        }
        for (int j = p; j < from; ++j)
            if (perform(j, moves[j]).result != Result::Landed) return false;
        return true;
    }
    Outcome perform(int j, const Action& a) override {
        if (j > k_ && !byLanding_[j] && parked_ + int(play_.at.size()) < kParkedPerWorker) {
            byLanding_[j] = active_.fork();
            ++parked_;
        }
        return active_.perform(j, a);
    }
    int frame() const override { return active_.frame(); }

private:
    void forget(int j) {
        if (byLanding_[j]) byLanding_[j] = Checkpoint(), --parked_;
    }
    const ParkedPlay& play_;
    int k_;
    std::vector<Checkpoint> byLanding_;  // after landing k
    int parked_ = 0;
    Checkpoint active_;
};

/// Whether the play with jump k held `hold` frames still reaches the finish,
/// each later move landing on the ground its recorded one lands on, re-timed
/// and re-aimed (the nearest first) where the recorded one no longer does.
/// `ways`, when not empty, are the ways a neighbouring hold got on with: they
/// are played first (a hold one frame off mostly needs the same corrections),
/// and on success it holds the ways that got on.
bool leadsOn(const std::vector<Action>& actions, const Recorded& rec, int k, int hold, Starts& starts,
             std::vector<int>* ways = nullptr, int* plays = nullptr) {
    const int n = int(actions.size());
    std::vector<Action> moves = actions;
    moves[k].hold = hold;
    std::vector<int> way(n, 0);  // the way (laterMove's i) each later move is played
    bool hinted = ways && int(ways->size()) == n;
    if (hinted) way = *ways;
    int from = k;                // the first move not yet shown to land where it should
    for (int restarts = 0; restarts < kRestarts; ++restarts) {
        if (plays) ++*plays;
        if (!starts.at(from, moves)) return false;
        int missed = -1;
        for (int j = from; j < n; ++j) {
            if (j > k) {
                // The ways run out here: the move before must go another way.
                while (way[j] < kWays && !laterMove(actions[j], rec.starts[j], starts.frame(), way[j], moves[j])) ++way[j];
                if (way[j] >= kWays) {
                    missed = j - 1;
                    way[j] = 0;
                    break;
                }
            }
            const Outcome o = starts.perform(j, moves[j]);
            if (o.result == Result::Finished) {
                if (ways) *ways = way;
                return true;
            }
            if (o.result != Result::Landed || o.at.groundId != rec.grounds[j] || j == n - 1) {
                missed = j;
                break;
            }
        }
        // Where the neighbour's ways no longer do, this hold's own are looked for
        // in order from there on.
        if (hinted) {
            hinted = false;
            if (missed > k && way[missed] != 0) {
                for (int j = missed; j < n; ++j) way[j] = 0;
                from = missed;
                continue;
            }
        }
        // The move that missed goes its next way; never the probed jump itself.
        while (missed > k && way[missed] + 1 >= kWays) way[missed--] = 0;
        if (missed <= k) return false;
        ++way[missed];
        for (int j = missed + 1; j < n; ++j) way[j] = 0;
        from = missed;
    }
    return false;
}

}  // namespace

bool holdLeadsOn(const LevelRef& level, const std::vector<Action>& actions, int k, int hold,
                 const std::filesystem::path& scratch) {
    Replays starts(level, scratch);
    return leadsOn(actions, recordedOf(level, actions, scratch), k, hold, starts);
}

ProbeResult probeHold(const LevelRef& level, const std::vector<Action>& actions, int k, int hold,
                      std::vector<int> hint, const std::filesystem::path& scratch) {
    // A worker measures one play-through's windows probe after probe: it is
    // played once, its recorded starts and grounds kept and, in a worker
    // process, its landings parked.
    thread_local struct {
        std::string list;
        int index = 0;
        std::vector<Action> actions;
        Recorded rec;
        std::unique_ptr<ParkedPlay> parked;
        std::filesystem::path folder;  // the parked processes' store
        int made = 0;
    } last;
    if (last.index != level.index() || last.list != level.runList().string() || last.actions != actions) {
        last.index = 0;
        last.parked.reset();  // its processes exit before their store's folder goes
        std::error_code ec;
        if (!last.folder.empty()) std::filesystem::remove_all(last.folder, ec);
        if (inWorker()) {
            last.folder = scratch / ("parked-" + std::to_string(++last.made));
            last.parked = parkPlay(level, actions, last.folder);
            last.rec = last.parked->rec;
        } else {
            last.rec = recordedOf(level, actions, scratch);
        }
        last.index = level.index(), last.list = level.runList().string(), last.actions = actions;
    }
    ProbeResult p;
    p.ways = std::move(hint);
    if (last.parked) {
        Parked starts(*last.parked, k);
        p.on = leadsOn(actions, last.rec, k, hold, starts, &p.ways, &p.plays);
    } else {
        Replays starts(level, scratch);
        p.on = leadsOn(actions, last.rec, k, hold, starts, &p.ways, &p.plays);
    }
    return p;
}

std::vector<Window> holdWindows(const LevelRef& level, const std::vector<Action>& actions, Pool& pool,
                                long long* plays) {
    const int n = int(actions.size());
    long long played = 0;
    std::vector<Window> w(n);
    for (int k = 0; k < n; ++k) w[k] = {actions[k].hold, actions[k].hold};
    // Each side of each jump's window grows a hold at a time until a hold no
    // longer gets on, every probe starting from the corrections the last hold
    // that got on needed. The sides are shared out to the workers as they free
    // up, the upper sides first (they run longest, open-ended ones to 120
    // frames). Once every side still growing has its next hold in play, a
    // worker that would wait plays a hold further on with the corrections the
    // side has now: that probe counts only if the hold before it gets on with
    // those same corrections, so the windows are what one probe after the
    // other finds.
    struct Probe {
        int hold;
        std::vector<int> hint;  // the corrections it starts from
        bool done = false, on = false;
        std::vector<int> ways;  // once on: the corrections it needed
    };
    struct Side {
        int move;
        bool low;
        int end;                 // the last hold shown to get on
        std::vector<int> ways;   // the corrections it needed
        bool done = false;
        std::vector<std::shared_ptr<Probe>> probes;  // in play or played, not yet taken in
        int next(int steps) const { return low ? end - steps : end + steps; }
    };
    std::vector<Side> sides;
    for (const bool low : {false, true})
        for (int k = 0; k < n; ++k)
            if (actions[k].hold > 0) sides.push_back({k, low, actions[k].hold, {}, false, {}});  // a ride has no hold
    auto inRange = [](int hold) { return hold >= 1 && hold <= kMaxHold; };
    for (Side& s : sides) s.done = !inRange(s.next(1));
    auto playing = [](const Side& s, int hold) {
        for (const auto& p : s.probes)
            if (p->hold == hold && p->hint == s.ways) return true;
        return false;
    };
    // Takes in the probes that follow on from the side's end, in order.
    auto advance = [&](Side& s) {
        for (bool more = true; more && !s.done;) {
            more = false;
            for (auto it = s.probes.begin(); it != s.probes.end(); ++it) {
                const Probe& p = **it;
                if (!p.done || p.hold != s.next(1) || p.hint != s.ways) continue;
                if (p.on) {
                    s.end = p.hold;
                    s.ways = p.ways;
                    s.done = !inRange(s.next(1));
                    more = true;
                } else {
                    s.done = true;
                }
                s.probes.erase(it);
                break;
            }
            // Played from corrections the side no longer has: of no use.
            std::erase_if(s.probes, [&](const auto& p) { return p->done && p->hint != s.ways; });
        }
        if (s.done) s.probes.clear();
    };
    constexpr int kAhead = 8;  // holds a side may be probed ahead of its end
    auto pick = [&](int& side) -> std::shared_ptr<Probe> {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const Side& s = sides[i];
            if (!s.done && !playing(s, s.next(1))) {
                side = int(i);
                return std::make_shared<Probe>(Probe{s.next(1), s.ways, false, false, {}});
            }
        }
        // Ahead: on the side with the fewest probes in play, the nearest hold not
        // yet in play. Not before a side's first hold got on: the corrections
        // that start the next probe are known only then.
        int best = -1;
        std::size_t fewest = 0;
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const Side& s = sides[i];
            if (s.done || s.ways.empty() || (best >= 0 && s.probes.size() >= fewest)) continue;
            for (int d = 2; d <= kAhead && inRange(s.next(d)); ++d)
                if (!playing(s, s.next(d))) {
                    best = int(i), fewest = s.probes.size();
                    break;
                }
        }
        if (best < 0) return nullptr;
        const Side& s = sides[best];
        side = best;
        for (int d = 2;; ++d)
            if (!playing(s, s.next(d))) return std::make_shared<Probe>(Probe{s.next(d), s.ways, false, false, {}});
    };
    Workers& workers = pool.processes();
    struct InPlay {
        int side;
        std::shared_ptr<Probe> probe;
    };
    std::vector<InPlay> inPlay;  // by tag
    std::mutex m;
    std::condition_variable answered;
    std::deque<std::pair<std::size_t, Workers::Answer>> answers;
    int waiting = 0;  // probes given to the workers, not yet taken in
    std::string failure;
    for (;;) {
        while (failure.empty()) {
            int side = -1;
            std::shared_ptr<Probe> probe = pick(side);
            if (!probe) break;
            // A hold further on only for a worker that would otherwise wait.
            const bool ahead = probe->hold != sides[side].next(1);
            if (ahead && workers.spare() <= 0) break;
            sides[side].probes.push_back(probe);
            const std::size_t tag = inPlay.size();
            inPlay.push_back({side, probe});
            ++waiting;
            workers.submit(probeRequest(level, actions, sides[side].move, probe->hold, probe->hint),
                           ahead ? kPriorityAhead : kPriorityWindows, [&, tag](Workers::Answer&& a) {
                               std::lock_guard lock(m);
                               answers.push_back({tag, std::move(a)});
                               answered.notify_all();
                           });
        }
        if (waiting == 0) break;
        std::deque<std::pair<std::size_t, Workers::Answer>> got;
        {
            std::unique_lock lock(m);
            answered.wait(lock, [&] { return !answers.empty(); });
            got.swap(answers);
        }
        for (auto& [tag, a] : got) {
            --waiting;
            if (!a.ok) {
                if (failure.empty()) failure = a.text;
                continue;
            }
            const InPlay& p = inPlay[tag];
            const ProbeResult r = probeAnswer(a.text);
            played += r.plays;
            p.probe->done = true;
            p.probe->on = r.on;
            p.probe->ways = r.ways;
            advance(sides[p.side]);
        }
    }
    if (!failure.empty()) throw std::runtime_error(failure);
    for (const Side& s : sides) (s.low ? w[s.move].lo : w[s.move].hi) = s.end;
    if (plays) *plays = played;
    return w;
}

}  // namespace sh::solver
