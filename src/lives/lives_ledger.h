#pragma once
// The lives ledger: the lives count and its five death slots in the
// preference store, spent by the rabbit's death, regenerated ten minutes
// apart on the device's UTC clock and refilled by a rewarded video.
#include <string>

#include "platform/game.h"

namespace sh::lives {

/// Seconds each lost life waits, and the step between consecutive slots.
inline constexpr int RegenerationSeconds = 600;

/// The slot that regenerates next at `count` lives ("olumtarihi1" at 4,
/// "olumtarihi5" at 0); nullptr at 5 or any count outside 0 to 4.
const char* currentSlot(int count);

/// A slot counts as filled unless its text is exactly "yok".
bool slotFilled(Preferences& prefs, const char* slot);

/// Spends one life for a death (the rabbit's cansayisikontrolfunction):
/// from a full stock, 4 lives and the death moment in slot 1; at 4 to 1
/// lives, the slots shift up and slot 1 gets the newest slot's due moment;
/// at any other count nothing changes.
void spendLife(Game& game);

/// One regeneration step as the lives displays run it.
struct Regeneration {
    bool pending = false;      // a life was pending: 0 to 4 lives and its slot filled
    int countBefore = 0;       // the count read at the start of the step
    bool regenerated = false;  // the life came back in this step
    std::string countdown;     // the time left ("9:59"), when pending and not regenerated
};

/// Reads the count; when a life is pending, returns it if ten minutes have
/// passed since its slot's moment (count + 1, then "yok" into the slot).
Regeneration regenerationStep(Game& game);

/// The countdown for `elapsed` seconds since a slot's moment (below 600):
/// minutes and seconds left, without leading zeros ("9:59", "1:54", "0:5").
/// A moment still in the future (the clock was set back) shows "9:59".
std::string countdownText(long long elapsed);

/// The moment a slot's life began to wait; a text that does not read back
/// as a moment counts as having waited its ten minutes already (so the life
/// is due at once and never locked away).
Moment slotMoment(Game& game, const std::string& text);

/// The rewarded video's reward: 5 lives, all five slots "yok".
void refillLives(Preferences& prefs);

}  // namespace sh::lives
