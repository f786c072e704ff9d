#pragma once
// Lanthorn::GUIFrame: a scalable frame drawn from nine textured pieces.
//
// Dialog backgrounds and panels use frames: four edges, four corners and a fill, each a plain
// window built into the frame as a part, placed by margins given as fractions of the frame's
// size, as pixels, or both, and textured from its own key. The pieces are the frame's
// picture: they draw as its content, before its other children, and the mouse passes through
// them to the frame. With a REPEAT draw type the edges repeat along their length, the corners
// never. Definitions create frames with TYPE "FRAME".
//
// Keys, inside a FRAME_PARAMS child of the WINDOW node:
//   RAND_SIZE         child with REL (relative margins) and OFF (pixel margins, default 20),
//                     each 1 to 4 numbers "left top right bottom" (1: all four, 2: left and
//                     right, top and bottom, 3: the bottom as the top); a fifth REL number
//                     divides all four, a sixth then divides top and bottom instead (margins in
//                     texture pixels and the texture's size)
//   TEXTURES_2D_TOP, _BOTTOM, _LEFT, _RIGHT, _TOP_LEFT, _TOP_RIGHT, _BOTTOM_LEFT,
//   _BOTTOM_RIGHT, _FILL   the texture keys of a DRAWOPTIONS node, for that piece

#include "engine/gui/GUIWindow.h"

namespace Lanthorn {

class GUIFrame : public GUIWindow {
public:
    // The pieces, in the order every walk over them takes.
    enum Piece : int { TOP = 0, BOTTOM, RIGHT, LEFT, TOP_LEFT, TOP_RIGHT, BOTTOM_RIGHT, BOTTOM_LEFT, FILL, PIECE_COUNT };
    // The margins, in the order of the data's lists.
    enum Side : int { SIDE_LEFT = 0, SIDE_TOP, SIDE_RIGHT, SIDE_BOTTOM, SIDE_COUNT };

    // Reads a WINDOW node (see the top of this file); what cannot be read is logged and keeps
    // its default.
    explicit GUIFrame(XMLNode& node);
    // Copies the window part and the margins and clones the pieces.
    GUIFrame(const GUIFrame& other);
    // Drops the pieces without child signals, then the window goes.
    ~GUIFrame() override;

    // A new frame copied from this one.
    GUIWindow* clone() const override;
    // Sets the id on the frame and on every piece.
    void setUserId(const std::wstring& id) override;
    // Draws the pieces' shapes, in piece order.
    void drawShape() override;
    // Draws the pieces, in piece order; the frame's own pictures are not drawn.
    void drawContent() override;
    // Refuses to give up a piece; other children go as from any window.
    bool removeChild(GUIWindow* child) override;
    // Releases every child but the pieces, from the last to the first, without signals.
    void removeAllChildren() override;
    // The window's groups, then, from a frame, each piece from the template's piece of the same
    // place (with position and size).
    void applyTemplate(GUIWindow& source, const int& flags) override;
    // False for the pieces: they draw as the frame's content.
    bool shouldDrawChild(const unsigned& index, GUIWindow& child) override;

    // The piece at that place.
    GUIWindow* getPiece(Piece piece) const { return m_pieces[piece]; }
    // A margin as a fraction of the frame's size, and in pixels.
    float getRelativeMargin(Side side) const { return m_relativeMargins[side]; }
    float getPixelMargin(Side side) const { return m_pixelMargins[side]; }

private:
    // Makes the nine pieces by name.
    void createPieces();
    // Gives the pieces the frame's look without pictures, scaled, edges repeating with the frame.
    void prepareLooks();
    // Reads a FRAME_PARAMS node: margins, piece rectangles and textures.
    void readFrameParams(XMLNode& params);
    // Writes the piece's rectangle from the margins.
    void placePiece(Piece piece);
    // Makes the pieces passive children of the frame, in front of the list.
    void adoptPieces();
    bool isPiece(const GUIWindow* window) const;

    // Not counted: the child list holds them.
    GUIWindow* m_pieces[PIECE_COUNT] = {};
    float m_relativeMargins[SIDE_COUNT] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_pixelMargins[SIDE_COUNT] = {20.0f, 20.0f, 20.0f, 20.0f};
};

} // namespace Lanthorn
