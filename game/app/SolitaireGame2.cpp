// Solitaire::SolitaireGame2: construction with the loading sequence, and destruction.
//
// The constructor builds the members, sets the process-wide switches and the table camera,
// connects the card manager, the device, the input, the engine, the profile manager and the
// GUI, and then loads every file of the game in a fixed order behind the loading screen. After
// each step that has a progress value `loadingStep` moves the bar, handles the window's
// messages and draws a loading frame (whole the first time, then the bar alone); a close
// request stops the sequence there. The destructor saves the profiles only when loading ran to
// its end, so a start cut short never writes over the profile file.
//
// [SECTION] Helpers
// [SECTION] Construction
// [SECTION] Loading steps
// [SECTION] Publisher splash
// [SECTION] loadingStep
// [SECTION] Destruction

#include "game/app/SolitaireGame2.h"

#include "engine/core/ConsoleOverlay.h"
#include "engine/core/FileNotices.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/LatencyLog.h"
#include "engine/core/Logger.h"
#include "engine/core/Stopwatch.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/MusicManager.h"
#include "engine/devices/SoundManager.h"
#include "engine/devices/TastaturLayout.h"
#include "engine/graphics/EffectManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/graphics/TextureList.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUIMenuEventN.h"
#include "engine/gui/GUIMenuLinkN.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/WorldView.h"
#include "game/app/MyGlobals.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/ExtendedTutorialManager.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/SolitaireRenderer.h"
#include "game/story/StoryManager.h"
#include "game/story/StoryPart.h"
#include "game/table/FlySpline.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/StyleManager.h"
#include "platform/Clock.h"
#include "platform/Memory.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

using namespace Lanthorn;

