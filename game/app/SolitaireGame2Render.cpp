// Solitaire::SolitaireGame2's drawing and smallest input duties: the game frame (table, GUI,
// pause overlay, the game's own cursor and the developer console), the loading-screen frame
// with its border bands, the input tick, the cursor mode, the key slot and screenshots.
//
// [SECTION] Cursor tables
// [SECTION] Game frame
// [SECTION] Loading-screen frame
// [SECTION] Tick and cursor mode
// [SECTION] Keys and screenshots

#include "game/app/SolitaireGame2.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/FileNotices.h"
#include "engine/core/ConsoleOverlay.h"
#include "engine/render3d/WorldView.h"
#include "engine/core/LatencyLog.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/RectF.h"
#include "engine/core/Text.h"
#include "engine/devices/D3DDevice.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/StandingPicture.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render3d/RenderManager.h"
#include "game/app/MyGlobals.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/SolitaireRenderer.h"
#include "game/table/Kartenmanager.h"
#include "game/table/StyleManager.h"
#include "platform/AtomicFile.h"
#include "platform/Cursor.h"
#include "platform/FileSystem.h"
#include "platform/TextFormatFlags.h"

#include <algorithm>
#include <cwchar>

using namespace Lanthorn;

namespace Solitaire {

int screenshotCounter = 0;

namespace {

// The colour every frame is cleared to before anything is drawn: the green of a card table,
// which shows wherever no screen covers it, and through the soft edges of the loading screen's
// picture (0xAARRGGBB).
constexpr D3DCOLOR CLEAR_COLOUR = 0xFF1E6432;
// The pause overlay's darkening: black at alpha 160.
constexpr D3DCOLOR PAUSE_SHADE = 0xA0000000;

// For the latency log: how many areas the frame draws again and their share of the screen, and
// whether it is drawn whole (asked for, or areas over more than half of the screen).
std::wstring describeFramePart(bool whole, const std::vector<RECT>& areas, const RECT& screen)
{
    if (areas.empty())
        return whole ? L"whole" : L"nothing";
    double covered = 0.0;
    for (const RECT& area : areas)
        covered += double(area.right - area.left) * double(area.bottom - area.top);
    const double size = std::max(1.0, double(screen.right - screen.left) * double(screen.bottom - screen.top));
    wchar_t text[64];
    std::swprintf(text, 64, L"%zu areas, %.1f %% of the screen", areas.size(), 100.0 * covered / size);
    return whole ? L"whole, for " + std::wstring(text) : std::wstring(text);
}

// The DirectInput code of F7, which saves a screenshot.
constexpr unsigned char KEY_SCREENSHOT = 0x41;

// The pointer's size and the god cursor's, as fractions of the screen width (32 and 50 pixels
// at a width of 1024), and the god cursor's offset beside the system arrow.
constexpr float POINTER_SIZE = 0.03125f;
constexpr float GOD_CURSOR_SIZE = 0.048828125f;
const D3DXVECTOR2 GOD_OFFSET_BESIDE_ARROW(15.0f, 20.0f);

// How far the border bands reach beyond the screen, and how far they overlap the splash.
constexpr float BAND_REACH = 5000.0f;
constexpr float BAND_OVERLAP = 1.0f;

const wchar_t* const CURSOR_NAMES[CURSOR_ANIMATION_COUNT] = {
    L"PFEIL_LT", L"PFEIL_CT", L"PFEIL_RT", L"PFEIL_LC", L"PFEIL_CC", L"PFEIL_RC",
    L"PFEIL_LB", L"PFEIL_CB", L"PFEIL_RB", L"MOUSE_CURSOR1", L"MOUSE_CURSOR2", L"MOUSE_CURSOR3",
    L"MOUSE_CURSOR4", L"MOUSE_GOD0", L"MOUSE_GOD1", L"MOUSE_GOD2", L"MOUSE_GOD3"};

// A whole colour from a window's effective colour, each channel times 255 and clamped.
D3DCOLOR packColour(const D3DXCOLOR& colour)
{
    auto channel = [](float value) { return DWORD(std::clamp(value * 255.0f, 0.0f, 255.0f)); };
    return (channel(colour.a) << 24) | (channel(colour.r) << 16) | (channel(colour.g) << 8) | channel(colour.b);
}

// Draws the current frame of a cursor animation (may be null) into the rectangle, in white.
void drawCursorAnimation(Texture2DAnimation* animation, BaseSprite& sprite, const RectF& rect)
{
    if (animation)
        animation->draw(sprite, SpriteDrawParams(rect, 0.0f, D3DXVECTOR2(0.0f, 0.0f)), SDP_SCALE, SDP_SCALE,
                        0xFFFFFFFFu);
}

} // namespace

// [SECTION] Cursor tables

const wchar_t* cursorAnimationName(int index)
{
    return index >= 0 && index < CURSOR_ANIMATION_COUNT ? CURSOR_NAMES[index] : L"";
}

int scrollArrowIndex(int cameraState)
{
    if (cameraState == 0)
        return -1;
    const int column = (cameraState & 1) ? 0 : (cameraState & 4) ? 2 : 1;
    const int row = (cameraState & 2) ? 0 : (cameraState & 8) ? 2 : 1;
    return CURSOR_SCROLL_FIRST + column + 3 * row;
}

int godCursorIndex(int clickMode)
{
    switch (clickMode) {
    case 1:
        return CURSOR_GOD_FIRST;
    case 2:
        return CURSOR_GOD_FIRST + 3;
    case 3:
        return CURSOR_GOD_FIRST + 2;
    case 4:
        return CURSOR_GOD_FIRST + 1;
    default:
        return -1;
    }
}

// [SECTION] Game frame

void SolitaireGame2::render()
{
    D3DDevice* device = d3dInterface->getDevice();
    if (!device)
        return;
    noteDealForLatencyLog();
    if (worldView) {
        drawWorldFrame();
        device->present();
        return;
    }
    // A frame that input asked for, a screenshot, or a system that cannot show part of a
    // frame: the whole frame.
    const bool wholeWanted = engine->isWholeFrameWanted() || screenshotPending || !device->canPresentRegion();
    const FramePart part = chooseFramePart(wholeWanted, frameAreas);
    if (part == FramePart::NOTHING)
        return;
    // The 3D pipeline's full-screen size for this frame; the game draws no 3D world with it.
    int targetWidth = 0, targetHeight = 0;
    engine->getRenderManager()->getTargetSize(targetWidth, targetHeight);
    if (LatencyLog::isEnabled()) {
        RECT screen{};
        d3dInterface->getScreenRect(screen);
        LatencyLog::noteFramePart(describeFramePart(part == FramePart::WHOLE, frameAreas, screen));
    }
    if (part == FramePart::WHOLE) {
        drawFrame(part, RECT{});
        device->present();
    } else {
        // Each changed area is drawn and shown on its own.
        for (const RECT& area : frameAreas)
            drawFrame(part, area);
        for (const RECT& area : frameAreas)
            device->presentRegion(area);
    }
    // The table's pictures decode behind the screen once it is shown, not while it is drawn.
    if (decodeAheadWanted) {
        decodeAheadWanted = false;
        StyleManager::getInstance()->decodeAhead();
    }
}

// The console over everything, then the screenshot a key asked for (of the frame as drawn).
void SolitaireGame2::drawConsoleAndScreenshot()
{
    console->draw();
    if (screenshotPending) {
        screenshotPending = false;
        saveScreenshot();
    }
}

// The world's own picture fills the back buffer; the console and a screenshot come over it.
void SolitaireGame2::drawWorldFrame()
{
    D3DDevice* device = d3dInterface->getDevice();
    if (!worldView->render())
        device->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR_COLOUR, 1.0f, 0);
    device->beginScene();
    drawConsoleAndScreenshot();
    device->endScene();
}

