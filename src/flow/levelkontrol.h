#pragma once
// The level-select screen: turns the saved progress into the level map of two
// pages of fifteen levels, slides between the pages by swipe or arrow, starts
// a level or opens the no-lives panel, and carries the music and sound
// switches, the back key and the home button.
#include "platform/registry.h"

class levelkontrol : public sh::Behaviour {
    int levelkaydi = 0;  // the highest unlocked level, read on start

public:
    sh::Object* yazlevelleri = nullptr;       // summer page: child k is the button of level k + 1
    sh::Object* sonbaharlevelleri = nullptr;  // autumn page: child k is the button of level k + 16
    sh::Object* yazkilitleri = nullptr;       // lock images of the summer page
    sh::Object* sonbaharkilitleri = nullptr;  // lock images of the autumn page
    sh::Object* yildizlar = nullptr;          // star groups of the summer page: 0 = none, 1 to 3 stars
    sh::Object* yildizlar2 = nullptr;         // star groups of the autumn page
    sh::Image* carpi = nullptr;               // cross over the sound button
    sh::Image* carpi2 = nullptr;              // cross over the music button

private:
    sh::AudioSource* audioSource = nullptr;  // the background music
    bool ekranatiklama = true;               // swipes are read
    bool onetime = true;                     // the no-lives panel has not yet been closed by returning lives
    int swipeTouch = -1;                     // id of the touch that began while swipes were on, or -1

public:
    sh::Object* reklamyeri = nullptr;  // the no-lives panel
    sh::Vec2 startPos;                 // where the current touch began, in pixels
    float directionx = 0;              // horizontal travel of the last finished touch, in pixels

    void onStart() override;
    void update() override;

    /// A level button, with its level number 1 to 30.
    void levelsec(int gelen);
    /// The arrow buttons.
    void levelyerisaga();
    void levelyerissola();
    /// The home button.
    void goToStartMenu();
    /// The music button.
    void asilmusic();
    /// The sound button.
    void musicButton();
    /// The close button of the no-lives panel.
    void reklamyerikapat();

    static void describe(sh::Describe<levelkontrol>& d);

private:
    void unlock(int k, sh::Object* levels, sh::Object* locks, sh::Object* stars, bool autumn);
    void slide(const char* off, const char* on);
};
