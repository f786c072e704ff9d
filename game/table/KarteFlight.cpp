// Card flights: the end-of-game show that sends the table's cards along fly splines, and each
// card's running flight, advanced by its per-frame update.

#include "game/table/FlySpline.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"

#include "engine/core/NamedObject.h"
#include "engine/core/Spline.h"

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

void Karte::advanceFlight(const float& dt)
{
    if (!m_flight)
        return;
    KartenFlug& flight = *m_flight;
    flight.wait -= dt;
    if (flight.wait > 0.0f)
        return;

    flight.progress += flight.alongSpeed * dt;
    // A path without control points has no place to lead to: the card stays where it is.
    if (flight.path && !flight.path->getControlPoints().empty()) {
        const float distance = flight.path->getLength() * flight.progress;
        const float t = flight.path->getParameterAtDistance(distance);
        const Lanthorn::SplinePoint point = flight.path->getPoint(t);
        const float approach = flight.approachFactor;

        if (flight.params & FLY_USE_POS) {
            const D3DXVECTOR2 current = position.current;
            const D3DXVECTOR2 target(current.x + (point.position.x - current.x) * approach,
                                     current.y + (point.position.y - current.y) * approach);
            moveTo(target, 0.0f, 0.0f);
        }
        if (flight.params & FLY_USE_ROT) {
            const float angle = (flight.params & FLY_ADD_ROT)
                                    ? flight.startRotation + point.userData.x
                                    : rotation.current + (point.userData.x - rotation.current) * approach;
            rotateTo(angle, 0.0f, 0.0f, false);
        }
        if (flight.params & FLY_USE_SCALE) {
            const float value = (flight.params & FLY_MULT_SCALE)
                                    ? flight.startScale * point.userData.y
                                    : scale.current + (point.userData.y - scale.current) * approach;
            setScale(value, 0.0f, 0.0f);
        }
    }

    if (flight.progress >= 1.0f)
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