void SolitaireGame2::drawFrame(const FramePart& part, const RECT& area)
{
    D3DDevice* device = d3dInterface->getDevice();
    const MouseState mouse = DirectInputInterface::getInputStates()->mouse;
    RECT screen{};
    d3dInterface->getScreenRect(screen);
    const bool partial = part == FramePart::PART;
    const RectF redrawArea(area);
    if (partial) {
        device->setFrameRegion(&area);
        guiSystem->setRedrawArea(&redrawArea);
    } else {
        StandingPicture::noteWholeFrame();
    }

    device->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR_COLOUR, 1.0f, 0);
    partikelManager->startFrame();
    renderer->render(unsigned(-1));
    device->beginScene();
    guiSystem->draw();
    BaseSprite* sprite = guiSystem->getGUISprite();
    if (sprite->Begin(SPRITE_ALPHABLEND)) {
        drawScreenPartikel();
        if (!windowActive)
            drawPauseOverlay(screen);
        if (engine->getDirectInputInterface()->isMouseInClientArea())
            drawCursor(mouse, screen);
        sprite->End();
    }
    drawConsoleAndScreenshot();
    device->endScene();
    if (partial) {
        device->setFrameRegion(nullptr);
        guiSystem->setRedrawArea(nullptr);
    }
}

