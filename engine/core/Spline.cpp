/*
 * Holds a path as a list of control points and computes the point at a parameter, whose whole part
 * picks a control point and whose fraction is the way to the next. Points come from an XML node,
 * from an ASE export it names, or from the mean of two other splines; rebuild then derives the
 * extra end points, the length, the directions and the frames that the queries read. Code that
 * changes control points must call rebuild afterwards. Each point carries interpolator slots, and
 * getPoint runs those of the segment's first point, handing each its parameter through a shared
 * global. Distances are measured along the straight chords between control points, not along the
 * interpolated curve.
 */
#include "engine/core/Spline.h"

#include "engine/core/File.h"
#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/Text.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

// [SECTION] Small helpers
// [SECTION] SplinePoint
// [SECTION] Interpolators
// [SECTION] Construction and copying
// [SECTION] Reading a definition node
// [SECTION] ASE import
// [SECTION] Rebuild
// [SECTION] Queries

namespace Lanthorn {

// Carries a slot's PARAM to the interpolator, whose signature has no room for it. getPoint writes
// it just before each call, even though it is const, so evaluations must not run on several
// threads at once.
float splineSlotParameter = 0.0f;

// [SECTION] Small helpers

namespace {

// The segment of a parameter: t truncated toward zero, NaN as 0, and far-away parameters
// held at a billion so that index arithmetic stays inside int.
int segmentOf(float t)
{
    // The tests come before the cast because casting NaN or a float outside the int range is
    // undefined. Truncation makes 2.75 segment 2, but also -0.5 segment 0, with a fraction of
    // -0.5.
    if (std::isnan(t))
        return 0;
    if (t >= 1.0e9f)
        return 1000000000;
    if (t <= -1.0e9f)
        return -1000000000;
    return static_cast<int>(t);
}

// Straight distance between two positions, computed in double so that huge coordinates do
// not overflow on the way.
float distanceBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    // In float, a difference of 1e20 would already overflow when squared.
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

D3DXVECTOR3 lerp(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float f)
{
    // The factor is not clamped: a negative one, from a parameter before the start, continues the
    // line backwards.
    return a + (b - a) * f;
}

D3DXVECTOR3 catmullRom(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                       const D3DXVECTOR3& p3, float f)
{
    D3DXVECTOR3 out;
    // The curve runs from p1 at f = 0 to p2 at f = 1; p0 and p3 only shape how it leaves and
    // arrives.
    D3DXVec3CatmullRom(&out, &p0, &p1, &p2, &p3, f);
    return out;
}

// Binormal and normal from the direction: u = normalised direction, binormal = u x (0, 1, 0),
// normal = binormal x u. The direction itself stays as it is.
void setFrameFromDirection(SplinePoint& point)
{
    // Direction (0, 0, 5) gives u = (0, 0, 1), binormal (-1, 0, 0) and normal (0, 1, 0). Both
    // vectors are as long as the horizontal part of u, so they shorten on slopes and are zero for
    // a vertical direction.
    D3DXVECTOR3 u;
    D3DXVec3Normalize(&u, &point.direction);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXVec3Cross(&point.binormal, &u, &up);
    D3DXVec3Cross(&point.normal, &point.binormal, &u);
}

void copyMaskedComponents(SplinePoint& to, const SplinePoint& from, unsigned mask)
{
    // Full masks, as in the default slot, take this short way. Neither way touches the flags or
    // the interpolators, so the target keeps its own.
    if ((mask & SPLINE_ALL) == SPLINE_ALL) {
        to.position = from.position;
        to.direction = from.direction;
        to.normal = from.normal;
        to.binormal = from.binormal;
        to.userData = from.userData;
        return;
    }
    // Bit i stands for component i in getComponent's numbering: mask 0x38 copies 3 to 5, the
    // direction.
    for (int i = 0; i < SplinePoint::COMPONENT_COUNT; ++i)
        if (mask & (1u << i))
            to.setComponent(i, from.getComponent(i));
}

// Reads the attributes "X", "Y" and "Z" that the node has into the vector.
void readVector(const XMLNode& node, D3DXVECTOR3& vector)
{
    // An axis without an attribute keeps its value, which lets a point's own node be laid over the
    // defaults.
    if (XMLAttribute* x = node.getAttribute(L"X"))
        vector.x = x->getFloat();
    if (XMLAttribute* y = node.getAttribute(L"Y"))
        vector.y = y->getFloat();
    if (XMLAttribute* z = node.getAttribute(L"Z"))
        vector.z = z->getFloat();
}

// Reads up to three blank-separated floats of an attribute over the defaults in `values`.
void readFloatTriple(const XMLNode& node, const wchar_t* name, float values[3])
{
    XMLAttribute* attribute = node.getAttribute(name);
    if (!attribute)
        return;
    // Missing words leave their defaults: "2 3" sets the first two values and keeps the third.
    // Words after the third are ignored.
    std::vector<std::wstring> words = splitWords(attribute->getValue(), L" ");
    for (size_t i = 0; i < words.size() && i < 3; ++i)
        values[i] = static_cast<float>(parseDouble(words[i]));
}

// The children of that name, in order, each marked as read.
std::vector<XMLNode*> childrenNamed(const XMLNode& node, const wchar_t* name)
{
    std::vector<XMLNode*> found;
    for (XMLNode* child : node.children()) {
        if (child->getName() == name) {
            child->markRead();
            found.push_back(child);
        }
    }
    return found;
}

} // namespace

// [SECTION] SplinePoint

SplinePoint::SplinePoint()
{
    // A point whose data names no interpolator is therefore linear in all its components.
    interpolators[0].function = splineLinear;
    interpolators[0].mask = SPLINE_ALL;
}

// Components are numbered vector by vector: 7 is vector 7 / 3 = 2, the normal, and axis 7 % 3 = 1,
// so normal.y. The order of the array must match the bits in splineComponentByName.
float SplinePoint::getComponent(int index) const
{
    const D3DXVECTOR3* vectors[5] = {&position, &direction, &normal, &binormal, &userData};
    if (index < 0 || index >= COMPONENT_COUNT)
        return 0.0f;
    return static_cast<const float*>(*vectors[index / 3])[index % 3];
}

// Same numbering as getComponent; an index out of range is ignored.
void SplinePoint::setComponent(int index, float value)
{
    D3DXVECTOR3* vectors[5] = {&position, &direction, &normal, &binormal, &userData};
    if (index < 0 || index >= COMPONENT_COUNT)
        return;
    static_cast<float*>(*vectors[index / 3])[index % 3] = value;
}

// Overwrites only what the node names, so several nodes can be loaded in layers, the later ones
// winning: DEFAULT, then the CONTROLPOINT, then any PARAM_GROUP. Direction, normal and binormal
// are not read because rebuild derives them.
void SplinePoint::load(XMLNode& node)
{
    if (XMLNode* child = node.getChild(L"POSITION"))
        readVector(*child, position);
    if (XMLNode* child = node.getChild(L"USERDATA"))
        readVector(*child, userData);
    if (XMLNode* child = node.getChild(L"FLAG")) {
        // Flags are replaced as a whole and not merged with those of an earlier layer.
        flags.clear();
        flags.load(*child);
    }
    // Slots are filled from the first again on each load. If DEFAULT gave two and this node gives
    // one, slot 0 is replaced and slot 1 stays.
    int slot = 0;
    for (XMLNode* child : node.children()) {
        if (child->getName() != L"INTERPOL_TYPE")
            continue;
        if (slot >= SLOT_COUNT)
            break; // further slots do not exist; the data checker sees them as unread
        child->markRead();
        SplineInterpolatorSlot& target = interpolators[slot++];
        XMLAttribute* type = child->getAttribute(L"TYPE");
        target.function = splineInterpolatorByName(type ? type->getValue() : std::wstring(L"LINEAR"));
        if (XMLAttribute* param = child->getAttribute(L"PARAM"))
            target.param = param->getFloat();
        // The mask starts afresh while a missing PARAM keeps the slot's old one. Names are
        // combined, so POS and DIR_X give 0x7 | 0x8 = 0xF; if none is known the mask stays 0 and
        // getPoint skips the slot.
        target.mask = 0;
        for (XMLProperty* value : child->properties())
            target.mask |= splineComponentByName(value->getValue());
    }
}

// [SECTION] Interpolators

SplineInterpolator splineInterpolatorByName(const std::wstring& name)
{
    // Names must match exactly. An unknown one falls back to linear and not to null, since a null
    // function would end getPoint's walk through the slots.
    if (name == L"NONE")
        return splineNone;
    if (name == L"LINEAR+")
        return splineLinearPlus;
    if (name == L"CATMULL")
        return splineCatmull;
    if (name == L"CATMULL+")
        return splineCatmullPlus;
    return splineLinear;
}

// Bit i is component i of getComponent, and a group name is the union of its three axes: DIR is
// 0x8 | 0x10 | 0x20 = 0x38. Unknown names give 0.
unsigned splineComponentByName(const std::wstring& name)
{
    static const struct {
        const wchar_t* name;
        unsigned mask;
    } table[] = {
        {L"POS_X", 0x1},       {L"POS_Y", 0x2},         {L"POS_Z", 0x4},         {L"POS", 0x7},
        {L"DIR_X", 0x8},       {L"DIR_Y", 0x10},        {L"DIR_Z", 0x20},        {L"DIR", 0x38},
        {L"NORM_X", 0x40},     {L"NORM_Y", 0x80},       {L"NORM_Z", 0x100},      {L"NORM", 0x1C0},
        {L"BINORM_X", 0x200},  {L"BINORM_Y", 0x400},    {L"BINORM_Z", 0x800},    {L"BINORM", 0xE00},
        {L"USERDATA_X", 0x1000}, {L"USERDATA_Y", 0x2000}, {L"USERDATA_Z", 0x4000}, {L"USERDATA", 0x7000},
    };
    for (const auto& entry : table)
        if (name == entry.name)
            return entry.mask;
    return 0;
}

// Holds the value of the segment's first point until the next segment begins; an empty spline
// gives a default point.
SplinePoint* splineNone(SplinePoint& out, float t, const Spline& spline)
{
    const SplinePoint* point = spline.getPointAt(segmentOf(t));
    out = point ? *point : SplinePoint();
    return &out;
}

SplinePoint* splineLinear(SplinePoint& out, float t, const Spline& spline)
{
    // At t = 1.25 this mixes points 1 and 2 with f = 0.25. On the last control point of a rebuilt
    // spline, i + 1 reaches into pointsAfter.
    const int i = segmentOf(t);
    const float f = t - static_cast<float>(i);
    const SplinePoint* a = spline.getPointAt(i);
    const SplinePoint* b = spline.getPointAt(i + 1);
    if (!a || !b) {
        out = SplinePoint();
        return &out;
    }
    // Copied whole first, so that the flags and interpolators, which cannot be mixed, come from
    // the segment's first point.
    out = *a;
    out.position = lerp(a->position, b->position, f);
    out.direction = lerp(a->direction, b->direction, f);
    out.normal = lerp(a->normal, b->normal, f);
    out.binormal = lerp(a->binormal, b->binormal, f);
    out.userData = lerp(a->userData, b->userData, f);
    return &out;
}

SplinePoint* splineCatmull(SplinePoint& out, float t, const Spline& spline)
{
    const int i = segmentOf(t);
    const float f = t - static_cast<float>(i);
    // The outer neighbours are why rebuild adds extra points: with four open points, segment 2
    // needs point 4, which is pointsAfter[0], and segment 0 needs point -1.
    const SplinePoint* p0 = spline.getPointAt(i - 1);
    const SplinePoint* p1 = spline.getPointAt(i);
    const SplinePoint* p2 = spline.getPointAt(i + 1);
    const SplinePoint* p3 = spline.getPointAt(i + 2);
    if (!p0 || !p1 || !p2 || !p3) {
        out = SplinePoint();
        return &out;
    }
    out = *p1;
    out.position = catmullRom(p0->position, p1->position, p2->position, p3->position, f);
    out.normal = catmullRom(p0->normal, p1->normal, p2->normal, p3->normal, f);
    out.direction = catmullRom(p0->direction, p1->direction, p2->direction, p3->direction, f);
    out.binormal = catmullRom(p0->binormal, p1->binormal, p2->binormal, p3->binormal, f);
    out.userData = catmullRom(p0->userData, p1->userData, p2->userData, p3->userData, f);
    return &out;
}

namespace {

// The "+" forms: the plain form at t, its direction pointing to the plain form a look-ahead
// further on, and the frame rebuilt from that direction.
SplinePoint* withLookAhead(SplinePoint& out, float t, const Spline& spline, SplineInterpolator plain)
{
    // The parameter is limited to one segment either way. NaN is caught first because clamp would
    // let it through.
    float ahead = std::isnan(splineSlotParameter) ? 0.0f : std::clamp(splineSlotParameter, -1.0f, 1.0f);
    plain(out, t, spline);
    SplinePoint further;
    plain(further, t + ahead, spline);
    // With a parameter of 0.5, t = 1.25 points towards the position at 1.75; a negative one points
    // backwards along the path. The direction keeps the length of that step, and a look-ahead of 0
    // leaves direction and frame zero.
    out.direction = further.position - out.position;
    setFrameFromDirection(out);
    return &out;
}

} // namespace

SplinePoint* splineLinearPlus(SplinePoint& out, float t, const Spline& spline)
{
    return withLookAhead(out, t, spline, splineLinear);
}

SplinePoint* splineCatmullPlus(SplinePoint& out, float t, const Spline& spline)
{
    return withLookAhead(out, t, spline, splineCatmull);
}

// [SECTION] Construction and copying

Spline::Spline()
{
    rebuild();
}

Spline::Spline(XMLNode& node)
    : NamedObject(node)
{
    // Kept so that reload can build the path again from the same data.
    definition = node;
    fromNode = true;
    buildFromNode(node);
}

// The signal starts empty, so listeners of the original do not hear the copy.
Spline::Spline(const Spline& other)
    : NamedObject(other), changed()
{
    copyPathFrom(other);
}

// Replaces the path but keeps this object's name and listeners, and does not emit `changed`.
Spline& Spline::operator=(const Spline& other)
{
    if (this != &other)
        copyPathFrom(other);
    return *this;
}

Spline::~Spline() = default;

// The caller owns the new object.
Spline* Spline::clone() const
{
    return new Spline(*this);
}

// The derived data is copied along with the points, so no rebuild is needed. A new path member has
// to be added here, and in reload as well.
void Spline::copyPathFrom(const Spline& other)
{
    controlPoints = other.controlPoints;
    pointsBefore = other.pointsBefore;
    pointsAfter = other.pointsAfter;
    length = other.length;
    loop = other.loop;
    averageDirections = other.averageDirections;
    fromNode = other.fromNode;
    definition = other.definition;
}

// Builds a separate spline from the stored definition and takes over its path, dropping edits made
// since. A spline that did not come from a node is left alone.
void Spline::reload()
{
    if (!fromNode)
        return;
    Spline fresh(definition);
    controlPoints = std::move(fresh.controlPoints);
    pointsBefore = std::move(fresh.pointsBefore);
    pointsAfter = std::move(fresh.pointsAfter);
    length = fresh.length;
    loop = fresh.loop;
    averageDirections = fresh.averageDirections;
    // Needed although `fresh` has already been rebuilt: this call emits `changed` to the listeners
    // of this object.
    rebuild();
}

// [SECTION] Reading a definition node

void Spline::buildFromNode(XMLNode& node)
{
    // A mean that can be built replaces everything else: the node's own LOOP, control points, ASE
    // import and groups are then not looked at.
    if (XMLNode* average = node.getChild(L"AVERAGE")) {
        if (buildAverage(*average)) {
            rebuild();
            return;
        }
        controlPoints.clear();
    }
    readBool(node, L"LOOP", loop);
    readBool(node, L"AVERAGE", averageDirections);
    XMLNode* defaults = node.getChild(L"DEFAULT");
    // The order matters: importAse moves existing points if there are any, the groups address
    // points by their final index, and rebuild derives its data from the finished positions.
    loadControlPoints(node, defaults);
    if (node.getAttribute(L"CREATE_FROM_ASE"))
        importAse(node, defaults);
    applyParamGroups(node);
    rebuild();
}

// The number of points of the mean from the AVERAGE node's "NUMPTS": first value 1, as many
// as the larger spline has; -1, as many as the smaller; otherwise the second value, if any.
int Spline::averagePointCount(const XMLNode& average, const Spline& first, const Spline& second) const
{
    // Limited before the cast, so that the count fits an int. With 10 and 6 points, "1" gives 10,
    // "-1" gives 6 and "0 25" gives 25; without NUMPTS the result is 0 and the mean has no points.
    const int count1 = static_cast<int>(std::min<size_t>(first.controlPoints.size(), MAX_AVERAGE_POINTS));
    const int count2 = static_cast<int>(std::min<size_t>(second.controlPoints.size(), MAX_AVERAGE_POINTS));
    int count = 0;
    if (XMLAttribute* numPts = average.getAttribute(L"NUMPTS")) {
        std::vector<std::wstring> values = splitWords(numPts->getValue(), L" ");
        const int mode = values.empty() ? 0 : parseInt(values[0]);
        if (mode == 1)
            count = std::max(count1, count2);
        else if (mode == -1)
            count = std::min(count1, count2);
        else if (values.size() >= 2)
            count = parseInt(values[1]);
    }
    if (count > MAX_AVERAGE_POINTS) {
        logMessage(LOG_KIND_WARNING, 100,
                   L"spline \"" + getName() + L"\": AVERAGE NUMPTS " + formatInt(count) + L" is more than " +
                       formatInt(MAX_AVERAGE_POINTS) + L"; using " + formatInt(MAX_AVERAGE_POINTS));
        count = MAX_AVERAGE_POINTS;
    }
    return std::max(count, 0);
}

// The mean of the splines "SPLINE1" and "SPLINE2"; false (and the caller goes on with the
// node's own points) when one of them is missing.
bool Spline::buildAverage(XMLNode& average)
{
    XMLNode* firstNode = average.getChild(L"SPLINE1");
    XMLNode* secondNode = average.getChild(L"SPLINE2");
    // Each side is built by the full constructor, so it may use an ASE import or a mean of its
    // own. The unique_ptrs free both on either return.
    std::unique_ptr<Spline> first(firstNode ? new Spline(*firstNode) : nullptr);
    std::unique_ptr<Spline> second(secondNode ? new Spline(*secondNode) : nullptr);
    bool takeFirst = true;
    readBool(average, L"TAKE_FIRST_AS_DEFAULT", takeFirst);
    const Spline* source = takeFirst ? first.get() : second.get();
    // Done before the check for a missing side, so these two are set even when false is returned;
    // buildFromNode then reads the node's own values.
    if (source) {
        loop = source->loop;
        averageDirections = source->averageDirections;
    }
    if (!first || !second) {
        logMessage(LOG_KIND_WARNING, 100,
                   L"spline \"" + getName() + L"\": AVERAGE needs both SPLINE1 and SPLINE2; using its own points");
        return false;
    }

    const int count = averagePointCount(average, *first, *second);
    XMLAttribute* scaleAttribute = average.getAttribute(L"DIST_SCALE");
    const float distScale = scaleAttribute ? scaleAttribute->getFloat() : 1.0f;
    bool saveDist = false;
    readBool(average, L"SAVE_DIST", saveDist);
    const int firstCount = static_cast<int>(first->controlPoints.size());
    const int secondCount = static_cast<int>(second->controlPoints.size());
    controlPoints.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // Both splines are sampled at the same share of their point counts: with 10 and 6 points
        // and a count of 10, i = 5 takes parameters 5 and 3. The loop does not run for a count of
        // 0, so nothing is divided by it.
        const SplinePoint a = first->getPoint(float(firstCount) * float(i) / float(count));
        const SplinePoint b = second->getPoint(float(secondCount) * float(i) / float(count));
        const SplinePoint& model = takeFirst ? a : b;
        SplinePoint point;
        // The direction is left out because rebuild sets it from the new positions.
        point.position = (a.position + b.position) * 0.5f;
        point.normal = (a.normal + b.normal) * 0.5f;
        point.binormal = (a.binormal + b.binormal) * 0.5f;
        point.userData = (a.userData + b.userData) * 0.5f;
        point.flags = model.flags;
        std::copy(std::begin(model.interpolators), std::end(model.interpolators), std::begin(point.interpolators));
        // Replaces the averaged x with half the gap between the two sides, times DIST_SCALE: 8
        // apart at scale 1 stores 4, the distance from the middle to either side.
        if (saveDist)
            point.userData.x = distanceBetween(a.position, b.position) * 0.5f * distScale;
        controlPoints.push_back(point);
    }
    return true;
}

