#pragma once
// Solitaire::PartikelManager: the particle and emitter templates and every live particle.
//
// The particle files ("data\Level\Partikel.par", then "data\Partikel.par") fill one set of
// templates; game code spawns effects by template name (the card table when cards move, land
// on goal piles or are picked up; the screens for reminders, popups and the campaign map), the
// frame update advances them layer by layer, and the table renderer and the GUI pass draw them
// layer by layer (layer 0 the card table through its camera, layer 1 the table screen's
// overlay, layer 2 the menus and the map). A live object is deleted by the update of its
// layer once it reports finished. The manager also keeps a record of every spawn it was
// asked for, so that tests can follow the table's effects without drawing anything.
//
// [SECTION] Spawn records
// [SECTION] PartikelManager

#include "game/particles/SolPartikel.h"
#include "game/particles/SolPartikelEmitter.h"
#include "platform/D3DXMath.h"

#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

// [SECTION] Spawn records

// One spawn the manager was asked for, kept whether or not a template of that name existed.
struct PartikelSpawnRecord {
    enum Kind { AT, FOLLOWING, FROM_TO };
    Kind kind = AT;
    std::wstring templateName;
    D3DXVECTOR2 from{0.0f, 0.0f};     // the position of AT, the start of FROM_TO
    D3DXVECTOR2 to{0.0f, 0.0f};       // the end of FROM_TO
    float amplitude = 0.0f;           // FROM_TO's wave amplitude
    unsigned halfWaves = 0;           // FROM_TO's half waves
    std::wstring followedName;        // the name of the object FOLLOWING attaches to, if any
    bool spawned = false;             // a template existed and an effect was made
};

// [SECTION] PartikelManager

class PartikelManager {
public:
    // The most live particles and emitters together; emitters create nothing while the
    // manager holds this many, so that no rate or frame length can flood the screen.
    static constexpr size_t MAX_LIVE = 4000;
    // The most live objects that follow a generated wave path, each with a spline of its own;
    // emitters create no further path followers while this many live.
    static constexpr size_t MAX_LIVE_PATHS = 256;
    // The most spawn records kept: the latest ones, so that a long session's record stays small.
    static constexpr size_t MAX_SPAWN_RECORDS = 256;
    // The layers: the card table's, the table screen's overlay and the screens'.
    static constexpr short TABLE_LAYER = 0;
    static constexpr short OVERLAY_LAYER = 1;
    static constexpr short SCREEN_LAYER = 2;

    // The process-wide manager, made on first use.
    static PartikelManager* getInstance();

    PartikelManager() = default;
    PartikelManager(const PartikelManager&) = delete;
    PartikelManager& operator=(const PartikelManager&) = delete;
    ~PartikelManager();

    // Reads a particle file's root: its animation files into the texture animation library,
    // then its particle templates, then its emitter templates, each appended to those known.
    // Lookups take the first template of a name, so an earlier file's name hides a later
    // one's. Problems are logged with the file name and the element's line.
    void load(Lanthorn::XMLNode& root, const std::wstring& fileName = std::wstring());
    // Appends a template (an emitter to the emitter templates, anything else to the particle
    // templates); the manager takes over the caller's reference.
    void addTemplate(SolPartikel* templ);
    // The first particle template of that name, else the first emitter template, else null.
    SolPartikel* findTemplate(const std::wstring& name) const;
    SolPartikel* findPartikelTemplate(const std::wstring& name) const;
    SolPartikelEmitter* findEmitterTemplate(const std::wstring& name) const;
    const std::vector<SolPartikel*>& getPartikelTemplates() const { return m_partikelTemplates; }
    const std::vector<SolPartikelEmitter*>& getEmitterTemplates() const { return m_emitterTemplates; }