// Effects of the screens (achievement popups, reminders on menus) live on layer 2, which the
// campaign map's "LA_PARTIKEL_EBENE" draws under its own offset. In every frame in which that
// window did not draw the layer (another screen, or the map hidden), it is drawn here over the
// GUI at no offset, so that such effects show wherever they were spawned.
void SolitaireGame2::drawScreenPartikel()
{
    if (!partikelManager->wasLayerDrawn(PartikelManager::SCREEN_LAYER))
        renderer->drawPartikel(PartikelManager::SCREEN_LAYER, D3DXVECTOR2(0.0f, 0.0f));
}

// The whole screen darkened, with the text of "PAUSE" in its middle.
void SolitaireGame2::drawPauseOverlay(const RECT& screen)
{
    if (myGlobals)
        myGlobals->drawFramedBox(*guiSystem->getGUISprite(), screen, 0, PAUSE_SHADE, 0, 0, 0, 0, 0, 0);
    RECT area = screen;
    FontManager::getInstance()->drawTextByFontAndStyleName(
        L"PauseFont", engine->getLanguageManager()->getString(L"PAUSE"), area, DT_CENTER | DT_VCENTER, L"PauseText");
}

// The pointer of the cursor style (none for the system arrow), the scroll arrow while the
// table scrolls and the god cursor of an armed god power, each beside the mouse position.
void SolitaireGame2::drawCursor(const MouseState& mouse, const RECT& screen)
{
    std::vector<CursorPicture> pictures;
    placeCursor(mouse, screen, pictures);
    BaseSprite& sprite = *guiSystem->getGUISprite();
    for (const CursorPicture& picture : pictures)
        drawCursorAnimation(picture.animation, sprite, picture.rect);
}

void SolitaireGame2::placeCursor(const MouseState& mouse, const RECT& screen, std::vector<CursorPicture>& out) const
{
    out.clear();
    if (cursorAnimations.size() < size_t(CURSOR_ANIMATION_COUNT))
        return;
    const RectF screenRect(screen);
    const float screenWidth = screenRect.right - screenRect.left;
    const float size = screenWidth * POINTER_SIZE;
    const D3DXVECTOR2 at(mouse.absoluteX, mouse.absoluteY);
    const int style = myGlobals ? myGlobals->getMouseCursor() : CURSOR_STYLE_SYSTEM;
    if (style != CURSOR_STYLE_SYSTEM && style >= 0 && style < 4)
        out.push_back({cursorAnimations[CURSOR_POINTER_FIRST + style], RectF(at, D3DXVECTOR2(size, size))});

    GUIMenuN* inGame = menuManager->findMenu(L"INGAMEMENU");
    const int clickMode = inGame && inGame->isActive() ? int(kartenmanager->getClickMode()) : 0;
    const int arrow = scrollArrowIndex(cameraState);
    if (arrow >= 0) {
        RectF rect(at + D3DXVECTOR2(size, size), D3DXVECTOR2(size, size));
        rect.moveInside(screenRect);
        out.push_back({cursorAnimations[arrow], rect});
    }
    const int god = godCursorIndex(clickMode);
    if (god >= 0) {
        const float godSize = screenWidth * GOD_CURSOR_SIZE;
        const D3DXVECTOR2 offset = style == CURSOR_STYLE_SYSTEM ? GOD_OFFSET_BESIDE_ARROW : D3DXVECTOR2(size, size);
        out.push_back({cursorAnimations[god], RectF(at + offset, D3DXVECTOR2(godSize, godSize))});
    }
}