namespace Solitaire {

namespace {

// How long each picture of the "branding" folder shows, and the publisher splash.
constexpr unsigned BRANDING_DISPLAY_MS = 5000;
constexpr std::uint64_t PUBLISHER_SPLASH_MS = 3000;

// The loading screen: its file, its window, the splash drawn alone and the progress bar.
const wchar_t* const LOADING_SCREEN_FILE = L"data\\GUI\\Loadscreen.gui";
const wchar_t* const LOADING_SCREEN_WINDOW = L"LoadingScreens";
const wchar_t* const LOADING_PROGRESS_BAR = L"LS_SplashProgress";

// Importance of the log line saying that a close request stopped loading: above the default
// thresholds, since it explains why the profiles were not saved.
constexpr int LOADING_STOPPED_IMPORTANCE = LOG_IMPORTANCE_PROBLEM;

// The border bands around the loading screen's splash, in the order of borderTextures.
const wchar_t* const BORDER_TEXTURE_NAMES[4] = {L"R_LEFT", L"R_RIGHT", L"R_TOP", L"R_BOTTOM"};

// [SECTION] Helpers

// Reads a property file into the node (cleared first). A file that cannot be read is logged
// and leaves the node empty, so its loader reads nothing and loading goes on.
// The files read since the last loading step, named in the latency log.
std::wstring& filesOfLoadingStep()
{
    static std::wstring files;
    return files;
}

XMLNode& readDataFile(XMLNode& node, const std::wstring& path)
{
    if (LatencyLog::isEnabled())
        filesOfLoadingStep() += (filesOfLoadingStep().empty() ? L"" : L", ") + path;
    node.clear();
    if (!readXML(node, path, 0)) {
        node.clear();
        logDataError(path, 0, L"cannot be read (" + describeReadFailure(path) + L"); going on without it");
    }
    return node;
}

// Keyboard and mouse messages, which leave the loading screen's picture as it is.
bool isInputMessage(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

} // namespace

// [SECTION] Construction

SolitaireGame2::SolitaireGame2()
    : engine(LanthornEngine::getInstance()),
      d3dInterface(engine->getD3DInterface()),
      guiSystem(GUISystem::getInstance()),
      menuManager(&GUIMenuManagerN::getInstance()),
      tutorialManager(TutorialManager::getInstance()),
      profilManager(ProfilManager::getInstance()),
      solTutorialManager(SolTutorialManager::getInstance()),
      storyManager(StoryManager::getInstance()),
      kartenmanager(Kartenmanager::getInstance()),
      partikelManager(PartikelManager::getInstance()),
      solitaireManager(SolitaireManager::getInstance()),
      achivementManager(AchivementManager::getInstance()),
      myGlobals(dynamic_cast<MyGlobals*>(engine->getUserGlobals())),
      camera(std::make_unique<SolitaireCamera>(2.0f, 0.5f)),
      console(std::make_unique<ConsoleOverlay>(engine))
{
    // The loading screens show the system arrow; the GUI initialisation applies the player's
    // cursor style.
    if (myGlobals)
        myGlobals->setMouseCursor(CURSOR_STYLE_SYSTEM);
    applyCursorMode();

    resultCounter.exponent = 1.5f;
    resultCounter.speed = 0.33f;
    resultCounter.running = true;

    tooltipSeparator = L" | ";
    guiSystem->setUseQualityStencil(true);
    Measures::setMeasuring(false);

    setUpCamera();
    connectCardManager();

    engine->onUpdate.connect(this, &SolitaireGame2::update);
    engine->onRender.connect(this, &SolitaireGame2::render);
    engine->onTick.connect(this, &SolitaireGame2::tick);
    engine->onNeedsRedraw.connect(this, &SolitaireGame2::onNeedsRedraw);
    engine->setRenderRate(600);
    engine->setUpdateRate(60);

    displayModes = &d3dInterface->getDisplayModes();
    const D3DInitParams& settings = engine->getEngineParams().d3dParams;
    currentDisplayMode = d3dInterface->findDisplayMode(settings.displayMode);
    chosenDisplayMode = currentDisplayMode;

    connectDevicesAndManagers();

    renderer = std::make_unique<SolitaireRenderer>(d3dInterface->getSpritePair(), camera.get());
    renderer->setSpriteRenderer(d3dInterface->getSpritePair()->getSprite());

    loadEverything();
}

void SolitaireGame2::setUpCamera()
{
    camera->setClampToLimits(false);
    camera->setMaxZoom(1.0f);
    camera->setMinZoom(1.0f);
    camera->setScrollButtons(-2, 1);
    camera->setEdgeZones(D3DXVECTOR4(0.1f, 0.1f, 0.1f, 0.0f));
    camera->setEdgeScrollSpeed(D3DXVECTOR2(500.0f, 500.0f));
}

void SolitaireGame2::connectCardManager()
{
    kartenmanager->tooltipTextChanged.connect(this, &SolitaireGame2::onCardTooltipText);
    kartenmanager->gameEnded.connect(this, &SolitaireGame2::onGameEnd);
    kartenmanager->locksFound.connect(this, &SolitaireGame2::onLocksFound);
    kartenmanager->extraCardFound.connect(this, &SolitaireGame2::onExtraCardFound);
    kartenmanager->karteArrivedOnZiel.connect(this, &SolitaireGame2::onCardHome);
    kartenmanager->comboChanged.connect(this, &SolitaireGame2::onCombo);
    kartenmanager->objektClicked.connect(this, &SolitaireGame2::onCardAction);
    kartenmanager->wildcardFound.connect(this, &SolitaireGame2::onWildcardFound);
    kartenmanager->jokerFound.connect(this, &SolitaireGame2::onJokerFound);
    kartenmanager->cardsUnlocked.connect(this, &SolitaireGame2::onCardsUnlocked);
    kartenmanager->specialStapelMissing.connect(this, &SolitaireGame2::onSpecialStapelMissing);
    kartenmanager->specialStapelEmptied.connect(this, &SolitaireGame2::onSpecialStapelEmptied);
    kartenmanager->specialStapelFilled.connect(this, &SolitaireGame2::onSpecialStapelFilled);
    kartenmanager->clickModeUsed.connect(this, &SolitaireGame2::onClickModeUsed);
}

void SolitaireGame2::connectDevicesAndManagers()
{
    d3dInterface->resolutionDegraded.connect(this, &SolitaireGame2::showDisplayModeWarning);
    d3dInterface->modeConfirmationStarted.connect(this, &SolitaireGame2::onDisplayModeConfirmRequested);
    d3dInterface->modeConfirmed.connect(this, &SolitaireGame2::onDisplayModeAnswered);
    d3dInterface->modeConfirmationTick.connect(this, &SolitaireGame2::onConfirmSecondsLeft);
    InputStates* input = DirectInputInterface::getInputStates();
    input->keyboard.keyPressed.connect(this, &SolitaireGame2::onKey);
    input->mouse.buttonDown.connect(this, &SolitaireGame2::onMouseButtonDown);
    input->mouse.buttonUp.connect(this, &SolitaireGame2::onMouseButtonUp);
    input->mouse.axisMoved.connect(this, &SolitaireGame2::onMouseAxis);
    input->mouse.doubleClicked.connect(this, &SolitaireGame2::onMouseDoubleClick);
    engine->onActivated.connect(this, &SolitaireGame2::onActivated);
    engine->onWindowMessage.connect(this, &SolitaireGame2::onWindowMessage);
    profilManager->profilesChanged.connect(this, &SolitaireGame2::rebuildProfilePanel);
    profilManager->activeProfilChanged.connect(this, &SolitaireGame2::onActiveProfilChanged);
    solitaireManager->highscoresChanged.connect(this, &SolitaireGame2::forgetSelectedHighscore);
    guiSystem->markedWindowChanged.connect(this, &SolitaireGame2::onMarkedWindowChanged);
}

// [SECTION] Loading steps

void SolitaireGame2::loadEverything()
{
    XMLNode node;
    const bool showPictures = engine->getEngineParams().showVideo;

    // Effects, then the window comes forward, the branding pictures and the publisher splash.
    loadEffects(readDataFile(node, L"data\\FX\\effecte.fxf"));
    showAndFocusWindow();
    if (showPictures)
        engine->showSplashImages(L"branding\\", BRANDING_DISPLAY_MS, 0, 0);
    loadTextureList(readDataFile(node, L"data\\textures\\publisher.tex"), TextureSizeLimits(1, 0xFFFFFFFFu, true, true));
    if (showPictures)
        showPublisherSplash();
    TastaturLayoutManager::getInstance()->load(readDataFile(node, L"data\\tastaturlayout.lay"));
    engine->getRenderManager()->load(readDataFile(node, L"data\\GUI\\renderpass.rp"), L"data\\GUI\\renderpass.rp");

    guiSystem->load(readDataFile(node, LOADING_SCREEN_FILE), LOADING_SCREEN_FILE);
    findLoadingScreen();
    if (!loadingStep(0.1f, true))
        return;
    engine->getLanguageManager()->load(readDataFile(node, L"data\\texte.lng"), L"data\\texte.lng");
    FontManager::getInstance()->load(readDataFile(node, L"data\\font.fnt"), L"data\\font.fnt");
    if (!loadingStep(0.15f, true))
        return;
    engine->getLanguageManager()->load(readDataFile(node, L"data\\sample_texte.lng"), L"data\\sample_texte.lng");
    useLanguageForTooltips(engine->getLanguageManager());
    menuManager->load(readDataFile(node, L"data\\GUI\\menus.mnu"), L"data\\GUI\\menus.mnu");
    if (!loadingStep(0.4f, true))
        return;
    tutorialManager->load(readDataFile(node, L"data\\tutorial.tut"), L"data\\tutorial.tut");
    ExtendedTutorialManager::getInstance()->load(readDataFile(node, L"data\\exttutorial.tut"));
    if (!loadingStep(0.45f, true))
        return;
    solTutorialManager->loadUserTutorialFile(L"data\\loctutorials.tut", false);
    solTutorialManager->tutorialStarted.connect(this, &SolitaireGame2::onTutorialStarted);
    solTutorialManager->tutorialsEnded.connect(this, &SolitaireGame2::onTutorialClosed);
    if (GUIMenuEventN* close = menuManager->findEvent(L"TUT_CLOSE"))
        close->called.connect(this, &SolitaireGame2::onTutorialCloseKey);
    solTutorialManager->convertTablePosition.connect(this, &SolitaireGame2::onTablePositionRequest);
    Lanthorn::TutorialManager::getInstance()->keepClearRequested.connect(this, &SolitaireGame2::onTutorialKeepClear);
    if (!loadingStep(0.5f, true))
        return;
    TextureAnimationLibrary::getInstance()->load(readDataFile(node, L"data\\menu\\mouse.ani"), L"data\\menu\\mouse.ani");
    if (!loadingStep(0.55f, true))
        return;
    loadTextureList(readDataFile(node, L"data\\menu\\dot.tex"), TextureSizeLimits(0, 0xFFFFFFFFu, true, true));
    if (!loadingStep(0.55f, true))
        return;
    if (!loadStylesAndCatalogue(node))
        return;
    if (!loadStoryAndSounds(node))
        return;
    findCursorAnimations();
    if (!loadingStep(0.9f, true))
        return;

    // The screens, the profiles and the campaign.
    menuManager->menuChanged.connect(this, &SolitaireGame2::onMenuChanged);
    // After the menu wiring, so that a game the command line starts follows its routing.
    menuManager->menuChanged.connect(this, &SolitaireGame2::onTitleLeft);
    initGui();
    tellSettingsNotice();
    profilManager->load();
    profilManager->initKampagne(campaignLayout());
    rebuildProfilePanel();
    if (!loadingStep(1.0f, true))
        return;
    finishLoading();
}

void SolitaireGame2::tellSettingsNotice()
{
    ReadNotice notice;
    if (engine->takeSettingsNotice(notice))
        tellReadNotice(engine->getLanguageManager(), L"SETTINGS", notice);
}

// Steps 17 to 20: the styles with the player's choice, the catalogue, the particles and the
// fly splines. False when the window was closed meanwhile.
bool SolitaireGame2::loadStylesAndCatalogue(XMLNode& node)
{
    StyleManager* styles = StyleManager::getInstance();
    styles->load(readDataFile(node, L"data\\Styles.sty"), L"data\\Styles.sty");
    if (myGlobals)
        styles->load(myGlobals->getGameNode(), L"config.cfg");
    if (!loadingStep(0.7f, true))
        return false;
    solitaireManager->load(readDataFile(node, L"data\\Level\\Level.dat"));
    if (!loadingStep(0.75f, true))
        return false;
    partikelManager->load(readDataFile(node, L"data\\Level\\Partikel.par"), L"data\\Level\\Partikel.par");
    partikelManager->load(readDataFile(node, L"data\\Partikel.par"), L"data\\Partikel.par");
    if (!loadingStep(0.75f, true))
        return false;
    loadFlySplines(getFlySplines(), readDataFile(node, L"data\\FlySplines.fsp"));
    return loadingStep(0.75f, true);
}

// Steps 21 to 23: the story, the achievements, the sounds and the music. False when the
// window was closed meanwhile.
bool SolitaireGame2::loadStoryAndSounds(XMLNode& node)
{
    storyManager->load(readDataFile(node, L"data\\Story\\Story.str"));
    storyManager->startStandardMusic.connect(this, &SolitaireGame2::onStartStandardMusic);
    storyManager->stopStandardMusic.connect(this, &SolitaireGame2::onStopStandardMusic);
    storyManager->startMusic.connect(this, &SolitaireGame2::onStartMusic);
    if (!loadingStep(0.75f, true))
        return false;
    achivementManager->load(readDataFile(node, L"data\\achivement.acv"));
    if (!loadingStep(0.825f, true))
        return false;
    readDataFile(node, L"data\\Sounds\\sounds.snd");
    engine->getSoundManager()->loadSounds(node);
    MusicManager::getInstance()->loadMusic(node);
    return loadingStep(0.85f, true);
}

// Step 26: the table laid out for the window, the free-game frame, the campaign map, the clock
// reset so that loading does not count as frame time, and the menu music.
void SolitaireGame2::finishLoading()
{
    d3dInterface->resolutionChanged.connect(this, &SolitaireGame2::onResolutionChanged);
    onResolutionChanged(unsigned(d3dInterface->getWidth()), unsigned(d3dInterface->getHeight()));
    solitaireManager->connectFreeGameFrame();
    refreshCampaignMap();
    engine->getPerfTimer()->update();
    engine->getPerfTimer()->update();
    playMusic(true);
    // The loading screen has done its work: hidden, it neither draws nor takes the mouse.
    if (loadingScreen)
        loadingScreen->setGoal(L"AUS");
    loaded = true;
    startWorldFromCommandLine();
    // What loading decoded, parsed and compiled and then let go leaves the process.
    Platform::releaseFreeMemory();
    LatencyLog::noteStep(L"loading done: table layout, campaign map, music");
}

namespace {
// Builds the techniques with which every screen, its texts and the card table draw, so that
// no frame waits for a compile; the 3D techniques are built only if something draws with
// them. A technique that does not build has been reported by the effect.
void buildSpriteTechniques(Effect& effect)
{
    for (const wchar_t* name : {L"Render2D", L"Render2DAlpha"}) {
        const EffectHandle technique = effect.getTechniqueByName(name);
        if (!technique)
            logDataError(L"data\\FX\\Sprite.fx", 0, std::wstring(L"no technique \"") + name + L"\"; sprites cannot be drawn");
        else
            effect.validateTechnique(technique);
    }
}
} // namespace

// The effect list; its effect "Sprite" is the one the batched sprite draws with, and the
// batched sprite becomes the GUI's.
void SolitaireGame2::loadEffects(XMLNode& node)
{
    EffectManager* effects = d3dInterface->getEffectManager();
    effects->load(node);
    Sprite* sprite = d3dInterface->getSpritePair()->getSprite();
    if (Effect* effect = effects->getEffect(L"Sprite")) {
        sprite->setEffect(effect);
        buildSpriteTechniques(*effect);
    } else {
        logDataError(L"data\\FX\\effecte.fxf", 0, L"no effect \"Sprite\"; the GUI and the table cannot be drawn");
    }
    guiSystem->setGUISprite(sprite);
}

void SolitaireGame2::loadTextureList(XMLNode& node, const TextureSizeLimits& limits)
{
    d3dInterface->getTextureManager()->loadTextures(node, limits);
}

void SolitaireGame2::showAndFocusWindow()
{
    AppWindow* window = engine->getWindow();
    window->show();
    if (Platform::Window* native = Platform::Window::fromHandle(window->getHWND()))
        native->raise();
}

// The border bands and the loading screen's window, which is held by a reference and shown
// (its splash draws only in loading frames). A missing window is logged: loading then shows
// nothing and handles no messages between the steps.
void SolitaireGame2::findLoadingScreen()
{
    TextureManager* textures = d3dInterface->getTextureManager();
    for (int i = 0; i < 4; ++i)
        borderTextures[i] = textures->getTexture2D(BORDER_TEXTURE_NAMES[i]);
    loadingScreen = guiSystem->findWindow(LOADING_SCREEN_WINDOW);
    if (!loadingScreen) {
        logDataError(LOADING_SCREEN_FILE, 0, std::wstring(L"no window \"") + LOADING_SCREEN_WINDOW + L"\"");
        return;
    }
    loadingScreen->addRef();
    loadingScreen->setGoal(L"AN");
    loadingScreen->updateRect();
}

// The campaign's shape for the profiles: per chapter, the names of its level windows.
std::vector<std::vector<std::wstring>> SolitaireGame2::campaignLayout() const
{
    std::vector<std::vector<std::wstring>> chapters;
    for (const std::vector<GUIWindow*>& levels : campaignLevelWindows) {
        chapters.emplace_back();
        for (const GUIWindow* level : levels)
            chapters.back().push_back(level ? level->getName() : std::wstring());
    }
    return chapters;
}

// The 17 cursor animations by name; a missing one stays null.
void SolitaireGame2::findCursorAnimations()
{
    cursorAnimations.assign(CURSOR_ANIMATION_COUNT, nullptr);
    TextureAnimationLibrary* library = TextureAnimationLibrary::getInstance();
    for (int i = 0; i < CURSOR_ANIMATION_COUNT; ++i)
        cursorAnimations[i] = library->getAnimation(cursorAnimationName(i));
}

// [SECTION] Publisher splash

// "PUBLISHER_SPLASH" stretched over the screen on white for three seconds of the steady clock,
// with the window's messages handled meanwhile; nothing without the texture. A close request
// is passed on like any message: the loading step after it stops loading.
void SolitaireGame2::showPublisherSplash()
{
    Texture2D* picture = d3dInterface->getTextureManager()->getTexture2D(L"PUBLISHER_SPLASH");
    if (!picture)
        return;
    const std::uint64_t start = Platform::tickCountMs();
    while (Platform::tickCountMs() - start < PUBLISHER_SPLASH_MS) {
        MSG message;
        if (Platform::peekMessage(message, PM_NOREMOVE)) {
            if (Platform::getMessage(message) == 0)
                quitRequested = true;
            Platform::translateMessage(message);
            Platform::dispatchMessage(message);
        } else if (d3dInterface->checkDevice()) {
            drawPublisherFrame(picture);
        }
    }
}

void SolitaireGame2::drawPublisherFrame(Texture2D* picture)
{
    D3DDevice* device = d3dInterface->getDevice();
    SpritePair* sprite = d3dInterface->getSpritePair();
    device->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFFFFFFFFu, 1.0f, 0);
    device->beginScene();
    if (sprite->Begin(0)) {
        const RectF screen(0.0f, 0.0f, float(d3dInterface->getWidth()), float(d3dInterface->getHeight()));
        sprite->drawTextureInRect(picture, nullptr, screen, SDP_SCALE, SDP_SCALE, 0xFFFFFFFFu);
        sprite->End();
    }
    device->endScene();
    device->present();
}

// [SECTION] loadingStep

bool SolitaireGame2::loadingStep(const float& progress, const bool& draw)
{
    if (LatencyLog::isEnabled()) {
        const std::wstring& files = filesOfLoadingStep();
        LatencyLog::noteStep(L"loading to " + std::to_wstring(int(std::lround(progress * 100.0f))) + L" %" +
                             (files.empty() ? std::wstring() : L" (" + files + L")"));
        filesOfLoadingStep().clear();
    }
    if (!loadingScreen)
        return true;
    if (auto* bar = dynamic_cast<GUIProgressBar*>(loadingScreen->findWindow(LOADING_PROGRESS_BAR)))
        bar->setProgress(progress);
    MSG message;
    while (Platform::peekMessage(message, PM_NOREMOVE)) {
        if (Platform::getMessage(message) == 0) {
            engine->quit(0);
            quitRequested = true;
        }
        if (!isInputMessage(message.message))
            loadingPictureShown = false; // shown, exposed, resized: the next frame is drawn whole
        Platform::translateMessage(message);
        Platform::dispatchMessage(message);
    }
    if (quitRequested) {
        if (!loadingStopped)
            logMessage(LOG_KIND_INFO, LOADING_STOPPED_IMPORTANCE,
                       L"the window was closed while the game was loading; it ends without saving the profiles");
        loadingStopped = true;
        engine->quit(0);
        return false;
    }
    if (draw && d3dInterface->checkDevice())
        renderLoadingScreen();
    return true;
}

// Between two steps only the progress bar changes, so a loading frame is drawn whole only when
// the window may not show the last one any more; else the bar alone is drawn and shown, which
// costs a fraction of a whole frame on a software rasteriser.
SolitaireGame2::FramePart SolitaireGame2::chooseLoadingFramePart(RECT& area)
{
    GUIWindow* window = loadingScreen ? loadingScreen->findWindow(LOADING_PROGRESS_BAR) : nullptr;
    auto* bar = dynamic_cast<GUIProgressBar*>(window);
    const float progress = bar ? bar->getProgress() : -1.0f;
    const float progressShown = loadingProgressShown;
    loadingProgressShown = progress;
    RECT screen{};
    d3dInterface->getScreenRect(screen);
    const bool sameScreen = screen.left == loadingScreenShown.left && screen.top == loadingScreenShown.top &&
                            screen.right == loadingScreenShown.right && screen.bottom == loadingScreenShown.bottom;
    if (!bar || !loadingPictureShown || !sameScreen)
        return FramePart::WHOLE;
    if (progress == progressShown)
        return FramePart::NOTHING;
    // Whole pixels, a pixel more on each side, held to the screen.
    const RectF paint = bar->getPaintArea();
    area.left = std::max(screen.left, LONG(std::floor(paint.left)) - 1);
    area.top = std::max(screen.top, LONG(std::floor(paint.top)) - 1);
    area.right = std::min(screen.right, LONG(std::ceil(paint.right)) + 1);
    area.bottom = std::min(screen.bottom, LONG(std::ceil(paint.bottom)) + 1);
    if (area.right <= area.left || area.bottom <= area.top)
        return FramePart::NOTHING; // the bar lies off the screen
    return FramePart::PART;
}

// [SECTION] Destruction

SolitaireGame2::~SolitaireGame2()
{
    if (loaded) {
        // A game left by closing the window counts as lost, as one given up does.
        solitaireManager->endStatistik(false);
        saveProfiles();
    }
    if (myGlobals) {
        myGlobals->getGameNode().clear();
        StyleManager::getInstance()->save(myGlobals->getGameNode());
    }
    if (loadingScreen) {
        loadingScreen->release();
        loadingScreen = nullptr;
    }
    for (GUIWindow*& button : profileButtons) {
        if (button)
            button->release();
        button = nullptr;
    }
    profileButtons.clear();
    dropPendingProfil();
    MusicManager::getInstance()->pause();
    // The tutorial strips, the menus and the screens' windows (the table's too) go while the
    // graphics device and the fonts their labels draw with still exist.
    renderer->setWindows(nullptr, nullptr);
    renderer->setOverlayWindow(nullptr);
    // Live effects hold the windows and table objects they emit from: they go first (the
    // achievement popup's and the hovered entry's sparkles are held here too).
    for (SolPartikel** held : {&achivementPopupPartikel, &achivementHoverPartikel})
        if (*held) {
            (*held)->release();
            *held = nullptr;
        }
    partikelManager->clear();
    tutorialManager->reset();
    menuManager->reset();
    guiSystem->reset();
}

} // namespace Solitaire
