// A tutorial page: reading, copying, showing, hiding and updating (see TutorialPage.h).

#include "engine/gui/tutorial/TutorialPage.h"

#include "engine/core/Numbers.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/GUIWindowRefs.h"
#include "engine/gui/tutorial/TutPoint.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialStrip.h"

#include <cmath>

namespace Lanthorn {

// Reads a page's settings, on top of a copied template if one is named, and runs the page on
// screen. Showing blends the listed windows, sets the text, puts the picture into the animation
// window, places the page window and hooks its draw signals; hiding releases the animation, blends
// the windows and unhooks. In between, update counts down the time limit and moves the arrow
// phases and the picture. Windows are looked up by name at each step, apart from the hooked one,
// which is held by a counted reference until it is unhooked.
const wchar_t* const TutorialPage::SHOWN_GOAL = L"AN";
const wchar_t* const TutorialPage::HIDDEN_GOAL = L"AUS";

namespace {

// The most binary digits a mask may have: one per cell.
constexpr std::size_t kMaskDigits = 9;

// Holds a counted reference on a named object for a scope (listeners may release it).
class HeldObject {
public:
    explicit HeldObject(NamedObject& object) : m_object(object) { m_object.addRef(); }
    ~HeldObject() { m_object.release(); }
    // A copy would release a second time for a single addRef.
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;

private:
    NamedObject& m_object;
};

// Reads a window name key and logs when the GUI system has no such window.
void readWindowName(const XMLNode& node, const std::wstring& key, std::wstring& out)
{
    // Without the key the output stays as it is, so a name copied from a template survives. A name
    // without a window is logged but still stored, because the window is looked up again when the
    // page is shown.
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return;
    out = attribute->getValue();
    if (!GUISystem::getInstance()->findWindow(out))
        logGUIValueError(node, key + L": no window \"" + out + L"\"");
}

// Reads a text key.
void readText(const XMLNode& node, const std::wstring& key, std::wstring& out)
{
    if (const XMLAttribute* attribute = node.getAttribute(key))
        out = attribute->getValue();
}

// Reads a mask of binary digits, the rightmost for cell 0. False, with a log line, for other
// characters or more digits than cells.
bool readMask(const XMLNode& node, const std::wstring& text, unsigned& out)
{
    if (text.empty() || text.size() > kMaskDigits ||
        text.find_first_not_of(L"01") != std::wstring::npos) {
        logGUIValueError(node, L"the mask \"" + text + L"\" is not up to " + std::to_wstring(kMaskDigits) +
                                   L" binary digits; skipped");
        return false;
    }
    out = 0;
    // Each digit doubles the value so far: "110" gives 1, 3, then 6, which stands for cells 1 and
    // 2. Nine digits reach 511 at most.
    for (wchar_t digit : text)
        out = out * 2 + (digit == L'1' ? 1u : 0u);
    return true;
}

// Reads one or two sprite draw-part mode words; one sets both.
void readDrawTypes(const XMLNode& node, const std::wstring& key, SpriteDrawPartMode& x, SpriteDrawPartMode& y)
{
    const std::vector<std::wstring> words = readGUIWords(node, key);
    if (words.empty())
        return;
    // Both words are parsed before x or y is written, so one unknown word leaves both former modes
    // in place. Words after the second are not looked at.
    SpriteDrawPartMode modes[2] = {SDP_NONE, SDP_NONE};
    for (std::size_t i = 0; i < words.size() && i < 2; ++i) {
        modes[i] = parseSpriteDrawPartMode(words[i]);
        if (modes[i] == SDP_NONE) {
            logGUIValueError(node, key + L": \"" + words[i] + L"\" is no draw mode; the key is ignored");
            return;
        }
    }
    x = modes[0];
    y = words.size() > 1 ? modes[1] : modes[0];
}

} // namespace

// [SECTION] Reading and copying

TutorialPage::TutorialPage(XMLNode& node, TutorialStrip* owner) : NamedObject(node), m_owner(owner)
{
    readKeys(node);
}

TutorialPage::TutorialPage(const TutorialPage& source, TutorialStrip* owner) : NamedObject(source), m_owner(owner)
{
    copyFrom(source);
}

TutorialPage::~TutorialPage()
{
    // Comes first, as the window's signals must not call into a page that is being destroyed.
    unhook();
    releaseAnimation();
    clearPointPairs();
}

// Copies settings, not the running state: the owner, the shown flag, the hooked window and the
// arrow phases stay those of this page. Point pairs, goal entries and blend lists are replaced,
// not added to.
void TutorialPage::copyFrom(const TutorialPage& source)
{
    // Copying onto itself would release the animation below and then find nothing left to clone.
    if (&source == this)
        return;
    m_blendSpeed = source.m_blendSpeed;
    m_windowName = source.m_windowName;
    m_textRect = source.m_textRect;
    releaseAnimation();
    // Each page owns a clone, so advancing the animation of one page does not move that of
    // another.
    if (source.m_animation)
        m_animation = source.m_animation->clone();
    m_animationName = source.m_animationName;
    m_textureName = source.m_textureName;
    m_animWindowName = source.m_animWindowName;
    m_moveArrows = source.m_moveArrows;
    m_slideSpeed = source.m_slideSpeed;
    m_maxMoveRel = source.m_maxMoveRel;
    m_maxMoveAbs = source.m_maxMoveAbs;
    m_wobble = source.m_wobble;
    m_wobbleSpeed = source.m_wobbleSpeed;
    m_lengthPeak = source.m_lengthPeak;
    m_lengthRest = source.m_lengthRest;
    m_thicknessPeak = source.m_thicknessPeak;
    m_thicknessRest = source.m_thicknessRest;
    m_goalEntries = source.m_goalEntries;
    m_placementMode = source.m_placementMode;
    m_useGoal = source.m_useGoal;
    m_arrowsOccupy = source.m_arrowsOccupy;
    m_fitsOnly = source.m_fitsOnly;
    m_extraSizeOff = source.m_extraSizeOff;
    m_extraSizeRel = source.m_extraSizeRel;
    m_goalToChange = source.m_goalToChange;
    copyPointPairs(source);
    m_blendOnShow = source.m_blendOnShow;
    m_blendOnHide = source.m_blendOnHide;
    m_textId = source.m_textId;
    m_text = source.m_text;
    m_useTextId = source.m_useTextId;
    m_textLabel = source.m_textLabel;
    m_constantCheck = source.m_constantCheck;
    m_darken = source.m_darken;
    m_darkenTexture = source.m_darkenTexture;
    m_darkenValue = source.m_darkenValue;
    m_arrowName = source.m_arrowName;
    m_arrowSize = source.m_arrowSize;
    m_arrowDrawX = source.m_arrowDrawX;
    m_arrowDrawY = source.m_arrowDrawY;
    m_arrowsBehind = source.m_arrowsBehind;
    m_maxTimeShown = source.m_maxTimeShown;
    m_remaining = source.m_remaining;
}

void TutorialPage::copyPointPairs(const TutorialPage& source)
{
    std::vector<TutorialPointPair> pairs;
    // The points are copied, not shared, so an offset written into this page's point leaves the
    // template's point alone. A missing end stays null in the copy.
    for (const TutorialPointPair& pair : source.m_pairs)
        pairs.push_back({pair.start ? new TutPoint(*pair.start) : nullptr, pair.goal ? new TutPoint(*pair.goal) : nullptr});
    clearPointPairs();
    m_pairs = pairs;
}

void TutorialPage::readKeys(XMLNode& node)
{
    // The template has to come first, so that the page's own keys override it. Lists grow instead:
    // a template with two point pairs and a page with one TUT_POINTS element give three pairs.
    if (const XMLAttribute* name = node.getAttribute(L"VORLAGE")) {
        if (TutorialPage* source = TutorialManager::getInstance()->findPageTemplate(name->getValue()))
            copyFrom(*source);
        else
            logGUIValueError(node, L"VORLAGE: no page template \"" + name->getValue() + L"\"");
    }
    // This entry has no masks of its own and so keeps the ALL_CELLS default. It stands ahead of
    // the entries from ANIMGOALS, and entry order counts when the first suitable goal is taken.
    if (const XMLAttribute* goal = node.getAttribute(L"ANIMGOAL"))
        m_goalEntries.push_back({goal->getValue()});
    readGUINumber(node, L"BLENDSPEED", m_blendSpeed);
    readGUINumber(node, L"MAX_TIME_SHOWN", m_maxTimeShown);
    readWindowName(node, L"GUIWINDOW", m_windowName);
    readTextKeys(node);
    readLookKeys(node);
    readPointPairs(node);
    readGoalEntries(node);
    readMotion(node);
    if (XMLNode* list = node.getChild(L"BLEND_ON_SHOW"))
        readTutorialBlendList(*list, m_blendOnShow);
    if (XMLNode* list = node.getChild(L"BLEND_ON_HIDE"))
        readTutorialBlendList(*list, m_blendOnHide);
}

void TutorialPage::readTextKeys(XMLNode& node)
{
    if (const XMLAttribute* key = node.getAttribute(L"TEXT_ID")) {
        m_textId = key->getValue();
        m_useTextId = true;
    }
    if (const XMLAttribute* text = node.getAttribute(L"TEXT")) {
        m_text = text->getValue();
        m_useTextId = false;
    }
    // Read last, so it settles the choice when both texts are given: TEXT wins over TEXT_ID by
    // itself, but both are stored and this flag can switch back to the id.
    readGUIFlag(node, L"USE_TEXTID", m_useTextId);
    readWindowName(node, L"TEXT_LABEL", m_textLabel);
}

void TutorialPage::readLookKeys(XMLNode& node)
{
    // TEXTUR is only looked at when the element has no ANIMATION key.
    if (const XMLAttribute* animation = node.getAttribute(L"ANIMATION"))
        m_animationName = animation->getValue();
    else
        readText(node, L"TEXTUR", m_textureName);
    readWindowName(node, L"ANIM_WINDOW", m_animWindowName);
    readText(node, L"DARKEN_TEX", m_darkenTexture);
    readGUINumber(node, L"DARKEN_VALUE", m_darkenValue);
    readGUIFlag(node, L"DARKEN", m_darken);
    readText(node, L"PFEIL", m_arrowName);
    readGUINumber(node, L"PFEIL_SIZE", m_arrowSize);
    if (const XMLAttribute* check = node.getAttribute(L"CONSTANT_CHECK"))
        m_constantCheck = check->getInt();
    readDrawTypes(node, L"PFEIL_DRAW_TYPE", m_arrowDrawX, m_arrowDrawY);
    readGUIFlag(node, L"IN_HG", m_arrowsBehind);
}

void TutorialPage::readPointPairs(XMLNode& node)
{
    for (XMLNode* child : node.children()) {
        if (child->getName() != L"TUT_POINTS")
            continue;
        XMLNode* start = child->getChild(L"START");
        XMLNode* goal = child->getChild(L"GOAL");
        if (!start || !goal)
            logGUIValueError(*child, std::wstring(start ? L"GOAL" : L"START") + L" is missing; the arrow is not drawn");
        // A pair with a missing end is still stored, with a null pointer, so code that walks the
        // pairs has to check both ends. The reference each new point is created with belongs to
        // the pair.
        TutorialPointPair pair{start ? new TutPoint(*start) : nullptr, goal ? new TutPoint(*goal) : nullptr};
        m_pairs.push_back(pair);
    }
}

void TutorialPage::readGoalEntries(XMLNode& node)
{
    XMLNode* goals = node.getChild(L"ANIMGOALS");
    if (!goals)
        return;
    for (XMLNode* child : goals->children())
        if (child->getName() == L"ANIMGOAL")
            readGoalEntry(*child);
    if (const XMLAttribute* mode = goals->getAttribute(L"AUSWEICHEN"))
        m_placementMode = mode->getInt();
    // Writes the same setting as AUSWEICHEN and is read after it, so MODE wins when both are
    // given.
    if (const XMLAttribute* mode = goals->getAttribute(L"MODE"))
        m_placementMode = mode->getInt();
    readText(*goals, L"USE_GOAL", m_useGoal);
    readGUIFlag(*goals, L"PFEIL_AUSWEICHEN", m_arrowsOccupy);
    readGUIFlag(*goals, L"AUSWEICHEN_TO_GOALS_WHERE_TEXT_FITS_ONLY", m_fitsOnly);
    readGUIRange(*goals, L"EXTRA_SIZE_OFF", m_extraSizeOff);
    readGUIRange(*goals, L"EXTRA_SIZE_REL", m_extraSizeRel);
    readText(*goals, L"ANIM_GOAL_TO_CHANGE", m_goalToChange);
}

void TutorialPage::readGoalEntry(XMLNode& node)
{
    TutorialGoalEntry entry;
    readText(node, L"GOALNAME", entry.goalName);
    if (node.getPropertyCount() > 0) {
        // The default mask has to go before the given ones are added. For example, "000000111" is
        // 7: it accepts an occupied cell 3 (bit value 8), but not cell 0 (bit value 1).
        entry.masks.clear();
        for (XMLProperty* value : node.properties()) {
            unsigned mask = 0;
            if (readMask(node, value->getValue(), mask))
                entry.masks.push_back(mask);
        }
        // Reached when every given mask was rejected. Without any mask, accepts would refuse even
        // an empty set of cells.
        if (entry.masks.empty())
            entry.masks.push_back(TutorialGoalEntry::ALL_CELLS);
    }
    m_goalEntries.push_back(entry);
}

void TutorialPage::readMotion(XMLNode& node)
{
    XMLNode* motion = node.getChild(L"MOVE_PFEIL");
    if (!motion)
        return;
    readGUIFlag(*motion, L"MOVE_PFEIL", m_moveArrows);
    readGUINumber(*motion, L"SPEED", m_slideSpeed);
    readGUINumber(*motion, L"MAX_MOVE_REL", m_maxMoveRel);
    readGUINumber(*motion, L"MAX_MOVE_ABS", m_maxMoveAbs);
    readGUIFlag(*motion, L"WOBBLE", m_wobble);
    readGUINumber(*motion, L"WOBBLE_SPEED", m_wobbleSpeed);
    std::vector<float> factors;
    if (readGUINumbers(*motion, L"WOBBLE_FAKTOR", factors)) {
        // A missing rest value follows its peak: "2 1 3" gives length peak 2 and rest 1, and
        // thickness peak and rest both 3. A single number leaves the thickness alone.
        m_lengthPeak = m_lengthRest = factors[0];
        if (factors.size() > 1)
            m_lengthRest = factors[1];
        if (factors.size() > 2)
            m_thicknessPeak = m_thicknessRest = factors[2];
        if (factors.size() > 3)
            m_thicknessRest = factors[3];
    }
}

// [SECTION] Point pairs

TutPoint* TutorialPage::findPoint(const std::wstring& name) const
{
    // Takes the first match in pair order, the start before the goal. The returned pointer carries
    // no extra reference, so it is only good while the pair exists or the caller adds one.
    for (const TutorialPointPair& pair : m_pairs) {
        if (pair.start && pair.start->getName() == name)
            return pair.start;
        if (pair.goal && pair.goal->getName() == name)
            return pair.goal;
    }
    return nullptr;
}

// Takes one reference per end, so the same point may serve several pairs and the caller keeps its
// own reference. Either end may be null.
void TutorialPage::addPointPair(TutPoint* start, TutPoint* goal)
{
    if (start)
        start->addRef();
    if (goal)
        goal->addRef();
    m_pairs.push_back({start, goal});
}

void TutorialPage::clearPointPairs()
{
    std::vector<TutorialPointPair> pairs;
    // Swapping first leaves m_pairs empty while the points are released, so nothing reached from a
    // release can see a pointer that is already given up.
    pairs.swap(m_pairs);
    for (const TutorialPointPair& pair : pairs) {
        if (pair.start)
            pair.start->release();
        if (pair.goal)
            pair.goal->release();
    }
}

// [SECTION] Showing and updating

void TutorialPage::show(const bool& visible)
{
    HeldObject hold(*this);
    if (!visible) {
        runHideSteps();
        if (m_fitsOnly) {
            GUIWindowRefs window(GUISystem::getInstance()->findWindow(m_windowName));
            if (!window.windows().empty())
                computeGoalFits(*window.windows()[0]);
            runHideSteps();
        }
        return;
    }
    // Forgets the text size of an earlier showing, which would otherwise remain when no label is
    // found this time.
    m_textRect = RectF();
    // Has to be set before the steps run, because runShowSteps stops when it finds the flag
    // cleared after the text signal.
    m_shown = true;
    runShowSteps();
    // Whether the text fits a goal can only be judged once the text is set, so the first pass sets
    // it, the fits are computed, and the second pass places the window with them. Receivers of
    // textRequested are therefore called twice per showing. The flag is tested again because a
    // receiver may have hidden the page in the first pass.
    if (m_fitsOnly && m_shown) {
        GUIWindowRefs window(GUISystem::getInstance()->findWindow(m_windowName));
        if (!window.windows().empty())
            computeGoalFits(*window.windows()[0]);
        runShowSteps();
    }
}

void TutorialPage::runShowSteps()
{
    blendTutorialWindows(m_blendOnShow, m_blendSpeed);
    m_remaining = m_maxTimeShown;
    showText();
    // A listener of the text may have hidden the page again (ended its strip): stop here.
    if (!m_shown)
        return;
    showAnimation();
    GUIWindowRefs window(GUISystem::getInstance()->findWindow(m_windowName));
    // Without a page window the text and the picture are already set, but nothing is placed or
    // hooked.
    if (window.windows().empty())
        return;
    layout(*window.windows()[0], true);
    hook(*window.windows()[0]);
}

void TutorialPage::runHideSteps()
{
    // Cleared first, so a runShowSteps further up the call stack stops after its text signal.
    m_shown = false;
    // From here on update no longer changes the picture. The last frame stays in the animation
    // window's options.
    releaseAnimation();
    GUIWindowRefs window(GUISystem::getInstance()->findWindow(m_windowName));
    if (!window.windows().empty()) {
        GUIWindow& pageWindow = *window.windows()[0];
        // A page window without this goal is left in the goal it has.
        if (pageWindow.getGoalBlend().hasGoal(HIDDEN_GOAL))
            pageWindow.blendToGoal(HIDDEN_GOAL, m_blendSpeed, false);
    }
    // Ends the page's drawing at once, even though the window may still be blending out.
    unhook();
    blendTutorialWindows(m_blendOnHide, m_blendSpeed);
}

GUILabel* TutorialPage::findTextLabel(bool buttons) const
{
    // A missing window falls through to null, since dynamic_cast passes a null pointer on. A
    // button gives its inner label only when the caller asks for that.
    GUIWindow* window = GUISystem::getInstance()->findWindow(m_textLabel);
    if (auto* label = dynamic_cast<GUILabel*>(window))
        return label;
    if (auto* button = dynamic_cast<GUIButton*>(window); button && buttons)
        return button->getLabel();
    return nullptr;
}

void TutorialPage::showText()
{
    GUILabel* label = findTextLabel(true);
    if (!label)
        return;
    GUIWindowRefs hold(label);
    // The signal gets a local copy of the flag, so m_useTextId keeps its configured value for the
    // next showing, whatever a receiver does with the argument.
    bool useTextId = m_useTextId;
    textRequested.emit(*this, m_textId, m_text, useTextId);
    if (useTextId)
        label->setTextId(m_textId);
    else
        label->setText(m_text);
    RECT rect{};
    // Measured after the text is set, so the rectangle belongs to the text now shown.
    label->calcTextRect(rect);
    m_textRect = RectF(rect);
}

void TutorialPage::showAnimation()
{
    GUIWindowRefs window(GUISystem::getInstance()->findWindow(m_animWindowName));
    if (window.windows().empty())
        return;
    GUIWindow& animWindow = *window.windows()[0];
    releaseAnimation();
    // The animation has precedence, and the texture is used only when the library knows no
    // animation of that name. The library's object is a shared prototype, so the page plays a
    // clone of it.
    if (Texture2DAnimation* prototype = TextureAnimationLibrary::getInstance()->getAnimation(m_animationName)) {
        m_animation = prototype->clone();
        const AnimationFrame* frame = m_animation->getCurrentFrame();
        setAnimWindowPicture(animWindow, frame ? frame->texture : nullptr, frame ? frame->rect : RECT{}, frame != nullptr);
        return;
    }
    Texture2D* texture = D3DInterface::getInstance()->getTextureManager()->getTexture2D(m_textureName);
    setAnimWindowPicture(animWindow, texture, texture ? texture->getRect() : RECT{}, texture != nullptr);
}

void TutorialPage::setAnimWindowPicture(GUIWindow& window, Texture2D* texture, const RECT& rect, bool inUse)
{
    // The picture has to go into the window's current options, into every goal and into the target
    // of a running blend; otherwise a change of goal would bring back the old picture.
    auto put = [&](GUIDrawOptions& options) {
        options.setTexBackground(texture);
        options.backgroundSourceRect = rect;
        options.useBackgroundSourceRect = inUse;
    };
    put(window.getDrawOptions());
    GUIGoalBlend& goals = window.getGoalBlend();
    for (GUIAnimationsGoal& goal : goals.getGoals())
        put(goal.drawOptions);
    if (goals.isBlending()) {
        // The target is a copy, so changing it has no effect until it is handed back to the blend.
        GUIAnimationsGoal target = goals.getBlendTargetGoal();
        put(target.drawOptions);
        goals.retargetBlend(target);
    }
}

void TutorialPage::releaseAnimation()
{
    if (m_animation)
        m_animation->release();
    // Cleared so that a repeated call does not release the same animation twice.
    m_animation = nullptr;
}

void TutorialPage::hook(GUIWindow& window)
{
    // Keeps the page on one window at most, and stops a second pass of the show steps from
    // connecting the signals twice.
    unhook();
    window.addRef();
    m_hookedWindow = &window;
    window.beforeDraw.connect(this, &TutorialPage::onBeforeDraw);
    window.afterDrawSelf.connect(this, &TutorialPage::onAfterDrawSelf);
}

void TutorialPage::unhook()
{
    GUIWindow* window = m_hookedWindow;
    if (!window)
        return;
    // Cleared before the release, so a call that comes back here while the window goes away
    // returns at once.
    m_hookedWindow = nullptr;
    window->beforeDraw.disconnect(this);
    window->afterDrawSelf.disconnect(this);
    window->release();
}

void TutorialPage::update(const double& seconds)
{
    HeldObject hold(*this);
    // A limit of 0 means no limit. With 5 seconds and updates of 2 seconds, 3, 1 and -1 remain, so
    // the third update turns the page. A page without an owner just counts down.
    if (m_maxTimeShown > 0.0) {
        m_remaining -= seconds;
        if (m_remaining <= 0.0 && m_owner)
            m_owner->nextPage();
    }
    if (m_moveArrows) {
        const double phase = double(m_slidePhase) + seconds * double(m_slideSpeed);
        m_slidePhase = float(phase);
        // The phase runs back and forth between 0 and 1, with the direction in the sign of the
        // speed: from 0.9 at speed 0.5, an update of 0.4 seconds reaches 1.1, which is cut to 1
        // and the speed becomes -0.5. The negated test also catches a phase that is not a number
        // and sets it to 0.
        if (!(phase > 0.0 && phase < 1.0)) {
            m_slidePhase = phase >= 1.0 ? 1.0f : 0.0f;
            m_slideSpeed = -m_slideSpeed;
        }
    }
    // Any value but 0 places the window again on each update, and values above 1 pass true to
    // layout, as showing does. The shown flag is tested because nextPage above may just have
    // hidden this page.
    if (m_constantCheck != 0 && m_shown) {
        GUIWindowRefs window(GUISystem::getInstance()->findWindow(m_windowName));
        if (!window.windows().empty())
            layout(*window.windows()[0], m_constantCheck > 1);
    }
    if (m_animation) {
        GUIWindowRefs window(GUISystem::getInstance()->findWindow(m_animWindowName));
        // The animation advances only while its window exists, and otherwise holds its frame.
        if (!window.windows().empty()) {
            m_animation->update(seconds);
            const AnimationFrame* frame = m_animation->getCurrentFrame();
            setAnimWindowPicture(*window.windows()[0], frame ? frame->texture : nullptr, frame ? frame->rect : RECT{},
                                 frame != nullptr);
        }
    }
    if (m_wobble) {
        // The phase wraps at 2: at speed 0.5 it gains 1 per second, so a full pulse takes two
        // seconds. std::fmod keeps the sign of its first argument, so a negative speed can give
        // -0.5, which becomes 1.5 below. A result that is not finite restarts at 0.
        const double pulse = std::fmod(double(m_pulsePhase) + seconds * double(m_wobbleSpeed) * 2.0, 2.0);
        m_pulsePhase = std::isfinite(pulse) ? float(pulse < 0.0 ? pulse + 2.0 : pulse) : 0.0f;
    }
}

} // namespace Lanthorn