void Spline::loadControlPoints(XMLNode& node, XMLNode* defaults)
{
    for (XMLNode* child : childrenNamed(node, L"CONTROLPOINT")) {
        SplinePoint point;
        // The defaults go in first, so that the point's own data overrides them.
        if (defaults)
            point.load(*defaults);
        point.load(*child);
        controlPoints.push_back(point);
    }
}

void Spline::applyParamGroups(XMLNode& node)
{
    // Groups are loaded over finished points, so they override the points' own values, and a later
    // group overrides an earlier one.
    for (XMLNode* group : childrenNamed(node, L"PARAM_GROUP")) {
        XMLAttribute* indices = group->getAttribute(L"CONTROL_POINTS");
        if (!indices)
            continue;
        for (const std::wstring& word : splitWords(indices->getValue(), L" ")) {
            const int index = parseInt(word);
            // The sign is tested before the cast, since a negative index would turn into a huge
            // size_t.
            if (index >= 0 && size_t(index) < controlPoints.size())
                controlPoints[size_t(index)].load(*group);
            else
                logMessage(LOG_KIND_WARNING, 100,
                           L"spline \"" + getName() + L"\": PARAM_GROUP names control point " + word +
                               L", which does not exist; skipped");
        }
    }
}

// [SECTION] ASE import

