// Solitaire::PartikelManager: loading the particle files, spawning effects, and the life and
// drawing of the live objects layer by layer.
//
// [SECTION] Loading and templates
// [SECTION] Spawning
// [SECTION] Updating
// [SECTION] Drawing
// [SECTION] Clearing

#include "game/particles/PartikelManager.h"

#include "engine/core/XMLNode.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "game/table/StyleManager.h"

#include <algorithm>

namespace Solitaire {

// The one manager is built on the first call and destroyed at program exit, where its destructor
// runs reset().
PartikelManager* PartikelManager::getInstance()
{
    static PartikelManager instance;
    return &instance;
}

PartikelManager::~PartikelManager()
{
    reset();
}

// [SECTION] Loading and templates

void PartikelManager::load(Lanthorn::XMLNode& root, const std::wstring& fileName)
{
    // Stays in scope until the function ends, so it spans all three passes below.
    PartikelFileScope scope(fileName);
    // The children are walked three times, by kind: animation files first, then particle
    // templates, then emitter templates. The order of the elements in the file therefore doesn't
    // matter between kinds, only within one.
    for (Lanthorn::XMLNode* element : root.children()) {
        if (element->getName() != L"ANIMATIONEN")
            continue;
        element->markRead();
        if (const Lanthorn::XMLAttribute* file = element->getAttribute(L"FILE"))
            Lanthorn::TextureAnimationLibrary::getInstance()->loadFile(file->getValue());
        else
            logPartikelError(*element, L"has no FILE; no animations are read from it");
    }
    for (Lanthorn::XMLNode* element : root.children()) {
        if (element->getName() != L"PARTIKEL_VORLAGE")
            continue;
        element->markRead();
        m_partikelTemplates.push_back(new SolPartikel(*element));
    }
    for (Lanthorn::XMLNode* element : root.children()) {
        if (element->getName() != L"EMITTER_VORLAGE")
            continue;
        element->markRead();
        m_emitterTemplates.push_back(new SolPartikelEmitter(*element));
    }
}

// Takes over the caller's reference: none is added here, yet reset() releases every stored
// template. The list is chosen by the object's runtime type, so an emitter passed as a plain
// SolPartikel still lands where spawnClone() looks for it. Null is ignored.
void PartikelManager::addTemplate(SolPartikel* templ)
{
    if (!templ)
        return;
    if (auto* emitter = dynamic_cast<SolPartikelEmitter*>(templ))
        m_emitterTemplates.push_back(emitter);
    else
        m_partikelTemplates.push_back(templ);
}

// When a particle and an emitter template share a name, the particle template wins.
SolPartikel* PartikelManager::findTemplate(const std::wstring& name) const
{
    if (SolPartikel* found = findPartikelTemplate(name))
        return found;
    return findEmitterTemplate(name);
}

SolPartikel* PartikelManager::findPartikelTemplate(const std::wstring& name) const
{
    return Lanthorn::findByName(m_partikelTemplates, name);
}

SolPartikelEmitter* PartikelManager::findEmitterTemplate(const std::wstring& name) const
{
    return Lanthorn::findByName(m_emitterTemplates, name);
}

// [SECTION] Spawning

SolPartikelEmitter* PartikelManager::spawnClone(const std::wstring& templ, const D3DXVECTOR2& position)
{
    // Only emitter templates can be spawned; the name of a plain particle template gives null,
    // just like an unknown name.
    const SolPartikelEmitter* found = findEmitterTemplate(templ);
    if (!found)
        return nullptr;
    // The cast is unchecked and relies on an emitter's clone() returning an emitter.
    auto* emitter = static_cast<SolPartikelEmitter*>(found->clone());
    emitter->setSpawnFactor(StyleManager::getInstance()->getPartikelSpawnMult());
    emitter->start(position);
    // The clone's reference goes to the live list, which releases it once the emitter finishes or
    // the manager is cleared. The returned pointer carries no reference of its own.
    m_liveEmitters.push_back(emitter);
    return emitter;
}

SolPartikelEmitter* PartikelManager::spawnAt(const std::wstring& templ, const D3DXVECTOR2& position)
{
    PartikelSpawnRecord record;
    record.kind = PartikelSpawnRecord::AT;
    record.templateName = templ;
    record.from = position;
    SolPartikelEmitter* emitter = spawnClone(templ, position);
    // A failed spawn is recorded too, with spawned set to false.
    record.spawned = emitter != nullptr;
    keepRecord(record);
    return emitter;
}

SolPartikelEmitter* PartikelManager::spawnFollowing(const std::wstring& templ, RenderObjekt* follow)
{
    PartikelSpawnRecord record;
    record.kind = PartikelSpawnRecord::FOLLOWING;
    record.templateName = templ;
    if (follow)
        record.followedName = follow->getName();
    // Started at the origin and attached only afterwards. A null follow is accepted: the emitter
    // still spawns, and the record's followedName is left unset.
    SolPartikelEmitter* emitter = spawnClone(templ, D3DXVECTOR2(0.0f, 0.0f));
    if (emitter)
        emitter->setAttachedObject(follow);
    record.spawned = emitter != nullptr;
    keepRecord(record);
    return emitter;
}

SolPartikelEmitter* PartikelManager::spawnFromTo(const std::wstring& templ, const D3DXVECTOR2& from,
                                                 const D3DXVECTOR2& to, const float& amplitude,
                                                 const unsigned& halfWaves)
{
    PartikelSpawnRecord record;
    record.kind = PartikelSpawnRecord::FROM_TO;
    record.templateName = templ;
    record.from = from;
    record.to = to;
    record.amplitude = amplitude;
    record.halfWaves = halfWaves;
    SolPartikelEmitter* emitter = spawnClone(templ, D3DXVECTOR2(0.0f, 0.0f));
    if (emitter) {
        emitter->setPath(buildPartikelPath(from, to, amplitude, halfWaves), PATH_POSITION);
        // spawnClone() doesn't count paths, so the one set here is added by hand to keep
        // m_livePaths current until the next update() recounts it.
        ++m_livePaths;
    }
    record.spawned = emitter != nullptr;
    keepRecord(record);
    return emitter;
}

void PartikelManager::keepRecord(const PartikelSpawnRecord& record)
{
    // The oldest record makes room for the new one, so the history stays in spawn order and never
    // grows past MAX_SPAWN_RECORDS.
    if (m_records.size() >= MAX_SPAWN_RECORDS)
        m_records.erase(m_records.begin());
    m_records.push_back(record);
}

// Puts the object in the first live list whatever its type, so it is updated and drawn ahead of
// those given to addLivePartikel(). The manager takes over the reference, as it later releases the
// object without having added one.
void PartikelManager::addPartikel(SolPartikel* partikel)
{
    if (!partikel)
        return;
    m_liveEmitters.push_back(partikel);
    m_livePaths += partikel->getPath() ? 1 : 0;
}

void PartikelManager::addLivePartikel(SolPartikel* partikel)
{
    if (!partikel)
        return;
    m_livePartikel.push_back(partikel);
    m_livePaths += partikel->getPath() ? 1 : 0;
}

// [SECTION] Updating

void PartikelManager::update(const float& seconds, const short& layer)
{
    // Counted afresh from what survives the pass.
    const size_t emitterPaths = updateList(m_liveEmitters, seconds, layer);
    // The emitter list goes first, so particles that emitters append to m_livePartikel still get
    // their first update in this call. The total is assigned, not added, because the adding
    // methods may have raised m_livePaths during the pass and those objects are already in the
    // recount.
    m_livePaths = emitterPaths + updateList(m_livePartikel, seconds, layer);
}

// Updates the objects of the given layer, drops the finished ones and returns how many survivors
// have a path. Survivors slide down over the gaps in their old order: with A, B, C and B finished,
// A stays in slot 0, C moves to slot 1 and the list shrinks to 2.
size_t PartikelManager::updateList(std::vector<SolPartikel*>& list, const float& seconds, const short& layer)
{
    // By index and with one compaction at the end: emitters append to the lists while they
    // update, and the objects they append are advanced in the same pass.
    size_t kept = 0;
    size_t paths = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        // Copied out of the list because an append during update() can reallocate the vector.
        SolPartikel* partikel = list[i];
        if (partikelLayerMatches(partikel->getLayer(), layer)) {
            partikel->update(seconds);
            if (partikel->isFinished()) {
                // Emptied before the release so the list never holds a pointer to an object that
                // may be gone.
                list[i] = nullptr;
                // An emitter lets go of its object and window at once, even when a caller
                // still holds the emitter itself.
                if (auto* emitter = dynamic_cast<SolPartikelEmitter*>(partikel)) {
                    emitter->setAttachedObject(nullptr);
                    emitter->setEmissionWindow(nullptr);
                }
                partikel->release();
                continue;
            }
        }
        // Objects on other layers skip the update but are still kept and counted.
        paths += list[i]->getPath() ? 1 : 0;
        // kept never exceeds i, so only slots already visited are overwritten.
        list[kept++] = list[i];
    }
    list.resize(kept);
    return paths;
}