    // Clones the emitter template of that name, starts it at the position with the player's
    // particle amount as its spawn factor and keeps it live; returns it (owned by the
    // manager) or null when no emitter template has that name.
    SolPartikelEmitter* spawnAt(const std::wstring& templ, const D3DXVECTOR2& position);
    // The same started at (0, 0) and emitting from the object (may be null), which it holds
    // by reference until it is deleted. A caller that keeps the effect adds a reference.
    SolPartikelEmitter* spawnFollowing(const std::wstring& templ, RenderObjekt* follow);
    // The same travelling from `from` to `to` along a wave path of the amplitude (relative to
    // the distance) and half waves.
    SolPartikelEmitter* spawnFromTo(const std::wstring& templ, const D3DXVECTOR2& from, const D3DXVECTOR2& to,
                                    const float& amplitude, const unsigned& halfWaves);
    // Hands a started object to the live emitters; the manager takes over the caller's
    // reference.
    void addPartikel(SolPartikel* partikel);
    // Hands a started particle to the live particles (what emitters create); the manager
    // takes over the caller's reference.
    void addLivePartikel(SolPartikel* partikel);
    // True while the manager holds MAX_LIVE live objects.
    bool isFull() const { return m_liveEmitters.size() + m_livePartikel.size() >= MAX_LIVE; }
    // The live objects that follow a generated path, and whether MAX_LIVE_PATHS of them live.
    size_t getLivePathCount() const { return m_livePaths; }
    bool isPathFull() const { return m_livePaths >= MAX_LIVE_PATHS; }

    // Advances the live emitters, then the live particles, of the layer (-1: every layer) and
    // deletes those that report finished. Objects created during the pass are advanced in it.
    void update(const float& seconds, const short& layer = -1);
    // Draws the live emitters, then the live particles, of the context's layer.
    void render(RenderContext& context);
    // Adds the live emitters, then the live particles, of the context's layer to the list.
    void addToRenderList(RenderContext& context, RenderList& list);

    // The frame's record of which layers were drawn: cleared when a frame starts, marked by
    // every pass that draws a layer, so that the frame can draw the screens' layer after the
    // GUI when no window drew it.
    void startFrame() { m_drawnLayers.clear(); }
    void markLayerDrawn(const short& layer, const D3DXVECTOR2& offset);
    bool wasLayerDrawn(const short& layer) const;
    // The offset the layer was last drawn at ((0, 0) before it was drawn).
    D3DXVECTOR2 getLayerOffset(const short& layer) const;

    // The live objects, oldest first.
    const std::vector<SolPartikel*>& getLiveEmitters() const { return m_liveEmitters; }
    const std::vector<SolPartikel*>& getLivePartikel() const { return m_livePartikel; }
    size_t getLiveCount() const { return m_liveEmitters.size() + m_livePartikel.size(); }
    // The spawns asked for since the last reset, oldest first: the latest MAX_SPAWN_RECORDS.
    const std::vector<PartikelSpawnRecord>& getSpawnRecords() const { return m_records; }
    void clearSpawnRecords() { m_records.clear(); }

    // Releases every live object and forgets the records; the templates stay.
    void clear();
    // Also releases every template: the manager is as new.
    void reset();

private:
    // Clones the emitter template of that name, started at the position, or null.
    SolPartikelEmitter* spawnClone(const std::wstring& templ, const D3DXVECTOR2& position);
    // Keeps the record, dropping the oldest when MAX_SPAWN_RECORDS are kept.
    void keepRecord(const PartikelSpawnRecord& record);
    // Updates the list's objects of the layer and deletes the finished ones; returns how many
    // of the objects kept follow a path.
    static size_t updateList(std::vector<SolPartikel*>& list, const float& seconds, const short& layer);
    // Releases every object of the list.
    static void releaseAll(std::vector<SolPartikel*>& list);

    struct DrawnLayer {
        short layer;
        D3DXVECTOR2 offset;
    };

    std::vector<SolPartikel*> m_partikelTemplates;
    std::vector<SolPartikel*> m_livePartikel;
    std::vector<SolPartikelEmitter*> m_emitterTemplates;
    std::vector<SolPartikel*> m_liveEmitters;
    std::vector<PartikelSpawnRecord> m_records;
    size_t m_livePaths = 0;
    std::vector<DrawnLayer> m_drawnLayers;
    std::vector<DrawnLayer> m_lastOffsets;
};

// Whether an object of the layer belongs to a pass of `wanted` (-1: every layer).
inline bool partikelLayerMatches(const short& layer, const short& wanted)
{
    return wanted == -1 || layer == wanted;
}

} // namespace Solitaire