namespace {

// The range of the ASE text that belongs to the shape of that name: from its "*SHAPEOBJECT"
// to the next one (or the end). The whole text when no shape block names it.
void findShapeBlock(const std::wstring& text, const std::wstring& shape, size_t& begin, size_t& end)
{
    const std::wstring blockTag = L"*SHAPEOBJECT";
    // The closing quote makes the match exact: Path1 does not find Path10. If several blocks carry
    // the name, the first one is used.
    const std::wstring nameTag = L"*NODE_NAME \"" + shape + L"\"";
    size_t start = text.find(blockTag);
    while (start != std::wstring::npos) {
        size_t next = text.find(blockTag, start + blockTag.size());
        size_t stop = next == std::wstring::npos ? text.size() : next;
        if (std::wstring_view(text).substr(start, stop - start).find(nameTag) != std::wstring_view::npos) {
            begin = start;
            end = stop;
            return;
        }
        start = next;
    }
    begin = 0;
    end = text.size();
}

// The engine position of a vertex line's x, y and z (tokens 2 to 4), scaled and displaced per
// axis. The export's y and z axes are swapped against the engine's.
D3DXVECTOR3 asePosition(const std::vector<std::wstring>& tokens, const float factor[3], const float displace[3])
{
    // Factor and displacement are indexed by the export's axes, so entry 2 acts on the engine's y:
    // vertex 1 2 3 with factors 1 1 2 and displacement 0 0 10 becomes (1, 16, 2). The caller must
    // pass at least five tokens.
    const float x = static_cast<float>(parseDouble(tokens[2]));
    const float y = static_cast<float>(parseDouble(tokens[3]));
    const float z = static_cast<float>(parseDouble(tokens[4]));
    return D3DXVECTOR3(x * factor[0] + displace[0], z * factor[2] + displace[2], y * factor[1] + displace[1]);
}

} // namespace

