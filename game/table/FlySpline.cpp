// Fly splines: reading them, building their paths and the take-offs of the end-of-game show.
//
// [SECTION] Reading helpers
// [SECTION] KartenFlySpline
// [SECTION] FlySpline
// [SECTION] Take-offs
// [SECTION] KartenFlug
// [SECTION] Registry

#include "game/table/FlySpline.h"

#include "game/progress/SolitaireCamera.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"

#include "engine/core/Logger.h"
#include "engine/core/Spline.h"
#include "engine/core/XMLFile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <deque>

namespace Solitaire {

using Lanthorn::XMLAttribute;
using Lanthorn::XMLNode;

// [SECTION] Reading helpers

namespace {

// The bit of a "PARAMS" word, 0 for any other word.
int paramBit(const std::wstring& word)
{
    static const std::pair<const wchar_t*, int> words[] = {
        {L"USE_POS", FLY_USE_POS},     {L"USE_ROT", FLY_USE_ROT},         {L"USE_SCALE", FLY_USE_SCALE},
        {L"ADD_ROT", FLY_ADD_ROT},     {L"MULT_SCALE", FLY_MULT_SCALE},
    };
    for (const auto& entry : words)
        if (word == entry.first)
            return entry.second;
    return 0;
}

// The bits of a "PARAMS" value: its blank-separated words ORed together.
int parseParams(const std::wstring& text)
{
    int bits = 0;
    std::wstring word;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == L' ' || text[i] == L'\t' || text[i] == L'\r' || text[i] == L'\n') {
            bits |= paramBit(word);
            word.clear();
        } else {
            word += text[i];
        }
    }
    return bits;
}

// "NAME n" for log lines: the element's place in its parent, counted from 1.
std::wstring elementLabel(const wchar_t* element, unsigned index)
{
    return std::wstring(element) + L" " + std::to_wstring(index + 1);
}

} // namespace

// [SECTION] KartenFlySpline

KartenFlySpline::KartenFlySpline(XMLNode& node, const std::wstring& file, const std::wstring& element)
{
    StyleValueReader reader(file, element);
    // The ranges keep every show finite: no endless wait, no path that is never done.
    reader.readFloat(node, L"WAIT_TIMER_MAX", waitSpread, 0.0f, MAX_WAIT_SPREAD);
    float constant = 0.0f;
    if (reader.readFloat(node, L"CONSTANT_END_TIME", constant))
        constantEndTime = constant != 0.0f;
    reader.readFloat(node, L"TO_SPEED", approachFactor, 0.0f, 1.0f);
    reader.readFloat(node, L"ALONG_SPEED", alongSpeed, MIN_ALONG_SPEED, MAX_ALONG_SPEED);
    if (const XMLAttribute* attribute = node.getAttribute(L"PARAMS"))
        params = parseParams(attribute->getValue());

    const unsigned count = node.getChildCount(L"CONTROL_POINT");
    for (unsigned i = 0; i < count; ++i) {
        XMLNode* child = node.getChild(L"CONTROL_POINT", int(i));
        if (!child)
            continue;
        StyleValueReader pointReader(file, element + L" / " + elementLabel(L"CONTROL_POINT", i));
        ControlPoint point;
        pointReader.readFloat(*child, L"X", point.x);
        pointReader.readFloat(*child, L"Y", point.y);
        pointReader.readFloat(*child, L"ROT", point.rotation);
        pointReader.readFloat(*child, L"SCALE", point.scale);
        controlPoints.push_back(point);
    }
    if (controlPoints.empty())
        reader.report(L"has no CONTROL_POINT; its cards leave the table without moving");
}

Lanthorn::Spline* KartenFlySpline::buildSpline(SolitaireCamera* camera) const
{
    auto* spline = new Lanthorn::Spline();
    for (const ControlPoint& control : controlPoints) {
        Lanthorn::SplinePoint point;
        D3DXVECTOR2 table(control.x, control.y);
        if (camera)
            camera->relativeToTable(table, D3DXVECTOR2(control.x, control.y), false);
        point.position = D3DXVECTOR3(table.x, table.y, 0.0f);
        point.userData.x = control.rotation;
        point.userData.y = control.scale;
        point.interpolators[0].function = Lanthorn::splineCatmull;
        point.interpolators[0].mask = Lanthorn::SPLINE_POS | Lanthorn::SPLINE_USERDATA;
        spline->getControlPoints().push_back(point);
    }
    spline->rebuild();
    return spline;
}

float KartenFlySpline::speedAfterWait(const float& wait) const
{
    if (!constantEndTime)
        return alongSpeed;
    // The card has the segment's time minus its wait to fly the whole path. A wait that eats
    // (nearly) all of that time would ask for an endless or backward speed: such a card flies
    // at least the smallest share of the segment's time instead and lands a little later.
    const float segmentTime = 1.0f / alongSpeed;
    const float flightTime = std::max(segmentTime - wait, segmentTime * MIN_FLIGHT_SHARE);
    return 1.0f / flightTime;
}

// [SECTION] FlySpline

FlySpline::FlySpline(XMLNode& node, const std::wstring& file) : Lanthorn::NamedObject(node)
{
    const std::wstring element = L"FLY_SPLINE \"" + getName() + L"\"";
    StyleValueReader reader(file, element);
    reader.readBool(node, L"USE_MODULO", m_useModulo);
    reader.readFloat(node, L"START_AT_PARAM_LAST", m_segmentTimeFactor, 0.0f, MAX_SEGMENT_TIME_FACTOR);

    const unsigned count = node.getChildCount(L"KARTEN_FLY_SPLINE");
    for (unsigned i = 0; i < count; ++i)
        if (XMLNode* child = node.getChild(L"KARTEN_FLY_SPLINE", int(i)))
            m_segments.push_back(
                new KartenFlySpline(*child, file, element + L" / " + elementLabel(L"KARTEN_FLY_SPLINE", i)));
    if (m_segments.empty())
        reader.report(L"has no KARTEN_FLY_SPLINE; it flies no card");
}