// [SECTION] Drawing

void PartikelManager::render(RenderContext& context)
{
    // Emitters and whatever else is in the first list are drawn before the second list;
    // addToRenderList() keeps the same order.
    for (const std::vector<SolPartikel*>* list : {&m_liveEmitters, &m_livePartikel})
        for (SolPartikel* partikel : *list)
            if (partikelLayerMatches(partikel->getLayer(), context.layer))
                partikel->render(context);
}

void PartikelManager::addToRenderList(RenderContext& context, RenderList& list)
{
    for (const std::vector<SolPartikel*>* live : {&m_liveEmitters, &m_livePartikel})
        for (SolPartikel* partikel : *live)
            if (partikelLayerMatches(partikel->getLayer(), context.layer))
                partikel->addToRenderList(context, list);
}

void PartikelManager::markLayerDrawn(const short& layer, const D3DXVECTOR2& offset)
{
    // Every call is logged here, while m_lastOffsets holds a single entry per layer that is
    // overwritten in place.
    m_drawnLayers.push_back({layer, offset});
    for (DrawnLayer& last : m_lastOffsets) {
        if (last.layer == layer) {
            last.offset = offset;
            return;
        }
    }
    m_lastOffsets.push_back({layer, offset});
}

// A drawn layer of -1 counts as having drawn every layer.
bool PartikelManager::wasLayerDrawn(const short& layer) const
{
    return std::any_of(m_drawnLayers.begin(), m_drawnLayers.end(),
                       [&layer](const DrawnLayer& drawn) { return drawn.layer == layer || drawn.layer == -1; });
}

