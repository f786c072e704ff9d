// Solitaire::Kartenmanager: the object, its settings, reading the variant file, the small
// queries and the reactions to style changes. Dealing, moves and the other areas of the
// manager live in their own Kartenmanager*.cpp files.
//
// [SECTION] Sounds
// [SECTION] Life
// [SECTION] Reset
// [SECTION] Reading the variant file
// [SECTION] Queries
// [SECTION] Score
// [SECTION] Style reactions

#include "game/table/Kartenmanager.h"
#include "engine/core/Text.h"

#include "game/app/DisplayPositions.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/StatistikManager.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/SoundManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwctype>
#include <memory>

namespace Solitaire {

namespace {

// Owns the one manager. It is filled by the first getInstance() and emptied by destroyInstance()
// or at program exit.
std::unique_ptr<Kartenmanager> s_instance;
// Empty until setSoundObserver() is called; startSound() tests it before each use.
SoundObserver s_soundObserver;

// A word read as the property tree reads a float.
float wordToFloat(const std::wstring& word)
{
    return Lanthorn::XMLProperty(word).getFloat();
}

// The name by which two includes are recognised as one file: case and slash kind ignored.
std::wstring fileKey(const std::wstring& fileName)
{
    std::wstring key = fileName;
    // "Data/Spider.XML" becomes "data\spider.xml". The text alone is compared, so two different
    // relative paths to one file still count as two files.
    for (wchar_t& c : key)
        c = c == L'/' ? L'\\' : wchar_t(std::towlower(wint_t(c)));
    return key;
}

// The file a log line names: the node's file, or a stand-in for a tree built in memory.
std::wstring fileLabel(const std::wstring& sourceFile)
{
    return sourceFile.empty() ? std::wstring(L"<variant>") : sourceFile;
}

} // namespace

// [SECTION] Sounds

void playSound(const std::wstring& name)
{
    startSound(name);
}

std::shared_ptr<Lanthorn::PlayingSound> startSound(const std::wstring& name)
{
    // An empty name means silence: the observer hears nothing and the caller gets null, so names
    // may be passed on without a test.
    if (name.empty())
        return nullptr;
    // The observer is told before the sound manager is asked, so it also hears names for which no
    // sound comes back.
    if (s_soundObserver)
        s_soundObserver(name);
    std::shared_ptr<Lanthorn::PlayingSound> sound = Lanthorn::SoundManager::getInstance()->play(name);
    if (sound)
        sound->play(1.0, false);
    return sound;
}

void setSoundObserver(SoundObserver observer)
{
    s_soundObserver = std::move(observer);
}

// [SECTION] Life

Kartenmanager* Kartenmanager::getInstance()
{
    // The pointer is set after the constructor has finished, so code that runs inside the
    // constructor must not call getInstance(). After destroyInstance() the next call builds a new
    // manager.
    if (!s_instance)
        s_instance = std::make_unique<Kartenmanager>();
    return s_instance.get();
}

void Kartenmanager::destroyInstance()
{
    s_instance.reset();
}

Kartenmanager::Kartenmanager()
{
    // A new manager starts through the same path as every later table, so the defaults stand in
    // one place. The reset already tests the game style and drag particle pointers, which must
    // therefore hold null before this runs.
    reset();
}

Kartenmanager::~Kartenmanager()
{
    // The reset without its look-ups of the style manager: at program exit that manager may
    // already be gone. The game style it had is still alive through the reference held here.
    discardUndoSteps(0);
    // As in reset(), the undo steps are gone by now; their snapshots point at the cards and piles
    // released here.
    releaseObjects();
    releaseDragPartikel();
    // Passing null cuts the connections to the held style and gives back its reference.
    setGameStyle(nullptr);
    // Cuts the connections that remain, those to the style manager among them, without asking for
    // that manager.
    disconnect_all();
}

void Kartenmanager::connectStyleManager()
{
    // Disconnect first, so a second call (every reset) keeps one connection of each; a style
    // manager built anew since the last call gets its connections here.
    StyleManager* styles = StyleManager::getInstance();
    styles->kartensetChanged.disconnect(this);
    styles->gameStyleChanged.disconnect(this);
    styles->cardsBgNrChanged.disconnect(this);
    styles->kartensetChanged.connect(this, &Kartenmanager::onKartensetChanged);
    styles->gameStyleChanged.connect(this, &Kartenmanager::setGameStyle);
    styles->cardsBgNrChanged.connect(this, &Kartenmanager::onCardsBgNrChanged);
}

// [SECTION] Reset

void Kartenmanager::reset()
{
    connectStyleManager();
    // The undo snapshots keep plain pointers to cards and piles, so they are discarded before
    // those objects are released.
    discardUndoSteps(0);
    releaseObjects();
    // Works for the style already held too: setGameStyle() then drops its connections and makes
    // them again.
    setGameStyle(StyleManager::getInstance()->getGameStyle());
    clearInputState();
    restoreDefaults();
}

void Kartenmanager::clearInputState()
{
    // The card and pile pointers below are cleared without a release, since they own nothing. The
    // drag particle is the exception and goes through its own method.
    m_heldKarte = nullptr;
    m_heldRun.clear();
    m_karteUnderCursor = nullptr;
    m_stapelUnderCursor = nullptr;
    releaseDragPartikel();
    m_lastPressedKarte = nullptr;
    m_dropHighlightObjekt = nullptr;
    m_dragSourceStapel = nullptr;
    m_dropHighlightStapel = nullptr;
    m_leftMark = 0;
    m_rightMark = 0;
    m_hoveredKarte = nullptr;
    m_tooltipObjekt = nullptr;
    m_moveCandidates.clear();

    m_scheduledSounds.clear();
    m_hintIndex = 0;
    m_evaluationPending = false;
    m_evaluationCountdown = -1.0f;
    m_cameraLimitsDirty = false;

    m_tooltipText.clear();
    // The signal goes out even if the text was already empty, so listeners drop whatever they
    // still show for the old table.
    tooltipTextChanged.emit(m_tooltipText, false);
}

void Kartenmanager::releaseObjects()
{
    // Piles first: their layouts point at the cards. A pile an effect still follows outlives
    // this table, so each lets go of its cards before the cards go.
    std::vector<Kartenstapel*> stapel;
    // The list is emptied before the first pile is released, so code reached from a release finds
    // no half-destroyed pile through the manager.
    stapel.swap(m_stapel);
    for (Kartenstapel* pile : stapel) {
        pile->forgetKarten();
        pile->release();
    }
    std::vector<Kartenstapel*> vorlagen;
    // Templates are let go without forgetKarten(), and like the piles they leave their list first.
    vorlagen.swap(m_vorlagen);
    for (Kartenstapel* vorlage : vorlagen)
        vorlage->release();
    releaseKarten();
}

void Kartenmanager::releaseKarten()
{
    std::vector<Karte*> karten;
    // Same order as for the piles: m_karten is already empty while the cards go.
    karten.swap(m_karten);
    for (Karte* karte : karten)
        karte->release();
}

void Kartenmanager::releaseDragPartikel()
{
    if (!m_dragPartikel)
        return;
    // This has to come before the release, after which the particle may no longer exist. Setting
    // the pointer to null then makes a second call harmless.
    m_dragPartikel->setFinishOverride(1);
    m_dragPartikel->release();
    m_dragPartikel = nullptr;
}

void Kartenmanager::restoreDefaults()
{
    // loadRootAttributes() writes just the settings it finds, so a setting without a default here
    // would carry over from one table to the next. The player's points and the variant's name are
    // not set here and do survive a reset.
    m_anzahlKarten = 52;
    m_kartenFarbe = FARBE_ALLES;
    m_kartenWert[0] = WERT_ALLES;
    m_kartenWert[1] = WERT_ALLES;
    m_alternateCardCreation = false;
    m_anzahlSterne = 0;
    m_sterneTyp = 0;
    m_extraSpace = D3DXVECTOR4(0.05f, 0.05f, 0.05f, 0.05f);
    m_newBorderCalc = false;
    // Must be set before clearProgress(), which copies it into the score. In the other order the
    // new table would open with the start score of the previous variant.
    m_scoreStart = 1000.0f;
    clearProgress();
    m_globalMakeKartenVisibleVerh = 0.0f;
    m_globalMakeWildcardVerh = 0.0f;
    m_globalMakeJokerVerh = 0.0f;
    m_anzNotInGoal = 0;
    m_useRightMouse = true;
    m_specialStapel.clear();
    m_removeZielstapelName = L"STAPEL_ABLAGE";
    m_shuffleStapelName = L"STAPEL_ABLAGE";
    m_showStapelTyp = STAPELTYP_TABLEAU;
    m_removeQuellstapelTyp = STAPELTYP_TABLEAU;
    m_autoCheckEnd = true;
    m_dblClickZielOnly = false;
    m_wildcards.clear();
    m_jokers.clear();
    m_dynamicStapelPoses.clear();
    m_allowedKartenUsernames.clear();
    m_allowedStapelUsernames.clear();
    m_allowScroll = true;
    m_updateCamRect = true;
}

void Kartenmanager::clearProgress()
{
    // The displayed figures are set together with the real ones, so the display does not run from
    // the old game's score to the new one. With the default start score both plus figures become
    // 1000 and both minus figures 0.
    m_scorePlus = m_scoreStart;
    m_displayedScorePlus = m_scoreStart;
    m_scoreMinus = 0.0f;
    m_displayedScoreMinus = 0.0f;
    m_time = 0.0f;
    m_extraCardsFound = 0;
    m_kartenOnZiel = 0;
    m_kartenOnZiel2 = 0;
    m_kartenDone = 0;
    m_autoFinishCount = -1;
    m_specialStapelEmpty = false;
    m_clickMode = CLICKMODE_NONE;
}

// [SECTION] Reading the variant file

void Kartenmanager::load(Lanthorn::XMLNode& root, const std::wstring& sourceFile)
{
    // The outermost call names the file it reads, so an include of that file is refused too.
    const bool outermost = m_openFiles.empty();
    // For an included file loadIncludes() has already pushed the name, so the list is not empty
    // and this call is not the outermost. A tree without a file name adds nothing, and its
    // includes start the list.
    if (outermost && !sourceFile.empty())
        m_openFiles.push_back(fileKey(sourceFile));

    // The order decides who wins. Piles from KARTEN_FILE get lower indexes than this file's own,
    // those from KARTEN_FILE_POST higher ones. This file's root attributes come last and override
    // both: if an include says ANZAHL_KARTEN 104 and this file says 52, 52 stays.
    loadIncludes(root, L"KARTEN_FILE", sourceFile);
    loadStapelNodes(root, L"STAPEL_VORLAGE", m_vorlagen, sourceFile);
    loadStapelNodes(root, L"STAPEL", m_stapel, sourceFile);
    loadIncludes(root, L"KARTEN_FILE_POST", sourceFile);
    loadDynamicStapelPoses(root, sourceFile);
    loadRootAttributes(root, sourceFile);

    if (outermost)
        m_openFiles.clear();
}

bool Kartenmanager::loadFile(const std::wstring& fileName)
{
    Lanthorn::XMLNode root;
    // The whole file is parsed into a local tree before the manager is touched, so a failed read
    // changes nothing.
    if (!Lanthorn::readXML(root, fileName, 0)) {
        Lanthorn::logDataError(fileName, 0, L"the variant file cannot be read; the table stays as it was");
        return false;
    }
    // load() adds to the piles already there and clears none of them, so a fresh table needs
    // reset() beforehand.
    load(root, fileName);
    return true;
}

void Kartenmanager::loadIncludes(Lanthorn::XMLNode& root, const wchar_t* key, const std::wstring& sourceFile)
{
    for (Lanthorn::XMLNode* child : root.children()) {
        if (child->getName() != key)
            continue;
        // Marked before FILE is looked up, so a node without that attribute is marked as well and
        // then passed over without a log line.
        child->markRead();
        Lanthorn::XMLAttribute* fileAttribute = child->getAttribute(L"FILE");
        if (!fileAttribute)
            continue;
        const std::wstring& fileName = fileAttribute->getValue();
        const std::wstring keyName = fileKey(fileName);
        // The list holds the chain of files open right now, not all files read so far. A including
        // B including A is refused, while two neighbouring includes of one file are both read and
        // add their piles twice.
        if (std::find(m_openFiles.begin(), m_openFiles.end(), keyName) != m_openFiles.end()) {
            Lanthorn::logDataError(fileLabel(sourceFile), child->getLine(),
                                   std::wstring(key) + L" \"" + fileName +
                                       L"\" includes a file that is already being read; skipped");
            continue;
        }
        // A named outermost file is in the list too and uses up one of the levels.
        if (m_openFiles.size() >= MAX_INCLUDE_DEPTH) {
            Lanthorn::logDataError(fileLabel(sourceFile), child->getLine(),
                                   std::wstring(key) + L" \"" + fileName + L"\" nests includes deeper than " +
                                       std::to_wstring(MAX_INCLUDE_DEPTH) + L" levels; skipped");
            continue;
        }
        Lanthorn::XMLNode included;
        // A file that cannot be read costs just this include; the loop goes on with the next node.
        if (!Lanthorn::readXML(included, fileName, 0)) {
            Lanthorn::logDataError(fileLabel(sourceFile), child->getLine(),
                                   std::wstring(key) + L" \"" + fileName + L"\" cannot be read; skipped");
            continue;
        }
        // The name must be in the list while the nested load() runs. That call would otherwise
        // take itself for the outermost one and clear the list of files still open.
        m_openFiles.push_back(keyName);
        load(included, fileName);
        m_openFiles.pop_back();
    }
}

void Kartenmanager::loadStapelNodes(Lanthorn::XMLNode& root, const wchar_t* key, std::vector<Kartenstapel*>& list,
                                    const std::wstring& sourceFile)
{
    for (Lanthorn::XMLNode* child : root.children()) {
        if (child->getName() != key)
            continue;
        child->markRead();
        // The index is the list's length before the append, so it equals the pile's place in the
        // list. Included files append to the same list, so the numbering runs on across them.
        Kartenstapel* stapel = new Kartenstapel(unsigned(list.size()));
        stapel->setSourceFile(sourceFile);
        stapel->load(*child);
        // The list takes over the reference the new pile was created with, which releaseObjects()
        // gives back. The pile joins after it has loaded, so a search of the list during its own
        // load does not find it.
        list.push_back(stapel);
    }
}

void Kartenmanager::loadDynamicStapelPoses(Lanthorn::XMLNode& root, const std::wstring& sourceFile)
{
    Lanthorn::XMLNode* poses = root.getChild(L"DYNAMIC_STAPEL_POSES");
    if (!poses)
        return;
    // The positions are replaced as a whole, not merged. A file with this node drops what its
    // includes supplied, even if the node is empty; a file without it keeps them.
    m_dynamicStapelPoses.clear();
    for (Lanthorn::XMLNode* child : poses->children()) {
        if (child->getName() != L"STAPEL_POS")
            continue;
        child->markRead();
        StapelPos pos;
        // The name is read first because readPositionRel() puts it into its log line.
        if (Lanthorn::XMLAttribute* a = child->getAttribute(L"NAME"))
            pos.name = a->getValue();
        if (Lanthorn::XMLAttribute* a = child->getAttribute(L"POSITION_REL"))
            pos.positionRel = readPositionRel(a->getValue(), pos.name, sourceFile, child->getLine());
        if (Lanthorn::XMLAttribute* a = child->getAttribute(L"RENDER_INDEX"))
            pos.renderIndex = a->getFloat();
        if (Lanthorn::XMLAttribute* a = child->getAttribute(L"SCALE"))
            pos.scale = a->getFloat();
        if (Lanthorn::XMLAttribute* a = child->getAttribute(L"IS_END_SIZE"))
            pos.isEndSize = a->getBool();
        if (Lanthorn::XMLAttribute* a = child->getAttribute(L"DRAW_IF_LEER"))
            pos.drawIfLeer = a->getBool();
        m_dynamicStapelPoses.push_back(pos);
    }
}

D3DXVECTOR2 Kartenmanager::readPositionRel(const std::wstring& value, const std::wstring& pileName,
                                           const std::wstring& sourceFile, int line)
{
    // "512 384 1024 768" gives 0.5 and 0.5; "100 50 200" gives 0.5 and 0.25. A single number
    // leaves y at 0, and words after the fourth are ignored.
    const std::vector<std::wstring> words = Lanthorn::splitWords(value, L" \t\r\n");
    D3DXVECTOR2 position(0.0f, 0.0f);
    if (words.size() >= 1)
        position.x = wordToFloat(words[0]);
    if (words.size() >= 2)
        position.y = wordToFloat(words[1]);
    // Three numbers divide both by the third, four divide x by the third and y by the fourth:
    // positions written in pixels of a reference screen.
    float divisorX = 1.0f;
    float divisorY = 1.0f;
    if (words.size() == 3) {
        divisorX = wordToFloat(words[2]);
        divisorY = divisorX;
    } else if (words.size() >= 4) {
        divisorX = wordToFloat(words[2]);
        divisorY = wordToFloat(words[3]);
    }
    // One line is logged even if both divisors are 0.
    if (divisorX == 0.0f || divisorY == 0.0f) {
        Lanthorn::logDataError(fileLabel(sourceFile), line,
                               L"STAPEL_POS \"" + pileName + L"\": POSITION_REL \"" + value +
                                   L"\" divides by 0; the division is skipped");
    }
    // Each axis is divided on its own, so one zero divisor does not spoil the other: "10 20 0 40"
    // gives x 10 and y 0.5.
    if (divisorX != 0.0f)
        position.x /= divisorX;
    if (divisorY != 0.0f)
        position.y /= divisorY;
    return position;
}

void Kartenmanager::loadRootAttributes(Lanthorn::XMLNode& root, const std::wstring& sourceFile)
{
    const std::wstring file = fileLabel(sourceFile);
    using Lanthorn::XMLAttribute;

    if (XMLAttribute* a = root.getAttribute(L"KARTEN_FARBE")) {
        m_kartenFarbe = farbeFromString(a->getValue());
        // NICHTS is both a proper word and the result for an unknown one. Comparing the text with
        // the proper word tells the two apart, so a deliberate NICHTS is not reported.
        if (m_kartenFarbe == FARBE_NICHTS && a->getValue() != farbeToString(FARBE_NICHTS))
            Lanthorn::logDataError(file, root.getLine(), L"KARTEN_FARBE \"" + a->getValue() + L"\" is no suit word; read as NICHTS");
    }
    if (XMLAttribute* a = root.getAttribute(L"KARTEN_WERT")) {
        const std::vector<std::wstring> words = Lanthorn::splitWords(a->getValue(), L" \t\r\n");
        // The first word fills both entries and a second word then replaces the second entry, so a
        // single word stands for both. Further words are ignored.
        for (size_t i = 0; i < words.size() && i < 2; ++i) {
            const Wert wert = wertFromString(words[i]);
            if (wert == WERT_NICHTS && words[i] != wertToString(WERT_NICHTS))
                Lanthorn::logDataError(file, root.getLine(), L"KARTEN_WERT \"" + words[i] + L"\" is no value word; read as NICHTS");
            if (i == 0)
                m_kartenWert[0] = wert;
            m_kartenWert[1] = wert;
        }
    }
    if (XMLAttribute* a = root.getAttribute(L"ANZAHL_KARTEN"))
        m_anzahlKarten = readCount(*a, MAX_ANZAHL_KARTEN, file, root.getLine());
    if (XMLAttribute* a = root.getAttribute(L"ANZAHL_STERNE"))
        m_anzahlSterne = readCount(*a, MAX_ANZAHL_STERNE, file, root.getLine());
    if (XMLAttribute* a = root.getAttribute(L"STERNETYP")) {
        m_sterneTyp = a->getUnsigned();
        // A number past the last picture is logged but still stored as it was read.
        if (m_sterneTyp >= unsigned(Kartenset::EXTRA_COUNT))
            Lanthorn::logDataError(file, root.getLine(), L"STERNETYP " + a->getValue() + L" names no star picture (0 to " +
                                                std::to_wstring(Kartenset::EXTRA_COUNT - 1) +
                                                L"); the star cards show none");
    }
    if (XMLAttribute* a = root.getAttribute(L"ANZ_NOT_IN_GOAL"))
        m_anzNotInGoal = a->getInt();
    if (XMLAttribute* a = root.getAttribute(L"SCORE_START")) {
        const float start = a->getFloat();
        // An infinite or undefined start score would stay in every sum made from it later, so the
        // old values are kept instead.
        if (std::isfinite(start)) {
            // Kept besides the running score so that clearProgress() can return to it for another
            // round.
            m_scoreStart = start;
            m_scorePlus = start;
            m_displayedScorePlus = start;
            m_playerPoints = start;
            m_displayedPlayerPoints = start;
        } else {
            Lanthorn::logDataError(file, root.getLine(), L"SCORE_START \"" + a->getValue() + L"\" is no number; skipped");
        }
    }
    if (XMLAttribute* a = root.getAttribute(L"NAME"))
        m_name = a->getValue();
    // Nothing is stored here. The manager takes up a changed style through setGameStyle(), which
    // is connected to the style manager's signal.
    if (XMLAttribute* a = root.getAttribute(L"GAMESTYLE"))
        StyleManager::getInstance()->selectGameStyleByName(a->getValue());
    if (XMLAttribute* a = root.getAttribute(L"GLOBAL_MAKE_KARTEN_VISIBLE_VERH"))
        m_globalMakeKartenVisibleVerh = a->getFloat();
    if (XMLAttribute* a = root.getAttribute(L"GLOBAL_MAKE_WILDCARD_VERH"))
        m_globalMakeWildcardVerh = a->getFloat();
    if (XMLAttribute* a = root.getAttribute(L"GLOBAL_MAKE_JOKER_VERH"))
        m_globalMakeJokerVerh = a->getFloat();
    if (XMLAttribute* a = root.getAttribute(L"USE_RIGHT_MOUSE"))
        m_useRightMouse = a->getBool();
    if (XMLAttribute* a = root.getAttribute(L"REMOVE_ZIELSTAPEL_NAME"))
        m_removeZielstapelName = a->getValue();
    if (XMLAttribute* a = root.getAttribute(L"REMOVE_QUELLSTAPEL_TYP"))
        m_removeQuellstapelTyp = readStapelTyp(*a, file, root.getLine());
    if (XMLAttribute* a = root.getAttribute(L"SHOW_STAPEL_TYP"))
        m_showStapelTyp = readStapelTyp(*a, file, root.getLine());
    if (XMLAttribute* a = root.getAttribute(L"SHUFFLE_STAPEL_NAME"))
        m_shuffleStapelName = a->getValue();
    if (XMLAttribute* a = root.getAttribute(L"AUTO_CHECK_END"))
        m_autoCheckEnd = a->getBool();
    if (XMLAttribute* a = root.getAttribute(L"SPECIAL_STAPEL"))
        m_specialStapel = a->getValue();
    if (XMLAttribute* a = root.getAttribute(L"DBL_CLICK_ZIEL_ONLY"))
        m_dblClickZielOnly = a->getBool();
    if (XMLAttribute* a = root.getAttribute(L"ALTERNATE_CARD_CREATION"))
        m_alternateCardCreation = a->getBool();
    if (XMLAttribute* a = root.getAttribute(L"EXTRA_SPACE"))
        readExtraSpace(a->getValue());
    // Read after EXTRA_SPACE, whose fifth word sets the same flag, so this attribute wins when
    // both are given.
    if (XMLAttribute* a = root.getAttribute(L"NEW_BORDER_CALC"))
        m_newBorderCalc = a->getBool();
    if (XMLAttribute* a = root.getAttribute(L"ALLOW_SCROLL"))
        m_allowScroll = a->getBool();
    if (XMLAttribute* a = root.getAttribute(L"UPDATE_CAM_RECT"))
        m_updateCamRect = a->getBool();
}

unsigned Kartenmanager::readCount(const Lanthorn::XMLAttribute& attribute, const unsigned& limit,
                                  const std::wstring& file, int line)
{
    const unsigned count = attribute.getUnsigned();
    // The limit itself still passes. With a limit of 100, a value of 100 is kept and 250 is logged
    // and read as 100, so loading goes on with a usable count.
    if (count <= limit)
        return count;
    Lanthorn::logDataError(file, line, attribute.getName() + L" \"" + attribute.getValue() + L"\" is more than " +
                                        std::to_wstring(limit) + L"; read as " + std::to_wstring(limit));
    return limit;
}

StapelTyp Kartenmanager::readStapelTyp(const Lanthorn::XMLAttribute& attribute, const std::wstring& file, int line)
{
    const std::wstring& word = attribute.getValue();
    const StapelTyp typ = stapelTypFromString(word);
    // Every unknown word reads as BASIS; the words that name BASIS on purpose are not reported.
    if (typ == STAPELTYP_BASIS && word != L"BASIS" && word != L"2" && word != L"FOUNDATION")
        Lanthorn::logDataError(file, line, attribute.getName() + L" \"" + word + L"\" is no pile kind; read as BASIS");
    return typ;
}

void Kartenmanager::readExtraSpace(const std::wstring& value)
{
    // Value n (from 1) sets sides n to 4 (left, top, right, bottom); a fifth is NEW_BORDER_CALC.
    const std::vector<std::wstring> words = Lanthorn::splitWords(value, L" \t\r\n");
    float* sides[4] = {&m_extraSpace.x, &m_extraSpace.y, &m_extraSpace.z, &m_extraSpace.w};
    // Each word also fills the sides after it, and later words overwrite them: "0.1 0.2" gives
    // left 0.1 and the other three 0.2. An empty value leaves all four margins alone.
    for (size_t i = 0; i < words.size() && i < 4; ++i) {
        const float margin = wordToFloat(words[i]);
        for (size_t side = i; side < 4; ++side)
            *sides[side] = margin;
    }
    if (words.size() >= 5)
        m_newBorderCalc = Lanthorn::XMLProperty(words[4]).getBool();
}

// [SECTION] Queries

Kartenstapel* Kartenmanager::findStapel(const std::wstring& name) const
{
    return Lanthorn::findByName(m_stapel, name);
}

Kartenstapel* Kartenmanager::findStapelVorlage(const std::wstring& name) const
{
    return Lanthorn::findByName(m_vorlagen, name);
}

std::vector<Kartenstapel*> Kartenmanager::getStapelByTyp(const StapelTyp& typ) const
{
    // The result keeps the order of the pile list and is empty when no pile has the kind.
    std::vector<Kartenstapel*> found;
    for (Kartenstapel* stapel : m_stapel)
        if (stapel->getStapelTyp() == typ)
            found.push_back(stapel);
    return found;
}

Kartenstapel* Kartenmanager::findFirstOfTyp(const StapelTyp& typ, const StapelTyp& fallback) const
{
    // Two passes, so a pile of the wanted kind wins even if a fallback pile stands before it in
    // the list.
    for (Kartenstapel* stapel : m_stapel)
        if (stapel->getStapelTyp() == typ)
            return stapel;
    for (Kartenstapel* stapel : m_stapel)
        if (stapel->getStapelTyp() == fallback)
            return stapel;
    return nullptr;
}

Kartenstapel* Kartenmanager::getJokerStapel() const
{
    // The fallback kind serves jokers and wildcards alike, so on a table with just that pile this
    // method and getWildcardStapel() return the same one.
    return findFirstOfTyp(STAPELTYP_JOKER, STAPELTYP_WILDCARD_JOKER);
}

Kartenstapel* Kartenmanager::getWildcardStapel() const
{
    return findFirstOfTyp(STAPELTYP_WILDCARD, STAPELTYP_WILDCARD_JOKER);
}

std::vector<KartenObjekt*> Kartenmanager::findStapelByUsername(const std::vector<std::wstring>& names) const
{
    // Piles come before cards, each group in list order and not in the order of the names. A name
    // given twice puts its object into the result twice.
    std::vector<KartenObjekt*> found;
    for (Kartenstapel* stapel : m_stapel)
        for (const std::wstring& name : names)
            if (stapel->getUserName() == name)
                found.push_back(stapel);
    for (Karte* karte : m_karten)
        for (const std::wstring& name : names)
            if (karte->getUserName() == name)
                found.push_back(karte);
    return found;
}

const StapelPos* Kartenmanager::findStapelPos(const std::wstring& name) const
{
    // With duplicate names the first entry counts. The returned pointer leads into the vector and
    // is dead once a reset or another load clears the list.
    for (const StapelPos& pos : m_dynamicStapelPoses)
        if (pos.name == name)
            return &pos;
    return nullptr;
}

bool Kartenmanager::isCursorOnDynamicStapel() const
{
    // While a card is held the answer is no, whatever lies below. The pile is found through the
    // card under the cursor, so an empty pile does not count.
    if (m_heldKarte || !m_karteUnderCursor)
        return false;
    Kartenstapel* stapel = m_karteUnderCursor->getStapel();
    return stapel && findStapelPos(stapel->getName()) != nullptr;
}

Lanthorn::Texture2D* Kartenmanager::getSterneTexture() const
{
    Kartenset* kartenset = StyleManager::getInstance()->getKartenset();
    // The number is unsigned and the card set takes an int. A value above INT_MAX would turn
    // negative in the conversion below.
    if (!kartenset || m_sterneTyp > unsigned(INT_MAX))
        return nullptr;
    return kartenset->getExtra(int(m_sterneTyp));
}

// [SECTION] Score

void Kartenmanager::setPlayerPoints(float points, bool jump)
{
    m_playerPoints = points;
    // Without the jump the displayed figure stays behind the real one; showScoresAtOnce() is one
    // way to level them.
    if (jump)
        m_displayedPlayerPoints = points;
}

void Kartenmanager::showScoresAtOnce()
{
    m_displayedScorePlus = m_scorePlus;
    m_displayedScoreMinus = m_scoreMinus;
    m_displayedPlayerPoints = m_playerPoints;
}

unsigned Kartenmanager::getRemainingKartenCount() const
{
    // The comparison keeps the unsigned subtraction from wrapping round: 53 cards done of 52 gives
    // 0, not a number in the billions.
    return m_kartenDone < m_anzahlKarten ? m_anzahlKarten - m_kartenDone : 0;
}

float Kartenmanager::getProgress() const
{
    // With no cards the division below would be 0 by 0. Otherwise 13 cards done of 52 gives 0.25.
    if (m_anzahlKarten == 0)
        return 0.0f;
    return float(m_kartenDone) / float(m_anzahlKarten);
}

// [SECTION] Style reactions

void Kartenmanager::setGameStyle(GameStyle* style)
{
    // Take the new reference first: the new style may be the one held now.
    if (style)
        style->addRef();
    if (m_gameStyle) {
        // The style may live on through references held elsewhere and would go on calling this
        // manager, so the connections are cut before the reference is given back.
        m_gameStyle->multiplierRaised.disconnect(this);
        m_gameStyle->multiplierDropped.disconnect(this);
        m_gameStyle->comboCountChanged.disconnect(this);
        m_gameStyle->comboStep.disconnect(this);
        m_gameStyle->comboEnded.disconnect(this);
        m_gameStyle->maxComboRaised.disconnect(this);
        m_gameStyle->release();
    }
    // Null is a valid state: the manager then has no style, and playGameSound() stays silent.
    m_gameStyle = style;
    if (!m_gameStyle)
        return;
    // These six must match the six disconnects above. A signal missing there would call its
    // handler twice after the same style is set again.
    m_gameStyle->multiplierRaised.connect(this, &Kartenmanager::onMultiplierRaised);
    m_gameStyle->multiplierDropped.connect(this, &Kartenmanager::onMultiplierDropped);
    m_gameStyle->comboCountChanged.connect(this, &Kartenmanager::onComboChanged);
    m_gameStyle->comboStep.connect(this, &Kartenmanager::onComboStep);
    m_gameStyle->comboEnded.connect(this, &Kartenmanager::onComboEnded);
    m_gameStyle->maxComboRaised.connect(this, &Kartenmanager::onMaxComboRaised);
}

void Kartenmanager::onKartensetChanged(Kartenset* kartenset)
{
    // The camera limits are just flagged here, while the dynamic piles are placed at once.
    m_cameraLimitsDirty = true;
    placeDynamicStapel();
}

void Kartenmanager::onCardsBgNrChanged(int number)
{
    Style* style = StyleManager::getInstance()->getStyle();
    // Without a style, or with one that does not set this flag, the cards keep the backs they
    // have.
    if (!style || !style->useStyleBackground)
        return;
    // A card has four backs: numbers outside them are held at the nearest.
    const std::uint8_t backNumber = std::uint8_t(std::clamp(number, 0, 3));
    for (Karte* karte : m_karten)
        karte->setBackNumber(backNumber);
}

void Kartenmanager::spawnAtDisplay(const std::wstring Kartenset::*emitter, const D3DXVECTOR2& screenPos)
{
    // The emitter arrives as a pointer to a member, so callers can name it without having a card
    // set. The name is read from the set in use at this moment, and without a set no effect
    // appears.
    Kartenset* kartenset = StyleManager::getInstance()->getKartenset();
    if (!kartenset)
        return;
    // Start and end are the same point, so the effect stays at its display.
    PartikelManager::getInstance()->spawnFromTo(kartenset->*emitter, screenPos, screenPos, 0.25f, 2);
}

void Kartenmanager::playGameSound(const GameSound& sound)
{
    // A style may give an empty sound name; startSound() turns that into silence.
    if (m_gameStyle)
        playSound(m_gameStyle->getSound(sound));
}

void Kartenmanager::onMultiplierRaised(float multiplier)
{
    StatistikManager::getInstance()->setMaxMultiplier(multiplier);
    spawnAtDisplay(&Kartenset::addMultiplierEmitter, multiplierDisplayPos);
}

void Kartenmanager::onMultiplierDropped(float multiplier)
{
    spawnAtDisplay(&Kartenset::removeMultiplierEmitter, multiplierDisplayPos);
}

void Kartenmanager::onComboChanged(unsigned count)
{
    // The count is capped before the conversion, since a value above INT_MAX does not fit into an
    // int.
    StatistikManager::getInstance()->setMaxCombo(int(std::min(count, unsigned(INT_MAX))));
    StatistikManager::getInstance()->incCombos();
    comboChanged.emit(count);
    // The statistics and the signal above run in every game status; the effect and the sounds
    // below need an open game.
    if (m_gameStatus != GAMESTATUS_OPEN)
        return;
    spawnAtDisplay(&Kartenset::addComboEmitter, comboDisplayPos);
    // A count below 5 shows the effect without a sound, exactly 5 plays the start sound, and from
    // 6 on the other one follows at each change.
    if (count == 5)
        playGameSound(SOUND_COMBO_START);
    else if (count > 5)
        playGameSound(SOUND_COMBO);
}

void Kartenmanager::onComboStep()
{
    StatistikManager::getInstance()->incAnzCombos();
}

void Kartenmanager::onComboEnded(unsigned count)
{
    StatistikManager::getInstance()->setMaxCombo(int(std::min(count, unsigned(INT_MAX))));
    // The statistics above take every count, but a chain of fewer than two ends without effect or
    // sound.
    if (count < 2 || m_gameStatus != GAMESTATUS_OPEN)
        return;
    spawnAtDisplay(&Kartenset::endComboEmitter, comboDisplayPos);
    playGameSound(SOUND_COMBO_END);
}

void Kartenmanager::onMaxComboRaised(unsigned count)
{
    // Unlike the other combo effects, this one does not depend on the game status.
    spawnAtDisplay(&Kartenset::maxComboEmitter, comboDisplayPos);
    StatistikManager::getInstance()->setMaxCombo(int(std::min(count, unsigned(INT_MAX))));
}

} // namespace Solitaire