// [SECTION] Loading-screen frame

void SolitaireGame2::renderLoadingScreen()
{
    D3DDevice* device = d3dInterface->getDevice();
    RECT area{};
    const FramePart part = chooseLoadingFramePart(area);
    if (part == FramePart::NOTHING || !device)
        return;
    // A system that cannot show part of a frame gets the whole one.
    const bool partial = part == FramePart::PART && device->canPresentRegion();
    if (!drawLoadingFrame(partial ? &area : nullptr))
        return;
    if (partial)
        device->presentRegion(area);
    else
        device->present();
    loadingPictureShown = true;
    d3dInterface->getScreenRect(loadingScreenShown);
    LatencyLog::noteFrameShown();
    // A step of its own, so that the step after it counts only its own loading.
    if (LatencyLog::isEnabled())
        LatencyLog::noteStep(partial ? L"loading frame: the bar" : L"loading frame: whole");
}

bool SolitaireGame2::drawLoadingFrame(const RECT* area)
{
    GUIWindow* splash = loadingScreen ? loadingScreen->findWindow(L"L_SplashScreen") : nullptr;
    D3DDevice* device = d3dInterface->getDevice();
    if (!splash || !device)
        return false;
    const RectF redrawArea = area ? RectF(*area) : RectF();
    device->setFrameRegion(area);
    guiSystem->setRedrawArea(area ? &redrawArea : nullptr);
    splash->getOptions().visible = true;
    device->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR_COLOUR, 1.0f, 0);
    device->beginScene();
    BaseSprite* sprite = guiSystem->getGUISprite();
    if (sprite->Begin(SPRITE_ALPHABLEND)) {
        splash->drawAsRoot(false);
        drawBorderBands(*splash);
        sprite->End();
    }
    device->endScene();
    // The GUI draws the splash only here, never in a game frame.
    splash->getOptions().visible = false;
    device->setFrameRegion(nullptr);
    guiSystem->setRedrawArea(nullptr);
    return true;
}

// Four bands around the splash in its colour, each overlapping it by a pixel and reaching far
// beyond the screen, so that the screen around the splash is covered whatever its shape.
void SolitaireGame2::drawBorderBands(const GUIWindow& splash)
{
    RECT screenEdges{};
    d3dInterface->getScreenRect(screenEdges);
    const RectF s(screenEdges);
    const RectF& a = splash.getAbsoluteRect();
    const float aLeft = float(int(a.left)), aRight = float(int(a.right));
    const float aTop = float(int(a.top)), aBottom = float(int(a.bottom));
    D3DXCOLOR colour;
    splash.getEffectiveColor(colour);
    const D3DCOLOR tint = packColour(colour);
    struct Band {
        RectF rect;
        SpriteDrawPartMode horizontal;
        SpriteDrawPartMode vertical;
    };
    const Band bands[4] = {
        {RectF(s.left - BAND_REACH, s.top, aLeft + BAND_OVERLAP, s.bottom), SDP_STRETCH | SDP_ALIGN_BACK, SDP_STRETCH},
        {RectF(aRight - BAND_OVERLAP, s.top, s.right + BAND_REACH, s.bottom), SDP_STRETCH | SDP_ALIGN_FRONT, SDP_STRETCH},
        {RectF(s.left, s.top - BAND_REACH, s.right, aTop + BAND_OVERLAP), SDP_STRETCH, SDP_STRETCH | SDP_ALIGN_BACK},
        {RectF(s.left, aBottom - BAND_OVERLAP, s.right, s.bottom + BAND_REACH), SDP_STRETCH, SDP_STRETCH | SDP_ALIGN_FRONT},
    };
    BaseSprite* sprite = guiSystem->getGUISprite();
    for (int i = 0; i < 4; ++i)
        if (borderTextures[i])
            sprite->drawTextureInRect(borderTextures[i], nullptr, bands[i].rect, bands[i].horizontal,
                                      bands[i].vertical, tint);
}

