// A scroll panel: its parts, reading, the bar layout and the tree forwarded to the panel (see
// GUIScrollPanel.h). The scrolling itself is in GUIScrollPanelScrolling.cpp.

#include "engine/gui/GUIScrollPanel.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindowOptions.h"
#include "engine/gui/GUIWindowRefs.h"

#include <cmath>
#include <vector>

namespace Lanthorn {

namespace {

// How a part node is built.
enum PartKind { PLAIN_PART, BUTTON_PART, FACTORY_PART };

// The name suffix of each part, and whether a missing one is made as a button.
const wchar_t* const PART_SUFFIX[GUIScrollPanel::PART_COUNT] = {
    L"_Panel",   L"_Hoch",   L"_Hoch_L",    L"_Runter",     L"_Runter_L",  L"_Scroll_TB", L"_Scroll_TB_L",
    L"_Grenze_TB", L"_Grenze_TB_L", L"_Links", L"_Rechts", L"_Scroll_RL", L"_Grenze_RL"};
const bool PART_IS_BUTTON[GUIScrollPanel::PART_COUNT] = {false, true, true,  true, true,  true, true,
                                                        false, false, true, true, true, false};

// Divisors of data keys below this are taken as zero.
constexpr float SMALLEST_DIVISOR = 1e-3f;

// A divisor of a data key that is zero or nearly zero.
bool tooSmall(float divisor)
{
    return std::fabs(divisor) < SMALLEST_DIVISOR;
}

// Serves readStep and readRelativePair. Both return before writing their outputs, and that early
// return is what makes the "default kept" in the message true.
void logRefusedDivisor(const XMLNode& node, const std::wstring& key)
{
    logGUIValueError(node, key + L" divides by zero or nearly zero; the key is refused and its default kept");
}

// Writes a block's four REL and OFF terms; the screen terms stay.
void setBlock(GUIRectParams& block, float xRel, float yRel, float xOff, float yOff)
{
    block.X_REL = xRel;
    block.Y_REL = yRel;
    block.X_OFF = xOff;
    block.Y_OFF = yOff;
}

} // namespace

// [SECTION] Construction

GUIScrollPanel::GUIScrollPanel(XMLNode& node) : GUIWindow(node)
{
    // The template goes first so that the node's own SCROLL_PANEL_PARAMS, read next, overwrite its
    // values.
    if (!getTemplatePre().name.empty())
        applyTemplateByName(getTemplatePre());
    if (XMLNode* params = node.getChild(L"SCROLL_PANEL_PARAMS"))
        readParams(*params);
    // From here on every part in use has a window, so the panel slot can be dereferenced without a
    // check.
    completeParts();
    GUIWindow* panel = m_parts[PANEL];
    GUIWindowOptions& options = panel->getOptions();
    options.layoutParam = L"NULL";
    options.activateParent = true;
    options.moveParent = true;
    options.drawInClientOnly = m_drawInClientOnly;
    if (m_useLayoutManager)
        options.setLayoutManager(m_layoutName);
    panel->getGoalBlend().syncGoals();
    // Comes last because it needs finished parts: it wires them, moves the windows read by the
    // base constructor into the panel and puts the bars into the tree.
    assemble();
}

// Settings are read straight into the members, with the current value as the default.
// USE_LEFT_RIGHT is found inside VERTICAL_PARAMS, so this must run before completeParts, which
// asks partInUse whether the left-hand bar is wanted.
void GUIScrollPanel::readParams(XMLNode& params)
{
    readGUIFlag(params, L"IS_USER_LAYOUT", m_userLayout);
    readGUIFlag(params, L"CLICK_ON_FIRST_IN_PANEL", m_clickOnFirst);
    readPart(params, L"PANEL", PANEL, PLAIN_PART);
    if (XMLNode* vertical = params.getChild(L"VERTICAL_PARAMS"))
        readVerticalParams(*vertical);
    if (XMLNode* horizontal = params.getChild(L"HORIZONTAL_PARAMS"))
        readHorizontalParams(*horizontal);
    readGUIFlag(params, L"USE_LAYOUTMANAGER", m_useLayoutManager);
    if (const XMLAttribute* layout = params.getAttribute(L"LAYOUTMANAGER"))
        m_layoutName = layout->getValue();
    if (const XMLAttribute* layoutParam = params.getAttribute(L"LAYOUTMANAGER_PARAMS"))
        m_contentLayoutParam = layoutParam->getValue();
    readGUIFlag(params, L"NO_BUTTONS", m_noButtons);
    readGUIFlag(params, L"DRAW_IN_CLIENT_ONLY", m_drawInClientOnly);
    readGUINumber(params, L"SCROLL_SPEED", m_scrollSpeed);
    std::vector<float> size;
    if (readGUINumbers(params, L"SIZE_ABSOLUT", size)) {
        // A single number serves both axes: "24" makes the bar unit 24 by 24 pixels, "24 16" makes
        // it 24 wide and 16 high.
        m_barX = size[0];
        m_barY = size.size() > 1 ? size[1] : size[0];
    }
    readRelativePair(params, L"SIZE_RELATIV", m_barRelX, m_barRelY);
    readRelativePair(params, L"SCROLL_SIZE_RELATIV", m_thumbRelX, m_thumbRelY);
    readGUIFlag(params, L"VERTICAL_SCROLL", m_verticalScroll);
    readGUIFlag(params, L"HORIZONTAL_SCROLL", m_horizontalScroll);
    readGUIFlag(params, L"AUTO_SCROLL", m_autoScroll);
    readGUIFlag(params, L"AUTO_FOCUS", m_autoFocus);
    // The words are applied in order, so of two words for the same axis the later one wins. LEFT
    // and TOP are the cleared state of their bits: "LEFT BOTTOM" clears the right bit and sets the
    // bottom bit. An axis that is not named keeps its bit, and other words are ignored.
    for (const std::wstring& word : readGUIWords(params, L"FOCUS_BORDER")) {
        if (word == L"LEFT")
            m_focusSides &= ~FOCUS_SIDE_RIGHT;
        else if (word == L"RIGHT")
            m_focusSides |= FOCUS_SIDE_RIGHT;
        else if (word == L"TOP")
            m_focusSides &= ~FOCUS_SIDE_BOTTOM;
        else if (word == L"BOTTOM")
            m_focusSides |= FOCUS_SIDE_BOTTOM;
    }
}

void GUIScrollPanel::readVerticalParams(XMLNode& node)
{
    readStep(node, L"SCROLL_CHANGE", m_buttonStepV, m_buttonStepVRel);
    readStep(node, L"SCROLL_CHANGE_WHEEL", m_wheelStepV, m_wheelStepVRel);
    readGUIFlag(node, L"SCROLL_RASTER", m_rasterV);
    readGUIFlag(node, L"USE_LEFT_RIGHT", m_useLeftRight);
    const Part parts[4] = {UP, DOWN, THUMB_V, TRACK_V};
    const Part leftParts[4] = {UP_LEFT_SIDE, DOWN_LEFT_SIDE, THUMB_V_LEFT_SIDE, TRACK_V_LEFT_SIDE};
    const std::wstring keys[4] = {L"BUTTON_UP", L"BUTTON_DOWN", L"SCROLL_BUTTON", L"SCROLL_UNDERGROUND"};
    const int kinds[4] = {BUTTON_PART, BUTTON_PART, FACTORY_PART, FACTORY_PART};
    for (int i = 0; i < 4; ++i)
        readPart(node, keys[i], parts[i], kinds[i]);
    // The _RIGHT keys fill the same slots as the plain keys. Reading them second lets a _RIGHT
    // node replace the plain one.
    for (int i = 0; i < 4; ++i)
        readPart(node, keys[i] + L"_RIGHT", parts[i], kinds[i]);
    // The left-hand parts are read even when USE_LEFT_RIGHT is off. They then stay in their slots,
    // neither wired nor shown, until the destructor releases them.
    for (int i = 0; i < 4; ++i)
        readPart(node, keys[i] + L"_LEFT", leftParts[i], kinds[i]);
}

void GUIScrollPanel::readHorizontalParams(XMLNode& node)
{
    readStep(node, L"SCROLL_CHANGE", m_buttonStepH, m_buttonStepHRel);
    readStep(node, L"SCROLL_CHANGE_WHEEL", m_wheelStepH, m_wheelStepHRel);
    readGUIFlag(node, L"SCROLL_RASTER", m_rasterH);
    readPart(node, L"BUTTON_LEFT", LEFT, BUTTON_PART);
    readPart(node, L"BUTTON_RIGHT", RIGHT, BUTTON_PART);
    readPart(node, L"SCROLL_BUTTON", THUMB_H, FACTORY_PART);
    readPart(node, L"SCROLL_UNDERGROUND", TRACK_H, FACTORY_PART);
}

// Reads "a b c" as an absolute step a and a relative step b / c: "20 1 4" gives 20 and 0.25, "20
// 0.5" gives 20 and 0.5, and "20" alone changes the absolute step only. Both outputs are written
// at the end, so a refused divisor leaves the pair as it was.
void GUIScrollPanel::readStep(XMLNode& node, const std::wstring& key, float& absolute, float& relative)
{
    std::vector<float> n;
    if (!readGUINumbers(node, key, n))
        return;
    float b = n.size() > 1 ? n[1] : relative;
    if (n.size() > 2) {
        if (tooSmall(n[2])) {
            logRefusedDivisor(node, key);
            return;
        }
        b /= n[2];
    }
    absolute = n[0];
    relative = b;
}

// Reads one to four numbers as a pair of fractions. "0.1" gives 0.1 for both axes, "1 2 20"
// divides both by 20 into 0.05 and 0.1, and "1 1 20 10" divides each by its own number, again into
// 0.05 and 0.1. The result is false both for a missing key and for a refused divisor, with x and y
// untouched.
bool GUIScrollPanel::readRelativePair(XMLNode& node, const std::wstring& key, float& x, float& y)
{
    std::vector<float> n;
    if (!readGUINumbers(node, key, n))
        return false;
    float a = n[0];
    float b = n.size() > 1 ? n[1] : n[0];
    if (n.size() > 2) {
        const float d = n[2];
        const float e = n.size() > 3 ? n[3] : n[2];
        if (tooSmall(d) || tooSmall(e)) {
            logRefusedDivisor(node, key);
            return false;
        }
        a /= d;
        b /= e;
    }
    x = a;
    y = b;
    return true;
}

void GUIScrollPanel::readPart(XMLNode& node, const std::wstring& key, Part part, int kind)
{
    XMLNode* child = node.getChild(key);
    if (!child)
        return;
    GUIWindow* window = nullptr;
    if (kind == BUTTON_PART)
        window = new GUIButton(*child);
    else if (kind == PLAIN_PART)
        window = new GUIWindow(*child);
    else
        window = GUISystem::createWindow(*child);
    if (!window)
        return;
    // The earlier window is released only once its successor exists, so a node the factory cannot
    // build leaves the slot as it was. The slot holds one reference, which the destructor gives
    // back.
    if (m_parts[part])
        m_parts[part]->release();
    m_parts[part] = window;
}

// The four left-hand parts count only with m_useLeftRight; the others are in use even while their
// bar is hidden. completeParts, assemble and the copy constructor all ask here, so they agree on
// which slots must be filled.
bool GUIScrollPanel::partInUse(int part) const
{
    const bool leftSide =
        part == UP_LEFT_SIDE || part == DOWN_LEFT_SIDE || part == THUMB_V_LEFT_SIDE || part == TRACK_V_LEFT_SIDE;
    return !leftSide || m_useLeftRight;
}

// Fills the empty slots that are in use, which assemble relies on when it dereferences them. Parts
// read from data are renamed as well: in a scroll panel called "List" the up button becomes
// "List_Hoch", whatever name its node gave.
void GUIScrollPanel::completeParts()
{
    for (int part = 0; part < PART_COUNT; ++part) {
        if (!partInUse(part))
            continue;
        const std::wstring name = getName() + PART_SUFFIX[part];
        if (!m_parts[part])
            m_parts[part] = PART_IS_BUTTON[part] ? new GUIButton(name) : new GUIWindow(name);
        m_parts[part]->shareTooltipParams(*this);
        m_parts[part]->setName(name);
    }
}

// Builds the tree from the inside out: thumbs into tracks, content into the panel, the panel into
// this window, then the bars. The constructor and the copy constructor both end here, so all the
// parts in use must exist by then.
void GUIScrollPanel::assemble()
{
    GUIWindowRefs hold(this);
    const Part bars[3][4] = {{UP, DOWN, THUMB_V, TRACK_V},
                             {UP_LEFT_SIDE, DOWN_LEFT_SIDE, THUMB_V_LEFT_SIDE, TRACK_V_LEFT_SIDE},
                             {LEFT, RIGHT, THUMB_H, TRACK_H}};
    for (const auto& bar : bars) {
        if (!partInUse(bar[0]))
            continue;
        makeDraggable(*m_parts[bar[2]]);
        m_parts[bar[0]]->clicked.connect(this, &GUIScrollPanel::onScrollButtonClicked);
        m_parts[bar[1]]->clicked.connect(this, &GUIScrollPanel::onScrollButtonClicked);
        m_parts[bar[2]]->moved.connect(this, &GUIScrollPanel::onThumbMoved);
        // The thumb is a child of its track, so its rectangle is relative to the track, and adding
        // or removing the track carries the thumb along. This is why takeOutBars and
        // showScrollbars do not list the thumbs.
        m_parts[bar[3]]->GUIWindow::addChild(m_parts[bar[2]], false, true);
    }
    // The windows read with the scroll panel become content.
    GUIWindowRefs loaded(children());
    // The list of windows was taken before this call empties the tree. The base version is needed,
    // because this class's own removeAllChildren clears the content panel instead.
    GUIWindow::removeAllChildren();
    for (GUIWindow* window : loaded.windows())
        addChild(window, false, true);
    GUIWindow* panel = m_parts[PANEL];
    // Again the base version: this class's addChild would try to put the panel into itself.
    GUIWindow::addChild(panel, false, true);
    showScrollbars(m_horizontalScroll, m_verticalScroll);
    // The panel's signals are connected after the loaded windows have gone in, so those first
    // additions do not reach onPanelChildAdded.
    panel->rectChanged.connect(this, &GUIScrollPanel::onContentRectChanged);
    panel->childRemoved.connect(this, &GUIScrollPanel::onPanelChildRemoved);
    panel->childAdded.connect(this, &GUIScrollPanel::onPanelChildAdded);
    rectChanged.connect(this, &GUIScrollPanel::onContentRectChanged);
}

void GUIScrollPanel::makeDraggable(GUIWindow& thumb)
{
    thumb.getOptions().mouseMove = true;
    // A button's caption covers it and takes the presses: it drags the button.
    if (auto* button = dynamic_cast<GUIButton*>(&thumb)) {
        GUIWindowOptions& caption = button->getLabel()->getOptions();
        caption.mouseMove = true;
        caption.moveParent = true;
    }
}

GUIScrollPanel::GUIScrollPanel(const GUIScrollPanel& other)
    : GUIWindow(other), m_noButtons(other.m_noButtons), m_useLeftRight(other.m_useLeftRight),
      m_overLeft(other.m_overLeft), m_overTop(other.m_overTop), m_overRight(other.m_overRight),
      m_overBottom(other.m_overBottom), m_scrollX(other.m_scrollX), m_scrollY(other.m_scrollY),
      m_buttonStepV(other.m_buttonStepV), m_buttonStepVRel(other.m_buttonStepVRel),
      m_buttonStepH(other.m_buttonStepH), m_buttonStepHRel(other.m_buttonStepHRel), m_wheelStepV(other.m_wheelStepV),
      m_wheelStepVRel(other.m_wheelStepVRel), m_wheelStepH(other.m_wheelStepH),
      m_wheelStepHRel(other.m_wheelStepHRel), m_rasterV(other.m_rasterV), m_rasterH(other.m_rasterH),
      m_barX(other.m_barX), m_barY(other.m_barY), m_barRelX(other.m_barRelX), m_barRelY(other.m_barRelY),
      m_thumbRelX(other.m_thumbRelX), m_thumbRelY(other.m_thumbRelY), m_verticalScroll(other.m_verticalScroll),
      m_horizontalScroll(other.m_horizontalScroll), m_autoScroll(other.m_autoScroll),
      m_focusBorder(other.m_focusBorder), m_focusSides(other.m_focusSides), m_scrollSpeed(other.m_scrollSpeed)
{
    // The copy gets its own windows, since a part can sit in only one tree and each scroll panel
    // releases its parts itself. Slots that are empty or not in use are not cloned.
    for (int part = 0; part < PART_COUNT; ++part)
        if (other.m_parts[part] && partInUse(part))
            m_parts[part] = other.m_parts[part]->clone();
    assemble();
}

GUIScrollPanel::~GUIScrollPanel()
{
    // Set first and not lowered again, so that the teardown below cannot start another bar update.
    m_updatingBars = true;
    // The window's destructor runs after this one and emits for the children: the parts and
    // the content must not call back into a scroll panel that is half gone.
    disconnect_all();
    if (m_focusWindow)
        m_focusWindow->release();
    // Takes the panel and the bars out of the tree before their references are released. This
    // class's own version would empty just the content panel and leave them in place.
    GUIWindow::removeAllChildren();
    for (GUIWindow*& part : m_parts) {
        // Covers the parts outside the tree too, such as hidden bars. Clearing the slot keeps a
        // released window from being found through it.
        if (part)
            part->release();
        part = nullptr;
    }
}

GUIWindow* GUIScrollPanel::clone() const
{
    return new GUIScrollPanel(*this);
}

// [SECTION] Bars

void GUIScrollPanel::takeOutBars()
{
    // Removal from the tree does not end a part: its slot in m_parts still holds it, so
    // showScrollbars can add the same window again.
    const Part bars[9] = {UP, DOWN, TRACK_V, UP_LEFT_SIDE, DOWN_LEFT_SIDE, TRACK_V_LEFT_SIDE, LEFT, RIGHT, TRACK_H};
    for (Part part : bars)
        if (m_parts[part])
            GUIWindow::removeChild(m_parts[part]);
}

void GUIScrollPanel::showScrollbars(bool horizontal, bool vertical)
{
    // An unchanged pair ends here, so new bar sizes alone do not cause a new layout.
    if (horizontal == m_horizontalShown && vertical == m_verticalShown)
        return;
    GUIWindowRefs hold(this);
    takeOutBars();
    // With a user layout the parts keep the rectangles from their data, and just their presence in
    // the tree changes.
    if (!m_userLayout)
        layOutBars(horizontal, vertical);
    // Stored before the bars are added and updated, so a nested call with the same pair stops at
    // the check above instead of rebuilding the tree again.
    m_horizontalShown = horizontal;
    m_verticalShown = vertical;
    std::vector<Part> shown;
    if (vertical) {
        shown = {UP, DOWN, TRACK_V};
        if (m_useLeftRight)
            shown.insert(shown.end(), {UP_LEFT_SIDE, DOWN_LEFT_SIDE, TRACK_V_LEFT_SIDE});
    }
    if (horizontal)
        shown.insert(shown.end(), {LEFT, RIGHT, TRACK_H});
    for (Part part : shown)
        if (m_parts[part])
            GUIWindow::addChild(m_parts[part], false, false);
    // The rectangle blocks have changed by now: the goals are synced and the rectangles recomputed
    // first, so the bar update works from the new layout.
    getGoalBlend().syncGoals();
    updateRect();
    updateScrollbars();
}

// Lays everything out in bar units, each a fraction of this window plus pixels. The relative and
// pixel terms use the same factors, so the parts meet for either kind of unit. With units of 20
// pixels, both bars shown and a 300 by 200 window, the panel gets 280 by 180.
void GUIScrollPanel::layOutBars(bool horizontal, bool vertical)
{
    const float aX = m_barX, aY = m_barY, rX = m_barRelX, rY = m_barRelY;
    const bool nb = m_noButtons, lr = m_useLeftRight;
    // As 0 or 1 these count the units another bar takes away, so one formula covers the cases with
    // and without it.
    const float nL = lr ? 1.0f : 0.0f, nH = horizontal ? 1.0f : 0.0f, nV = vertical ? 1.0f : 0.0f;
    auto place = [this](Part part, float px, float py, float pxo, float pyo, float sx, float sy, float sxo,
                        float syo) {
        if (!m_parts[part])
            return;
        GUIRect& rect = m_parts[part]->getGuiRect();
        setBlock(rect.position, px, py, pxo, pyo);
        setBlock(rect.size, sx, sy, sxo, syo);
    };
    // A left-hand bar moves the panel in by one unit and costs a second unit of width: at 300
    // pixels and a unit of 20 it starts at 20 and is 260 wide.
    place(PANEL, vertical && lr ? rX : 0.0f, 0.0f, vertical && lr ? aX : 0.0f, 0.0f,
          vertical ? 1.0f - (1.0f + nL) * rX : 1.0f, horizontal ? 1.0f - rY : 1.0f,
          vertical ? -(1.0f + nL) * aX : 0.0f, horizontal ? -aY : 0.0f);
    place(UP, 1.0f - rX, 0.0f, -aX, 0.0f, nb ? 0.0f : rX, nb ? 0.0f : rY, nb ? 0.0f : aX, nb ? 0.0f : aY);
    // A shown horizontal bar occupies the bottom row, so the down button moves up one unit. At
    // height 200 and a unit of 20 it lies from 160 to 180, and the track above it runs from 20 to
    // 160.
    place(DOWN, 1.0f - rX, 1.0f - (1.0f + nH) * rY, -aX, -(1.0f + nH) * aY, rX, nb ? 0.0f : rY, aX, nb ? 0.0f : aY);
    // Without buttons a track is the whole length and one unit more, as bar data has always been laid out.
    place(TRACK_V, 1.0f - rX, nb ? 0.0f : rY, -aX, nb ? 0.0f : aY, rX, nb ? 1.0f : 1.0f - (2.0f + nH) * rY, aX,
          nb ? 1.0f : -(2.0f + nH) * aY);
    // The thumb starts out filling its track; the fractions here refer to the track, not to the
    // scroll panel.
    place(THUMB_V, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    place(UP_LEFT_SIDE, 0.0f, 0.0f, 0.0f, 0.0f, rX, nb ? 0.0f : rY, aX, nb ? 0.0f : aY);
    place(DOWN_LEFT_SIDE, 0.0f, 1.0f - (1.0f + nH) * rY, 0.0f, -(1.0f + nH) * aY, rX, nb ? 0.0f : rY, aX,
          nb ? 0.0f : aY);
    place(TRACK_V_LEFT_SIDE, 0.0f, rY, 0.0f, aY, rX, nb ? 1.0f : 1.0f - (2.0f + nH) * rY, aX,
          nb ? 1.0f : -(2.0f + nH) * aY);
    place(THUMB_V_LEFT_SIDE, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    place(LEFT, 0.0f, 1.0f - rY, 0.0f, -aY, nb ? 0.0f : rX, rY, nb ? 0.0f : aX, aY);
    // The mirror of the down button: a shown vertical bar takes the corner, so at width 300 and a
    // unit of 20 this button starts at 260 instead of 280. The track then runs from 20 to 260.
    place(RIGHT, 1.0f - (1.0f + nV) * rX, 1.0f - rY, -(1.0f + nV) * aX, -aY, nb ? 0.0f : rX, rY, nb ? 0.0f : aX, aY);
    place(TRACK_H, rX, 1.0f - rY, aX, -aY, nb ? 1.0f : 1.0f - (2.0f + nV) * rX, rY, nb ? 1.0f : -(2.0f + nV) * aX,
          aY);
    place(THUMB_H, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
}

// [SECTION] Tree

bool GUIScrollPanel::addChild(GUIWindow* child, const bool& adopt, const bool& append)
{
    GUIWindow* panel = m_parts[PANEL];
    if (!child || !panel)
        return false;
    // The child is still used after the panel has answered, so it is held across the call along
    // with this window.
    GUIWindowRefs hold({this, child});
    GUIWindowOptions& options = child->getOptions();
    if (m_useLayoutManager) {
        options.usableForLayoutManager = true;
        options.layoutParam = m_contentLayoutParam;
    }
    // The offsets of the content carry the scroll offset: a window added later takes it too,
    // so it sits in the content where its offsets say.
    GUIRectParams& place = child->getGuiRect().position;
    // Done before the panel takes the child, so its first placement is already scrolled: with
    // m_scrollY at -50, a window with offset 10 goes in at -40.
    place.X_OFF += m_scrollX;
    place.Y_OFF += m_scrollY;
    child->rectChanged.connect(this, &GUIScrollPanel::onContentRectChanged);
    const bool added = panel->addChild(child, adopt, append);
    // A refused child gets its own offsets back and stops reporting to this scroll panel;
    // otherwise a second attempt would add the scroll offset twice.
    if (!added) {
        place.X_OFF -= m_scrollX;
        place.Y_OFF -= m_scrollY;
        child->rectChanged.disconnect(this);
    }
    return added;
}

bool GUIScrollPanel::removeChild(GUIWindow* child)
{
    // Reaches content only; the bars and the panel itself are taken out through
    // GUIWindow::removeChild. The panel's childRemoved signal, connected in assemble, passes the
    // removal on to onPanelChildRemoved.
    return m_parts[PANEL] && m_parts[PANEL]->removeChild(child);
}

void GUIScrollPanel::removeAllChildren()
{
    GUIWindow* panel = m_parts[PANEL];
    if (!panel)
        return;
    // Disconnected while the list still exists: after the removal the windows could no longer be
    // found here, and one that lives on elsewhere would keep reporting its rectangle to this
    // scroll panel.
    for (GUIWindow* window : panel->children())
        window->rectChanged.disconnect(this);
    panel->removeAllChildren();
}

void GUIScrollPanel::setUserId(const std::wstring& id)
{
    // The tracks are left out, and the left-hand parts take the id only while they are in use.
    std::vector<Part> parts = {PANEL, UP, DOWN, THUMB_V};
    if (m_useLeftRight)
        parts.insert(parts.end(), {UP_LEFT_SIDE, DOWN_LEFT_SIDE, THUMB_V_LEFT_SIDE});
    parts.insert(parts.end(), {LEFT, RIGHT, THUMB_H});
    for (Part part : parts)
        if (m_parts[part])
            m_parts[part]->setUserId(id);
}

// Hidden bars are not in the tree, so the base class would not reach them. Both bars are therefore
// shown for the length of its call and the former state is put back afterwards.
void GUIScrollPanel::finishLoading()
{
    GUIWindowRefs hold(this);
    if (m_horizontalShown && m_verticalShown) {
        GUIWindow::finishLoading();
        return;
    }
    // Saved first because showScrollbars overwrites both members. Auto scroll stays off until the
    // old state is back, so the bar updates on the way run without it.
    const bool horizontal = m_horizontalShown;
    const bool vertical = m_verticalShown;
    const bool autoScroll = m_autoScroll;
    m_autoScroll = false;
    showScrollbars(true, true);
    GUIWindow::finishLoading();
    showScrollbars(horizontal, vertical);
    m_autoScroll = autoScroll;
}

void GUIScrollPanel::applyTemplate(GUIWindow& source, const int& flags)
{
    GUIWindow::applyTemplate(source, flags);
    auto* panel = dynamic_cast<GUIScrollPanel*>(&source);
    if (!panel || panel == this)
        return;
    // Only groups that the source offers and the caller asks for are passed on to the parts.
    const int groups = source.getOfferedTemplateFlags() & flags;
    // Parts are matched by slot. One that is missing on either side is skipped, and none is
    // created here.
    for (int part = 0; part < PART_COUNT; ++part)
        if (m_parts[part] && panel->m_parts[part])
            m_parts[part]->applyTemplate(*panel->m_parts[part], groups);
    if (!(groups & TEMPLATE_OPTIONS))
        return;
    // Sets members only. The layout manager's name takes effect when the constructor hands it to
    // the panel's options, and the bar sizes when showScrollbars next lays the bars out.
    m_layoutName = panel->m_layoutName;
    m_useLayoutManager = panel->m_useLayoutManager;
    m_contentLayoutParam = panel->m_contentLayoutParam;
    m_scrollSpeed = panel->m_scrollSpeed;
    m_barX = panel->m_barX;
    m_barY = panel->m_barY;
    m_barRelX = panel->m_barRelX;
    m_barRelY = panel->m_barRelY;
    m_thumbRelX = panel->m_thumbRelX;
    m_thumbRelY = panel->m_thumbRelY;
    m_verticalScroll = panel->m_verticalScroll;
    m_horizontalScroll = panel->m_horizontalScroll;
    m_useLeftRight = panel->m_useLeftRight;
    m_buttonStepV = panel->m_buttonStepV;
    m_buttonStepVRel = panel->m_buttonStepVRel;
    m_buttonStepH = panel->m_buttonStepH;
    m_buttonStepHRel = panel->m_buttonStepHRel;
    m_wheelStepV = panel->m_wheelStepV;
    m_wheelStepVRel = panel->m_wheelStepVRel;
    m_wheelStepH = panel->m_wheelStepH;
    m_wheelStepHRel = panel->m_wheelStepHRel;
    m_rasterV = panel->m_rasterV;
    m_rasterH = panel->m_rasterH;
    m_autoScroll = panel->m_autoScroll;
    m_noButtons = panel->m_noButtons;
    m_autoFocus = panel->m_autoFocus;
    m_userLayout = panel->m_userLayout;
    m_clickOnFirst = panel->m_clickOnFirst;
    // The bars shown and the bar-update guard stay this panel's own: they describe its tree, and
    // a guard taken over while set would stop every later bar update.
    m_scrollX = panel->m_scrollX;
    m_scrollY = panel->m_scrollY;
    m_overLeft = panel->m_overLeft;
    m_overTop = panel->m_overTop;
    m_overRight = panel->m_overRight;
    m_overBottom = panel->m_overBottom;
}

} // namespace Lanthorn
