#pragma once
// Checkpoints: processes parked at a landing of a play. The engine is
// deterministic and a forked process goes on from exactly the state its
// parent had, so playing on in a copy of a parked process gives, bit for bit,
// what a play from the level's start would, without replaying the moves before.
//
// The rules they keep:
// - Only a worker process forks them, and only from its single thread (never
//   the solver's main process, which has threads): the first from the worker,
//   every later one from a checkpoint, each a copy of its parent.
// - Each is driven over a socket of its own by the worker alone, one at a
//   time: a move played, a copy made. It holds the socket and the lifeline,
//   nothing else of the worker's.
// - Every one dies with the solver, however the solver dies: it waits on the
//   lifeline, a pipe whose write end only the main process holds, and exits
//   on its hang-up; it also exits when its worker closes its socket (or dies).
// - Each process reaps its own children (before it answers a request or makes
//   a copy), and the worker adopts and reaps the orphans (a child subreaper);
//   a worker that stops waits until the last of its checkpoints is gone.
//   Their processor time so adds up in the solver's.
// - The preference store: all of one level's checkpoints share a folder of
//   their own (they hold its lock together, as copies of the one run that
//   opened it). Only one of them plays at a time, and the store reads its
//   file only when it opens, so what they write cannot change a play.
// - A move that throws is answered with its error; a checkpoint that dies
//   (a crash, a signal) is an error naming the level and the move, never a hang.
#include <filesystem>
#include <string>
#include <vector>

#include "search.h"

namespace sh::solver {

/// Called in each worker process once it is forked: `fd` is its end of the
/// lifeline. From then on the process may start checkpoints.
void becomeWorker(int lifeline);
/// Whether this process is a worker (and so may fork checkpoints).
bool inWorker();
/// Ends this worker process (from a checkpoint: just that one): closes
/// every socket, so that its checkpoints exit, and waits until they have.
[[noreturn]] void leaveWorker();
/// Closes every descriptor from 3 up but `a` and `b` (in a process just forked).
void closeAllBut(int a, int b);

class Checkpoint {
public:
    Checkpoint() = default;
    /// Starts a process with a fresh run of `level` (its store in `dir`) and
    /// lets the rabbit settle on its start ground; `settled` gets the outcome.
    /// Throws what the run throws (LoadError's text), or when no process starts.
    static Checkpoint start(const LevelRef& level, const std::filesystem::path& dir, Outcome& settled);
    Checkpoint(Checkpoint&& o) noexcept;
    Checkpoint& operator=(Checkpoint&& o) noexcept;
    /// Closes the socket: the process exits.
    ~Checkpoint();

    explicit operator bool() const { return fd_ >= 0; }
    /// Plays move `j` (the number names it in errors) in this process: it
    /// stands at the next landing then.
    Outcome perform(int j, const Action& a);
    /// A try's end: move `j` played if `next` is given (else the outcome is
    /// left empty), then the stars left and the living monsters.
    Try look(int j, const Action* next);
    /// A copy of this process, standing where it stands.
    Checkpoint fork() const;
    /// The run's frame count where it stands.
    int frame() const { return frame_; }
    int pid() const { return pid_; }

private:
    std::string call(const std::string& request, const std::string& doing) const;
    int fd_ = -1;
    int pid_ = -1;
    int frame_ = 0;
    std::string level_;  // "level 30 (a)", for errors
};

/// Parked processes a worker keeps at most (a play-through's landings and a
/// probe's). One parked on level 30 holds about 2.5 MB resident, nearly all of
/// it shared with its parent, and 0.3 MB of its own: 15 workers at the bound
/// take well under a gigabyte.
inline constexpr int kParkedPerWorker = 96;

}  // namespace sh::solver