FlySpline::~FlySpline()
{
    for (KartenFlySpline* segment : m_segments)
        delete segment;
    m_segments.clear();
}

// [SECTION] Take-offs

float FlySpline::fly(SolitaireCamera* camera, std::vector<Kartenstapel*> piles,
                     std::vector<std::pair<float, std::wstring>>& sounds)
{
    const size_t n = m_segments.size();
    if (n == 0)
        return 0.0f;

    std::vector<Lanthorn::Spline*> paths;
    for (const KartenFlySpline* segment : m_segments)
        paths.push_back(segment->buildSpline(camera));

    unsigned total = 0;
    std::vector<Karte*> karten;
    for (const Kartenstapel* stapel : piles) {
        if (!stapel)
            continue;
        stapel->getKarten(karten, true, true);
        total += unsigned(karten.size());
    }

    // Timing: each segment's share of the cards, its start and its running time.
    std::vector<unsigned> counters(n, 0);
    std::vector<float> shares(n, 0.0f);
    std::vector<float> starts(n, 0.0f);
    float totalTime = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const KartenFlySpline& segment = *m_segments[i];
        shares[i] = float(total / unsigned(n)) + 0.5f;
        starts[i] = totalTime;
        const float time =
            ((segment.constantEndTime ? 0.0f : segment.waitSpread) + 1.0f / segment.alongSpeed) * m_segmentTimeFactor;
        totalTime = m_useModulo ? std::max(totalTime, time) : totalTime + time;
    }
    if (m_useModulo)
        totalTime /= float(n);

    // Take-offs, layer by layer: the free cards of every pile in pile order, then the cards
    // that lay under them. A pile whose free cards cannot be taken off drops out of the queue.
    std::deque<Kartenstapel*> queue;
    for (Kartenstapel* stapel : piles)
        if (stapel)
            queue.push_back(stapel);
    unsigned k = 0;
    std::vector<Karte*> free;
    while (!queue.empty()) {
        Kartenstapel* stapel = queue.front();
        queue.pop_front();
        stapel->getFreeKarten(free);
        bool tookOne = false;
        for (Karte* karte : free) {
            if (!karte || !stapel->removeKarte(karte, true))
                continue;
            tookOne = true;
            size_t h = 0;
            if (m_useModulo)
                h = k % n;
            else if (total > 0)
                h = size_t(float(k) / float(total) * float(n));
            h = std::min(h, n - 1);
            const KartenFlySpline& segment = *m_segments[h];

            auto* flight = new KartenFlug();
            flight->path = paths[h];
            flight->path->addRef();
            flight->wait = float(counters[h]) / shares[h] * segment.waitSpread;
            flight->alongSpeed = segment.speedAfterWait(flight->wait);
            flight->approachFactor = segment.approachFactor;
            flight->params = segment.params;
            if (!m_useModulo)
                flight->wait += starts[h];

            counters[h] += 1;
            karte->setFlight(flight);
            ++k;
        }
        if (tookOne)
            queue.push_back(stapel);
    }

    // Take-off sounds: one for every 14 cards, spread over the show.
    const unsigned soundCount = total / 14;
    const GameStyle* gameStyle = Kartenmanager::getInstance()->getGameStyle();
    if (gameStyle) {
        const std::wstring& name = gameStyle->getSound(SOUND_KARTEN_FLY_START);
        for (unsigned i = 0; i < soundCount; ++i)
            sounds.emplace_back(float(i) / float(soundCount) * totalTime, name);
    }

    for (Lanthorn::Spline* path : paths)
        path->release();
    return totalTime;
}

// [SECTION] KartenFlug

KartenFlug::~KartenFlug()
{
    if (path)
        path->release();
}

// [SECTION] Registry

namespace {

// Releases the registry's fly splines when the program ends.
struct FlySplineRegistry {
    std::vector<FlySpline*> list;
    ~FlySplineRegistry()
    {
        for (FlySpline* spline : list)
            if (spline)
                spline->release();
        list.clear();
    }
};

FlySplineRegistry& registry()
{
    static FlySplineRegistry instance;
    return instance;
}

} // namespace

std::vector<FlySpline*>& getFlySplines()
{
    return registry().list;
}

void loadFlySplines(std::vector<FlySpline*>& list, XMLNode& root, const std::wstring& file)
{
    const unsigned count = root.getChildCount(L"FLY_SPLINE");
    for (unsigned i = 0; i < count; ++i)
        if (XMLNode* child = root.getChild(L"FLY_SPLINE", int(i)))
            list.push_back(new FlySpline(*child, file));
}

bool loadFlySplinesFile(const std::wstring& path)
{
    XMLNode root;
    if (!Lanthorn::readXML(root, path, 0)) {
        Lanthorn::logDataError(path, 0, L"cannot be read; no card flights at the end of a game");
        return false;
    }
    loadFlySplines(getFlySplines(), root, path);
    return true;
}

void clearFlySplines()
{
    std::vector<FlySpline*>& list = getFlySplines();
    for (FlySpline* spline : list)
        if (spline)
            spline->release();
    list.clear();
}

} // namespace Solitaire
