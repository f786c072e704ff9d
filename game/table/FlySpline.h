#pragma once
// Fly splines: the paths the table's cards fly along when a game ends.
//
// A `FlySpline` is a named record read once at start-up from "data\FlySplines.fsp"; it holds
// one or more segments (`KartenFlySpline`), each with control points in viewport fractions,
// a timing (how the take-offs of its cards are staggered and how fast they travel) and the
// card properties its path drives. `Kartenmanager::flyKarten` looks a fly spline up by name
// and calls `fly`, which hands every card on the table a `KartenFlug` of its own; the card's
// per-frame update advances that flight (KarteFlight.cpp).
//
// [SECTION] Driven properties
// [SECTION] KartenFlySpline
// [SECTION] FlySpline
// [SECTION] KartenFlug
// [SECTION] Registry

#include "engine/core/NamedObject.h"
#include "engine/core/XMLNode.h"

#include <string>
#include <vector>

namespace Lanthorn {
class Spline;
}

namespace Solitaire {

class Kartenstapel;
class SolitaireCamera;

// [SECTION] Driven properties

// The card properties a segment's path drives ("PARAMS" words).
enum FlyParam : int {
    FLY_USE_POS = 1,       // the position follows the path
    FLY_USE_ROT = 2,       // the rotation follows the path's rotation value
    FLY_USE_SCALE = 4,     // the scale follows the path's scale value
    FLY_ADD_ROT = 256,     // with FLY_USE_ROT: take-off rotation + the path value
    FLY_MULT_SCALE = 512,  // with FLY_USE_SCALE: take-off scale x the path value
};

// [SECTION] KartenFlySpline

// One segment of a fly spline: its control points (x, y as fractions of the viewport,
// rotation in degrees, scale), its timing and the properties its path drives. Owned by its
// `FlySpline`; `FlySpline::fly` builds its path and hands it to the segment's cards.
struct KartenFlySpline {
    // One control point as the file gives it.
    struct ControlPoint {
        float x = 0.0f;
        float y = 0.0f;
        float rotation = 0.0f;
        float scale = 0.0f;
    };

    // Reads a "KARTEN_FLY_SPLINE" node; `file` and `element` name the place in log lines. Bad
    // numbers are logged and keep their defaults.
    KartenFlySpline(Lanthorn::XMLNode& node, const std::wstring& file, const std::wstring& element);
    // A segment with every default (no control points).
    KartenFlySpline() = default;

    // A new path through the control points, fixed in table coordinates by the camera's
    // current state (without a camera the fractions are used as they stand). The caller
    // holds its one reference.
    Lanthorn::Spline* buildSpline(SolitaireCamera* camera) const;
    // The along speed a card of this segment gets when its take-off waits `wait` seconds:
    // with a constant end time the speed that lets it arrive with the segment's first card.
    float speedAfterWait(const float& wait) const;

    float waitSpread = 0.0f;        // "WAIT_TIMER_MAX", seconds
    bool constantEndTime = false;   // "CONSTANT_END_TIME"
    float alongSpeed = 1.0f;        // "ALONG_SPEED", path fractions per second (above 0)
    float approachFactor = 1.0f;    // "TO_SPEED", 0 to 1
    int params = FLY_USE_POS;       // "PARAMS", FlyParam bits
    std::vector<ControlPoint> controlPoints;

    // The smallest share of the segment's time that a constant-end-time card still flies:
    // its speed never exceeds alongSpeed / MIN_FLIGHT_SHARE.
    static constexpr float MIN_FLIGHT_SHARE = 0.05f;
    // The accepted ranges of the timing values; a value outside is logged and not taken.
    static constexpr float MAX_WAIT_SPREAD = 60.0f;
    static constexpr float MIN_ALONG_SPEED = 0.01f;
    static constexpr float MAX_ALONG_SPEED = 1000.0f;
};

// [SECTION] FlySpline

// A named fly spline: its segments in order and how their times combine. Lives in the
// registry from start-up to exit; `Kartenmanager::flyKarten` finds it by name.
class FlySpline : public Lanthorn::NamedObject {
public:
    // Reads a "FLY_SPLINE" node ("NAME", "USE_MODULO", "START_AT_PARAM_LAST" and its
    // "KARTEN_FLY_SPLINE" children); `file` names the source in log lines.
    explicit FlySpline(Lanthorn::XMLNode& node, const std::wstring& file = L"data\\FlySplines.fsp");
    // Deletes the segments.
    ~FlySpline() override;
    FlySpline(const FlySpline&) = delete;
    FlySpline& operator=(const FlySpline&) = delete;

    // Sends every card of the piles off along the segments: the cards leave their piles layer
    // by layer and each gets its own flight; "KARTEN_FLY_START" sounds are added to `sounds`.
    // Returns how long the show lasts in seconds; 0, touching nothing, without segments.
    float fly(SolitaireCamera* camera, std::vector<Kartenstapel*> piles,
              std::vector<std::pair<float, std::wstring>>& sounds);

    // The segments in order; whether the cards take turns among them; the factor on each
    // segment's time.
    const std::vector<KartenFlySpline*>& getSegments() const { return m_segments; }
    bool usesModulo() const { return m_useModulo; }
    float getSegmentTimeFactor() const { return m_segmentTimeFactor; }

    // The largest accepted "START_AT_PARAM_LAST".
    static constexpr float MAX_SEGMENT_TIME_FACTOR = 10.0f;

private:
    std::vector<KartenFlySpline*> m_segments; // owned
    bool m_useModulo = false;                 // "USE_MODULO"
    float m_segmentTimeFactor = 1.0f;         // "START_AT_PARAM_LAST"
};

// [SECTION] KartenFlug

// The running flight of one card along a segment's path; the card owns it (Karte::setFlight)
// and its update advances it until the path's end.
struct KartenFlug {
    KartenFlug() = default;
    // Releases the path.
    ~KartenFlug();
    KartenFlug(const KartenFlug&) = delete;
    KartenFlug& operator=(const KartenFlug&) = delete;

    Lanthorn::Spline* path = nullptr; // one reference held
    float wait = 0.0f;                // seconds before the card moves
    float alongSpeed = 1.0f;          // progress per second
    float approachFactor = 1.0f;      // share of the remaining way covered each FRAME seconds
    float startX = 0.0f;
    float startY = 0.0f;
    float startRotation = 0.0f;
    float startScale = 1.0f;
    float progress = 0.0f;            // the flight ends at 1
    int params = FLY_USE_POS;         // FlyParam bits

    // The frame the approach factor is measured in: the card table's step of 1/60 s. A longer
    // update is flown in steps of this length, so a card covers the same way per second of
    // game time however long the updates are, and its flight ends on time.
    static constexpr float FRAME = 1.0f / 60.0f;
};

// [SECTION] Registry

// The process-wide list of fly splines (one reference each), empty until loaded.
std::vector<FlySpline*>& getFlySplines();
// Appends a fly spline for every "FLY_SPLINE" child of `root`, in order.
void loadFlySplines(std::vector<FlySpline*>& list, Lanthorn::XMLNode& root,
                    const std::wstring& file = L"data\\FlySplines.fsp");
// Reads a fly-spline file into the registry; a missing or unreadable file logs one line and
// adds nothing. Returns whether the file was read.
bool loadFlySplinesFile(const std::wstring& path);
// Releases every fly spline of the registry (done at exit; tests call it to start clean).
void clearFlySplines();

} // namespace Solitaire
