#pragma once
// What the benchmarks share: a scratch folder, the generated scenes, and the
// small behaviour every falling body carries.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace sh::bench {

/// A private folder under the system's temporary folder ($TMPDIR), made on
/// first use and removed when the program ends.
const std::filesystem::path& scratchDir();

/// One piece of the bin or one falling body, in world units.
struct Piece {
    float x, y;
    float w, h;          // a circle's diameter is w
    bool circle = false;
    bool dynamic = false;
    int phase = 0;       // which step of the period the body is kicked on
};

/// The pile's fixed settings, shared by the engine scene and the raw world.
struct PileSettings {
    static constexpr float kick = 3.0f;   // velocity change of one kick, m/s
    static constexpr int period = 40;     // steps between a body's kicks (0.8 s)
    static constexpr float friction = 0.4f;
    static constexpr float angularDamping = 0.05f;
    static constexpr float mass = 1.0f;
    static constexpr float step = 0.02f;
    static constexpr int velocityIterations = 8, positionIterations = 3;
};

/// A floor and two walls, then `bodies` small boxes and circles in rows above
/// the bin, alternating. The bin is wide enough that the settled pile stays
/// a few layers deep.
std::vector<Piece> pileLayout(int bodies);

/// The pile as a scene file (written once per size); every body carries a
/// "benchpopper".
std::filesystem::path pileScene(int bodies);

/// A scene of exactly 1,000 objects of mixed kinds, with nesting, references
/// and behaviour fields, as level files have them.
std::filesystem::path mixedScene();

/// A scene with no objects.
std::filesystem::path emptyScene();

/// Keeps the pile lively: every `period` steps it kicks its body upward (and a
/// little sideways), so contacts keep beginning and ending and the bodies
/// never fall asleep. Each frame it notes the highest point it reached.
class benchpopper : public sh::Behaviour {
public:
    float kick = PileSettings::kick;
    int period = PileSettings::period;
    int phase = 0;
    sh::Object* partner = nullptr;  // only read by the load benchmark's scene
    int steps = 0;
    int contacts = 0;
    int touchingSteps = 0;
    float highest = -1e9f;

    void fixedUpdate() override;
    void update() override;
    void onContactBegin(const sh::Contact&) override { ++contacts; }
    void onContactStay(const sh::Contact&) override { ++touchingSteps; }

    static void describe(sh::Describe<benchpopper>& d);
};

/// The force that kicks a body of this phase on step `step` (counted from 0),
/// or a zero vector; the engine's behaviour and the raw world both use it.
sh::Vec2 kickForce(int step, int phase, int period, float kick, float mass);

}  // namespace sh::bench
