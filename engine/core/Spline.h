#pragma once
// Splines: named paths through control points, evaluated by parameter and by distance.
//
// A `Spline` holds an ordered list of `SplinePoint` records. The integer part of a parameter
// t picks the segment (from control point i to i + 1), the fraction runs along it; an open
// spline of n points runs from 0 to n - 1, a looped one from 0 to n. Each control point says,
// through its interpolation slots, how the values between it and the next point are computed
// (none, linear or Catmull-Rom). Distances are measured along the straight chords between
// control points, not along the curve.
//
// Pile layouts place and move cards along splines, card flights are built as splines, and
// particles and world objects use them too. A spline is read from a definition node: its
// control points directly, the mean of two other splines, or the shape vertices of an ASE
// text export.
//
// [SECTION] SplinePoint
// [SECTION] Interpolators
// [SECTION] Spline

#include "engine/core/FlagSet.h"
#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"
#include "engine/core/XMLNode.h"
#include "platform/D3DXMath.h"

#include <string>
#include <vector>

namespace Lanthorn {

class Spline;
struct SplinePoint;

// [SECTION] SplinePoint

// How one interpolation slot computes a point between control point trunc(t) and the next:
// fills `out` with the full point at parameter t and returns &out.
using SplineInterpolator = SplinePoint* (*)(SplinePoint& out, float t, const Spline& spline);

// Component mask bits of an interpolation slot: the 15 floats of a point, in record order.
enum SplineComponent : unsigned {
    SPLINE_POS_X = 0x1,
    SPLINE_POS_Y = 0x2,
    SPLINE_POS_Z = 0x4,
    SPLINE_POS = 0x7,
    SPLINE_DIR = 0x38,
    SPLINE_NORM = 0x1C0,
    SPLINE_BINORM = 0xE00,
    SPLINE_USERDATA = 0x7000,
    SPLINE_ALL = 0x7FFF,
};

// One interpolation slot of a control point: a function (or none), the components it
// computes and a parameter handed to the function (the look-ahead of the "+" forms).
struct SplineInterpolatorSlot {
    SplineInterpolator function = nullptr;
    unsigned mask = 0;
    float param = 0.0f;
};

// One point of a spline: position, frame, three floats of user data (a width, a rotation,
// a scale: whatever the owner carries along the path), 32 flags, and the interpolation
// slots that decide how the values between this point and the next are computed. A plain
// record, copied by value.
struct SplinePoint {
    static constexpr int SLOT_COUNT = 15;
    static constexpr int COMPONENT_COUNT = 15;

    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 direction{0.0f, 0.0f, 1.0f}; // tangent, set by Spline::rebuild, not normalised
    D3DXVECTOR3 normal{0.0f, 1.0f, 0.0f};
    D3DXVECTOR3 binormal{1.0f, 0.0f, 0.0f};
    D3DXVECTOR3 userData{1.0f, 1.0f, 1.0f};
    FlagSet flags;
    SplineInterpolatorSlot interpolators[SLOT_COUNT];

    // The defaults: slot 0 interpolates every component linearly, the other slots are empty.
    SplinePoint();

    // Applies the keys of a control-point node ("POSITION", "USERDATA", "FLAG",
    // "INTERPOL_TYPE"); keys that are absent leave the values as they are.
    void load(XMLNode& node);

    // Component `index` (0-14) of the record: position x, y, z, direction, normal,
    // binormal, user data. Other indices give 0 / change nothing.
    float getComponent(int index) const;
    void setComponent(int index, float value);
};

// [SECTION] Interpolators

// The parameter of the slot being evaluated; Spline::getPoint sets it before each call.
extern float splineSlotParameter;

// A copy of the segment's first point.
SplinePoint* splineNone(SplinePoint& out, float t, const Spline& spline);
// Every component linearly between the segment's two points.
SplinePoint* splineLinear(SplinePoint& out, float t, const Spline& spline);
// As splineLinear, then the direction points to the position a look-ahead of
// splineSlotParameter (clamped to [-1, 1]) further on, and the frame follows it.
SplinePoint* splineLinearPlus(SplinePoint& out, float t, const Spline& spline);
// Position, frame and user data on the Catmull-Rom curve through the segment's neighbours.
SplinePoint* splineCatmull(SplinePoint& out, float t, const Spline& spline);
// As splineCatmull, with the direction and frame rebuilt as in splineLinearPlus.
SplinePoint* splineCatmullPlus(SplinePoint& out, float t, const Spline& spline);

// The interpolator of a data-file type name ("NONE", "LINEAR", "LINEAR+", "CATMULL",
// "CATMULL+", exact); any other name gives splineLinear.
SplineInterpolator splineInterpolatorByName(const std::wstring& name);

// The mask bits of a data-file component name ("POS", "DIR_X", "USERDATA", ...); 0 for
// an unknown name.
unsigned splineComponentByName(const std::wstring& name);

// [SECTION] Spline

// A named path through control points, with the extra points before and after them that
// the interpolators reach for at the ends, its chord length and its frames. Owners edit the
// control points through getControlPoints and then call rebuild; splines read from a node
// can read that node again with reload (the developer command "SPL_reload" does that).
class Spline : public NamedObject {
public:
    // Emitted at the end of every rebuild of a spline with at least two control points.
    signal1<Spline&> changed;

