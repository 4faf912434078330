/*
 * Runs the level map. onStart() applies the saved sound and music switches, creates the progress
 * records on a first run and unlocks the buttons reached so far. update() turns swipes into page
 * changes, while the button handlers pick levels, turn pages and flip the switches. The flag
 * ekranatiklama ties them together: it is off while the no-lives panel is open, so that touches
 * there do not turn the page.
 */
#include "flow/levelkontrol.h"

#include <algorithm>
#include <string>

#include "common/age.h"
#include "flow/scene_map.h"
#include "lives/saved_keys.h"

namespace {

constexpr float kSwipePixels = 5;  // a travel of more than this turns the page
constexpr int kPageLevels = 15;
constexpr int kNoTouch = -1;

// Null for a missing parent or an index out of range, so lookups can be chained and passed to
// show(), which ignores null.
sh::Object* childOf(sh::Object* o, int k) {
    return o && k >= 0 && k < o->childCount() ? &o->child(k) : nullptr;
}

void show(sh::Object* o, bool on) {
    if (o) o->setActive(on);
}
void show(sh::Image* i, bool on) {
    if (i) i->object().setActive(on);
}

}  // namespace

void levelkontrol::onStart() {
    audioSource = object().audio();
    game().time().setTimeScale(1);

    auto& prefs = game().prefs();
    const int sound = prefs.getInt(sh::keys::SoundSwitch);
    // The cross marks a switched-off sound. A stored value other than 0 or 1 leaves it as the
    // scene has it.
    if (sound == 1) show(carpi, false);
    else if (sound == 0) show(carpi, true);

    const int music = prefs.getInt(sh::keys::MusicSwitch);
    if (music == 1) {
        if (audioSource) audioSource->play();
        show(carpi2, false);
    } else if (music == 0) {
        if (audioSource) audioSource->pause();
        show(carpi2, true);
    }

    // First run: level 1 is open and every star record starts at 0. This must come before the
    // record is read below, or no level would be unlocked on the first visit.
    if (!prefs.hasKey(sh::keys::HighestLevel)) {
        prefs.setInt(sh::keys::HighestLevel, 1);
        for (int n = 1; n <= sh::keys::LevelCount; ++n) prefs.setInt(sh::keys::starRecord(n), 0);
    }

    levelkaydi = prefs.getInt(sh::keys::HighestLevel);
    game().log().write(std::to_string(levelkaydi) + "zz");

    // Levels past 30 have no button: a record of 31 shows all thirty unlocked.
    const int last = std::min(levelkaydi, 2 * kPageLevels);
    // With a record of 17, k 0 to 14 opens the whole first page, and k 15 and 16 open children 0
    // and 1 of the autumn page.
    for (int k = 0; k < last; ++k) {
        if (k < kPageLevels) unlock(k, yazlevelleri, yazkilitleri, yildizlar, false);
        else unlock(k - kPageLevels, sonbaharlevelleri, sonbaharkilitleri, yildizlar2, true);
    }
}

// Opens one button: hides its lock, makes it clickable and shows its stars. The index j counts
// within the page, and a missing child is skipped.
void levelkontrol::unlock(int j, sh::Object* levels, sh::Object* locks, sh::Object* stars, bool autumn) {
    show(childOf(locks, j), false);
    if (auto* b = childOf(levels, j); b && b->button()) b->button()->setInteractable(true);
    // Child 3 of the autumn page gives k 18, whose stars are stored under level 19.
    const int k = autumn ? j + kPageLevels : j;  // the level number minus 1
    const int r = game().prefs().getInt(sh::keys::starRecord(k + 1));
    // Without stars the group keeps the look it has in the scene.
    if (r < 1 || r > 3) return;
    sh::Object* group = childOf(stars, j);
    // Child 0 of a star group is the picture for no stars and child r the one for r stars, so a
    // record of 2 swaps child 0 for child 2.
    show(childOf(group, 0), false);
    show(childOf(group, r), true);
    if (autumn && r == 2) game().log().write(std::to_string(k) + ".leveldeki" + std::to_string(r) + "im");
}

void levelkontrol::update() {
    auto& in = game().input();
    if (in.touchCount() > 0) {
        // A touch that began while swipes were off (a tap on the no-lives panel) is no
        // swipe, even though its own release turns swipes back on before this step.
        const sh::Touch t = in.touch(0);
        // Remembers which touch may turn the page. The release is checked against this id, so a
        // touch that began while swipes were off is not measured.
        if (t.phase == sh::TouchPhase::Began) swipeTouch = ekranatiklama ? t.id : kNoTouch;
    }
    if (ekranatiklama && in.touchCount() > 0) {
        const sh::Touch t = in.touch(0);
        if (t.phase == sh::TouchPhase::Began) {
            startPos = t.position;
        } else if (t.phase == sh::TouchPhase::Ended && t.id == swipeTouch) {
            // Start x 200 and end x 190 give -10, past the 5 pixel limit, so the page turns; a
            // travel of exactly 5 does not.
            directionx = t.position.x - startPos.x;
            swipeTouch = kNoTouch;
        }
        if (directionx < -kSwipePixels) {
            // The travel is a field and outlives the frame. Left uncleared, it would turn the page
            // again on each later frame with a touch.
            directionx = 0;
            slide("soladogru", "sagadogru");
        } else if (directionx > kSwipePixels) {
            directionx = 0;
            slide("sagadogru", "soladogru");
        }
    }

    // The back key leads home even over the no-lives panel.
    if (in.keyDown("Escape")) game().scenes().load(sh::scenemap::StartMenu);

    // Runs once, on the first step that finds a life: swipes are switched on and the no-lives
    // panel is hidden. From then on reklamyerikapat() is what closes the panel.
    if (game().prefs().getInt(sh::keys::Lives) >= 1 && onetime) {
        ekranatiklama = true;
        onetime = false;
        show(reklamyeri, false);
    }
}