void Spline::importAse(XMLNode& node, XMLNode* defaults)
{
    // The attribute is used without a test, so call this only when the node has it, as
    // buildFromNode does.
    const std::wstring fileName = node.getAttribute(L"CREATE_FROM_ASE")->getValue();
    File file(L"ASE Spline Data");
    if (!file.open(fileName, GOBManager::getInstance()->getOrder(L"DEFAULT"))) {
        logDataError(fileName, 0, L"cannot open the ASE export of spline \"" + getName() + L"\"; no points imported");
        return;
    }
    // Checked before readText, so that an oversized file is not turned into a string first.
    if (file.getEnd() - file.getBegin() > MAX_ASE_BYTES) {
        logDataError(fileName, 0, L"ASE export of spline \"" + getName() + L"\" is larger than " +
                                      formatInt(int(MAX_ASE_BYTES >> 20)) + L" MiB; no points imported");
        return;
    }
    float factor[3] = {1.0f, 1.0f, 1.0f};
    float displace[3] = {0.0f, 0.0f, 0.0f};
    readFloatTriple(node, L"ASE_FAKTOR", factor);
    readFloatTriple(node, L"ASE_DISPLACE", displace);
    bool interpolatedToo = false;
    readBool(node, L"LOAD_INTERP_TOO", interpolatedToo);
    // The shorter tag is a prefix of the knot tag, so it matches knots as well as other vertex
    // lines with the same beginning.
    const std::wstring tag = interpolatedToo ? L"*SHAPE_VERTEX_" : L"*SHAPE_VERTEX_KNOT";

    const std::wstring text = file.readText();
    size_t begin = 0, end = text.size();
    if (XMLAttribute* shape = node.getAttribute(L"USE_SHAPE"))
        findShapeBlock(text, shape->getValue(), begin, end);

    // Decided once, before the loop: the first imported point makes the list non-empty, and
    // testing again would treat the second vertex as an edit.
    const bool editExisting = !controlPoints.empty();
    int lineNumber = 1;
    size_t counted = 0;
    for (size_t at = text.find(tag, begin); at != std::wstring::npos && at < end; at = text.find(tag, at + tag.size())) {
        // Adds only the line breaks since the previous match, so the text is not recounted each
        // time. Counting starts at the beginning of the text, which makes the number a line of the
        // whole file even when one shape block is read.
        lineNumber += static_cast<int>(std::count(text.begin() + counted, text.begin() + at, L'\n'));
        counted = at;
        // Without a further line break, find returns npos and min picks the end of the block.
        const size_t lineEnd = std::min(text.find(L'\n', at), end);
        const std::vector<std::wstring> tokens = splitWords(text.substr(at, lineEnd - at), L" \t");
        if (tokens.size() < 5) {
            logDataError(fileName, lineNumber, L"vertex line with fewer than an index and three coordinates; skipped");
            continue;
        }
        const D3DXVECTOR3 position = asePosition(tokens, factor, displace);
        if (!editExisting) {
            SplinePoint point;
            if (defaults)
                point.load(*defaults);
            // Set after the defaults, so a POSITION given there has no effect. New points follow
            // the order of the file; the vertex index is not used.
            point.position = position;
            controlPoints.push_back(point);
            continue;
        }
        // When points exist, the vertex's own index picks the one to move, and the rest of that
        // point stays as loaded.
        const int index = parseInt(tokens[1]);
        if (index >= 0 && size_t(index) < controlPoints.size())
            controlPoints[size_t(index)].position = position;
        else
            logDataError(fileName, lineNumber, L"vertex " + tokens[1] + L" is no control point of spline \"" + getName() +
                                                   L"\"; skipped");
    }
}

