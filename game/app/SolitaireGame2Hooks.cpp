// Solitaire::SolitaireGame2's draw hooks and small slots: what the game draws into GUI windows
// or changes of their look every frame, and how it answers clicks, hovering and the events of
// the card manager, the engine and the tip recharge.
//
// The GUI draws most screens from its files alone. A few windows need the game: the option
// previews of card set, card back and background, the framed boxes behind three banners, the
// medal stars, the campaign map's animated objects and particles and its blinking level, the
// frame around the centre area, the shop's joker and wildcard. Their hooks hang on the
// windows' draw signals (GUI initialisation connects them) and draw with the GUI's own sprite
// renderer inside its batch; they keep no state and take everything afresh at each draw. A
// window, texture, animation or card set that is missing makes its hook draw nothing.
//
// [SECTION] Helpers
// [SECTION] Banners, stars and levels
// [SECTION] Previews, map, frame and shop
// [SECTION] Clicks and hovering
// [SECTION] Table and game events
// [SECTION] Tip recharge and achievement popup

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/Random.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/MyGlobals.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/SolitaireRenderer.h"
#include "game/progress/StatistikManager.h"
#include "game/table/Background.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/StyleManager.h"

#include <cmath>
#include <string>

using namespace Lanthorn;

namespace Solitaire {

namespace {

// The shadow of a preview: 16 directions, two distances of 4 pixels each, each copy black at
// 3 % of the preview's alpha.
constexpr int SHADOW_DIRECTIONS = 16;
constexpr int SHADOW_DISTANCES = 2;
constexpr float SHADOW_STEP = 4.0f;
constexpr float SHADOW_ALPHA = 0.03f;
constexpr double PI = 3.14159265358979323846;

// The preview's card: the king of hearts, face number 51 of the card set.
constexpr int PREVIEW_SUIT = 3;
constexpr int PREVIEW_VALUE = 12;

// How far the border frame reaches out of the centre area, and how far it overlaps it.
constexpr int FRAME_REACH = 5000;
constexpr int FRAME_OVERLAP = 1;

// The blink of the highlighted campaign level: fully visible at 0, invisible at half of it.
constexpr double BLINK_PERIOD = 0.8;

// The blend time of the campaign goal window, and of the achievement popup.
constexpr double GOAL_WINDOW_BLEND = 1.0;
constexpr double POPUP_BLEND = 3.0;

// The tip button's sparkles when full, and the wait to its first reminder.
const wchar_t* const TIP_READY_EFFECT = L"TIPP_READY_EMITTER";
constexpr float TIP_READY_AMPLITUDE = 0.25f;
constexpr unsigned TIP_READY_HALF_WAVES = 2;
constexpr float TIP_REMINDER_MIN = 5.0f;
constexpr float TIP_REMINDER_MAX = 10.0f;

// The particle layer of the campaign map.
constexpr short MAP_LAYER = 2;

// [SECTION] Helpers

// A colour word from float channels (each 255 at 1 or more, 0 at 0 or less, else rounded).
D3DCOLOR colourOf(float red, float green, float blue, float alpha)
{
    return DWORD(D3DXCOLOR(red, green, blue, alpha));
}

// A window's colour with its chain's alpha, as a colour word.
D3DCOLOR effectiveColour(const GUIWindow& window)
{
    D3DXCOLOR colour;
    window.getEffectiveColor(colour);
    return DWORD(colour);
}

// A window's rectangle with every edge cut to a whole pixel.
RECT wholeRect(const RectF& rect)
{
    return RECT{LONG(rect.left), LONG(rect.top), LONG(rect.right), LONG(rect.bottom)};
}

// Draws the texture over the whole rectangle, kept in its proportions.
void drawFitted(BaseSprite& sprite, Texture2D* texture, const RectF& rect, D3DCOLOR colour)
{
    sprite.drawTextureInRect(texture, nullptr, rect, SDP_STRETCH, SDP_STRETCH, colour);
}

// The framed box of a banner: its text's rectangle grown by the margin, corners of `corner`
// pixels, the frame white at `whiteShare` of the banner's alpha, and inside it black at the
// banner's alpha or nothing.
struct BannerBox {
    float margin;
    int corner;
    float whiteShare;
    bool blackInside;
};

// Draws the box behind the banner's text, before the banner draws itself.
void drawBannerBox(SolitaireGame2& game, GUILabel& banner, const BannerBox& box)
{
    if (!game.myGlobals)
        return;
    RECT text{};
    banner.calcTextRect(text);
    RectF area(text);
    area.grow(D3DXVECTOR2(box.margin, box.margin));
    const float alpha = float(banner.getEffectiveAlpha());
    const D3DCOLOR white = colourOf(1.0f, 1.0f, 1.0f, box.whiteShare * alpha);
    const D3DCOLOR inside = box.blackInside ? colourOf(0.0f, 0.0f, 0.0f, alpha) : 0;
    game.myGlobals->drawFramedBox(*game.guiSystem->getGUISprite(), wholeRect(area), box.corner, white, inside, 0, 0,
                                  0, 0, 0);
}

} // namespace

// [SECTION] Banners, stars and levels

void SolitaireGame2::drawMedalStar(GUIWindow& window, bool&, bool&, bool&)
{
    if (!starAnimation)
        return;
    const AnimationFrame* frame = starAnimation->getCurrentFrame();
    GUIDrawOptions& look = window.getDrawOptions();
    look.setTexBackground(frame->texture);
    look.backgroundSourceRect = frame->rect;
    look.useBackgroundSourceRect = true;
}

void SolitaireGame2::drawGameNameBox(GUIWindow& window, bool&, bool&, bool&)
{
    if (auto* banner = dynamic_cast<GUILabel*>(&window))
        drawBannerBox(*this, *banner, BannerBox{GAME_NAME_BOX_MARGIN, 40, 0.5f, false});
}

void SolitaireGame2::drawHelpBox(GUIWindow& window, bool&, bool&, bool&)
{
    if (auto* banner = dynamic_cast<GUILabel*>(&window))
        drawBannerBox(*this, *banner, BannerBox{HELP_BOX_MARGIN, 10, 0.75f, true});
}

// The running game's counters go into the banner's text first; without a running game or
// without its text the banner gets no box.
void SolitaireGame2::drawStatisticsBox(GUIWindow& window, bool&, bool&, bool&)
{
    auto* banner = dynamic_cast<GUILabel*>(&window);
    const Statistik* counters = solitaireManager->getGameStatistik();
    LanguageManager* texts = engine->getLanguageManager();
    if (!banner || !counters || !texts->getText(banner->getTextId()))
        return;
    const std::wstring text = texts->format(
        banner->getTextId(), {FormatArg(double(counters->mouseKm) / 1000.0), FormatArg(counters->click),
                              FormatArg(counters->dblClick), FormatArg(counters->failDblClick),
                              FormatArg(counters->undos), FormatArg(double(counters->time)), FormatArg(counters->tipps),
                              FormatArg(counters->moved)});
    // Set only when it changed, so that an unchanged banner does not count as a change.
    if (banner->isTextIdMode() || banner->getText() != text)
        banner->setText(text);
    drawBannerBox(*this, *banner, BannerBox{20.0f, 10, 0.75f, true});
}

// While it is the highlighted level and the highlight runs (time below 0), the level fades out
// and in again every 0.8 seconds: alpha |0.5 - |t / -0.8|| x 2.
void SolitaireGame2::drawLevelButton(GUIWindow& window, bool&, bool&, bool&)
{
    double alpha = 1.0;
    if (&window == highlightedLevel && levelHighlightTime < 0.0) {
        const float phase = float(std::fabs(levelHighlightTime / -BLINK_PERIOD));
        alpha = std::fabs(0.5 - double(phase)) * 2.0;
    }
    window.getDrawOptions().alpha = alpha;
}

// [SECTION] Previews, map, frame and shop

namespace {

// A preview: the texture in the window over a soft shadow of 32 faint copies around it.
void drawShadowedPreview(BaseSprite& sprite, const GUIWindow& window, Texture2D* texture)
{
    if (!texture)
        return;
    D3DXCOLOR colour;
    window.getEffectiveColor(colour);
    const D3DCOLOR shadow = colourOf(0.0f, 0.0f, 0.0f, colour.a * SHADOW_ALPHA);
    const RectF& area = window.getAbsoluteRect();
    for (int i = 0; i < SHADOW_DIRECTIONS; ++i) {
        const double angle = double(i) * 2.0 * PI / SHADOW_DIRECTIONS;
        for (int d = 1; d <= SHADOW_DISTANCES; ++d) {
            const float dx = float(d) * SHADOW_STEP * float(std::sin(angle));
            const float dy = float(d) * SHADOW_STEP * float(std::cos(angle));
            drawFitted(sprite, texture, RectF(area.left + dx, area.top + dy, area.right + dx, area.bottom + dy),
                       shadow);
        }
    }
    drawFitted(sprite, texture, area, DWORD(colour));
}

} // namespace

void SolitaireGame2::drawBackgroundPreview(GUIWindow& window, const bool& drawn)
{
    Background* background = StyleManager::getInstance()->getBackground();
    if (drawn && background)
        drawShadowedPreview(*guiSystem->getGUISprite(), window, background->getTexture());
}

// Drawn before the window draws its picture (the dealt cards on a clear ground), scaled to the
// window as the picture is.
void SolitaireGame2::drawFreeGameBackground(GUIWindow& window, bool&, bool&, bool&)
{
    Background* background = StyleManager::getInstance()->getBackground();
    Texture2D* texture = background ? background->getTexture() : nullptr;
    if (texture && window.getDrawOptions().getTexBackground())
        guiSystem->getGUISprite()->drawTextureInRect(texture, nullptr, window.getAbsoluteRect(), SDP_SCALE, SDP_SCALE,
                                                     effectiveColour(window));
}

void SolitaireGame2::drawCardsetPreview(GUIWindow& window, const bool& drawn)
{
    const Kartenset* cards = StyleManager::getInstance()->getKartenset();
    if (drawn && cards)
        drawShadowedPreview(*guiSystem->getGUISprite(), window, cards->getFace(PREVIEW_SUIT, PREVIEW_VALUE));
}

// The back the player chose, as the cards on the table show it.
void SolitaireGame2::drawCardBackPreview(GUIWindow& window, const bool& drawn)
{
    const StyleManager* styles = StyleManager::getInstance();
    const Kartenset* cards = styles->getKartenset();
    if (drawn && cards)
        drawShadowedPreview(*guiSystem->getGUISprite(), window,
                            cards->getBack(styles->getCardsBg(), styles->getCardsBgNr()));
}

// Each animated object shows its animation's current frame; its blend takes that as where it
// stands, so that a running blend does not take the picture back.
void SolitaireGame2::animateMapObjects(GUIWindow&, const bool& drawn)
{
    if (!drawn)
        return;
    for (std::size_t i = 0; i < mapObjects.size() && i < mapAnimations.size(); ++i) {
        GUIWindow* object = mapObjects[i];
        if (!object || !mapAnimations[i])
            continue;
        const AnimationFrame* frame = mapAnimations[i]->getCurrentFrame();
        GUIDrawOptions& look = object->getDrawOptions();
        look.setTexNormal(frame->texture);
        look.normalSourceRect = frame->rect;
        look.useNormalSourceRect = true;
        object->getGoalBlend().syncTargetGoal();
    }
}

// The map's particles, placed relative to the centre area.
void SolitaireGame2::drawMapParticles(GUIWindow& window, const bool& drawn)
{
    if (!drawn)
        return;
    D3DXVECTOR2 offset(0.0f, 0.0f);
    if (borderCentre) {
        const RectF& layer = window.getAbsoluteRect();
        const RectF& centre = borderCentre->getAbsoluteRect();
        offset = D3DXVECTOR2(layer.left - centre.left, layer.top - centre.top);
    }
    renderer->drawPartikel(MAP_LAYER, offset);
}

// Four strips from the window's edges (and 5000 pixels beyond, whatever the screen) to one
// pixel inside the centre area.
void SolitaireGame2::drawBorderFrame(GUIWindow& window, const bool& drawn)
{
    if (!drawn || !borderCentre)
        return;
    const RECT w = wholeRect(window.getAbsoluteRect());
    const RECT c = wholeRect(borderCentre->getAbsoluteRect());
    struct Strip {
        RECT rect;
        SpriteDrawPartMode horizontal;
        SpriteDrawPartMode vertical;
    };
    const Strip strips[4] = {
        {{w.left - FRAME_REACH, w.top, c.left + FRAME_OVERLAP, w.bottom}, SDP_STRETCH | SDP_ALIGN_BACK, SDP_STRETCH},
        {{c.right - FRAME_OVERLAP, w.top, w.right + FRAME_REACH, w.bottom}, SDP_STRETCH | SDP_ALIGN_FRONT, SDP_STRETCH},
        {{w.left, w.top - FRAME_REACH, w.right, c.top + FRAME_OVERLAP}, SDP_STRETCH, SDP_STRETCH | SDP_ALIGN_BACK},
        {{w.left, c.bottom - FRAME_OVERLAP, w.right, w.bottom + FRAME_REACH}, SDP_STRETCH, SDP_STRETCH | SDP_ALIGN_FRONT},
    };
    const D3DCOLOR colour = effectiveColour(window);
    BaseSprite* sprite = guiSystem->getGUISprite();
    for (int i = 0; i < 4; ++i)
        if (borderTextures[i])
            sprite->drawTextureInRect(borderTextures[i], nullptr, RectF(strips[i].rect), strips[i].horizontal,
                                      strips[i].vertical, colour);
}

void SolitaireGame2::drawJokerCard(GUIWindow& window, const bool& drawn)
{
    const Kartenset* cards = StyleManager::getInstance()->getKartenset();
    if (drawn && cards)
        drawFitted(*guiSystem->getGUISprite(), cards->joker, window.getAbsoluteRect(), 0xFFFFFFFFu);
}

// The face of the chosen wildcard with the wildcard's mark over it.
void SolitaireGame2::drawWildcard(GUIWindow& window, const bool& drawn)
{
    const Kartenset* cards = StyleManager::getInstance()->getKartenset();
    if (!drawn || !cards)
        return;
    BaseSprite& sprite = *guiSystem->getGUISprite();
    drawFitted(sprite, cards->getFace(wildcardSuit, wildcardValue), window.getAbsoluteRect(), 0xFFFFFFFFu);
    drawFitted(sprite, cards->wildcard, window.getAbsoluteRect(), 0xFFFFFFFFu);
}

// [SECTION] Clicks and hovering

void SolitaireGame2::setCursorStyle0(GUIWindow&)
{
    setCursorStyle(0);
}

void SolitaireGame2::setCursorStyle1(GUIWindow&)
{
    setCursorStyle(1);
}

void SolitaireGame2::setCursorStyle2(GUIWindow&)
{
    setCursorStyle(2);
}

void SolitaireGame2::setCursorStyle3(GUIWindow&)
{
    setCursorStyle(CURSOR_STYLE_SYSTEM);
}

void SolitaireGame2::setCursorStyle(int style)
{
    if (myGlobals)
        myGlobals->setMouseCursor(style);
    applyCursorMode();
}

// The profile panel stores each entry's profile as the window's user data.
void SolitaireGame2::onProfileEntryClicked(GUIWindow& window)
{
    if (auto* profil = static_cast<Profil*>(window.getUserData()))
        profilManager->setActiveProfil(profil);
}

void SolitaireGame2::onMarkedWindowChanged(GUIWindow* window)
{
    if (dynamic_cast<GUIButton*>(window) && window->getOptions().inputIgnore == 0)
        playSound(L"OverButton");
}

// [SECTION] Table and game events

// Through the table camera to the drawing area, then through the renderer to the screen.
void SolitaireGame2::onTablePositionRequest(D3DXVECTOR2& position)
{
    D3DXVECTOR2 target;
    camera->tableToScreen(target, position, false);
    renderer->targetToScreen(position, target);
}

void SolitaireGame2::onTutorialKeepClear(std::vector<Lanthorn::RectF>& places)
{
    if (isMenuActive(L"INGAMEMENU"))
        solTutorialManager->appendPilePlaces(places);
}

void SolitaireGame2::onExtraCardFound(Karte& card, unsigned long, unsigned long)
{
    D3DXVECTOR2 where;
    card.getPosition(where, true);
    onTablePositionRequest(where);
    solTutorialManager->showTutorial(L"EXTRACARD_FOUND", false, true, where);
    // In a campaign level the card is a star found in this attempt.
    if (campaignLevel) {
        ++campaignLevel->starsFoundRun;
        refreshChapterProgress();
    }
}

void SolitaireGame2::onWildcardFound(Karte& card)
{
    showStripAtCard(L"WILDCARD_FOUND", card);
}

void SolitaireGame2::onCardsUnlocked(const D3DXVECTOR4& unlocked)
{
    requestCardUnlockedStrip(unlocked, [this](const std::wstring& strip) {
        return solTutorialManager->showTutorial(strip, false, false, D3DXVECTOR2(0.0f, 0.0f));
    });
}

// The strips "CARD_UNLOCKED_0" to "CARD_UNLOCKED_3" for the components that are not 0, in
// turn, until one is shown or queued: one the player has seen already is passed over.
void SolitaireGame2::requestCardUnlockedStrip(const D3DXVECTOR4& unlocked,
                                              const std::function<bool(const std::wstring&)>& request)
{
    requestStripPerKind(L"CARD_UNLOCKED_", unlocked, request);
}

// In a campaign level, the window that ends the level shows while the special pile is
// missing or empty, unless the game already announced its end.
void SolitaireGame2::onSpecialStapelMissing()
{
    if (endGameWindow && storyFlag && !kartenmanager->isGameEndAnnounced())
        endGameWindow->blendToGoal(GOAL_SHOWN, GOAL_WINDOW_BLEND);
}

void SolitaireGame2::onSpecialStapelEmptied(Kartenstapel&)
{
    onSpecialStapelMissing();
}

void SolitaireGame2::onSpecialStapelFilled(Kartenstapel&)
{
    if (endGameWindow && storyFlag)
        endGameWindow->blendToGoal(GOAL_HIDDEN, GOAL_WINDOW_BLEND);
}

void SolitaireGame2::onActivated(const bool& active)
{
    windowActive = active;
    // The time spent inactive must not arrive as one long frame.
    if (active) {
        engine->getPerfTimer()->update();
        engine->getPerfTimer()->update();
    }
}

// [SECTION] Tip recharge and achievement popup

void SolitaireGame2::onTipProgress(Interpolation<float, float>& recharge)
{
    if (!tipButton)
        return;
    tipButton->setProgress(recharge.position);
    if (tipButton->getProgress() < 1.0f)
        return;
    const RectF& area = tipButton->getAbsoluteRect();
    const D3DXVECTOR2 centre((area.left + area.right) / 2.0f, (area.top + area.bottom) / 2.0f);
    partikelManager->spawnFromTo(TIP_READY_EFFECT, centre, centre, TIP_READY_AMPLITUDE, TIP_READY_HALF_WAVES);
    tipReminderTimer = randomFloat(TIP_REMINDER_MIN, TIP_REMINDER_MAX);
}

void SolitaireGame2::onTipReady(Interpolation<float, float>&)
{
    if (tipButton)
        tipButton->getOptions().enabled = true;
}

void SolitaireGame2::hideAchievementPopup()
{
    if (achivementPopup)
        achivementPopup->blendToGoal(GOAL_HIDDEN, POPUP_BLEND);
    if (achivementPopupPartikel) {
        achivementPopupPartikel->setFinishOverride(1);
        achivementPopupPartikel->release();
        achivementPopupPartikel = nullptr;
    }
    achivementPopupDelay = -1.0f;
}

} // namespace Solitaire
