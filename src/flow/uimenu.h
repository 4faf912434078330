#pragma once
// The in-level menu: pause and resume, the back key, the application going to
// the background, the sound switch with its crosses, restart, the way back to
// the level select, the next level and the watch-advert button. Writes the
// localised panel titles on start.
#include "platform/registry.h"

class uimenu : public sh::Behaviour {
public:
    sh::Button* stopButton = nullptr;      // the pause button shown while playing
    sh::Object* stoppedButtons = nullptr;  // the pause panel
    sh::Image* carpi = nullptr;            // six crosses shown while the sound switch is off
    sh::Image* carpi2 = nullptr;
    sh::Image* carpi3 = nullptr;
    sh::Image* carpi4 = nullptr;
    sh::Image* carpi5 = nullptr;
    sh::Image* carpi6 = nullptr;
    sh::Text* levelcompleted0yildiz = nullptr;  // titles of the level-completed panels
    sh::Text* levelcompleted1yildiz = nullptr;
    sh::Text* levelcompleted2yildiz = nullptr;
    sh::Text* levelcompleted3yildiz = nullptr;
    sh::Text* levelfailed = nullptr;  // title of the level-failed panel

    void onStart() override;
    void update() override;
    void onApplicationPause(bool paused) override;

    void stopButtonFunction();
    void resumeButtonFunction();
    void restartButtonFunction();
    void musicButtonFunction();
    void goToMenuButtonFunction();
    void nextLevelFuntion();
    void reklamizle();
    void levelfailedlanguage();
    void levelfinishlanguage();

    static void describe(sh::Describe<uimenu>& d);

private:
    void pause();
    void showCrosses(bool on);
    bool playerDead();
    bool levelFinished();
};