// [SECTION] Rebuild

void Spline::rebuild()
{
    // Clearing comes first so that no extra points of an old path remain. With fewer than two
    // points there is no chord to derive from, and `changed` is not emitted.
    pointsBefore.clear();
    pointsAfter.clear();
    if (controlPoints.size() < 2)
        return;
    // The extra points must exist before the directions, which run through them, and the frames
    // are built from the directions.
    buildExtraPoints();
    updateLength();
    updateDirections();
    updateFrames();
    changed.emit(*this);
}

// Looped: the last three points before the start and the first three after the end, taken
// round the loop. Open: the first and last chords continued twice beyond each end.
void Spline::buildExtraPoints()
{
    const int n = static_cast<int>(controlPoints.size());
    if (loop) {
        // Five points give 2, 3, 4 before and 0, 1, 2 after. The added n keeps the index from
        // going negative when the loop has only two points, which give 1, 0, 1 before.
        for (int k = 3; k >= 1; --k)
            pointsBefore.push_back(controlPoints[size_t(((n - k) % n + n) % n)]);
        for (int k = 0; k < 3; ++k)
            pointsAfter.push_back(controlPoints[size_t(k % n)]);
        return;
    }
    const D3DXVECTOR3 startStep = controlPoints[1].position - controlPoints[0].position;
    // The farther point goes in first, so that the last entry is index -1. Points at x = 0 and 10
    // get -20 and -10 before them, and 20 and 30 after; apart from position these copy the end
    // point.
    for (float times : {2.0f, 1.0f}) {
        SplinePoint point = controlPoints.front();
        point.position -= startStep * times;
        pointsBefore.push_back(point);
    }
    const D3DXVECTOR3 endStep = controlPoints[size_t(n - 1)].position - controlPoints[size_t(n - 2)].position;
    for (float times : {1.0f, 2.0f}) {
        SplinePoint point = controlPoints.back();
        point.position += endStep * times;
        pointsAfter.push_back(point);
    }
}

