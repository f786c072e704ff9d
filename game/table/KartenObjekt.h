#pragma once
// What lies on the card table: Solitaire::RenderObjekt (anything the table draws),
// Solitaire::KartenObjekt (what cards and piles share), the select states of their highlight,
// and the render context and render list that the table renderer collects objects into.
//
// The background, every card, every pile and the table's particles derive from RenderObjekt;
// cards (Karte) and piles (Kartenstapel) derive from KartenObjekt, which also gives them an
// undo history of their own (UndoObjekt.h).
//
// [SECTION] Select states
// [SECTION] Render context, pick area and render list
// [SECTION] RenderObjekt
// [SECTION] KartenObjekt

#include "engine/core/NamedObject.h"
#include "engine/core/RectF.h"
#include "game/table/UndoObjekt.h"
#include "platform/D3DXMath.h"

#include <string>
#include <vector>

namespace Lanthorn {
class BaseSprite;
class Texture2D;
class XMLNode;
struct SpriteDrawParams;
} // namespace Lanthorn

namespace Solitaire {

class RenderObjekt;
class SolitaireCamera;

// [SECTION] Select states

// The highlight of a card or pile: one bit at a time is set by the callers. The states 1 to 32
// take their motion from the style child of the same name, the two hint states from the style
// child "TIP" and their colour from the card set.
enum SelectState : int {
    SELECT_NONE = 0,            // no highlight: back to rest
    SELECT_ERROR = 1,           // a refused drop ("SELECT_ERROR")
    SELECT_MOVEABLE = 2,        // the card can be moved ("SELECT_MOVEABLE")
    SELECT_ACCEPT = 4,          // a dragged run would be accepted here ("SELECT_ACCEPT")
    SELECT_NACCEPT = 8,         // a dragged run would not be accepted here ("SELECT_NACCEPT")
    SELECT_HASLEGALMOVE = 16,   // the object has a legal move ("SELECT_HASLEGALMOVE")
    SELECT_HASGOALMOVE = 32,    // the object has a move to a goal pile ("SELECT_HASGOALMOVE")
    SELECT_TIP_KARTE = 64,      // hint: the card to move ("TIP", colour "TIP_COLOR1")
    SELECT_TIP_ZIEL = 128,      // hint: where it goes ("TIP", colour "TIP_COLOR2")
    SELECT_NO_MOTION = 256      // highlighted without any motion (hovering an immovable card)
};

// A select time at or below this has no time limit.
constexpr float SELECT_TIME_UNLIMITED = -10.0f;
// The select time of an object without a running highlight.
constexpr float SELECT_TIME_OFF = -11.0f;

// [SECTION] Render context, pick area and render list

// What objects receive when they add themselves to a render list and when they draw: the
// sprite renderer (null when picking), the table camera (may be null), the drawing area,
// which kinds of objects to collect, the particle layer and the overlay offset. Made by the
// table renderer for each pass and by the card manager's hit tests.
struct RenderContext {
    // Flag bits: which kinds of objects a collection takes.
    static constexpr int FLAG_KARTEN = 1;
    static constexpr int FLAG_PARTIKEL = 2;
    static constexpr int FLAG_STAPEL = 4;
    static constexpr int FLAG_BACKGROUND = 8;
    static constexpr int FLAG_ALL = -1;
    // Particle layers: -1 every layer, 0 the table layer, 1 the overlay layer.
    static constexpr short LAYER_ALL = -1;

    // A context drawing with the sprite renderer (or none) through the camera (or none) into
    // the 1024 x 768 area; every kind and every layer selected, no offset.
    RenderContext(Lanthorn::BaseSprite* sprite = nullptr, SolitaireCamera* camera_ = nullptr)
        : spriteRenderer(sprite), camera(camera_) {}
    // The same drawing into the given area.
    RenderContext(Lanthorn::BaseSprite* sprite, SolitaireCamera* camera_, const Lanthorn::RectF& rect)
        : spriteRenderer(sprite), camera(camera_), targetRect(rect) {}

    Lanthorn::BaseSprite* spriteRenderer = nullptr;
    SolitaireCamera* camera = nullptr;
    Lanthorn::RectF targetRect{0.0f, 0.0f, 1024.0f, 768.0f};
    int flags = FLAG_ALL;
    short layer = LAYER_ALL;
    D3DXVECTOR2 offset{0.0f, 0.0f}; // added to particles that are not on the table layer
};

// The point (or rectangle) a hit test asks about, in the coordinates the camera maps the table
// into. A click makes a 1 x 1 area at the cursor with `precise` set; the drop search makes
// areas from the held cards' rectangles with `precise` cleared.
struct PickArea {
    // A 1 x 1 area at the position, precise.
    PickArea(SolitaireCamera* camera_, const D3DXVECTOR2& position)
        : camera(camera_), area(position.x, position.y, position.x + 1.0f, position.y + 1.0f) {}
    // An area covering the rectangle; precise as given.
    PickArea(SolitaireCamera* camera_, const Lanthorn::RectF& rect, const bool& precise_)
        : camera(camera_), area(rect), precise(precise_) {}

    // The middle of the area: the point a precise test checks.
    D3DXVECTOR2 centre() const
    {
        return D3DXVECTOR2((area.left + area.right) * 0.5f, (area.top + area.bottom) * 0.5f);
    }

