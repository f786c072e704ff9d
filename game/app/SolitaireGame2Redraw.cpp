// Solitaire::SolitaireGame2's redraw tracking: the game tells the main loop whether its picture
// changed, and draws a frame again only where it did.
//
// After each update (and after mouse motion) the main loop asks `onNeedsRedraw`. The answer
// comes from a record of everything a frame would show (engine/core/PictureRecord.h): the card
// table with its styles and particles, every GUI window, the tutorial pages' darkening and
// arrows, the pause overlay, the game's cursor and the console, each with the area it paints
// and a hash of what its drawing reads. A record equal to that of the last frame drawn means
// nothing changed, and the frame is skipped. Otherwise the frame is drawn again only in the
// areas where the records differ (each on its own where they lie apart), and only those areas
// are shown, when the system can show part of a frame. Frames that window messages other than
// input ask for (and the first, and screenshots) are drawn whole.
//
// [SECTION] The record of the picture
// [SECTION] The loop's question and the frame's part
// [SECTION] Latency log

#include "game/app/SolitaireGame2.h"

#include "engine/core/ConsoleOverlay.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/LatencyLog.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/DirectInputInterface.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/SolitaireRenderer.h"
#include "game/story/StoryPart.h"
#include "game/table/Background.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include <algorithm>
#include <cmath>

using namespace Lanthorn;

