#pragma once
// Solitaire::SolPartikelEmitter and Solitaire::PartikelSpawnItem: particles that create
// further particles while they live.
//
// An emitter ticks at a rate drawn from its "PPS" range, up to a limit drawn from its
// "MAXPARTIKEL" range. On each tick it picks one of its spawn items by weight among those
// whose life window holds its present life fraction, clones the item's template and starts
// the clone at an emission point: its own position, a random visible pixel of a GUI window
// (effects on popups and menus), or a random visible pixel of the table object it is attached
// to (effects rising from a card). The player's particle amount thins out the ticks that
// really create particles. Every effect the particle manager's spawn operations return is an
// emitter. Emission is bounded: an emitter creates at most MAX_TICKS_PER_UPDATE ticks in one
// update (a longer backlog is dropped) and creates nothing while the manager holds its
// most live particles, nor anything along a path while the manager holds its most path
// followers, so that neither a huge rate nor a long frame can flood the table.
//
// [SECTION] PartikelSpawnItem
// [SECTION] SolPartikelEmitter
// [SECTION] Wave paths

#include "game/particles/SolPartikel.h"

#include <string>
#include <vector>

namespace Lanthorn {
class GUIWindow;
class Spline;
class XMLNode;
} // namespace Lanthorn

namespace Solitaire {

// [SECTION] PartikelSpawnItem

// One entry of an emitter's spawn list: what it emits (a particle template, or an emitter
// template when no particle template has the name), in which part of the emitter's life, how
// often at most, with which weight, and optionally along a generated wave path.
struct PartikelSpawnItem {
    std::wstring templateName;
    float windowStart = 0.0f;            // fractions of the emitter's lifetime
    float windowEnd = 1.0f;
    unsigned maximum = PARTIKEL_UNLIMITED;
    unsigned count = 0;                  // spawns since the emitter started
    std::wstring sound;                  // played for each real spawn
    bool circle = false;                 // directions step around a circle
    bool removeOthers = false;           // once it spawned, it is the only candidate
    bool hasPath = false;
    float pathStart[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // x first, y first, x second, y second
    float pathEnd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float amplitude = 1.0f;
    unsigned halfWaves = 1;
    unsigned pathMode = 0;
    float cumulativeShare = 1.0f;
    float weight = 1.0f;                 // "PROP"

    // An item for the template of that name, every other value at its default.
    explicit PartikelSpawnItem(const std::wstring& name = std::wstring()) : templateName(name) {}
    // An item read from a "VORLAGE" child of an emitter element.
    explicit PartikelSpawnItem(const Lanthorn::XMLNode& element);
};

// [SECTION] SolPartikelEmitter

class SolPartikelEmitter : public SolPartikel {
public:
    // The most ticks one emitter emits in one update; a backlog beyond it is dropped.
    static constexpr unsigned MAX_TICKS_PER_UPDATE = 64;
    // Tries for an opaque pixel inside a window's source rectangle.
    static constexpr int PIXEL_TRIES = 1000;

    // An emitter of that name with the default settings.
    explicit SolPartikelEmitter(const std::wstring& name = std::wstring());
    // The default settings, then the element's keys (see load).
    explicit SolPartikelEmitter(Lanthorn::XMLNode& element);
    // A copy of the other's settings, spawn items and state (see copyFrom).
    SolPartikelEmitter(const SolPartikelEmitter& other);
    // Releases the attached object and the window.
    ~SolPartikelEmitter() override;

    // Reads an "EMITTER_VORLAGE" element over the present settings: the emitter template its
    // VORLAGE names (spawn items included), the particle keys (VORLAGE then naming a particle
    // template), "PPS", "MAXPARTIKEL" and the spawn items of "PARTIKEL" and the "VORLAGE"
    // children.
    void load(Lanthorn::XMLNode& element) override;
    SolPartikel* clone() const override;
    // Takes the emitter's own settings of the source (its particle settings are copyFrom's):
    // spawn factor, attached object and window (references taken), copies of the spawn
    // items, limit, rate and accumulators.
    void copyEmitterFrom(const SolPartikelEmitter& source);

