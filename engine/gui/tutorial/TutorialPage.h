#pragma once
// Lanthorn::TutorialPage: one step of a tutorial strip.
//
// A page shows a text in a label of its page window, blends that window to a goal placed so
// that it covers none of the places it points at (optionally resized to its text), darkens the
// rest of the screen while the page window draws, draws the pointed-at windows again above the
// darkening and arrows from start points to goal points (each stopping where it meets its
// goal's box, so that it crosses nothing it points at), can show an animation or a picture
// in a further window, and moves its strip on when its shown time runs out. Pages belong to a
// strip (which releases them) or are templates of the tutorial manager; the game's tutorials
// copy templates, add point pairs and supply texts through `textRequested`.
//
// The draw hooks hang on the page window's beforeDraw and afterDrawSelf signals while the page
// is shown, one connection each however often the page is placed; the page holds a reference
// on the window it hooked.
//
// Keys of a page element (PAGE, PAGE_VORLAGE), attributes read in this order: VORLAGE,
// ANIMGOAL, BLENDSPEED (1), MAX_TIME_SHOWN (-1), GUIWINDOW, TEXT_ID, TEXT, USE_TEXTID (1),
// TEXT_LABEL, ANIMATION or else TEXTUR, ANIM_WINDOW, DARKEN_TEX ("Co_White"), DARKEN_VALUE
// (0.75), DARKEN (1), PFEIL, PFEIL_SIZE (25), CONSTANT_CHECK (0), PFEIL_DRAW_TYPE (one or two
// mode words, SDP_STRETCH), IN_HG (1); children TUT_POINTS (START and GOAL points, repeated),
// ANIMGOALS (first: ANIMGOAL children with GOALNAME and binary masks; AUSWEICHEN, MODE,
// USE_GOAL, PFEIL_AUSWEICHEN, AUSWEICHEN_TO_GOALS_WHERE_TEXT_FITS_ONLY, EXTRA_SIZE_OFF,
// EXTRA_SIZE_REL, ANIM_GOAL_TO_CHANGE), MOVE_PFEIL (first: MOVE_PFEIL, SPEED, MAX_MOVE_REL,
// MAX_MOVE_ABS, WOBBLE, WOBBLE_SPEED, WOBBLE_FAKTOR), BLEND_ON_SHOW and BLEND_ON_HIDE (first;
// bare values in window, goal pairs).
//
// [SECTION] Reading and copying (TutorialPage.cpp)
// [SECTION] Showing and updating (TutorialPage.cpp)
// [SECTION] Placement (TutorialPageLayout.cpp)
// [SECTION] Darkening and arrows (TutorialPageDrawing.cpp)

#include "engine/core/NamedObject.h"
#include "engine/core/RectF.h"
#include "engine/core/Signals.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "engine/gui/tutorial/TutorialBlendList.h"
#include "engine/gui/tutorial/TutorialGoalEntry.h"
#include "engine/gui/tutorial/TutorialPointPair.h"
#include "platform/D3DXMath.h"

#include <string>
#include <vector>

namespace Lanthorn {

class GUILabel;
class GUIWindow;
class PictureRecord;
class Texture2D;
class Texture2DAnimation;
class TutPoint;
class TutorialStrip;
class XMLNode;

class TutorialPage : public NamedObject {
public:
    // The goal names of a shown and a hidden page window.
    static const wchar_t* const SHOWN_GOAL;
    static const wchar_t* const HIDDEN_GOAL;

    // Emitted when the page is shown, before its text is set: (page, text key, text, use the
    // key). A listener may replace the text and switch between key and literal text.
    signal4<TutorialPage&, const std::wstring&, std::wstring&, bool&> textRequested;

    // Reads a page element (see the top of this file) for `owner` (null for templates).
    TutorialPage(XMLNode& node, TutorialStrip* owner);
    // A copy of a template page bound to `owner`: its name and everything copyFrom copies.
    TutorialPage(const TutorialPage& source, TutorialStrip* owner);
    TutorialPage& operator=(const TutorialPage&) = delete;
    // Unhooks from the page window and releases the points and the animation.
    ~TutorialPage() override;

