#pragma once
// The lives display with the countdown: regenerates lives, shows the count,
// the time to the next life and the panel around it.
#include "platform/registry.h"

class reklamzamanikontrol : public sh::Behaviour {
public:
    sh::Object* canzamaniyeri = nullptr;  // the countdown panel; hidden at a full stock
    sh::Text* canzamani = nullptr;        // the countdown to the next life
    sh::Text* cansayisi = nullptr;        // the lives count

    void onStart() override;
    void update() override;

    static void describe(sh::Describe<reklamzamanikontrol>& d);

private:
    void showCount(int count);
    void showPanel(bool on);
    /// The full stock: the count 5 and no panel.
    void showFullStock();
};