void levelkontrol::slide(const char* off, const char* on) {
    if (auto* a = object().animator()) {
        // Cleared before the other is set, so the two direction parameters are not both true in
        // between.
        a->setBool(off, false);
        a->setBool(on, true);
    }
}

// Starts the chosen level, gelen being its number from 1. With no lives it opens the panel and
// blocks swipes instead; without an age group it does nothing, since the scene index depends on
// the group's offset.
void levelkontrol::levelsec(int gelen) {
    if (game().prefs().getInt(sh::keys::Lives) == 0) {
        ekranatiklama = false;
        show(reklamyeri, true);
        return;
    }
    const auto d = sh::ageOffset(game().prefs().getString(sh::keys::Age));
    if (!d) return;
    // Level 1 always starts with the intro story.
    game().scenes().load(gelen == 1 ? sh::scenemap::IntroStory : sh::scenemap::levelIndex(gelen, *d));
}

// Sets the same animator state as a swipe to the left; levelyerissola() matches a swipe to the
// right.
void levelkontrol::levelyerisaga() { slide("soladogru", "sagadogru"); }

void levelkontrol::levelyerissola() { slide("sagadogru", "soladogru"); }

void levelkontrol::goToStartMenu() { game().scenes().load(sh::scenemap::StartMenu); }

// Flips the music switch and keeps three things in step: the cross, the playing source and the
// saved value that onStart() reads on the next visit. A value other than 0 or 1 is left alone.
void levelkontrol::asilmusic() {
    auto& prefs = game().prefs();
    const int v = prefs.getInt(sh::keys::MusicSwitch);
    if (v == 0) {
        show(carpi2, false);
        if (audioSource) audioSource->play();
        prefs.setInt(sh::keys::MusicSwitch, 1);
    } else if (v == 1) {
        show(carpi2, true);
        if (audioSource) audioSource->pause();
        prefs.setInt(sh::keys::MusicSwitch, 0);
    }
}

// Despite its name this flips the sound effect switch, not the music. No source is touched here;
// only the cross and the saved value change.
void levelkontrol::musicButton() {
    auto& prefs = game().prefs();
    const int v = prefs.getInt(sh::keys::SoundSwitch);
    if (v == 0) {
        show(carpi, false);
        prefs.setInt(sh::keys::SoundSwitch, 1);
    } else if (v == 1) {
        show(carpi, true);
        prefs.setInt(sh::keys::SoundSwitch, 0);
    }
}

// Closes the no-lives panel and gives swipes back, undoing both things levelsec() did when it
// opened it.
void levelkontrol::reklamyerikapat() {
    ekranatiklama = true;
    show(reklamyeri, false);
}

void levelkontrol::describe(sh::Describe<levelkontrol>& d) {
    d.priv("levelkaydi", &levelkontrol::levelkaydi)
        .pub("yazlevelleri", &levelkontrol::yazlevelleri)
        .pub("sonbaharlevelleri", &levelkontrol::sonbaharlevelleri)
        .pub("yazkilitleri", &levelkontrol::yazkilitleri)
        .pub("sonbaharkilitleri", &levelkontrol::sonbaharkilitleri)
        .pub("yildizlar", &levelkontrol::yildizlar)
        .pub("yildizlar2", &levelkontrol::yildizlar2)
        .pub("carpi", &levelkontrol::carpi)
        .pub("carpi2", &levelkontrol::carpi2)
        .priv("audioSource", &levelkontrol::audioSource)
        .priv("ekranatiklama", &levelkontrol::ekranatiklama)
        .priv("onetime", &levelkontrol::onetime)
        .priv("swipeTouch", &levelkontrol::swipeTouch)
        .pub("reklamyeri", &levelkontrol::reklamyeri)
        .pub("startPos", &levelkontrol::startPos)
        .pub("directionx", &levelkontrol::directionx)
        .op("levelsec", &levelkontrol::levelsec)
        .op("levelyerisaga", &levelkontrol::levelyerisaga)
        .op("levelyerissola", &levelkontrol::levelyerissola)
        .op("goToStartMenu", &levelkontrol::goToStartMenu)
        .op("asilmusic", &levelkontrol::asilmusic)
        .op("musicButton", &levelkontrol::musicButton)
        .op("reklamyerikapat", &levelkontrol::reklamyerikapat)
        .needsComponents({sh::Part::Animator, sh::Part::AudioClip})
        .needsAnimatorParams({"sagadogru", "soladogru"}, sh::Param::Bool)
        .needsFields({"yazlevelleri", "sonbaharlevelleri", "yazkilitleri", "sonbaharkilitleri", "yildizlar", "yildizlar2",
                      "carpi", "carpi2", "reklamyeri"})
        .needsScene(sh::scenemap::StartMenu).needsScene(sh::scenemap::IntroStory)
        .needsScene(sh::scenemap::FirstLevelScene, sh::scenemap::LastLevelScene);
}

static sh::Registered<levelkontrol> registered("levelkontrol");
