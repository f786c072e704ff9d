// Solitaire::SolPartikelEmitter: reading an emitter template and its spawn items, an emitter's
// ticks, the choice of what it emits and where, and the wave paths of its particles.
//
// [SECTION] Spawn items
// [SECTION] Construction, reading and copying
// [SECTION] Starting and updating
// [SECTION] Emission
// [SECTION] Emission points
// [SECTION] Wave paths

#include "game/particles/SolPartikelEmitter.h"

#include "engine/core/CRandom.h"
#include "engine/core/Spline.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "engine/graphics/Texture.h"
#include "engine/gui/GUIDrawOptions.h"
#include "engine/gui/GUIWindow.h"
#include "game/particles/PartikelManager.h"
#include "game/table/Kartenmanager.h"

#include <algorithm>
#include <cmath>

namespace Solitaire {

namespace {

// The most half waves a generated path may swing; a file asking for more gets this many, so
// that a wild number cannot allocate millions of control points.
constexpr unsigned MAX_HALF_WAVES = 16;
// The alpha (of 255) from which a texture pixel counts as visible for emission.
constexpr short OPAQUE_ALPHA = 16;
// The depth of particles emitted from a window: above the table's objects, below the default.
constexpr float WINDOW_EMISSION_DEPTH = 10000.0f;

// Reads a four-slot list: the k-th number fills slot k and every later slot.
void readFourSlots(const Lanthorn::XMLNode& element, const wchar_t* key, float* slots)
{
    // Preloading the present values means a list without numbers changes nothing. The last number
    // given spreads to the end: "5" fills all four slots, "1 2 3" gives 1, 2, 3, 3. The k < 4 test
    // guards the arrays should the returned count be larger.
    double values[4] = {slots[0], slots[1], slots[2], slots[3]};
    const int words = readPartikelNumbers(element, key, values, 4);
    for (int k = 0; k < words && k < 4; ++k)
        for (int later = k; later < 4; ++later)
            slots[later] = float(values[k]);
}

// The point is taken with w = 1, so the matrix's translation applies as well as its rotation and
// scale.
D3DXVECTOR2 transformPoint(const D3DXMATRIX& m, const D3DXVECTOR2& p)
{
    D3DXVECTOR2 out;
    D3DXVec2TransformCoord(&out, &p, &m);
    return out;
}

// Slots 0 and 1 hold one corner, slots 2 and 3 the other. Two separate draws let the point fall
// anywhere in the rectangle between them; a single draw would keep it on the diagonal.
D3DXVECTOR2 drawPathPoint(const float* range)
{
    const float r = partikelRandom();
    const float s = partikelRandom();
    return D3DXVECTOR2(range[2] + r * (range[0] - range[2]), range[3] + s * (range[1] - range[3]));
}

} // namespace

// [SECTION] Spawn items

PartikelSpawnItem::PartikelSpawnItem(const Lanthorn::XMLNode& element)
{
    if (const Lanthorn::XMLAttribute* name = element.getAttribute(L"NAME"))
        templateName = name->getValue();
    readPartikelFloat(element, L"START", windowStart);
    readPartikelFloat(element, L"ENDE", windowEnd);
    readPartikelCount(element, L"MAX_ANZ", maximum);
    if (const Lanthorn::XMLAttribute* text = element.getAttribute(L"SOUND"))
        sound = text->getValue();
    readPartikelBool(element, L"CIRCLE", circle);
    readPartikelBool(element, L"REMOVE_OTHERS", removeOthers);
    readPartikelFloat(element, L"PROP", weight);
    // The SPLINE child's presence alone turns the path on; keys it lacks keep the item's defaults.
    const Lanthorn::XMLNode* spline = element.getChild(L"SPLINE");
    if (!spline)
        return;
    hasPath = true;
    readFourSlots(*spline, L"START", pathStart);
    readFourSlots(*spline, L"END", pathEnd);
    readPartikelFloat(*spline, L"AMP", amplitude);
    readPartikelCount(*spline, L"FREQ", halfWaves);
    // Capped here so that the mistake is reported once, with its element. buildPartikelPath
    // applies the same cap silently for whoever calls it.
    if (halfWaves > MAX_HALF_WAVES) {
        logPartikelError(*spline, L"FREQ " + std::to_wstring(halfWaves) + L" is more half waves than a path may swing; " +
                                      std::to_wstring(MAX_HALF_WAVES) + L" are used");
        halfWaves = MAX_HALF_WAVES;
    }
    readPartikelCount(*spline, L"MODE", pathMode);
}

// [SECTION] Construction, reading and copying

SolPartikelEmitter::SolPartikelEmitter(const std::wstring& name) : SolPartikel(name) {}

// The base gets an empty name instead of the element, so the keys are read a single time, by the
// emitter's own load.
SolPartikelEmitter::SolPartikelEmitter(Lanthorn::XMLNode& element) : SolPartikel(std::wstring())
{
    SolPartikelEmitter::load(element);
}

SolPartikelEmitter::SolPartikelEmitter(const SolPartikelEmitter& other) : SolPartikel(other)
{
    // The setters called in here release whatever the members held before, so both object pointers
    // must already be null at this point.
    copyEmitterFrom(other);
}

// Gives back the references taken by the setters. Both calls are needed: a null object is not a
// window, so the first one clears only m_attached.
SolPartikelEmitter::~SolPartikelEmitter()
{
    setAttachedObject(nullptr);
    setEmissionWindow(nullptr);
}

// Emission clones through the base pointer, so this override is what lets a spawn item name
// another emitter and get a complete one.
SolPartikel* SolPartikelEmitter::clone() const
{
    return new SolPartikelEmitter(*this);
}

// Covers the emitter's part only; the particle part needs copyFrom or the base copy constructor.
// The items arrive with their running counts, which start does not reset, so a clone continues
// from the counts of its source.
void SolPartikelEmitter::copyEmitterFrom(const SolPartikelEmitter& source)
{
    if (&source == this)
        return;
    m_spawnFactor = source.m_spawnFactor;
    // Going through the setters gives the copy its own references, which its destructor later
    // releases.
    setAttachedObject(source.m_attached);
    setEmissionWindow(source.m_window);
    m_spawnItems = source.m_spawnItems;
    // These are indices into the item list just replaced; update selects them afresh before it
    // emits.
    m_activeItems.clear();
    m_limitRange[0] = source.m_limitRange[0];
    m_limitRange[1] = source.m_limitRange[1];
    m_limit = source.m_limit;
    m_emitted = source.m_emitted;
    m_rateRange = source.m_rateRange;
    m_rate = source.m_rate;
    m_tickAccumulator = source.m_tickAccumulator;
    m_realSpawnAccumulator = source.m_realSpawnAccumulator;
}

// Settings are layered, later ones winning: the emitter template, then a particle template of the
// same name, then the element's own keys. It calls RenderObjekt::load and not SolPartikel::load
// because the VORLAGE lookup here has to try emitter templates too. The particle lookup stands
// first in its "or" expression, so it runs even when an emitter template was found.
void SolPartikelEmitter::load(Lanthorn::XMLNode& element)
{
    RenderObjekt::load(element);
    bool found = true;
    if (const Lanthorn::XMLAttribute* vorlage = element.getAttribute(L"VORLAGE")) {
        const SolPartikelEmitter* source = PartikelManager::getInstance()->findEmitterTemplate(vorlage->getValue());
        if (source) {
            copyFrom(*source);
            copyEmitterFrom(*source);
        }
        // The particle part may name a particle template instead; only a name of neither
        // kind is a mistake.
        found = copyParticleVorlage(element) || source;
        if (!found)
            logPartikelError(element, L"VORLAGE \"" + vorlage->getValue() +
                                          L"\" names no template defined before; nothing is copied");
    }
    loadParticleKeys(element);
    readPartikelRange(element, L"PPS", m_rateRange);
    readPartikelCountRange(element, L"MAXPARTIKEL", m_limitRange);
    // Unlike the keys above, spawn items add to those copied from the template and do not replace
    // them.
    loadSpawnItems(element);
}

// Plain names go in before the VORLAGE children, whatever their order in the file. The order
// matters later: with equal weights of 0 the first active item wins, and a REMOVE_OTHERS item
// hides those after it.
void SolPartikelEmitter::loadSpawnItems(Lanthorn::XMLNode& element)
{
    if (const Lanthorn::XMLNode* names = element.getChild(L"PARTIKEL"))
        for (const Lanthorn::XMLProperty* name : names->properties())
            m_spawnItems.emplace_back(name->getValue());
    for (Lanthorn::XMLNode* child : element.children()) {
        if (child->getName() != L"VORLAGE")
            continue;
        child->markRead();
        m_spawnItems.emplace_back(*child);
    }
}

// [SECTION] Starting and updating

void SolPartikelEmitter::start(const D3DXVECTOR2& position, const D3DXVECTOR2* direction)
{
    SolPartikel::start(position, direction);
    m_emitted = 0;
    m_tickAccumulator = 0.0f;
    m_realSpawnAccumulator = 0.0f;
    // The limit is drawn in double precision and only between finite bounds, so that an
    // unlimited range stays unlimited (in single precision 4294967295 rounds up to 2^32).
    const double r = partikelRandom();
    if (m_limitRange[0] == PARTIKEL_UNLIMITED && m_limitRange[1] == PARTIKEL_UNLIMITED) {
        m_limit = PARTIKEL_UNLIMITED;
    } else {
        // A draw of 0 gives the second bound and 1 the first. For bounds 10 and 20 and r = 0.25:
        // 0.25 * (10 - 20) + 20 = 17.5, cut to 17. The clamp must come before the cast, since
        // converting an out-of-range double to unsigned is undefined.
        const double drawn = std::trunc(r * (double(m_limitRange[0]) - double(m_limitRange[1])) + double(m_limitRange[1]));
        m_limit = unsigned(std::clamp(drawn, 0.0, double(PARTIKEL_UNLIMITED)));
    }
    // The rate reuses the limit's random number, so the two vary together and not independently.
    m_rate = drawFromRange(m_rateRange, float(r));
}

// Ticks run at the full rate, and a second accumulator decides which of them really create a
// particle. With rate 10 and factor 0.5 the intervals are 0.1 and 0.2 seconds: after 0.25 seconds
// two ticks fall due and the first is real. Limits and item counts advance on both kinds, so the
// factor thins an effect without stretching it.
void SolPartikelEmitter::update(const float& seconds)
{
    SolPartikel::update(seconds);
    // The base update may just have ended the emitter; then nothing more is emitted, not even the
    // time already accumulated.
    if (isFinished())
        return;
    selectActiveItems();
    m_tickAccumulator += seconds;
    m_realSpawnAccumulator += seconds;
    // An infinite rate would make the interval 0, and the accumulator would never shrink.
    if (m_rate > 0.0f && std::isfinite(m_rate)) {
        const float interval = 1.0f / m_rate;
        unsigned ticks = 0;
        while (m_tickAccumulator > interval && (m_limit == PARTIKEL_UNLIMITED || m_emitted < m_limit)) {
            if (ticks == MAX_TICKS_PER_UPDATE) {
                // A rate far above the frame rate, or a long frame: the rest of the backlog is
                // dropped rather than emitted at once.
                m_tickAccumulator = 0.0f;
                m_realSpawnAccumulator = 0.0f;
                break;
            }
            m_tickAccumulator -= interval;
            bool real = false;
            if (m_spawnFactor > 0.0f) {
                const float realInterval = 1.0f / (m_spawnFactor * m_rate);
                if (m_realSpawnAccumulator > realInterval) {
                    m_realSpawnAccumulator -= realInterval;
                    real = true;
                }
            }
            emit(real);
            // Counts ticks, not particles: a tick that is not real, finds no active item or meets
            // a full manager still uses up the limit.
            ++m_emitted;
            ++ticks;
        }
    }
    // A limit of 0 ends the emitter in its first update. If a negative finish override keeps it
    // alive, the loop's own limit test still stops further emission.
    if (m_limit != PARTIKEL_UNLIMITED && m_emitted >= m_limit)
        setFinished(true);
}

void SolPartikelEmitter::setSpawnFactor(const float& factor)
{
    // Written so that NaN fails the comparison and becomes 0. The cap at 1 keeps the real interval
    // from being shorter than the tick interval.
    m_spawnFactor = factor > 0.0f ? std::min(factor, 1.0f) : 0.0f;
}

void SolPartikelEmitter::setEmissionWindow(Lanthorn::GUIWindow* window)
{
    // The new reference is taken before the old one is released, so setting the window already
    // held cannot destroy it in between.
    if (window)
        window->addRef();
    if (m_window)
        m_window->release();
    m_window = window;
}

void SolPartikelEmitter::setAttachedObject(Lanthorn::NamedObject* object)
{
    // A window goes to its own member and leaves m_attached as it was; placeEmission looks at
    // m_attached first. Any other object that is not a RenderObjekt casts to null and so detaches
    // the present one.
    if (auto* window = dynamic_cast<Lanthorn::GUIWindow*>(object)) {
        setEmissionWindow(window);
        return;
    }
    auto* renderObjekt = dynamic_cast<RenderObjekt*>(object);
    if (renderObjekt)
        renderObjekt->addRef();
    if (m_attached)
        m_attached->release();
    m_attached = renderObjekt;
}

// [SECTION] Emission

void SolPartikelEmitter::selectActiveItems()
{
    m_activeItems.clear();
    // The share of life gone by, compared with each item's window, both ends included. A lifetime
    // of 0 counts as the end of life, which avoids dividing by zero.
    const float f = getLifetime() != 0.0f ? getAge() / getLifetime() : 1.0f;
    for (size_t i = 0; i < m_spawnItems.size(); ++i) {
        const PartikelSpawnItem& item = m_spawnItems[i];
        // Until its first emission such an item competes like the others. Afterwards it drops
        // those before it and the break skips those after it, even when its own window or maximum
        // is used up; then nothing is active.
        if (item.removeOthers && item.count > 0) {
            m_activeItems.clear();
            if (item.windowStart <= f && f <= item.windowEnd && item.count < item.maximum)
                m_activeItems.push_back(i);
            break;
        }
        if (item.windowStart <= f && f <= item.windowEnd && item.count < item.maximum)
            m_activeItems.push_back(i);
    }
    // Turns weights into rising shares for the draw in emit: weights 1 and 3 give 0.25 and 1. If
    // the weights sum to 0, every share is 1 and the first active item is always chosen.
    float total = 0.0f;
    for (size_t index : m_activeItems)
        total += m_spawnItems[index].weight;
    float sum = 0.0f;
    for (size_t index : m_activeItems) {
        sum += m_spawnItems[index].weight;
        m_spawnItems[index].cumulativeShare = total > 0.0f ? sum / total : 1.0f;
    }
    // Rounding could leave the last share just under 1, and a draw above it would match no item.
    if (!m_activeItems.empty())
        m_spawnItems[m_activeItems.back()].cumulativeShare = 1.0f;
}

void SolPartikelEmitter::emit(const bool& real)
{
    if (m_activeItems.empty()) {
        selectActiveItems();
        return;
    }
    const float r = partikelRandom();
    size_t chosen = m_activeItems.size();
    for (size_t i = 0; i < m_activeItems.size(); ++i) {
        if (m_spawnItems[m_activeItems[i]].cumulativeShare >= r) {
            chosen = i;
            break;
        }
    }
    if (chosen == m_activeItems.size())
        chosen = size_t(unsigned(Lanthorn::crtRand())) % m_activeItems.size();
    // Refers into m_spawnItems, not into the active list, so it stays valid when selectActiveItems
    // rebuilds that list below.
    PartikelSpawnItem& item = m_spawnItems[m_activeItems[chosen]];
    PartikelManager* manager = PartikelManager::getInstance();
    const SolPartikel* templ = manager->findTemplate(item.templateName);
    // An unknown template name costs the emitter a tick but does not count towards the item's
    // maximum.
    if (!templ)
        return;
    // Counted before the test for a real tick, so items run out at the same moment for every spawn
    // factor. circleDirection relies on the count already including this particle.
    ++item.count;
    // Later ticks of the same update must not pick an item that has just reached its maximum.
    // Without a maximum it cannot run out, so the work is saved.
    if (item.maximum != PARTIKEL_UNLIMITED)
        selectActiveItems();
    // A particle refused here is lost, not postponed; its share of both accumulators is already
    // spent.
    if (!real || manager->isFull() || (item.hasPath && manager->isPathFull()))
        return;

    SolPartikel* clone = templ->clone();
    playSound(item.sound);
    D3DXVECTOR2 point = getPosition();
    D3DXVECTOR2 direction(0.0f, 0.0f);
    bool hasDirection = false;
    float depth = 0.0f;
    bool hasDepth = false;
    placeEmission(item, point, direction, hasDirection, depth, hasDepth);
    clone->start(point, hasDirection ? &direction : nullptr);
    if (hasDepth)
        clone->setRenderDepth(depth);
    if (item.hasPath) {
        const D3DXVECTOR2 from = drawPathPoint(item.pathStart);
        const D3DXVECTOR2 to = drawPathPoint(item.pathEnd);
        clone->setPath(buildPartikelPath(from, to, item.amplitude, item.halfWaves), int(item.pathMode));
    }
    // A spawned emitter inherits the factor, so thinning carries on through nested effects.
    if (auto* emitter = dynamic_cast<SolPartikelEmitter*>(clone)) {
        emitter->setSpawnFactor(m_spawnFactor);
        manager->addPartikel(emitter);
    } else {
        manager->addLivePartikel(clone);
    }
}

// Spreads the item's particles evenly over a full turn. With a maximum of 4, counts 1 to 4 give
// 90, 180, 270 and 360 degrees.
D3DXVECTOR2 SolPartikelEmitter::circleDirection(const PartikelSpawnItem& item)
{
    const double degrees = item.maximum > 0 ? double(item.count) * 360.0 / double(item.maximum) : 0.0;
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    return D3DXVECTOR2(float(std::cos(radians)), float(std::sin(radians)));
}

// [SECTION] Emission points

bool SolPartikelEmitter::placeEmission(const PartikelSpawnItem& item, D3DXVECTOR2& point, D3DXVECTOR2& direction,
                                       bool& hasDirection, float& depth, bool& hasDepth)
{
    hasDirection = item.circle;
    if (item.circle)
        direction = circleDirection(item);
    // With nothing to emit from, the point stays at the emitter's position and the particle keeps
    // its own depth.
    if (!m_attached && !m_window)
        return true;
    D3DXVECTOR2 centre(0.0f, 0.0f);
    bool textured = false;
    if (m_attached) {
        textured = placeOnObject(point, centre);
        // One step above the object, so its particles draw relative to it and not at the default
        // depth.
        depth = m_attached->getRenderDepth() + 1.0f;
    } else {
        textured = placeInWindow(point, centre);
        depth = WINDOW_EMISSION_DEPTH;
    }
    hasDepth = true;
    // Without CIRCLE the particle flies from the centre outwards through its pixel. With no usable
    // texture the direction is zero, which starts it without velocity.
    if (!item.circle) {
        hasDirection = true;
        direction = textured ? point - centre : D3DXVECTOR2(0.0f, 0.0f);
    }
    return textured;
}

bool SolPartikelEmitter::placeInWindow(D3DXVECTOR2& point, D3DXVECTOR2& centre)
{
    const Lanthorn::RectF& rect = m_window->getAbsoluteRect();
    const float width = rect.right - rect.left;
    const float height = rect.bottom - rect.top;
    // The fallback for both early returns: the window's top left corner, with the centre left
    // untouched.
    point = D3DXVECTOR2(rect.left, rect.top);
    const Lanthorn::GUIDrawOptions& look = m_window->getDrawOptions();
    Lanthorn::Texture2D* texture = look.getTexNormal();
    if (!texture)
        return false;
    const RECT source = look.useNormalSourceRect ? look.normalSourceRect : texture->getRect();
    const LONG sw = source.right - source.left;
    const LONG sh = source.bottom - source.top;
    // A source without width or height has no pixel to emit from: the corner it is.
    if (sw <= 0 || sh <= 0)
        return false;
    D3DXMATRIX m;
    Lanthorn::makeSpriteTransform(
        m, Lanthorn::SpriteDrawParams(D3DXVECTOR2(rect.left, rect.top), D3DXVECTOR2(width, height), 0.0f,
                                      D3DXVECTOR2(0.0f, 0.0f), 0));
    // The list is built on first use and kept by the texture; one that already exists is used as
    // it is, whatever alpha it was built with.
    if (!texture->hasOpaquePixelList())
        texture->buildOpaquePixelList(OPAQUE_ALPHA);
    unsigned x = 0, y = 0;
    // The list covers the whole texture while the window may show only a part, so pixels are drawn
    // until one lies in that part. After PIXEL_TRIES misses the last one is used, wherever it
    // lies.
    for (int i = 0; i < PIXEL_TRIES; ++i) {
        texture->pixelIndexToXY(texture->getRandomOpaquePixel(), x, y);
        if (LONG(x) >= source.left && LONG(x) <= source.right && LONG(y) >= source.top && LONG(y) <= source.bottom)
            break;
    }
    // From texture pixels to drawn units: a source 64 wide shown 128 wide has scale 2, so a pixel
    // 10 from its left edge lands 20 from the window's.
    const D3DXVECTOR2 scale(width / float(sw), height / float(sh));
    point = transformPoint(m, D3DXVECTOR2((float(x) - float(source.left)) * scale.x, (float(y) - float(source.top)) * scale.y));
    centre = transformPoint(m, D3DXVECTOR2(float(sw / 2) * scale.x, float(sh / 2) * scale.y));
    return true;
}

// Works like placeInWindow, but with the object's own placement, so points follow its rotation,
// and with a pixel drawn directly from the source rectangle, so no retries are needed.
bool SolPartikelEmitter::placeOnObject(D3DXVECTOR2& point, D3DXVECTOR2& centre)
{
    const Lanthorn::SpriteDrawParams placement = m_attached->getBoundingRect();
    point = D3DXVECTOR2(placement.x, placement.y);
    Lanthorn::Texture2D* texture = m_attached->getTexture();
    // An attached SolPartikel ends up here, as it lends no texture; emission then comes from its
    // placement's position.
    if (!texture)
        return false;
    const RECT source = texture->getRect();
    const LONG sw = source.right - source.left;
    const LONG sh = source.bottom - source.top;
    if (sw <= 0 || sh <= 0)
        return false;
    D3DXMATRIX m;
    Lanthorn::makeSpriteTransform(m, placement);
    if (!texture->hasOpaquePixelList())
        texture->buildOpaquePixelList(OPAQUE_ALPHA);
    unsigned x = 0, y = 0;
    texture->pixelIndexToXY(texture->getRandomOpaquePixelIn(source), x, y);
    const D3DXVECTOR2 scale(placement.width / float(sw), placement.height / float(sh));
    point = transformPoint(m, D3DXVECTOR2((float(x) - float(source.left)) * scale.x, (float(y) - float(source.top)) * scale.y));
    centre = transformPoint(m, D3DXVECTOR2(float(sw / 2) * scale.x, float(sh / 2) * scale.y));
    return true;
}

// [SECTION] Wave paths

Lanthorn::Spline* buildPartikelPath(const D3DXVECTOR2& from, const D3DXVECTOR2& to, const float& amplitude,
                                    const unsigned& halfWaves)
{
    // The caller owns the result; emit passes it straight to setPath, which takes it over.
    auto* spline = new Lanthorn::Spline();
    std::vector<Lanthorn::SplinePoint>& points = spline->getControlPoints();
    auto add = [&points](const D3DXVECTOR2& at) {
        Lanthorn::SplinePoint point;
        point.position = D3DXVECTOR3(at.x, at.y, 0.0f);
        point.interpolators[0].function = Lanthorn::splineCatmull;
        point.interpolators[0].mask = Lanthorn::SPLINE_POS;
        points.push_back(point);
    };
    // With 0 half waves the loop below adds nothing and the path is the single point "to".
    const unsigned n = std::min(halfWaves, MAX_HALF_WAVES);
    points.reserve(8 * n + 1);
    const D3DXVECTOR2 d = to - from;
    const float length = D3DXVec2Length(&d);
    D3DXVECTOR2 u(0.0f, 0.0f), v(0.0f, 0.0f);
    // When both ends coincide the axes stay zero, which avoids a division by zero and puts every
    // point on that spot.
    if (length > 0.0f) {
        u = d / length;
        // The path direction turned by a right angle; the wave swings along it.
        v = D3DXVECTOR2(u.y, -u.x);
    }
    const unsigned steps = 8 * n;
    // Eight points per half wave, with a swing that fades towards the end. For 2 half waves,
    // amplitude 0.1 and length 100, i = 4 of 16 gives t = 0.25, sine 1 and an offset of 1 * 0.75 *
    // 0.1 * 100 = 7.5; i = 12 gives -2.5 on the other side.
    for (unsigned i = 0; i < steps; ++i) {
        const float t = float(i) / float(steps);
        const float s = std::sin(t * D3DX_PI * float(n));
        add(from + u * length * t + v * s * (1.0f - t) * amplitude * length);
    }
    // Added as given, not computed at t = 1, so the path ends exactly there.
    add(to);
    // The points were written straight into the spline's own list, so this has to follow the last
    // of them.
    spline->rebuild();
    return spline;
}

} // namespace Solitaire
