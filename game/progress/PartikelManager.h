#pragma once
// Solitaire::PartikelManager and Solitaire::SolPartikel: the particle effects the card table
// asks for.
//
// Game code spawns effects by template name: flying from one screen point to another along a
// wavy path, or following a table object. The manager keeps the templates it knows by name,
// the live effects it spawned, and a record of every spawn it was asked for, so the table's
// behaviour can be followed without drawing anything. A live effect holds the object it
// follows by reference until it ends; the card manager keeps its drag effect alive with a
// finish override of -1 and ends it with 1.
//
// [SECTION] SolPartikel
// [SECTION] Spawn records
// [SECTION] PartikelManager

#include "engine/core/NamedObject.h"
#include "game/table/KartenObjekt.h"
#include "platform/D3DXMath.h"

#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

// [SECTION] SolPartikel

// One particle effect: a template known to the manager by name, or a live effect spawned from
// one. A live effect remembers where it flies (from, to, amplitude and half waves of its
// path) or which object it follows (holding a reference on it), and whether it has finished.
class SolPartikel : public RenderObjekt {
public:
    // A template (or effect) of the given name.
    explicit SolPartikel(const std::wstring& name);
    // A copy of the other's name and settings; follows nothing yet.
    SolPartikel(const SolPartikel& other);
    SolPartikel& operator=(const SolPartikel&) = delete;
    // Releases the followed object.
    ~SolPartikel() override;

    // A new effect made from this template (reference count 1, owned by the caller).
    virtual SolPartikel* clone() const;

    // Starts the effect at a screen position: age 0, not finished.
    virtual void start(const D3DXVECTOR2& position);
    // Advances the effect's age by the elapsed seconds.
    virtual void update(const float& seconds);

    // Gives the effect a path from `from` to `to` with a sideways wave of the amplitude
    // (relative to the distance) and number of half waves.
    void setPath(const D3DXVECTOR2& from, const D3DXVECTOR2& to, const float& amplitude, const unsigned& halfWaves);
    // Attaches the effect to an object (may be null); holds a reference on it and releases the
    // one it followed before.
    void setAttachedObject(Lanthorn::NamedObject* follow);
    Lanthorn::NamedObject* getAttachedObject() const { return m_attached; }

    // Marks the effect finished or running.
    virtual void setFinished(const bool& finished);
    // True when the effect has ended: the finish override above 0 says yes, below 0 says no,
    // 0 leaves it to the effect's own finished flag.
    virtual bool isFinished() const;
    // Above 0 the effect reports itself finished (the manager then removes it), below 0 it
    // never does, 0 leaves it to the effect.
    void setFinishOverride(const signed char& state);
    signed char getFinishOverride() const { return m_finishOverride; }

    // Where the effect started, and its path.
    const D3DXVECTOR2& getPosition() const { return m_position; }
    const D3DXVECTOR2& getPathFrom() const { return m_pathFrom; }
    const D3DXVECTOR2& getPathTo() const { return m_pathTo; }
    float getPathAmplitude() const { return m_pathAmplitude; }
    unsigned getPathHalfWaves() const { return m_pathHalfWaves; }
    bool hasPath() const { return m_hasPath; }
    float getAge() const { return m_age; }

    // Drawing: an effect adds itself above every table object; it has no picture of its own.
    void addToRenderList(RenderContext& context, RenderList& list) override;
    void render(RenderContext& context) override;
    Lanthorn::SpriteDrawParams getBoundingRect() override;
    Lanthorn::Texture2D* getTexture() override;

private:
    Lanthorn::NamedObject* m_attached = nullptr;
    D3DXVECTOR2 m_position{0.0f, 0.0f};
    D3DXVECTOR2 m_pathFrom{0.0f, 0.0f};
    D3DXVECTOR2 m_pathTo{0.0f, 0.0f};
    float m_pathAmplitude = 0.0f;
    unsigned m_pathHalfWaves = 0;
    bool m_hasPath = false;
    float m_age = 0.0f;
    bool m_finished = false;
    signed char m_finishOverride = 0;
};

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

// The process-wide particle manager: templates by name, the live effects and the record of
// spawns. The card manager and the screens spawn through it; the frame update advances it.
class PartikelManager {
public:
    // The process-wide manager, made on first use.
    static PartikelManager* getInstance();

    PartikelManager() = default;
    PartikelManager(const PartikelManager&) = delete;
    PartikelManager& operator=(const PartikelManager&) = delete;
    ~PartikelManager();

    // Appends the templates of a particle file's root; a name already known keeps its first
    // definition. (Not read yet: StandInPartikelFile.cpp.)
    void load(Lanthorn::XMLNode& root);
    // Adds a template; the manager takes over the caller's reference. A template whose name is
    // already known is refused and released (the first definition wins).
    void addTemplate(SolPartikel* templ);
    // The first template of that name, or null.
    SolPartikel* findTemplate(const std::wstring& name) const;

    // Spawns the template at a screen position; returns the effect (owned by the manager) or
    // null when no template has that name.
    SolPartikel* spawnAt(const std::wstring& templ, const D3DXVECTOR2& position);
    // Spawns the template attached to the object (may be null), which the effect holds by
    // reference until it ends. Returns the effect, owned by the manager (a caller that keeps
    // it adds a reference), or null when no template has that name.
    SolPartikel* spawnFollowing(const std::wstring& templ, Lanthorn::NamedObject* follow);
    // Spawns the template travelling from `from` to `to` (screen coordinates) along a path with
    // a sideways wave of the amplitude (relative to the distance) and half waves. Returns the
    // effect or null as spawnFollowing does.
    SolPartikel* spawnFromTo(const std::wstring& templ, const D3DXVECTOR2& from, const D3DXVECTOR2& to,
                             const float& amplitude, const unsigned& halfWaves);
    // Hands a started effect to the manager, which takes over the caller's reference.
    void addPartikel(SolPartikel* partikel);

    // Advances every live effect and removes those that report finished.
    void update(const float& seconds);

    // The live effects, oldest first.
    const std::vector<SolPartikel*>& getLive() const { return m_live; }
    // Every spawn asked for since the last reset, oldest first.
    const std::vector<PartikelSpawnRecord>& getSpawnRecords() const { return m_records; }
    // Forgets the spawn records.
    void clearSpawnRecords() { m_records.clear(); }

    // Releases every live effect and forgets the records; the templates stay.
    void clear();
    // Also releases every template: the manager is as new.
    void reset();

private:
    // Clones the template of that name into a started live effect, or null.
    SolPartikel* spawnClone(const std::wstring& templ, const D3DXVECTOR2& position);

    std::vector<SolPartikel*> m_templates;
    std::vector<SolPartikel*> m_live;
    std::vector<PartikelSpawnRecord> m_records;
};

} // namespace Solitaire