    // Copies the template's settings, goal entries and point pairs (deep copies); the name
    // and the owner stay.
    void copyFrom(const TutorialPage& source);

    // Shows (true) or hides (false) the page.
    void show(const bool& visible);
    // Advances the page by the frame's seconds: shown time, arrow motion, placement, animation.
    void update(const double& seconds);

    // The first point, start before goal and pairs in order, of that name, or null.
    TutPoint* findPoint(const std::wstring& name) const;
    // Appends a pair holding a reference on each point (null allowed).
    void addPointPair(TutPoint* start, TutPoint* goal);
    // Releases every pair's points and empties the list.
    void clearPointPairs();
    const std::vector<TutorialPointPair>& getPointPairs() const { return m_pairs; }
    const std::vector<TutorialGoalEntry>& getGoalEntries() const { return m_goalEntries; }

    // Places the page window: chooses its goal by the occupied cells, resizes it in mode 2
    // and blends it there when the goal or the size changed, or when forced.
    void layout(GUIWindow& window, const bool& force);
    // Sets each goal entry's fits flag: whether the text stays inside the label's parent with
    // the window at that goal (always true without fitsOnly).
    void computeGoalFits(GUIWindow& window);
    // Draws the point's window again, unless it is (or holds) the page window.
    void redrawPointWindow(TutPoint& point);

    TutorialStrip* getOwner() const { return m_owner; }
    bool isShown() const { return m_shown; }
    const std::wstring& getWindowName() const { return m_windowName; }
    // The goal the last placement chose.
    const std::wstring& getLastGoal() const { return m_lastGoal; }
    // The rectangle the label's text took when the page was shown.
    const RectF& getTextRect() const { return m_textRect; }
    double getRemainingTime() const { return m_remaining; }
    const std::wstring& getText() const { return m_text; }
    const std::wstring& getTextId() const { return m_textId; }
    float getSlidePhase() const { return m_slidePhase; }
    float getPulsePhase() const { return m_pulsePhase; }

    // Notes what the page's draw hooks draw while it is hooked into the record: the darkening
    // over the whole screen with the windows it draws again, and each arrow with the area it
    // covers (engine/core/PictureRecord.h).
    void recordPicture(PictureRecord& record) const;

private:
    // A strip that goes away unbinds the pages others still hold.
    friend class TutorialStrip;

    // Reading (TutorialPage.cpp).
    void readKeys(XMLNode& node);
    void readTextKeys(XMLNode& node);
    void readLookKeys(XMLNode& node);
    void readPointPairs(XMLNode& node);
    void readGoalEntries(XMLNode& node);
    void readGoalEntry(XMLNode& node);
    void readMotion(XMLNode& node);
    // Copies the point pairs of `source` as new points.
    void copyPointPairs(const TutorialPage& source);

    // Showing (TutorialPage.cpp).
    void runShowSteps();
    void runHideSteps();
    void showText();
    void showAnimation();
    // Puts the picture into the ANIM_WINDOW's state, goals and blend target.
    void setAnimWindowPicture(GUIWindow& window, Texture2D* texture, const RECT& rect, bool inUse);
    void releaseAnimation();
    // The page window's hooks: one connection to each draw signal, a reference on the window.
    void hook(GUIWindow& window);
    void unhook();
    // The label of TEXT_LABEL (or a button's caption when `buttons`), or null.
    GUILabel* findTextLabel(bool buttons) const;

    // Placement (TutorialPageLayout.cpp).
    // The screen rectangle, which placement and drawing both measure against.
    static RectF screen();
    unsigned occupiedCells(GUIWindow& window) const;
    std::wstring chooseGoal(unsigned occupied) const;
    // Over a card table (when anything asks to be kept clear): of the goals (with fitsOnly,
    // those that fit the text), the first whose place covers neither a place to keep clear nor
    // a place the page points at and whose arrows lie across no other place to keep clear,
    // else the first that only covers none; empty when none does or nothing is to be kept
    // clear, and the cells decide.
    std::wstring chooseClearGoal(GUIWindow& window) const;
    // Whether an arrow of the page, with its window at `place`, would lie across one of the
    // places to keep clear other than the one it ends at.
    bool arrowsCross(GUIWindow& window, const RectF& place, const std::vector<RectF>& keepClear) const;
    // Mode 2: rewrites the goal ANIM_GOAL_TO_CHANGE to the text's size in the chosen goal's
    // box; `changed` tells whether that moves the window. False when there is nothing to do.
    bool resizeToText(GUIWindow& window, const std::wstring& chosen, bool& changed);