    // An empty open spline with averaged directions.
    Spline();
    // Builds the spline from a definition node and keeps a copy of the node for reload.
    explicit Spline(XMLNode& node);
    // A copy of the path and settings: a new object of the same name, with its own id and
    // an unconnected `changed` signal.
    Spline(const Spline& other);
    // Copies the path and settings; keeps this spline's name and connections.
    Spline& operator=(const Spline& other);
    ~Spline() override;

    // A new copy (see the copy constructor); the caller holds its one reference.
    Spline* clone() const;

    // The control points, in order; call rebuild after editing them.
    std::vector<SplinePoint>& getControlPoints() { return controlPoints; }
    const std::vector<SplinePoint>& getControlPoints() const { return controlPoints; }
    // The extra points before the first control point (farthest first) and after the last
    // (nearest first), made by rebuild.
    const std::vector<SplinePoint>& getPointsBefore() const { return pointsBefore; }
    const std::vector<SplinePoint>& getPointsAfter() const { return pointsAfter; }

    // The sum of the straight distances between consecutive control points, with the
    // closing distance when looped; as of the last rebuild.
    float getLength() const { return length; }
    // Whether the path is closed; takes effect at the next rebuild.
    bool isLooped() const { return loop; }
    void setLoop(bool looped) { loop = looped; }
    // Whether rebuild smooths the directions; takes effect at the next rebuild.
    bool getAverageDirections() const { return averageDirections; }
    void setAverageDirections(bool average) { averageDirections = average; }
    // Whether the spline was read from a node and can be reloaded, and that node.
    bool isFromNode() const { return fromNode; }
    const XMLNode& getDefinition() const { return definition; }

    // The point of that index, reaching into the extra points beyond both ends (and
    // clamping past them); with one control point that point for every index; null
    // without control points.
    SplinePoint* getPointAt(int index);
    const SplinePoint* getPointAt(int index) const;

    // The point at parameter t, computed by the interpolation slots of its segment's first
    // point; a default point when the spline has no control points.
    SplinePoint getPoint(const float& t) const;

    // The parameter at that distance along the chords: clamped to the ends of an open
    // spline, wrapped around a looped one. Non-finite distances count as 0 (+inf as the end
    // of an open spline).
    float getParameterAtDistance(const float& distance) const;
    // The distance along the chords at parameter t; the length at or past the end.
    float getDistanceAtParameter(const float& t) const;

    // Samples the spline every `step` of parameter and finds the sample chord nearest to
    // the point, comparing point.x with the spline's x and point.y with its z. Sets t and
    // the distance and returns true; false without control points, for a step that is not
    // above 0 or not finite, or a point that is not finite.
    bool getNearestParameter(const D3DXVECTOR2& point, float& t, float& distance, const float& step) const;

    // Recreates the extra points, the length, the directions and the frames from the control
    // points and emits `changed`; does nothing with fewer than two control points.
    void rebuild();
    // Reads the definition node again (an ASE file too) and takes over its path and
    // settings; only for splines read from a node.
    void reload();

    // The most samples getNearestParameter takes; a finer step is coarsened to fit.
    static constexpr double MAX_NEAREST_SAMPLES = 1000000.0;
    // The most points the mean of two splines gets.
    static constexpr int MAX_AVERAGE_POINTS = 10000;
    // The largest ASE export read (64 MiB); a larger file is refused with a log line.
    static constexpr long long MAX_ASE_BYTES = 64ll << 20;

protected:
    std::vector<SplinePoint> controlPoints;
    std::vector<SplinePoint> pointsBefore;
    std::vector<SplinePoint> pointsAfter;
    float length = 0.0f;
    bool loop = false;
    bool averageDirections = true;
    bool fromNode = false;
    XMLNode definition;

private:
    void copyPathFrom(const Spline& other);
    void buildFromNode(XMLNode& node);
    bool buildAverage(XMLNode& average);
    int averagePointCount(const XMLNode& average, const Spline& first, const Spline& second) const;
    void loadControlPoints(XMLNode& node, XMLNode* defaults);
    void importAse(XMLNode& node, XMLNode* defaults);
    void applyParamGroups(XMLNode& node);

    void buildExtraPoints();
    void updateLength();
    void updateDirections();
    void updateFrames();

    int segmentCount() const;
    float chordLength(int segment) const;
};

} // namespace Lanthorn