void Spline::updateLength()
{
    // Summed in double so that many short chords do not pile up rounding errors.
    double sum = 0.0;
    for (int segment = 0; segment < segmentCount(); ++segment)
        sum += chordLength(segment);
    length = static_cast<float>(sum);
}

// Each point's direction runs to the next point (the last copies its predecessor's); with
// averageDirections, every inner point then takes the mean of its neighbours' directions.
void Spline::updateDirections()
{
    // The three lists are walked as one, so the last control point also has a next point to aim
    // at. The pointers hold because no list changes size here.
    std::vector<SplinePoint*> sequence;
    for (std::vector<SplinePoint>* list : {&pointsBefore, &controlPoints, &pointsAfter})
        for (SplinePoint& point : *list)
            sequence.push_back(&point);
    const size_t count = sequence.size();
    for (size_t k = 0; k + 1 < count; ++k)
        sequence[k]->direction = sequence[k + 1]->position - sequence[k]->position;
    sequence[count - 1]->direction = sequence[count - 2]->direction;
    if (!averageDirections)
        return;
    // The means are taken from a copy; otherwise a point would use its predecessor's already
    // averaged direction.
    std::vector<D3DXVECTOR3> original;
    original.reserve(count);
    for (const SplinePoint* point : sequence)
        original.push_back(point->direction);
    for (size_t k = 1; k + 1 < count; ++k)
        sequence[k]->direction = (original[k - 1] + original[k + 1]) * 0.5f;
}