    SolitaireCamera* camera = nullptr;
    Lanthorn::RectF area;
    bool precise = true;
};

// Whether two rectangles meet (touching edges count); when they do, `out` is their overlap.
// Each rectangle's edges may come in either order.
bool intersectRects(Lanthorn::RectF& out, const Lanthorn::RectF& a, const Lanthorn::RectF& b);

// One entry of a render list: an object and the depth it sorts by. The entry holds one
// reference on the object and releases it when it goes.
class RenderListEntry {
public:
    // Takes a reference on the object (may be null).
    RenderListEntry(RenderObjekt* objekt, const float& depth);
    RenderListEntry(const RenderListEntry& other);
    RenderListEntry(RenderListEntry&& other) noexcept;
    RenderListEntry& operator=(const RenderListEntry& other);
    RenderListEntry& operator=(RenderListEntry&& other) noexcept;
    // Releases the reference.
    ~RenderListEntry();

    // The object (null when the entry was moved from).
    RenderObjekt* getObjekt() const { return m_objekt; }
    // The depth the entry sorts by.
    float getDepth() const { return m_depth; }

private:
    RenderObjekt* m_objekt;
    float m_depth;
};

// The objects one render pass (or one pick) collects, each with its depth. The renderer
// sorts them by depth, ascending and stable, and draws them in that order, so a larger depth
// lies on top. The card manager stamps each collection with the tick count.
class RenderList {
public:
    // An empty list for the given layer.
    explicit RenderList(const int& layer = 0) : m_layer(layer) {}

    // Appends an object with its depth; the list holds a reference on it until it goes.
    void add(RenderObjekt* objekt, const float& depth) { m_entries.emplace_back(objekt, depth); }
    // Sorts the entries by depth, ascending; equal depths keep their order.
    void sortByDepth();
    // Releases every object and empties the list.
    void clear() { m_entries.clear(); }

    // The entries in their present order (collection order, or depth order once sorted).
    const std::vector<RenderListEntry>& getEntries() const { return m_entries; }
    // The number of entries.
    size_t size() const { return m_entries.size(); }
    // The tag given at construction.
    int getLayer() const { return m_layer; }

    int stamp = 0; // the collection's stamp (the card manager's tick count)

private:
    int m_layer;
    std::vector<RenderListEntry> m_entries;
};

// [SECTION] RenderObjekt

// Base of every object that draws itself on the table: the background, cards, piles and the
// table's particles. It adds only the drawing operations to a named object; the table
// renderer collects objects through addToRenderList and draws them in depth order.
class RenderObjekt : public Lanthorn::NamedObject {
public:
    // An object named after its id.
    RenderObjekt() = default;
    // An object named by the node's "NAME".
    explicit RenderObjekt(Lanthorn::XMLNode& node) : Lanthorn::NamedObject(node) {}
    // A copy of the other's name.
    RenderObjekt(const RenderObjekt& other) = default;

    // Appends the object with its depth to the list a render pass collects.
    virtual void addToRenderList(RenderContext& context, RenderList& list) = 0;
    // Draws the object.
    virtual void render(RenderContext& context) = 0;
    // Where the object lies on the table: position, size, rotation centre and rotation.
    virtual Lanthorn::SpriteDrawParams getBoundingRect() = 0;
    // The object's texture, or null.
    virtual Lanthorn::Texture2D* getTexture() = 0;
    // The depth the object sorts by; the base gives a quarter of the largest float, so an
    // object that keeps it lies above everything with a computed depth.
    virtual float getRenderDepth();
};

// The depth of a RenderObjekt that does not compute one: the float with the bits 0x7E7FFFFF.
extern const float RENDER_DEPTH_DEFAULT;

// [SECTION] KartenObjekt

// The common base of a card (Karte) and a pile (Kartenstapel): a tooltip that knows when it
// must be rebuilt, a highlight (select state) with an optional time limit and colour, a ready
// flag, the index the card manager gave it at creation (its ID in the quick save) and the
// user name from the game file, which tutorials allow or forbid clicks by.
class KartenObjekt : public RenderObjekt, public UndoObjekt {
public:
    // An object at the given index of the card manager's card or pile list.
    explicit KartenObjekt(const unsigned& index);
    ~KartenObjekt() override;

    // The tooltip text; builds it anew and clears the outdated flag. acceptsMore tells the
    // caller whether the object takes further cards.
    virtual std::wstring getTooltipText(const bool& withPile, const bool& withRules, bool& acceptsMore) = 0;
    // True when something the tooltip shows has changed since it was last built.
    virtual bool isTooltipOutdated();
    // Writes the object's state into a quick-save node.
    virtual void saveState(Lanthorn::XMLNode& node) = 0;
    // Reads the object's state back from a quick-save node.
    virtual void loadState(Lanthorn::XMLNode& node) = 0;
    // The current highlight (a SelectState value).
    virtual int getSelectState();
    // Sets the highlight and its time (at or below -10: no limit); the hint states take their
    // colour from the current card set, every other state has none.
    virtual void setSelectState(const int& state, const float& time);
    // True while the player may use the object.
    virtual bool isReady();
    // The index given at creation.
    virtual unsigned getIndex();

    // The seconds left for the highlight.
    float getSelectTime() const { return m_selectTime; }
    // The highlight colour (all zero but for the hint states).
    const D3DXCOLOR& getSelectColor() const { return m_selectColor; }
    // Marks the tooltip as needing a rebuild.
    void setTooltipOutdated(bool outdated = true) { m_tooltipOutdated = outdated; }
    // Sets the ready flag directly.
    void setReady(bool ready) { m_ready = ready; }
    // The "USERNAME" from the game file.
    const std::wstring& getUserName() const { return m_userName; }
    void setUserName(const std::wstring& name) { m_userName = name; }

protected:
    bool m_tooltipOutdated = true;
    int m_selectState = SELECT_NONE;
    float m_selectTime = SELECT_TIME_OFF;
    D3DXCOLOR m_selectColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_ready = true;
    unsigned m_index;
    std::wstring m_userName;
};

} // namespace Solitaire
