// Card flights: the end-of-game show that sends the table's cards along fly splines, and each
// card's running flight, advanced by its per-frame update.

#include "game/table/FlySpline.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"

#include "engine/core/NamedObject.h"
#include "engine/core/Spline.h"

#include <algorithm>
#include <cmath>

namespace Solitaire {

void Karte::setFlight(KartenFlug* flight)
{
    if (flight == m_flight)
        return;
    delete m_flight;
    m_flight = flight;
    if (!m_flight)
        return;
    m_flight->startX = position.current.x;
    m_flight->startY = position.current.y;
    m_flight->startRotation = rotation.current;
    m_flight->startScale = scale.current;
    m_flight->progress = 0.0f;
}

namespace {

// One step of `dt` seconds along the card's flight: its progress grows, and the card moves,
// turns and scales towards the path's point as the flight drives it.
void stepFlight(Karte& karte, KartenFlug& flight, const float& dt)
{
    flight.progress += flight.alongSpeed * dt;
    // A path without control points has no place to lead to: the card stays where it is.
    if (!flight.path || flight.path->getControlPoints().empty())
        return;
    const float distance = flight.path->getLength() * flight.progress;
    const float t = flight.path->getParameterAtDistance(distance);
    const Lanthorn::SplinePoint point = flight.path->getPoint(t);
    // The approach factor is the share of the remaining way covered in one frame; a shorter
    // step covers the share that compounds to it over a frame (none in a step of no time).
    const float approach = 1.0f - std::pow(1.0f - flight.approachFactor, dt / KartenFlug::FRAME);

    if (flight.params & FLY_USE_POS) {
        const D3DXVECTOR2 current = karte.position.current;
        const D3DXVECTOR2 target(current.x + (point.position.x - current.x) * approach,
                                 current.y + (point.position.y - current.y) * approach);
        karte.moveTo(target, 0.0f, 0.0f);
    }
    if (flight.params & FLY_USE_ROT) {
        const float current = karte.rotation.current;
        const float angle = (flight.params & FLY_ADD_ROT) ? flight.startRotation + point.userData.x
                                                          : current + (point.userData.x - current) * approach;
        karte.rotateTo(angle, 0.0f, 0.0f, false);
    }
    if (flight.params & FLY_USE_SCALE) {
        const float current = karte.scale.current;
        const float value = (flight.params & FLY_MULT_SCALE) ? flight.startScale * point.userData.y
                                                             : current + (point.userData.y - current) * approach;
        karte.setScale(value, 0.0f, 0.0f);
    }
}

} // namespace

void Karte::advanceFlight(const float& dt)
{
    if (!m_flight)
        return;
    m_flight->wait -= dt;
    if (m_flight->wait > 0.0f)
        return;

    // Only the time past the wait moves the card, so a take-off inside a long update does not
    // skip the start of the path. That time is flown in frames of the table's step: the card
    // then trails the path point as it does at 60 updates a second, however long the updates
    // are, and reaches the path's end when its progress does.
    float left = std::min(dt, -m_flight->wait);
    do {
        const float step = std::min(left, KartenFlug::FRAME);
        left -= step;
        stepFlight(*this, *m_flight, step);
    } while (left > 0.0f && m_flight->progress < 1.0f);

    if (m_flight->progress >= 1.0f)
        setFlight(nullptr);
}

float Kartenmanager::flyKarten(const std::wstring& name)
{
    FlySpline* flySpline = Lanthorn::findByName(getFlySplines(), name);
    if (!flySpline)
        return 0.0f;
    return flySpline->fly(m_camera, m_stapel, m_scheduledSounds);
}

} // namespace Solitaire