void Spline::updateFrames()
{
    // Overwrites normals and binormals set earlier, including those averaged in buildAverage.
    for (std::vector<SplinePoint>* list : {&pointsBefore, &controlPoints, &pointsAfter})
        for (SplinePoint& point : *list)
            setFrameFromDirection(point);
}

// [SECTION] Queries

int Spline::segmentCount() const
{
    // Four points make three segments when open and four when looped, the fourth leading back to
    // the start.
    const int n = static_cast<int>(controlPoints.size());
    if (n == 0)
        return 0;
    return loop ? n : n - 1;
}

// The straight length of segment i: control point i to i + 1, the last segment of a loop
// closing back to point 0.
float Spline::chordLength(int segment) const
{
    // The list must not be empty, as its size is the divisor. In a loop of four, segment 3 runs
    // from point 3 to 4 % 4 = 0.
    const size_t n = controlPoints.size();
    return distanceBetween(controlPoints[size_t(segment) % n].position, controlPoints[size_t(segment + 1) % n].position);
}

// The cast is sound because this object itself is not const. Moving a point through the result
// calls for a rebuild.
SplinePoint* Spline::getPointAt(int index)
{
    return const_cast<SplinePoint*>(static_cast<const Spline*>(this)->getPointAt(index));
}

const SplinePoint* Spline::getPointAt(int index) const
{
    // Null is returned only for an empty spline. The pointers lead into the point lists, so they
    // hold only until those are changed or rebuilt.
    if (controlPoints.empty())
        return nullptr;
    if (controlPoints.size() == 1)
        return &controlPoints.front();
    const int n = static_cast<int>(controlPoints.size());
    const int before = static_cast<int>(pointsBefore.size());
    const int after = static_cast<int>(pointsAfter.size());
    // With five open points and two extras a side, -1 is pointsBefore[1], while -2 and anything
    // lower is pointsBefore[0]; 5 is pointsAfter[0], and 6 and above is pointsAfter[1].
    if (index < 0) {
        if (before == 0)
            return &controlPoints.front(); // edited without rebuild: no extra points yet
        return index < -before ? &pointsBefore.front() : &pointsBefore[size_t(index + before)];
    }
    if (index >= n) {
        if (after == 0)
            return &controlPoints.back();
        return index >= n + after ? &pointsAfter.back() : &pointsAfter[size_t(index - n)];
    }
    return &controlPoints[size_t(index)];
}

SplinePoint Spline::getPoint(const float& t) const
{
    const SplinePoint* base = getPointAt(segmentOf(t));
    if (!base)
        return SplinePoint();
    // Starts as a copy of the segment's first point, so components that no slot covers keep its
    // values.
    SplinePoint result = *base;
    // Slots run in order and each computes from the control points, not from the result so far;
    // where masks overlap, the later slot wins. The first slot without a function ends the list.
    for (const SplineInterpolatorSlot& slot : base->interpolators) {
        if (!slot.function)
            break;
        if (slot.mask == 0)
            continue;
        splineSlotParameter = slot.param;
        SplinePoint computed;
        slot.function(computed, t, *this);
        copyMaskedComponents(result, computed, slot.mask);
    }
    return result;
}