    // Starts as a particle, then draws the limit and the rate from their ranges.
    void start(const D3DXVECTOR2& position, const D3DXVECTOR2* direction = nullptr) override;
    // Updates as a particle, then emits the ticks that fell due (see the class comment).
    void update(const float& seconds) override;

    // Rebuilds the list of spawn items that may be chosen now, with their cumulative shares.
    void selectActiveItems();
    // One tick: chooses an item and, when the tick is real, creates and starts its clone.
    void emit(const bool& real);

    // The window the emitter emits from (null: none), a reference held.
    void setEmissionWindow(Lanthorn::GUIWindow* window);
    Lanthorn::GUIWindow* getEmissionWindow() const { return m_window; }
    // What the emitter emits from, a reference held: a GUI window becomes its emission window
    // (as setEmissionWindow), a table object its attached object; null lets go of the object.
    void setAttachedObject(Lanthorn::NamedObject* object) override;
    RenderObjekt* getAttachedObject() const { return m_attached; }
    // The share of ticks that create particles, 0 to 1 (the player's particle amount).
    void setSpawnFactor(const float& factor);
    float getSpawnFactor() const { return m_spawnFactor; }

    // Appends a spawn item (the emitter owns it).
    void addSpawnItem(const PartikelSpawnItem& item) { m_spawnItems.push_back(item); }
    const std::vector<PartikelSpawnItem>& getSpawnItems() const { return m_spawnItems; }
    // The active items, as indices into the spawn items.
    const std::vector<size_t>& getActiveItems() const { return m_activeItems; }
    const unsigned* getLimitRange() const { return m_limitRange; }
    unsigned getLimit() const { return m_limit; }
    unsigned getEmitted() const { return m_emitted; }
    const PartikelRange& getRateRange() const { return m_rateRange; }
    float getRate() const { return m_rate; }

private:
    // The point a clone starts at and the direction it is given (null: its own), for the
    // emitter's own position, its window or its attached object.
    bool placeEmission(const PartikelSpawnItem& item, D3DXVECTOR2& point, D3DXVECTOR2& direction,
                       bool& hasDirection, float& depth, bool& hasDepth);
    bool placeInWindow(D3DXVECTOR2& point, D3DXVECTOR2& centre);
    bool placeOnObject(D3DXVECTOR2& point, D3DXVECTOR2& centre);
    // The direction of the item's next circle step, from its count and maximum.
    static D3DXVECTOR2 circleDirection(const PartikelSpawnItem& item);
    // Reads the spawn items of the element's "PARTIKEL" child and "VORLAGE" children.
    void loadSpawnItems(Lanthorn::XMLNode& element);

    std::vector<PartikelSpawnItem> m_spawnItems;
    std::vector<size_t> m_activeItems;
    unsigned m_limitRange[2] = {PARTIKEL_UNLIMITED, PARTIKEL_UNLIMITED};
    unsigned m_limit = PARTIKEL_UNLIMITED;
    unsigned m_emitted = 0;
    PartikelRange m_rateRange{1.0f, 1.0f};
    float m_rate = 1.0f;
    float m_tickAccumulator = 0.0f;
    float m_realSpawnAccumulator = 0.0f;
    RenderObjekt* m_attached = nullptr;
    Lanthorn::GUIWindow* m_window = nullptr;
    float m_spawnFactor = 1.0f;
};

// [SECTION] Wave paths

// A path from `from` to `to` that swings sideways in `halfWaves` half waves of the amplitude
// (relative to the distance), fading out towards `to`; the caller hands it to a particle's
// setPath, which owns it. With no half waves it is `to` alone; between equal points it stays
// at that point.
Lanthorn::Spline* buildPartikelPath(const D3DXVECTOR2& from, const D3DXVECTOR2& to, const float& amplitude,
                                    const unsigned& halfWaves);

} // namespace Solitaire
