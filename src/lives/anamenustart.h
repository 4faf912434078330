#pragma once
// The start menu (scene 0): resumes time, initialises the adverts, asks the
// age once through the age gate, writes the saved defaults, and on the back
// key opens the quit dialog.
#include "platform/registry.h"

class anamenustart : public sh::Behaviour {
public:
    sh::Object* agePlace = nullptr;     // the age gate panel
    sh::Object* startButton = nullptr;  // leads to the level select
    sh::Object* onayButton = nullptr;   // the gate's confirm button; the scene starts it hidden
    sh::Object* cikisyeri = nullptr;    // the quit dialog; the scene starts it hidden
    sh::Text* agetext = nullptr;        // the age last picked
    sh::Text* yassorusutext = nullptr;  // the age question
    sh::Text* cikistextim = nullptr;    // the quit question

private:
    int yas = 0;  // the age last picked

public:
    void onStart() override;
    void update() override;

    void yasSecimi(int secilenyas);
    void yasSecimiRet();
    void yasSecimiOnay();
    void StartFunction();
    void confirm();
    void close();

    static void describe(sh::Describe<anamenustart>& d);

private:
    void yastextim();
    void cikistext();
};