float Spline::getParameterAtDistance(const float& distance) const
{
    // The inverse of getDistanceAtParameter for distances on the path: with chords of 10 and 20,
    // distance 15 gives 1 + 5 / 20 = 1.25.
    if (controlPoints.empty())
        return 0.0f;
    const double total = length;
    double wanted = distance;
    // Written as a negated test so that a NaN length is caught too.
    if (!(total > 0.0) || !std::isfinite(total) || std::isnan(wanted)) {
        wanted = 0.0;
    } else if (loop) {
        // Wrapped into (0, L] from above and [0, L) from below, in one step however far
        // the distance lies.
        if (!std::isfinite(wanted))
            wanted = 0.0;
        else if (wanted < 0.0) {
            // fmod keeps the sign, so on a loop of length 30, -5 stays -5 and becomes 25. From
            // above, 70 becomes 10, while 60 gives 0 and is set to 30, the end of the loop.
            wanted = std::fmod(wanted, total);
            if (wanted < 0.0)
                wanted += total;
        } else if (wanted > total) {
            wanted = std::fmod(wanted, total);
            if (wanted == 0.0)
                wanted = total;
        }
    } else {
        wanted = std::clamp(wanted, 0.0, total);
    }

    double sum = 0.0;
    const int segments = segmentCount();
    for (int segment = 0; segment < segments; ++segment) {
        const double chord = chordLength(segment);
        // A distance exactly on a joint ends the earlier segment with fraction 1, which is the
        // same parameter as the start of the next. A chord of zero length gives fraction 0 and
        // avoids a division by zero.
        if (sum + chord >= wanted)
            return static_cast<float>(segment + (chord > 0.0 ? (wanted - sum) / chord : 0.0));
        sum += chord;
    }
    // Reached when the length, rounded to float, lies slightly above the exact sum, or when there
    // is no segment.
    return static_cast<float>(segments);
}

float Spline::getDistanceAtParameter(const float& t) const
{
    if (controlPoints.size() <= 1)
        return length;
    if (std::isnan(t))
        return 0.0f;
    const int segments = segmentCount();
    // Parameters past the end are held at the full length, on a loop too, without wrapping round.
    if (t >= float(segments))
        return length;
    if (t < 0.0f)
        return t * chordLength(0); // before the start: along the first chord, backwards
    // Here t is below the segment count, so chordLength(whole) is a real segment. With chords of
    // 10 and 20, 1.25 gives 10 + 0.25 * 20 = 15.
    const int whole = static_cast<int>(t);
    double sum = 0.0;
    for (int segment = 0; segment < whole; ++segment)
        sum += chordLength(segment);
    sum += double(t - float(whole)) * chordLength(whole);
    return static_cast<float>(sum);
}

// Walks the interpolated curve in steps of `step`, treats each step as a straight piece and keeps
// the closest spot. Height plays no part in the distance. On false, t and distance are left
// untouched.
bool Spline::getNearestParameter(const D3DXVECTOR2& point, float& t, float& distance, const float& step) const
{
    if (controlPoints.empty() || !(step > 0.0f) || !std::isfinite(step))
        return false;
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return false;
    // The walk runs up to the point count, which on a loop is the parameter where it closes.
    const double end = double(controlPoints.size());
    // A tiny step is widened so that the walk takes no more than about MAX_NEAREST_SAMPLES
    // samples.
    const double stride = std::max(double(step), end / MAX_NEAREST_SAMPLES);

    // Compared in the x/z plane: the point's y stands for the spline's z.
    double prevX = controlPoints[0].position.x, prevZ = controlPoints[0].position.z;
    double best = (point.x - prevX) * (point.x - prevX) + (point.y - prevZ) * (point.y - prevZ);
    double bestT = 0.0;
    for (long long k = 1;; ++k) {
        // Multiplied afresh from k, so rounding errors do not add up over a long walk.
        const double s = double(k) * stride;
        if (s > end)
            break;
        const SplinePoint current = getPoint(static_cast<float>(s));
        const double curX = current.position.x, curZ = current.position.z;
        const double chordX = curX - prevX, chordZ = curZ - prevZ;
        // w / a is how far along the piece the foot of the perpendicular lies. From (0, 0) to (10,
        // 0), point (4, 3) gives w = 40, a = 100 and f = 0.4, so the candidate is (4, 0) at
        // distance 3. At 0 or less the start of the piece is kept, which also covers a piece of no
        // length without dividing by zero.
        const double w = (point.x - prevX) * chordX + (point.y - prevZ) * chordZ;
        const double a = chordX * chordX + chordZ * chordZ;
        double candX = prevX, candZ = prevZ, candT = s - stride;
        if (w >= a && w > 0.0) {
            candX = curX;
            candZ = curZ;
            candT = s;
        } else if (w > 0.0) {
            const double f = w / a;
            candX = prevX + f * chordX;
            candZ = prevZ + f * chordZ;
            candT = s - (1.0 - f) * stride;
        }
        const double squared = (point.x - candX) * (point.x - candX) + (point.y - candZ) * (point.y - candZ);
        // Strictly less, so of equally near spots the one with the smaller parameter stays.
        if (squared < best) {
            best = squared;
            bestT = candT;
        }
        prevX = curX;
        prevZ = curZ;
    }
    t = static_cast<float>(bestT);
    distance = static_cast<float>(std::sqrt(best));
    return true;
}

} // namespace Lanthorn
