// A child for the store's kill sweep: uses the preference store as the game
// does, several writes a frame and one commit at the frame's end, and
// reports each committed frame with one byte on stdout. It runs until killed,
// or for the number of frames given.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/devlog.h"
#include "engine/preferences.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const long frames = argc > 2 ? std::atol(argv[2]) : -1;
    sh::engine::DevLog log;
    log.setEcho(false);
    sh::engine::FilePreferences prefs(argv[1], log);
    if (!prefs.hasKey("pad")) prefs.setString("pad", std::string(30000, 'x'));  // long enough to cut mid-write
    for (long f = 0; frames < 0 || f < frames; ++f) {
        const int next = prefs.getInt("counter") + 1;
        prefs.setInt("counter", next);
        prefs.setString("copy", std::to_string(next));
        prefs.setInt(std::to_string(next % 30 + 1) + ".leveldekiyildiz", next % 4);
        if (!prefs.commit()) return 3;
        const char done = 1;
        if (::write(1, &done, 1) != 1) return 4;
    }
    return 0;
}
