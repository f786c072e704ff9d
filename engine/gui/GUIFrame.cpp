// A nine-piece frame (see GUIFrame.h).

#include "engine/gui/GUIFrame.h"

#include "engine/core/XMLNode.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWidgetParts.h"
#include "engine/gui/GUIWindowRefs.h"

#include <cmath>
#include <string>
#include <vector>

namespace Lanthorn {

namespace {

// The name suffix of each piece; the corners repeat the side suffixes.
const wchar_t* const PIECE_SUFFIXES[GUIFrame::PIECE_COUNT] = {L"_TOP",   L"_BOTTOM", L"_RIGHT", L"_LEFT", L"_LEFT",
                                                              L"_RIGHT", L"_RIGHT",  L"_LEFT",  L"_FILL"};

// The texture element of each piece.
const wchar_t* const PIECE_TEXTURE_KEYS[GUIFrame::PIECE_COUNT] = {
    L"TEXTURES_2D_TOP",       L"TEXTURES_2D_BOTTOM",       L"TEXTURES_2D_RIGHT",
    L"TEXTURES_2D_LEFT",      L"TEXTURES_2D_TOP_LEFT",     L"TEXTURES_2D_TOP_RIGHT",
    L"TEXTURES_2D_BOTTOM_RIGHT", L"TEXTURES_2D_BOTTOM_LEFT", L"TEXTURES_2D_FILL"};

// The order in which the pieces are placed and their textures read.
const GUIFrame::Piece READING_ORDER[GUIFrame::PIECE_COUNT] = {
    GUIFrame::TOP,      GUIFrame::BOTTOM,      GUIFrame::LEFT,        GUIFrame::RIGHT, GUIFrame::TOP_LEFT,
    GUIFrame::TOP_RIGHT, GUIFrame::BOTTOM_LEFT, GUIFrame::BOTTOM_RIGHT, GUIFrame::FILL};

// A divisor of REL margins smaller than this is no texture size: the margins are kept.
constexpr float SMALLEST_MARGIN_DIVISOR = 1e-3f;

// Spreads one to four numbers over left, top, right and bottom.
void spreadMargins(const std::vector<float>& numbers, float margins[GUIFrame::SIDE_COUNT])
{
    // At least one number is required, as the first is read unchecked. Missing sides mirror their
    // opposites: "4" gives 4 all round, "4 6" gives 4 left and right and 6 top and bottom, and "4
    // 6 8" changes only the right side to 8.
    const size_t n = numbers.size();
    margins[GUIFrame::SIDE_LEFT] = numbers[0];
    margins[GUIFrame::SIDE_TOP] = n >= 2 ? numbers[1] : numbers[0];
    margins[GUIFrame::SIDE_RIGHT] = n >= 3 ? numbers[2] : numbers[0];
    margins[GUIFrame::SIDE_BOTTOM] = n >= 4 ? numbers[3] : margins[GUIFrame::SIDE_TOP];
}

// Reads OFF: pixel margins; numbers beyond the fourth are ignored.
void readPixelMargins(const XMLNode& node, float margins[GUIFrame::SIDE_COUNT])
{
    std::vector<float> numbers;
    if (readGUINumbers(node, L"OFF", numbers))
        spreadMargins(numbers, margins);
}

// Reads REL: relative margins, divided by a fifth number (all four) or by a fifth (left and
// right) and a sixth (top and bottom). A divisor of (nearly) 0 refuses the key.
void readRelativeMargins(const XMLNode& node, float margins[GUIFrame::SIDE_COUNT])
{
    std::vector<float> numbers;
    if (!readGUINumbers(node, L"REL", numbers))
        return;
    // Worked out in a local array, so a key refused below leaves all four margins as they were,
    // not half replaced.
    float spread[GUIFrame::SIDE_COUNT];
    spreadMargins(numbers, spread);
    if (numbers.size() >= 5) {
        // With five numbers both axes use index 4. With six, "8 8 8 8 64 32" gives 8/64 = 0.125
        // for left and right and 8/32 = 0.25 for top and bottom, which turns texture pixels into
        // fractions.
        const size_t indexY = numbers.size() >= 6 ? 5 : 4;
        const float divisorX = numbers[4];
        const float divisorY = numbers[indexY];
        for (const size_t index : {size_t(4), indexY}) {
            if (std::fabs(numbers[index]) < SMALLEST_MARGIN_DIVISOR) {
                logGUIValueError(node, L"REL divides by " + readGUIWords(node, L"REL")[index] +
                                           L", which is no texture size; the relative margins stay");
                return;
            }
        }
        spread[GUIFrame::SIDE_LEFT] /= divisorX;
        spread[GUIFrame::SIDE_RIGHT] /= divisorX;
        spread[GUIFrame::SIDE_TOP] /= divisorY;
        spread[GUIFrame::SIDE_BOTTOM] /= divisorY;
    }
    for (int side = 0; side < GUIFrame::SIDE_COUNT; ++side)
        margins[side] = spread[side];
}

} // namespace

// [SECTION] Construction

GUIFrame::GUIFrame(XMLNode& node) : GUIWindow(node)
{
    // The pieces must exist before the steps below, which dereference them without a check. They
    // are placed only by readFrameParams, so without FRAME_PARAMS they keep the position and size
    // they were created with.
    createPieces();
    reapplyTemplatePre(*this);
    prepareLooks();
    if (XMLNode* params = node.getChild(L"FRAME_PARAMS"))
        readFrameParams(*params);
    adoptPieces();
    for (GUIWindow* piece : m_pieces)
        piece->shareTooltipParams(*this);
    // While the base constructor runs, a virtual call cannot reach this class's setUserId, so the
    // id is set again now to hand it to the pieces. The argument is a copy, so it cannot alias the
    // id being overwritten.
    setUserId(std::wstring(getUserId()));
}

GUIFrame::GUIFrame(const GUIFrame& other) : GUIWindow(other)
{
    for (int side = 0; side < SIDE_COUNT; ++side) {
        m_relativeMargins[side] = other.m_relativeMargins[side];
        m_pixelMargins[side] = other.m_pixelMargins[side];
    }
    // Each piece is cloned, so the copy takes over placement and looks without createPieces,
    // prepareLooks or readFrameParams. The clones are entered in m_pieces as well as among the
    // children, because drawing and the part checks go by that array.
    for (int piece = 0; piece < PIECE_COUNT; ++piece) {
        m_pieces[piece] = other.m_pieces[piece]->clone();
        GUIWindow::addChild(m_pieces[piece], true, false);
    }
    setUserId(std::wstring(getUserId()));
}

GUIFrame::~GUIFrame()
{
    for (GUIWindow*& piece : m_pieces) {
        // This goes around removeChild, which refuses pieces. Each pointer is cleared right after
        // its release, so m_pieces holds no stale entry while the remaining pieces go.
        releaseChildQuietly(piece);
        piece = nullptr;
    }
}

// The nine pieces get only five different names: for a frame "BOX", the left edge and both left
// corners are all "BOX_LEFT". A name therefore does not identify a piece; use the index into
// m_pieces.
void GUIFrame::createPieces()
{
    for (int piece = 0; piece < PIECE_COUNT; ++piece)
        m_pieces[piece] = new GUIWindow(getName() + PIECE_SUFFIXES[piece]);
}

void GUIFrame::prepareLooks()
{
    const GUIDrawOptions& own = getDrawOptions();
    // The whole set is compared, so REPEAT combined with another mode does not count. One
    // repeating axis is enough to pass on both: with X on REPEAT and Y on SCALE, the top, bottom
    // and fill repeat across while the sides still scale.
    const bool repeats = own.drawTypeX == SDP_REPEAT || own.drawTypeY == SDP_REPEAT;
    for (int piece = 0; piece < PIECE_COUNT; ++piece) {
        copyLookWithoutPictures(*m_pieces[piece], *this);
        m_pieces[piece]->getOptions().usableForLayoutManager = false;
        GUIDrawOptions& look = m_pieces[piece]->getDrawOptions();
        look.drawTypeX = look.drawTypeY = SDP_SCALE;
        look.shapeDrawTypeX = look.shapeDrawTypeY = SDP_SCALE;
        look.backDrawTypeX = look.backDrawTypeY = SDP_SCALE;
        if (!repeats)
            continue;
        // Edges repeat along their length only, the fill both ways, corners never.
        if (piece == TOP || piece == BOTTOM || piece == FILL)
            look.drawTypeX = own.drawTypeX;
        if (piece == RIGHT || piece == LEFT || piece == FILL)
            look.drawTypeY = own.drawTypeY;
    }
}

// The margins have to be read before the loop, because placePiece computes from both arrays. A
// frame without RAND_SIZE still gets its pieces placed, from the margins it already has.
void GUIFrame::readFrameParams(XMLNode& params)
{
    if (XMLNode* margins = params.getChild(L"RAND_SIZE")) {
        readRelativeMargins(*margins, m_relativeMargins);
        readPixelMargins(*margins, m_pixelMargins);
    }
    for (const Piece piece : READING_ORDER) {
        placePiece(piece);
        if (XMLNode* textures = params.getChild(PIECE_TEXTURE_KEYS[piece]))
            m_pieces[piece]->getDrawOptions().loadTextures(*textures);
    }
}

// Each position and size is a fraction of the frame plus pixels, and the two kinds of margin add
// up. In a frame 200 wide with L = R = 0.1 and l = r = 5, the top edge starts at 20 + 5 = 25 and
// is 160 - 10 = 150 wide. It ends at 175, where the right corner begins.
void GUIFrame::placePiece(Piece piece)
{
    const float L = m_relativeMargins[SIDE_LEFT], T = m_relativeMargins[SIDE_TOP];
    const float R = m_relativeMargins[SIDE_RIGHT], B = m_relativeMargins[SIDE_BOTTOM];
    const float l = m_pixelMargins[SIDE_LEFT], t = m_pixelMargins[SIDE_TOP];
    const float r = m_pixelMargins[SIDE_RIGHT], b = m_pixelMargins[SIDE_BOTTOM];
    GUIWindow& window = *m_pieces[piece];
    switch (piece) {
    case TOP:
        placePart(window, L, 0, l, 0, 1 - (L + R), T, -(l + r), t);
        break;
    case BOTTOM:
        placePart(window, L, 1 - B, l, -b, 1 - (L + R), B, -(l + r), b);
        break;
    // Pieces on the far sides start at the full extent less their margin, so the fraction is 1 - R
    // and the pixel offset is negative, while the size takes the same margin with a positive sign.
    case RIGHT:
        placePart(window, 1 - R, T, -r, t, R, 1 - (T + B), r, -(t + b));
        break;
    case LEFT:
        placePart(window, 0, T, 0, t, L, 1 - (T + B), l, -(t + b));
        break;
    case TOP_LEFT:
        placePart(window, 0, 0, 0, 0, L, T, l, t);
        break;
    case TOP_RIGHT:
        placePart(window, 1 - R, 0, -r, 0, R, T, r, t);
        break;
    case BOTTOM_RIGHT:
        placePart(window, 1 - R, 1 - B, -r, -b, R, B, r, b);
        break;
    case BOTTOM_LEFT:
        placePart(window, 0, 1 - B, 0, -b, L, B, l, b);
        break;
    // The fill is what remains inside the four margins, so its size gives up both margins on each
    // axis.
    default:
        placePart(window, L, T, l, t, 1 - (L + R), 1 - (T + B), -(l + r), -(t + b));
        break;
    }
}

// Only the constructor from a node comes through here, after the pieces have been placed and given
// their textures; the copy constructor adds its clones itself.
void GUIFrame::adoptPieces()
{
    for (GUIWindow* piece : m_pieces) {
        makePassivePart(*piece);
        GUIWindow::addChild(piece, true, false);
    }
}

// Compares addresses because the names repeat. removeChild and shouldDrawChild both rely on it to
// tell the frame's own parts from children added later.
bool GUIFrame::isPiece(const GUIWindow* window) const
{
    for (const GUIWindow* piece : m_pieces)
        if (piece == window)
            return true;
    return false;
}

// [SECTION] Virtual operations

GUIWindow* GUIFrame::clone() const
{
    return new GUIFrame(*this);
}

void GUIFrame::setUserId(const std::wstring& id)
{
    GUIWindow::setUserId(id);
    for (GUIWindow* piece : m_pieces)
        piece->setUserId(id);
}

// The pieces are drawn from here and from drawContent as part of the frame's own picture;
// shouldDrawChild keeps them out of the drawing of children, or they would appear twice.
void GUIFrame::drawShape()
{
    for (GUIWindow* piece : m_pieces)
        piece->drawShape();
}

void GUIFrame::drawContent()
{
    for (GUIWindow* piece : m_pieces)
        piece->drawContent();
}

// Letting a piece go would leave its pointer in m_pieces, which the drawing and id methods follow
// without a check.
bool GUIFrame::removeChild(GUIWindow* child)
{
    if (isPiece(child))
        return false;
    return GUIWindow::removeChild(child);
}

// The pieces are passed as exceptions, so only the other children go and the frame can still be
// drawn afterwards.
void GUIFrame::removeAllChildren()
{
    releaseChildrenExceptParts(std::vector<const GUIWindow*>(std::begin(m_pieces), std::end(m_pieces)));
}

void GUIFrame::applyTemplate(GUIWindow& source, const int& flags)
{
    GUIWindow::applyTemplate(source, flags);
    // A source that is a plain window has no pieces to offer, so only the window part above is
    // applied.
    auto* frame = dynamic_cast<GUIFrame*>(&source);
    if (!frame)
        return;
    // Position and size are always included for the pieces, even when the caller leaves them out
    // for the frame, because there they express the source's margins and not where the frame
    // stands. The other groups need both the source's offer and the caller's flags.
    const int groups = (frame->getOfferedTemplateFlags() & flags) | TEMPLATE_POSITION | TEMPLATE_SIZE;
    for (int piece = 0; piece < PIECE_COUNT; ++piece)
        if (m_pieces[piece] && frame->m_pieces[piece])
            m_pieces[piece]->applyTemplate(*frame->m_pieces[piece], groups);
}

// Must stay paired with drawShape and drawContent: a piece let through here would be drawn a
// second time, and one no longer drawn there would vanish.
bool GUIFrame::shouldDrawChild(const unsigned&, GUIWindow& child)
{
    return !isPiece(&child);
}

} // namespace Lanthorn
