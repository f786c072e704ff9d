// Particle effects: the effect object, the spawn operations and the life of the live effects.
//
// [SECTION] SolPartikel
// [SECTION] PartikelManager

#include "game/progress/PartikelManager.h"

#include "engine/graphics/SpriteDrawParams.h"

#include <memory>

namespace Solitaire {

// [SECTION] SolPartikel

SolPartikel::SolPartikel(const std::wstring& name) : RenderObjekt()
{
    setName(name);
}

// Age, finish state, finish override and the attached object are left out of the copy. Copying the
// bare m_attached pointer without an addRef would make two destructors release one reference.
SolPartikel::SolPartikel(const SolPartikel& other)
    : RenderObjekt(other), m_position(other.m_position), m_pathFrom(other.m_pathFrom), m_pathTo(other.m_pathTo),
      m_pathAmplitude(other.m_pathAmplitude), m_pathHalfWaves(other.m_pathHalfWaves), m_hasPath(other.m_hasPath)
{
}

SolPartikel::~SolPartikel()
{
    setAttachedObject(nullptr);
}

SolPartikel* SolPartikel::clone() const
{
    return new SolPartikel(*this);
}

// Resets only position, age and the finished flag; a path, an attached object or a finish override
// set earlier stays in force.
void SolPartikel::start(const D3DXVECTOR2& position)
{
    m_position = position;
    m_age = 0.0f;
    m_finished = false;
}

// Only the age advances here. Nothing in this method ends the effect, so without setFinished or a
// positive override it stays in the manager's live list.
void SolPartikel::update(const float& seconds)
{
    if (isFinished())
        return;
    m_age += seconds;
}

void SolPartikel::setPath(const D3DXVECTOR2& from, const D3DXVECTOR2& to, const float& amplitude,
                          const unsigned& halfWaves)
{
    m_pathFrom = from;
    m_pathTo = to;
    m_pathAmplitude = amplitude;
    m_pathHalfWaves = halfWaves;
    m_hasPath = true;
}

void SolPartikel::setAttachedObject(Lanthorn::NamedObject* follow)
{
    // Take the new reference before dropping the old one, so re-attaching the same object
    // cannot free it in between.
    if (follow)
        follow->addRef();
    if (m_attached)
        m_attached->release();
    m_attached = follow;
}

void SolPartikel::setFinished(const bool& finished)
{
    m_finished = finished;
}

// The override's sign decides first: above 0 reads as finished, below 0 as running even after
// setFinished(true), and 0 leaves the answer to m_finished.
bool SolPartikel::isFinished() const
{
    if (m_finishOverride > 0)
        return true;
    if (m_finishOverride < 0)
        return false;
    return m_finished;
}

void SolPartikel::setFinishOverride(const signed char& state)
{
    m_finishOverride = state;
}

void SolPartikel::addToRenderList(RenderContext&, RenderList& list)
{
    list.add(this, getRenderDepth());
}

void SolPartikel::render(RenderContext&)
{
}

// A rectangle of zero size at the current position.
Lanthorn::SpriteDrawParams SolPartikel::getBoundingRect()
{
    return Lanthorn::SpriteDrawParams(m_position, D3DXVECTOR2(0.0f, 0.0f), 0.0f, D3DXVECTOR2(0.0f, 0.0f), 1);
}

Lanthorn::Texture2D* SolPartikel::getTexture()
{
    return nullptr;
}

// [SECTION] PartikelManager

PartikelManager* PartikelManager::getInstance()
{
    static PartikelManager instance;
    return &instance;
}

PartikelManager::~PartikelManager()
{
    reset();
}

// Takes over the caller's reference. When the name is already registered the earlier template
// stays and the new one is released, so the caller must not rely on its pointer afterwards.
void PartikelManager::addTemplate(SolPartikel* templ)
{
    if (!templ)
        return;
    if (findTemplate(templ->getName())) {
        templ->release();
        return;
    }
    m_templates.push_back(templ);
}

SolPartikel* PartikelManager::findTemplate(const std::wstring& name) const
{
    return Lanthorn::findByName(m_templates, name);
}

// The live list owns the clone's reference and the caller gets a borrowed pointer. Whoever keeps
// it past the effect's end needs an addRef of their own.
SolPartikel* PartikelManager::spawnClone(const std::wstring& templ, const D3DXVECTOR2& position)
{
    SolPartikel* found = findTemplate(templ);
    if (!found)
        return nullptr;
    SolPartikel* partikel = found->clone();
    partikel->start(position);
    m_live.push_back(partikel);
    return partikel;
}

SolPartikel* PartikelManager::spawnAt(const std::wstring& templ, const D3DXVECTOR2& position)
{
    PartikelSpawnRecord record;
    record.kind = PartikelSpawnRecord::AT;
    record.templateName = templ;
    record.from = position;
    SolPartikel* partikel = spawnClone(templ, position);
    // The record is stored even when no template has that name; spawned is then false and the
    // caller gets null.
    record.spawned = partikel != nullptr;
    m_records.push_back(record);
    return partikel;
}

SolPartikel* PartikelManager::spawnFollowing(const std::wstring& templ, Lanthorn::NamedObject* follow)
{
    PartikelSpawnRecord record;
    record.kind = PartikelSpawnRecord::FOLLOWING;
    record.templateName = templ;
    // The record keeps the name, not the pointer, so it never prolongs the life of the followed
    // object.
    if (follow)
        record.followedName = follow->getName();
    SolPartikel* partikel = spawnClone(templ, D3DXVECTOR2(0.0f, 0.0f));
    if (partikel)
        partikel->setAttachedObject(follow);
    record.spawned = partikel != nullptr;
    m_records.push_back(record);
    return partikel;
}

SolPartikel* PartikelManager::spawnFromTo(const std::wstring& templ, const D3DXVECTOR2& from, const D3DXVECTOR2& to,
                                          const float& amplitude, const unsigned& halfWaves)
{
    PartikelSpawnRecord record;
    record.kind = PartikelSpawnRecord::FROM_TO;
    record.templateName = templ;
    record.from = from;
    record.to = to;
    record.amplitude = amplitude;
    record.halfWaves = halfWaves;
    // The clone starts at the origin, not at `from`; the end points reach it only through setPath.
    SolPartikel* partikel = spawnClone(templ, D3DXVECTOR2(0.0f, 0.0f));
    if (partikel)
        partikel->setPath(from, to, amplitude, halfWaves);
    record.spawned = partikel != nullptr;
    m_records.push_back(record);
    return partikel;
}

// Takes over the caller's reference, without calling start or writing a spawn record. Adding the
// same effect twice would update it twice per frame and release it twice.
void PartikelManager::addPartikel(SolPartikel* partikel)
{
    if (partikel)
        m_live.push_back(partikel);
}

void PartikelManager::update(const float& seconds)
{
    // Index-based: an effect's update may not add effects now, but the real effects will.
    for (size_t i = 0; i < m_live.size();) {
        SolPartikel* partikel = m_live[i];
        partikel->update(seconds);
        // After an erase the index stays put, because the next effect slides into the slot: with
        // A, B, C and B finished at i = 1, C moves to index 1 and is handled next.
        if (partikel->isFinished()) {
            // The effect has ended: it lets go of what it followed, even when a caller still
            // holds the effect itself.
            m_live.erase(m_live.begin() + std::ptrdiff_t(i));
            partikel->setAttachedObject(nullptr);
            partikel->release();
        } else {
            ++i;
        }
    }
}

void PartikelManager::clear()
{
    std::vector<SolPartikel*> live;
    // Swapping first leaves m_live empty while the effects are released, so code run by a release
    // cannot disturb this loop. Templates survive, so spawning still works afterwards.
    live.swap(m_live);
    for (SolPartikel* partikel : live) {
        partikel->setAttachedObject(nullptr);
        partikel->release();
    }
    m_records.clear();
}

// Drops the templates as well; until addTemplate is called again, each spawn returns null.
void PartikelManager::reset()
{
    clear();
    std::vector<SolPartikel*> templates;
    templates.swap(m_templates);
    for (SolPartikel* templ : templates)
        templ->release();
}

} // namespace Solitaire