    // Drawing (TutorialPageDrawing.cpp).
    void onBeforeDraw(GUIWindow& window, bool& drawSelf, bool& spare, bool& drawChildren);
    void onAfterDrawSelf(GUIWindow& window, const bool& drawn);
    void drawArrows(double alpha);
    // One arrow as drawn: where it goes and how its picture is fitted there.
    struct ArrowDraw {
        SpriteDrawParams placement;
        SpriteDrawPartMode modeX;
        SpriteDrawPartMode modeY;
    };
    // The arrows the page draws now, in drawing order, with the arrow picture; false (and
    // none) without an arrow picture.
    bool placeArrows(std::vector<ArrowDraw>& out, Texture2D*& image, RECT& source) const;
    // Where the arrow from start to goal goes; false when it is not drawn (no length).
    bool placeArrow(const RECT& source, D3DXVECTOR2 start, D3DXVECTOR2 goal, int halfThickness, ArrowDraw& out) const;
    // The arrow picture: the current frame of the animation PFEIL, else the texture PFEIL.
    bool findArrowImage(Texture2D*& texture, RECT& source) const;
    // Where an arrow from `start` at the goal `goal` of the box `box` ends (at the box's edge).
    static D3DXVECTOR2 arrowTip(const D3DXVECTOR2& start, const D3DXVECTOR2& goal, const RectF& box,
                                bool towardsMiddle);

    TutorialStrip* m_owner = nullptr;
    // Settings.
    double m_blendSpeed = 1.0;
    double m_maxTimeShown = -1.0;
    std::wstring m_windowName;
    std::wstring m_textId;
    std::wstring m_text;
    bool m_useTextId = true;
    std::wstring m_textLabel;
    std::wstring m_animationName;
    std::wstring m_textureName;
    std::wstring m_animWindowName;
    bool m_darken = true;
    std::wstring m_darkenTexture = L"Co_White";
    float m_darkenValue = 0.75f;
    std::wstring m_arrowName;
    float m_arrowSize = 25.0f;
    SpriteDrawPartMode m_arrowDrawX = SDP_STRETCH;
    SpriteDrawPartMode m_arrowDrawY = SDP_STRETCH;
    bool m_arrowsBehind = true; // IN_HG
    int m_constantCheck = 0;
    std::vector<TutorialPointPair> m_pairs;
    std::vector<TutorialGoalEntry> m_goalEntries;
    // Placement settings.
    int m_placementMode = 0;
    std::wstring m_useGoal;
    bool m_arrowsOccupy = false;
    bool m_fitsOnly = false;
    D3DXVECTOR2 m_extraSizeOff{0.0f, 0.0f};
    D3DXVECTOR2 m_extraSizeRel{0.0f, 0.0f};
    std::wstring m_goalToChange;
    // Motion settings.
    bool m_moveArrows = false;
    float m_slideSpeed = 1.0f;
    float m_maxMoveRel = 0.2f;
    float m_maxMoveAbs = 0.0f;
    bool m_wobble = false;
    float m_wobbleSpeed = 1.0f;
    float m_lengthPeak = 1.0f;
    float m_lengthRest = 1.0f;
    float m_thicknessPeak = 1.0f;
    float m_thicknessRest = 1.0f;
    TutorialBlendList m_blendOnShow;
    TutorialBlendList m_blendOnHide;
    // State.
    RectF m_textRect;
    std::wstring m_lastGoal;
    double m_remaining = -1.0;
    bool m_shown = false;
    float m_slidePhase = 0.0f;
    float m_pulsePhase = 0.0f;
    Texture2DAnimation* m_animation = nullptr; // an owned clone
    GUIWindow* m_hookedWindow = nullptr;       // one reference while hooked
    bool m_drawingHooks = false;               // the before-draw handler runs
};

} // namespace Lanthorn