namespace Solitaire {

namespace {

// A frame drawn again over more than this share of the screen is drawn whole: the saving is
// small and a whole frame needs no care.
constexpr float WHOLE_FRAME_SHARE = 0.5f;

// The parts of the game's own items in the record.
enum PicturePart : unsigned { PART_TABLE = 1, PART_PAUSE, PART_CONSOLE, PART_STORY, PART_CURSOR };

RectF wholeScreen(D3DInterface& device)
{
    RECT screen{};
    device.getScreenRect(screen);
    return RectF(screen);
}

// What drawing a card reads: where it lies through the camera, its place in the drawing
// order as the next frame sorts it (`stamp`: a fresh collection stamp), its turn, face,
// marks, highlight, pile and set.
void describeKarte(LookHash& look, Karte& karte, SolitaireCamera* camera, int stamp)
{
    RectF rect;
    karte.getTableRect(rect, camera, true);
    look.addPointer(&karte).addRect(rect).addNumber(karte.computeRenderDepth(stamp));
    look.addNumber(karte.rotation.current).addNumber(karte.selectRotation.current).addNumber(karte.alpha.current);
    look.addNumber(karte.turn.current).addNumber(karte.scale.current);
    for (const D3DXVECTOR4& v : {karte.lock.current, karte.key.current})
        look.addNumber(v.x).addNumber(v.y).addNumber(v.z).addNumber(v.w);
    look.addInt(karte.getSelectState()).addColour(karte.getSelectColor());
    look.addInt(karte.getHeldLevel()).addBool(karte.isMovable()).addBool(karte.isWildcard()).addBool(karte.isJoker());
    look.addInt(karte.getFarbe()).addInt(karte.getWert()).addInt(karte.getBackNumber());
    look.addPointer(karte.getKartenset()).addPointer(karte.getStyle()).addPointer(karte.getStapel());
}

// Where a card paints in the camera's units: its rectangle (turned about its centre, within its
// diagonal), grown by the farthest its shadow reaches, held or resting.
RectF karteArea(Karte& karte, SolitaireCamera* camera)
{
    RectF rect;
    karte.getTableRect(rect, camera, true);
    float reach = 1.0f;
    if (const Style* style = karte.getStyle())
        for (int kind = 0; kind < 2; ++kind)
            reach = std::max(reach, std::max(std::fabs(style->shadowDist[kind].x), std::fabs(style->shadowDist[kind].y)) +
                                        std::fabs(style->shadowBlur[kind]) + 1.0f);
    if (karte.rotation.current + karte.selectRotation.current != 0.0f) {
        const float width = rect.right - rect.left, height = rect.bottom - rect.top;
        const float half = std::hypot(width, height) * 0.5f;
        reach += std::max(0.0f, half - std::min(width, height) * 0.5f);
    }
    rect.grow(D3DXVECTOR2(reach, reach));
    return rect;
}

// What drawing a pile reads: where it lies, its picture and rule icons, its highlight.
void describeStapel(LookHash& look, Kartenstapel& stapel, SolitaireCamera* camera)
{
    RectF rect;
    stapel.getTableRect(rect, camera);
    look.addPointer(&stapel).addRect(rect).addBool(stapel.getDrawStapel()).addInt(stapel.getStapelTyp());
    look.addInt(stapel.getAcceptKartenFarbeLeer()).addInt(stapel.getAcceptKartenWertLeer());
    look.addInt(stapel.getSelectState()).addColour(stapel.getSelectColor());
    look.addPointer(stapel.getKartenset()).addPointer(stapel.getStyle()).addNumber(stapel.getRenderIndex());
}

} // namespace

// [SECTION] The record of the picture

void SolitaireGame2::recordPicture(PictureRecord& record)
{
    record.clear();
    const RectF screen = wholeScreen(*d3dInterface);

    // The card table: its background, camera and style lie under the whole screen at most, so
    // a change of them is drawn whole; each card and pile is its own item where it lies, unless
    // the table is drawn into a texture first, which is drawn whole.
    LookHash table;
    table.addRect(RectF(renderer->getRect())).addInt(renderer->getDrawFlags()).addBool(renderer->isRenderToTexture());
    table.addVector(camera->getPosition()).addNumber(camera->getZoom());
    StyleManager* styles = StyleManager::getInstance();
    Background* background = styles->getBackground();
    table.addPointer(styles->getStyle()).addPointer(styles->getKartenset()).addPointer(background);
    table.addPointer(background ? background->getTexture() : nullptr);
    table.addInt(styles->getCardsBg()).addInt(styles->getCardsBgNr());
    table.addNumber(styleParam).addNumber(scaleParam).addNumber(variantCardScale).addNumber(displayScale);
    // The depth the last frame sorted by lags behind a change: the record sorts anew.
    const int stamp = kartenmanager->nextRenderStamp();
    const bool apart = !renderer->isRenderToTexture();
    for (Karte* karte : kartenmanager->getKarten()) {
        if (!karte)
            continue;
        if (!apart) {
            describeKarte(table, *karte, camera.get(), stamp);
            continue;
        }
        LookHash look;
        describeKarte(look, *karte, camera.get(), stamp);
        record.add(pictureKey(karte), tableAreaOnScreen(karteArea(*karte, camera.get())), look.value());
    }
    for (Kartenstapel* stapel : kartenmanager->getStapel()) {
        if (!stapel)
            continue;
        if (!apart) {
            describeStapel(table, *stapel, camera.get());
            continue;
        }
        LookHash look;
        describeStapel(look, *stapel, camera.get());
        RectF area;
        stapel->getTableRect(area, camera.get());
        record.add(pictureKey(stapel), tableAreaOnScreen(area), look.value());
    }
    record.add(pictureKey(this, PART_TABLE), screen, table.value());

    recordPartikel(record);

    guiSystem->recordPicture(record);
    tutorialManager->recordPicture(record);

    // A running story part moves its elements, colours and animations with every update, so
    // its window changes for as long as it runs.
    if (runningStoryPart && storyPicture) {
        LookHash story;
        story.addPointer(runningStoryPart).addInt(int(storyUpdates));
        record.add(pictureKey(this, PART_STORY), storyPicture->getAbsoluteRect(), story.value());
    }

    if (!windowActive)
        record.add(pictureKey(this, PART_PAUSE), screen, LookHash().addBool(windowActive).value());

    const MouseState& mouse = DirectInputInterface::getInputStates()->mouse;
    if (engine->getDirectInputInterface()->isMouseInClientArea()) {
        RECT screenRect{};
        d3dInterface->getScreenRect(screenRect);
        std::vector<CursorPicture> pictures;
        placeCursor(mouse, screenRect, pictures);
        for (size_t i = 0; i < pictures.size(); ++i) {
            LookHash look;
            look.addPointer(pictures[i].animation).addRect(pictures[i].rect);
            if (pictures[i].animation)
                look.addPointer(pictures[i].animation->getCurrentFrame());
            RectF area = pictures[i].rect;
            area.grow(D3DXVECTOR2(2.0f, 2.0f));
            record.add(pictureKey(this, PART_CURSOR + unsigned(i)), area, look.value());
        }
    }

    if (console->isVisible()) {
        LookHash look;
        for (const std::wstring& line : console->getLines())
            look.addText(line);
        record.add(pictureKey(this, PART_CONSOLE), screen, look.value());
    }
}

// Every live particle that draws, with the area it paints on the screen and what it looks
// like now; a live particle changes with every update, so the picture keeps changing (and the
// particles animate) while any is alive, and settles again once the last one is gone. A
// particle whose layer no update covers stands still and asks for nothing.
void SolitaireGame2::recordPartikel(PictureRecord& record)
{
    RenderContext context(nullptr, camera.get());
    for (const std::vector<SolPartikel*>* live : {&partikelManager->getLiveEmitters(), &partikelManager->getLivePartikel()}) {
        for (SolPartikel* partikel : *live) {
            context.layer = partikel->getLayer();
            context.offset = partikel->getLayer() == PartikelManager::OVERLAY_LAYER
                                 ? D3DXVECTOR2(0.0f, 0.0f)
                                 : partikelManager->getLayerOffset(partikel->getLayer());
            SpriteDrawParams placement;
            D3DCOLOR colour = 0;
            if (!partikel->getDrawnPlacement(context, placement, colour))
                continue;
            LookHash look;
            look.addNumber(placement.x).addNumber(placement.y).addNumber(placement.width).addNumber(placement.height);
            look.addNumber(placement.rotation).addInt(int(colour));
            look.addPointer(partikel->getAnimation()->getCurrentFrame());
            // Rotated about any point of itself, the sprite stays within its diagonal of its position.
            const float reach = std::hypot(placement.width, placement.height) + 2.0f;
            RectF area(D3DXVECTOR2(placement.x, placement.y), D3DXVECTOR2(0.0f, 0.0f));
            area.grow(D3DXVECTOR2(reach, reach));
            // The table is drawn in its drawing area, which the renderer shows in its window.
            if (partikel->getLayer() == PartikelManager::TABLE_LAYER)
                area = tableAreaOnScreen(area);
            record.add(pictureKey(partikel), area, look.value());
        }
    }
}

// An area of the table's drawing area (the camera's units) on the screen, where the renderer
// shows its window.
RectF SolitaireGame2::tableAreaOnScreen(const RectF& area) const
{
    D3DXVECTOR2 topLeft, bottomRight;
    renderer->targetToScreen(topLeft, D3DXVECTOR2(area.left, area.top));
    renderer->targetToScreen(bottomRight, D3DXVECTOR2(area.right, area.bottom));
    return RectF(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

// [SECTION] The loop's question and the frame's part

void SolitaireGame2::onNeedsRedraw(bool& changed)
{
    // The world view animates: a whole frame every due frame.
    if (worldView) {
        changed = true;
        return;
    }
    recordPicture(currentPicture);
    currentPictureRecorded = true;
    // The areas stay valid for the frame this question may lead to: nothing records or shows
    // a picture in between.
    if (!pictureShown || currentPicture.changedAreas(shownPicture, changedAreas))
        changed = true;
}

SolitaireGame2::FramePart SolitaireGame2::chooseFramePart(const bool& wholeWanted, std::vector<RECT>& areas)
{
    const bool asked = currentPictureRecorded;
    currentPictureRecorded = false;
    areas.clear();
    const bool whole = wholeWanted || !asked || !pictureShown;
    if (!asked)
        recordPicture(currentPicture);
    const bool anyChange =
        pictureShown && (asked ? !changedAreas.empty() : currentPicture.changedAreas(shownPicture, changedAreas));
    shownPicture.swap(currentPicture);
    pictureShown = true;
    if (whole)
        return FramePart::WHOLE;
    if (!anyChange)
        return FramePart::NOTHING;

    // Whole pixels, a pixel more on each side, held to the screen; areas off the screen go.
    const RectF screen = wholeScreen(*d3dInterface);
    float covered = 0.0f;
    for (const RectF& changed : changedAreas) {
        RECT area;
        area.left = LONG(std::max(screen.left, std::floor(changed.left) - 1.0f));
        area.top = LONG(std::max(screen.top, std::floor(changed.top) - 1.0f));
        area.right = LONG(std::min(screen.right, std::ceil(changed.right) + 1.0f));
        area.bottom = LONG(std::min(screen.bottom, std::ceil(changed.bottom) + 1.0f));
        if (area.right <= area.left || area.bottom <= area.top)
            continue;
        areas.push_back(area);
        covered += float(area.right - area.left) * float(area.bottom - area.top);
    }
    if (areas.empty())
        return FramePart::NOTHING; // the change lies off the screen
    const float share = covered / std::max(1.0f, (screen.right - screen.left) * (screen.bottom - screen.top));
    return share > WHOLE_FRAME_SHARE ? FramePart::WHOLE : FramePart::PART;
}

// [SECTION] Latency log

void SolitaireGame2::noteDealForLatencyLog()
{
    if (!LatencyLog::isEnabled())
        return;
    const std::vector<Karte*>& karten = kartenmanager->getKarten();
    const void* first = karten.empty() ? nullptr : karten.front();
    if (first && first != dealtCards)
        LatencyLog::noteDeal();
    dealtCards = first;
}

} // namespace Solitaire