// Matches the layer exactly, without the special meaning of -1, and gives a zero offset for a
// layer never marked. Offsets outlive clear() and go only with reset().
D3DXVECTOR2 PartikelManager::getLayerOffset(const short& layer) const
{
    for (const DrawnLayer& last : m_lastOffsets)
        if (last.layer == layer)
            return last.offset;
    return D3DXVECTOR2(0.0f, 0.0f);
}

// [SECTION] Clearing

void PartikelManager::releaseAll(std::vector<SolPartikel*>& list)
{
    std::vector<SolPartikel*> objects;
    // The member list is already empty when the releases start, so anything they trigger that
    // touches it can't disturb this loop.
    objects.swap(list);
    for (SolPartikel* partikel : objects) {
        if (auto* emitter = dynamic_cast<SolPartikelEmitter*>(partikel)) {
            emitter->setAttachedObject(nullptr);
            emitter->setEmissionWindow(nullptr);
        }
        partikel->release();
    }
}

// Ends all live effects but keeps the templates, so spawning still works afterwards.
void PartikelManager::clear()
{
    releaseAll(m_liveEmitters);
    releaseAll(m_livePartikel);
    m_livePaths = 0;
    m_records.clear();
    m_drawnLayers.clear();
}

// Live objects go before the templates they may have been cloned from. Both template lists are
// emptied before the first release, so no lookup can find a template that is being released.
void PartikelManager::reset()
{
    clear();
    std::vector<SolPartikel*> templates;
    templates.swap(m_partikelTemplates);
    for (SolPartikelEmitter* emitter : m_emitterTemplates)
        templates.push_back(emitter);
    m_emitterTemplates.clear();
    for (SolPartikel* templ : templates)
        templ->release();
    m_lastOffsets.clear();
}

} // namespace Solitaire