// [SECTION] Tick and cursor mode

void SolitaireGame2::tick()
{
    engine->getDirectInputInterface()->update();
}

void SolitaireGame2::applyCursorMode()
{
    const bool systemArrow = !myGlobals || myGlobals->getMouseCursor() == CURSOR_STYLE_SYSTEM;
    engine->getEngineParams().inputParams.useHardwareCursor = systemArrow;
    // The pointer's display counter is moved only as far as needed, so that it never drifts.
    if (systemArrow) {
        while (Platform::cursorCounter() < 0)
            Platform::showCursor(true);
    } else {
        while (Platform::cursorCounter() >= 0)
            Platform::showCursor(false);
    }
}

// [SECTION] Keys and screenshots

void SolitaireGame2::onKey(KeyState& keys, const unsigned char& key)
{
    if (key == KEY_SCREENSHOT)
        screenshotPending = true;
    if (worldView)
        return; // the world view's camera reads the keys itself
    if (gameNameBanner && gameNameBannerTarget > 0.5f) {
        gameNameBannerTarget = 0.0f;
        gameNameBanner->blendToGoal(L"AUS", 1.0);
        if (helpPending)
            centerHelpBanner();
    } else if (helpBanner && helpBannerTarget > 0.5f) {
        helpBannerTarget = 0.0f;
        helpBanner->blendToGoal(L"AUS", 1.0);
    }
}

std::string nextScreenshotPath(const std::string& folder, int& counter)
{
    counter = std::max(counter, 0);
    std::string path;
    do {
        path = folder + "/Screenshot_" + std::to_string(counter) + ".png";
        ++counter;
    } while (Platform::pathExists(path));
    return path;
}

// Reads the frame just drawn (before it is shown) and writes it as a PNG through the atomic
// writer into "Screenshots" of the user data folder, never over an earlier screenshot. The
// counter moves on only when the file was written; a failure is told to the player.
bool SolitaireGame2::saveScreenshot()
{
    const std::string folder = Platform::toOsPath(engine->getAppInfo()->getSavePath()) + "/Screenshots";
    std::string made;
    if (!Platform::folderExists(folder) && !Platform::createFolders(folder, made))
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM, L"cannot create " + fromUtf8(folder) + L": " + fromUtf8(made));
    int counter = screenshotCounter;
    const std::string path = nextScreenshotPath(folder, counter);
    Platform::WriteError error;
    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    std::vector<std::uint8_t> png;
    if (!d3dInterface->getDevice()->readPixels(pixels, width, height) ||
        !encodePngToMemory(reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height, png)) {
        error.message = "the frame could not be read";
    } else if (Platform::writeFileAtomically(path, std::string(png.begin(), png.end()), &error)) {
        screenshotCounter = counter;
        logMessage(LOG_KIND_INFO, LOG_IMPORTANCE_DETAIL, L"screenshot saved as " + fromUtf8(path));
        return true;
    }
    tellSaveFailure(engine->getLanguageManager(), L"SAVE_FAILED_SCREENSHOT", path, error);
    return false;
}

} // namespace Solitaire
