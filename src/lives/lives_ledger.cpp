/*
 * Keeps the lives as a count plus a queue of moments in the preference store. Spending a life
 * pushes the older moments up and puts the newest in the first slot, so the longest wait sits in
 * the highest filled slot, which regeneration empties first. Elapsed time is worked out from the
 * clock at each step, and one step returns at most one life.
 */
#include "lives/lives_ledger.h"

#include "lives/saved_keys.h"

namespace sh::lives {

const char* currentSlot(int count) {
    if (count < 0 || count >= keys::MaxLives) return nullptr;
    // With 3 lives the index is 5 - 1 - 3 = 1, the older of two waiting moments.
    return keys::DeathSlot[keys::MaxLives - 1 - count];
}

bool slotFilled(Preferences& prefs, const char* slot) { return prefs.getString(slot) != keys::EmptySlot; }

Moment slotMoment(Game& game, const std::string& text) {
    if (auto m = game.calendar().parse(text)) return *m;
    // Unreadable (written under another text form, or damaged): due now.
    return Moment{game.calendar().now().seconds - RegenerationSeconds};
}

void spendLife(Game& game) {
    Preferences& prefs = game.prefs();
    const int count = prefs.getInt(keys::Lives);
    if (count == keys::MaxLives) {
        prefs.setInt(keys::Lives, count - 1);
        prefs.setString(keys::DeathSlot[0], game.calendar().format(game.calendar().now()));
        return;
    }
    if (count < 1 || count > keys::MaxLives - 1) return;  // at 0 a death costs nothing further
    const Moment newest = slotMoment(game, prefs.getString(keys::DeathSlot[0]));
    // Highest first: slot k+1 takes slot k's text, for the filled slots only.
    for (int k = keys::MaxLives - count; k >= 1; --k)
        prefs.setString(keys::DeathSlot[k], prefs.getString(keys::DeathSlot[k - 1]));
    // Waits queue up instead of overlapping: after deaths at 12:00 and 12:03 the second moment is
    // 12:10, so that life returns at 12:20.
    prefs.setString(keys::DeathSlot[0], game.calendar().format(addMinutes(newest, 10)));
    prefs.setInt(keys::Lives, count - 1);
}

std::string countdownText(long long elapsed) {
    if (elapsed < 0) return "9:59";
    // For example, 125 elapsed seconds split into 2 and 5, giving "7:54".
    const long long minutes = elapsed / 60 % 60, seconds = elapsed % 60;
    return std::to_string(9 - minutes) + ":" + std::to_string(59 - seconds);
}

Regeneration regenerationStep(Game& game) {
    Preferences& prefs = game.prefs();
    Regeneration r;
    r.countBefore = prefs.getInt(keys::Lives);
    const char* slot = currentSlot(r.countBefore);
    if (slot == nullptr || !slotFilled(prefs, slot)) return r;
    r.pending = true;
    const Span elapsed = game.calendar().now() - slotMoment(game, prefs.getString(slot));
    // Days and hours count too: a suspension of any length is caught up.
    const long long e = elapsed.days() * 86400 + elapsed.hours() * 3600 + elapsed.minutes() * 60 + elapsed.seconds();
    if (e >= RegenerationSeconds) {
        // countBefore keeps the old count, so callers display the new one only after another read.
        prefs.setInt(keys::Lives, r.countBefore + 1);
        prefs.setString(slot, keys::EmptySlot);
        r.regenerated = true;
    } else {
        r.countdown = countdownText(e);
    }
    return r;
}

void refillLives(Preferences& prefs) {
    prefs.setInt(keys::Lives, keys::MaxLives);
    for (const char* slot : keys::DeathSlot) prefs.setString(slot, keys::EmptySlot);
}

}  // namespace sh::lives
