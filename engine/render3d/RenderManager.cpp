/*
 * Builds the render passes and post effects that a render-pass file describes, owns them until
 * shutdown, and wires them to the forward, deferred, HDR and post-effect renderers. `load` works
 * in two stages: it first creates every element, then resolves the names in the active lists and
 * string mappings to pointers, so a list may name something defined further down. Those raw
 * pointers are shared by the pass lists, the overlay list, the active chain and the mappings, so
 * an object must leave them before it is released. Later changes of quality, skip level, HDR mode
 * or deferred state go to the existing objects and are also stored, mostly so that objects
 * activated later can catch up.
 */
#include "engine/render3d/RenderManager.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/render3d/DeferredLight.h"
#include "engine/render3d/RenderPassCubeMap.h"
#include "engine/render3d/RenderPassDepth.h"
#include "engine/render3d/RenderPassShadow.h"
#include "engine/render3d/RenderPassToTexture.h"
#include "engine/render3d/RenderPassWater.h"

#include <algorithm>
#include <cmath>
#include <sstream>

// [SECTION] Life
// [SECTION] Loading
// [SECTION] Factories
// [SECTION] Post effects and passes
// [SECTION] Qualities and modes
// [SECTION] String mappings
// [SECTION] Depth buffer and depth stencil
// [SECTION] Signals

namespace Lanthorn {

namespace {

// Splits a value at blanks into numbers; false when a piece is no finite number.
bool readNumbers(const std::wstring& text, std::vector<float>& out)
{
    // Clearing `out` first lets a caller reuse one vector for several attributes. Empty text gives
    // true with no numbers, so callers also check the count; after false, `out` still holds the
    // numbers before the bad piece.
    std::wistringstream words(text);
    std::wstring word;
    out.clear();
    while (words >> word) {
        const double value = XMLProperty(word).getDouble();
        // The limit lies just below the largest float (about 3.4028e38), so the cast below can't
        // overflow. A piece such as 1e39 is a finite double but is refused here.
        if (!std::isfinite(value) || std::fabs(value) > 3.4e38)
            return false;
        out.push_back(float(value));
    }
    return true;
}

// Takes a zero-based index and writes a one-based position: root "R", name "RENDERPASS" and index
// 0 give "R/RENDERPASS[1]".
std::wstring childPath(const XMLNode& root, const std::wstring& name, unsigned index)
{
    return root.getName() + L"/" + name + L"[" + std::to_wstring(index + 1) + L"]";
}

} // namespace

// [SECTION] Life

RenderManager::RenderManager(const int& width, const int& height)
    : m_width(width), m_height(height), m_d3d(D3DInterface::getInstance()), m_forwardRenderer(*this),
      m_deferredRenderer(*this), m_hdrRenderer(*this), m_postEffectRenderer(*this)
{
    // Connected only once all four renderers are built, because the slots pass each change on to
    // the other renderers.
    m_hdrRenderer.modeChanged.connect(this, &RenderManager::onHDRModeChanged);
    m_deferredRenderer.enabledChanged.connect(this, &RenderManager::onDeferredEnabledChanged);
    m_d3d->resolutionChanged.connect(this, &RenderManager::onDisplayResized);
    m_d3d->deviceLost.connect(this, &RenderManager::onDeviceLost);
    m_d3d->deviceReset.connect(this, &RenderManager::onDeviceReset);
}

// Takes everything apart in dependency order: the forward renderer's two lists let go of the
// passes first, then the passes let go of each other, and only then are they released. The
// embedded renderers are members, so they outlive this body and are still usable while passes and
// effects go.
RenderManager::~RenderManager()
{
    m_forwardRenderer.clearRenderPasses(0);
    m_forwardRenderer.clearRenderPasses(1);
    std::vector<RenderPass*> passes;
    // The list is swapped out and the name map emptied before anything is released, so a lookup
    // made during teardown finds no pass.
    passes.swap(m_passes);
    m_passByName.clear();
    // A separate loop: every pass drops its links before the first one is released, so none still
    // points at a neighbour that has gone.
    for (RenderPass* pass : passes)
        pass->dropPassLinks();
    for (RenderPass* pass : passes)
        pass->release();
    std::vector<PostEffect*> effects;
    effects.swap(m_postEffects);
    for (PostEffect* effect : effects)
        effect->release();
    m_postEffectRenderer.getActiveList().clear();
    m_overlayPasses.clear();
    // Mapping entries hold plain pointers to the effects just released, so they go too.
    m_mappings.clear();
    m_mappingIndex.clear();
    if (m_zBufferPass)
        m_zBufferPass->release();
    m_zBufferPass = nullptr;
    releaseDepthStencil();
}

// Each dimension is resolved by itself: a manager made with -1 x 512 on a 1920 x 1080 display
// reports 1920 x 512.
void RenderManager::getTargetSize(int& width, int& height) const
{
    width = m_width == -1 ? m_d3d->getWidth() : m_width;
    height = m_height == -1 ? m_d3d->getHeight() : m_height;
}

void RenderManager::setSceneGraph(SceneGraph* sceneGraph)
{
    m_sceneGraph = sceneGraph;
    for (RenderPass* pass : m_passes)
        pass->setSceneGraph(sceneGraph);
    // Only active effects are bound again here; an inactive one binds its parameters when
    // `activatePostEffect` takes it in.
    for (PostEffect* effect : m_postEffectRenderer.getActiveList())
        effect->bindParameters();
    m_forwardRenderer.setSceneGraph(sceneGraph);
    m_hdrRenderer.setSceneGraph(nullptr);
    m_deferredRenderer.setSceneGraph(sceneGraph);
    // The mode is handed over directly instead of waiting for `modeChanged`, so the three
    // renderers agree with the HDR renderer even when its mode has not changed.
    const int mode = m_hdrRenderer.getHDRMode();
    m_deferredRenderer.setHDRMode(mode);
    m_postEffectRenderer.setHDRMode(mode);
    m_forwardRenderer.setHDRMode(mode);
}

void RenderManager::logProblem(int line, const std::wstring& where, const std::wstring& message) const
{
    // The general label stands in when no file name is set, as outside `load` or when the caller
    // gave none.
    logDataError(m_file.empty() ? std::wstring(L"render passes") : m_file, line, where + L": " + message);
}

// [SECTION] Loading

void RenderManager::load(XMLNode& root, const std::wstring& file)
{
    m_file = file;
    // Each kind has its own counter, so a pass, an effect and another pass are reported as
    // RENDERPASS[1], POSTEFFECT[1] and RENDERPASS[2].
    unsigned passIndex = 0, effectIndex = 0;
    for (XMLNode* child : root.children()) {
        if (child->getName() == L"RENDERPASS") {
            const std::wstring where = childPath(root, L"RENDERPASS", passIndex++);
            child->markRead();
            if (RenderPass* pass = createRenderPass(*child, where))
                addLoadedPass(pass, where, child->getLine());
        } else if (child->getName() == L"POSTEFFECT") {
            const std::wstring where = childPath(root, L"POSTEFFECT", effectIndex++);
            child->markRead();
            if (PostEffect* effect = createPostEffect(*child, where))
                m_postEffects.push_back(effect);
        }
    }
    // Cube-map passes find their inner passes by name: again now that every pass of the file
    // exists, so that one named later in the file (or replaced by a later one) is the one used.
    if (m_sceneGraph)
        for (RenderPass* pass : m_passes)
            if (dynamic_cast<RenderPassCubeMap*>(pass))
                pass->setSceneGraph(m_sceneGraph);
    // The renderer blocks come before the active lists because activating an effect hands it the
    // deferred renderer's current enabled state.
    if (XMLNode* node = root.getChild(L"DEFERRED_RENDERING"))
        m_deferredRenderer.load(*node);
    if (XMLNode* node = root.getChild(L"HDR_RENDERING"))
        m_hdrRenderer.load(*node);
    if (XMLNode* node = root.getChild(L"FORWARD_RENDERING"))
        m_forwardRenderer.load(*node);
    if (XMLNode* node = root.getChild(L"POSTEFFECT_RENDERING"))
        m_postEffectRenderer.load(*node);
    readBool(root, L"STRETCH_TO_ORG", m_stretch);
    readBool(root, L"CREATE_DEPTH_STENCIL", m_createDepthStencil);
    // Without the attribute the format keeps its earlier value, D24S8 in a new manager.
    if (XMLAttribute* format = root.getAttribute(L"DEPTH_STENCIL_FORMAT"))
        m_depthStencilFormat = int(formatFromName(format->getValue()));
    readPassList(root, L"ACTIVE_RENDERPASSES", 2);
    readPassList(root, L"ACTIVE_RENDERPASSES_DEFERRED", 1);
    readPassList(root, L"ACTIVE_RENDERPASSES_FORWARD", 0);
    readPassList(root, L"ACTIVE_OVERLAYPASSES", -1);
    // The inactive list is read second, so an effect named in both lists ends up inactive.
    readPostEffectList(root, L"ACTIVE_POSTEFFECTS", true);
    readPostEffectList(root, L"INACTIVE_POSTEFFECTS", false);
    // Read after activation, so initial values reach active effects whose parameters are already
    // bound.
    readStringMappings(root);
    // Qualities are handed to the passes that exist at the time, so they must follow the creation
    // of the passes.
    if (XMLAttribute* quality = root.getAttribute(L"WATER_QUALITY"))
        setWaterQuality(qualityFromWord(quality->getValue()));
    if (XMLAttribute* quality = root.getAttribute(L"SHADOW_QUALITY"))
        setShadowQuality(qualityFromWord(quality->getValue()));
    unsigned skip = 0;
    if (XMLAttribute* level = root.getAttribute(L"SKIP_POSTEFFECTS")) {
        skip = unsigned(level->getInt());
        setSkipPostEffects(skip);
    }
    // Runs even when the file names neither setting: the surface is built again from the stored
    // values at the current target size.
    setDepthStencil(m_createDepthStencil, m_depthStencilFormat);
    m_file.clear();
}

// Takes over the pass, which the manager releases either when a later pass of the same name
// replaces it or in the destructor.
void RenderManager::addLoadedPass(RenderPass* pass, const std::wstring& where, int line)
{
    const std::wstring name = pass->getName();
    if (m_passByName.count(name)) {
        logProblem(line, where, L"a second pass named \"" + name + L"\" replaces the earlier one");
        // Walks backwards so that an erase moves only entries already visited: after removing
        // index 2 of 4 the loop goes on with index 1 and misses nothing.
        for (size_t i = m_passes.size(); i-- > 0;) {
            RenderPass* old = m_passes[i];
            if (old->getName() != name)
                continue;
            // Out of both lists and the overlays, not only the active list: an entry left
            // behind would point at the released pass once the lists are switched.
            m_forwardRenderer.removeRenderPass(old, 0);
            m_forwardRenderer.removeRenderPass(old, 1);
            auto overlay = std::find(m_overlayPasses.begin(), m_overlayPasses.end(), old);
            if (overlay != m_overlayPasses.end()) {
                m_overlayPasses.erase(overlay);
                // Balances the `incActiveRefCnt` made by `addOverlayPass`; without it the active
                // count would stay one too high.
                old->decActiveRefCnt();
            }
            m_passes.erase(m_passes.begin() + std::ptrdiff_t(i));
            old->dropPassLinks();
            old->release();
        }
        // Nothing may find the released pass while the new one looks up its neighbours.
        m_passByName.erase(name);
    }
    // The scene graph came before the file: the new pass draws from it at once.
    if (m_sceneGraph)
        pass->setSceneGraph(m_sceneGraph);
    // The pass is entered only after it has its scene graph, so a lookup of its own name during
    // that call can't return the pass itself.
    m_passes.push_back(pass);
    m_passByName[name] = pass;
}

// `list`: 0 forward, 1 deferred, 2 both, -1 overlay.
void RenderManager::readPassList(XMLNode& root, const wchar_t* key, int list)
{
    // A missing block is no error and leaves the lists as they are, so a second file can add to
    // the first without repeating its lists.
    XMLNode* node = root.getChild(key);
    if (!node)
        return;
    for (unsigned i = 0; i < node->getPropertyCount(); ++i) {
        const std::wstring name = node->getProperty(i)->getValue();
        // The name is turned into a pointer here, once; renaming the pass afterwards does not
        // change the lists.
        RenderPass* pass = findRenderPass(name);
        if (!pass) {
            logProblem(node->getLine(), root.getName() + L"/" + key, L"no render pass named \"" + name + L"\"; skipped");
            continue;
        }
        if (list == -1) {
            addOverlayPass(pass);
        } else if (list == 2) {
            // The same pass object goes into both lists, so it stays in use whichever of the two
            // is drawn.
            m_forwardRenderer.addRenderPass(pass, 0);
            m_forwardRenderer.addRenderPass(pass, 1);
        } else {
            m_forwardRenderer.addRenderPass(pass, list);
        }
    }
}

void RenderManager::readPostEffectList(XMLNode& root, const wchar_t* key, bool activate)
{
    XMLNode* node = root.getChild(key);
    if (!node)
        return;
    for (unsigned i = 0; i < node->getPropertyCount(); ++i) {
        const std::wstring name = node->getProperty(i)->getValue();
        // The lookup also searches the children of effects, so a list can activate a child by
        // itself. The active chain may therefore hold effects that are not in `m_postEffects`.
        PostEffect* effect = findPostEffect(name);
        if (!effect) {
            logProblem(node->getLine(), root.getName() + L"/" + key, L"no post effect named \"" + name + L"\"; skipped");
            continue;
        }
        if (activate)
            activatePostEffect(effect);
        else
            deactivatePostEffect(effect);
    }
}

// [SECTION] Factories

RenderPass* RenderManager::createRenderPass(XMLNode& element, const std::wstring& where)
{
    // A missing TYPE leaves the string empty and gives a plain pass without a log line, while an
    // unknown TYPE gives a plain pass with one. The comparison is exact, so "shadow" counts as
    // unknown. The result is never null.
    std::wstring type;
    if (XMLAttribute* attribute = element.getAttribute(L"TYPE"))
        type = attribute->getValue();
    if (!element.getAttribute(L"NAME"))
        logProblem(element.getLine(), where, L"render pass without NAME; it is named by its number");
    if (type == L"SHADOW")
        return new RenderPassShadow(element, *this);
    if (type == L"SHADOW_MAP")
        return new RenderPassPSSMShadowMap(element, *this);
    if (type == L"WATER")
        return new RenderPassWater(element, *this);
    if (type == L"REFLECTION")
        return new RenderPassReflection(element, *this);
    if (type == L"DEPTH_LINEAR")
        return new RenderPassDepthLinear(element, *this);
    if (type == L"CUBE_MAP")
        return new RenderPassCubeMap(element, *this);
    if (type == L"TO_TEXTURE")
        return new RenderPassToTexture(element, *this);
    if (!type.empty())
        logProblem(element.getLine(), where, L"unknown render pass TYPE \"" + type + L"\"; built as a plain pass");
    return new RenderPass(element, *this);
}

PostEffect* RenderManager::createPostEffect(XMLNode& element, const std::wstring& where)
{
    // Follows the same rules as `createRenderPass`, but the effects are built on the post-effect
    // and deferred renderers instead of the manager.
    std::wstring type;
    if (XMLAttribute* attribute = element.getAttribute(L"TYPE"))
        type = attribute->getValue();
    if (!element.getAttribute(L"NAME"))
        logProblem(element.getLine(), where, L"post effect without NAME; it is named by its number");
    if (type == L"DOF_COMBINE")
        return new PE_DOFCombine(element, m_postEffectRenderer, m_deferredRenderer);
    if (type == L"COMBINATION")
        return new PE_Combiniation(element, m_postEffectRenderer, m_deferredRenderer);
    if (type == L"MASK")
        return new PE_Mask(element, m_postEffectRenderer, m_deferredRenderer);
    if (type == L"MOTION_BLUR")
        return new PE_MotionBlur(element, m_postEffectRenderer, m_deferredRenderer);
    if (type == L"WEATHER")
        return new PE_Weather(element, m_postEffectRenderer, m_deferredRenderer);
    if (type == L"GODRAYS")
        return new PE_Godrays(element, m_postEffectRenderer, m_deferredRenderer);
    if (!type.empty())
        logProblem(element.getLine(), where, L"unknown post effect TYPE \"" + type + L"\"; built as a plain effect");
    return new PostEffect(element, m_postEffectRenderer, m_deferredRenderer);
}

// [SECTION] Post effects and passes

RenderPass* RenderManager::findRenderPass(const std::wstring& name) const
{
    // The map is keyed by the name at load time, so a hit counts only if the pass still bears that
    // name. If "A" was renamed to "B", looking up "A" hits the map, fails the check and ends in
    // null, while "B" misses the map and is found by the scan.
    auto found = m_passByName.find(name);
    if (found != m_passByName.end() && found->second->getName() == name)
        return found->second;
    // A pass renamed since it was loaded is found by its new name.
    for (RenderPass* pass : m_passes)
        if (pass->getName() == name)
            return pass;
    return nullptr;
}

PostEffect* RenderManager::findPostEffect(const std::wstring& name) const
{
    // Effects of the same name are all kept, unlike passes, and the one loaded first is found.
    for (PostEffect* effect : m_postEffects)
        if (PostEffect* found = effect->findByName(name))
            return found;
    return nullptr;
}

// The sort is stable, so effects of equal priority keep their order of activation: a (5) and b (3)
// followed by c (5) give b, a, c.
void RenderManager::sortActiveList()
{
    std::vector<PostEffect*>& active = m_postEffectRenderer.getActiveList();
    std::stable_sort(active.begin(), active.end(),
                     [](const PostEffect* a, const PostEffect* b) { return a->getPriority() < b->getPriority(); });
}

void RenderManager::activatePostEffect(PostEffect* effect)
{
    std::vector<PostEffect*>& active = m_postEffectRenderer.getActiveList();
    // An effect may stand in the chain only once; a null or an already active one is ignored
    // before its targets are touched.
    if (!effect || std::find(active.begin(), active.end(), effect) != active.end())
        return;
    effect->bindParameters();
    // The shared targets are built again only when the effect reports through its return value
    // that this is needed.
    if (effect->createTargets())
        m_postEffectRenderer.createSharedTargets();
    // The effect must be in the list before the last two calls, since both work on the active
    // list.
    active.push_back(effect);
    effect->setDeferred(m_deferredRenderer.isEnabled());
    sortActiveList();
    // Passing the stored level brings the new effect up to date. Because the level is unchanged,
    // `skipPostEffectsChanged` is not emitted.
    setSkipPostEffects(m_skipLevel);
}

void RenderManager::deactivatePostEffect(PostEffect* effect)
{
    if (!effect)
        return;
    // Done before looking at the chain, so an effect that was not active gives up its targets as
    // well.
    effect->releaseTargets();
    std::vector<PostEffect*>& active = m_postEffectRenderer.getActiveList();
    active.erase(std::remove(active.begin(), active.end(), effect), active.end());
    sortActiveList();
    effect->setDeferred(m_deferredRenderer.isEnabled());
}

void RenderManager::addOverlayPass(RenderPass* pass)
{
    // The duplicate check also keeps the active count right: a pass named twice is counted once,
    // which matches the single decrement made when the pass is replaced.
    if (!pass || std::find(m_overlayPasses.begin(), m_overlayPasses.end(), pass) != m_overlayPasses.end())
        return;
    m_overlayPasses.push_back(pass);
    pass->incActiveRefCnt();
}

// [SECTION] Qualities and modes

void RenderManager::setShadowQuality(MyQuality quality)
{
    // The passes get the quality even when it equals the stored one, because passes loaded since
    // the last call may not have it yet. The comparison further down holds back only the signal.
    for (RenderPass* pass : m_passes)
        if (auto* shadow = dynamic_cast<RenderPassShadow*>(pass))
            shadow->setQuality(quality);
    DeferredLight::setGlobalShadowQuality(quality);
    if (m_shadowQuality == quality)
        return;
    // Stored before the signal, so a slot that calls `getShadowQuality` already reads the new
    // value.
    m_shadowQuality = quality;
    shadowQualityChanged(quality);
}

void RenderManager::setWaterQuality(MyQuality quality)
{
    // As with shadows, the passes are always updated and only a real change is announced.
    for (RenderPass* pass : m_passes) {
        if (auto* water = dynamic_cast<RenderPassWater*>(pass))
            water->setQuality(quality);
        else if (auto* reflection = dynamic_cast<RenderPassReflection*>(pass))
            reflection->setQuality(quality);
    }
    if (m_waterQuality == quality)
        return;
    m_waterQuality = quality;
    waterQualityChanged(quality);
}

void RenderManager::setSkipPostEffects(unsigned level)
{
    // Inactive effects are left out; they receive the stored level when they are activated.
    for (PostEffect* effect : m_postEffectRenderer.getActiveList())
        effect->setSkipLevel(level);
    if (m_skipLevel == level)
        return;
    m_skipLevel = level;
    skipPostEffectsChanged(level);
}

void RenderManager::setHDRMode(int mode)
{
    // The global is written before the HDR renderer is told, so slots run by its `modeChanged`
    // already see the new mode there.
    g_hdrMode = mode;
    m_hdrRenderer.setHDRMode(mode);
}

// [SECTION] String mappings

RenderManager::Mapping* RenderManager::findMapping(const std::wstring& name)
{
    // The index stores positions because `m_mappings` moves its elements when it grows. For the
    // same reason the returned pointer is good only until the next mapping is added.
    auto found = m_mappingIndex.find(name);
    return found == m_mappingIndex.end() ? nullptr : &m_mappings[found->second];
}

const RenderManager::Mapping* RenderManager::findMapping(const std::wstring& name) const
{
    auto found = m_mappingIndex.find(name);
    return found == m_mappingIndex.end() ? nullptr : &m_mappings[found->second];
}

void RenderManager::readStringMappings(XMLNode& root)
{
    XMLNode* node = root.getChild(L"POSTEFFECTS_STRING_MAPPINGS");
    if (!node)
        return;
    const std::wstring path = root.getName() + L"/POSTEFFECTS_STRING_MAPPINGS";
    unsigned index = 0;
    // `index` is raised inside the body before any `continue`, so a skipped element can't be
    // fetched again for ever. The raised value also serves as the one-based position in the log
    // path.
    while (XMLNode* element = node->getChild(L"STRING_MAPPING", int(index))) {
        const std::wstring where = path + L"/STRING_MAPPING[" + std::to_wstring(++index) + L"]";
        XMLAttribute* effectName = element->getAttribute(L"POSTEFFECT_NAME");
        XMLAttribute* string = element->getAttribute(L"STRING");
        XMLAttribute* param = element->getAttribute(L"PARAM_TO_CHANGE");
        if (!effectName || !string || !param) {
            logProblem(element->getLine(), where, L"needs POSTEFFECT_NAME, STRING and PARAM_TO_CHANGE; skipped");
            continue;
        }
        PostEffect* effect = findPostEffect(effectName->getValue());
        if (!effect) {
            logProblem(element->getLine(), where, L"no post effect named \"" + effectName->getValue() + L"\"; skipped");
            continue;
        }
        const std::wstring name = string->getValue();
        Mapping* mapping = findMapping(name);
        if (!mapping) {
            // The size before the push is the position the new mapping will have: with three
            // mappings present it is 3. The two statements must stay in this order.
            m_mappingIndex[name] = m_mappings.size();
            m_mappings.push_back({name, {}});
            // Taken after the push, which may have moved the whole vector.
            mapping = &m_mappings.back();
        }
        // Elements with the same STRING add to one mapping, which can thus drive several effects.
        // A repeated pair of effect and parameter is kept once, or it would be set twice and
        // listed twice by `getMappedParams`.
        bool known = false;
        for (const StringMappingEntry& entry : mapping->entries)
            known = known || (entry.effect == effect && entry.param == param->getValue());
        if (!known)
            mapping->entries.push_back({effect, param->getValue()});
        // The value goes to every entry the mapping has so far. If a first element adds effect A
        // with 0.5 and a second adds B with 0.8, both A and B end at 0.8.
        applyInitialValues(*element, name, where);
    }
    index = 0;
    // A second walk, after all mappings of the block exist, so an INITIALIZE element reaches every
    // entry of its mapping wherever it stands. A STRING that is no mapping changes nothing, as the
    // setters just return false.
    while (XMLNode* element = node->getChild(L"INITIALIZE", int(index))) {
        const std::wstring where = path + L"/INITIALIZE[" + std::to_wstring(++index) + L"]";
        XMLAttribute* string = element->getAttribute(L"STRING");
        if (!string) {
            logProblem(element->getLine(), where, L"needs STRING; skipped");
            continue;
        }
        applyInitialValues(*element, string->getValue(), where);
    }
}

void RenderManager::applyInitialValues(XMLNode& element, const std::wstring& mapping, const std::wstring& where)
{
    // The three attributes are independent and may all be present. The vector is shared between
    // the last two, which works because `readNumbers` empties it first.
    std::vector<float> numbers;
    if (XMLAttribute* value = element.getAttribute(L"INITIAL_VALUE")) {
        const double number = value->getDouble();
        if (std::isfinite(number) && std::fabs(number) <= 3.4e38)
            setMappedParamFloat(mapping, float(number));
        else
            logProblem(element.getLine(), where, L"INITIAL_VALUE \"" + value->getValue() + L"\" is no finite number; ignored");
    }
    if (XMLAttribute* value = element.getAttribute(L"INITIAL_VECTOR")) {
        // Four numbers are needed: "1 0 0" leaves the parameter as it was, and numbers after the
        // fourth are ignored.
        if (!readNumbers(value->getValue(), numbers))
            logProblem(element.getLine(), where, L"INITIAL_VECTOR \"" + value->getValue() + L"\" holds no finite number; ignored");
        else if (numbers.size() >= 4)
            setMappedParamVector(mapping, D3DXVECTOR4(numbers[0], numbers[1], numbers[2], numbers[3]));
    }
    if (XMLAttribute* value = element.getAttribute(L"INITIAL_MATRIX")) {
        if (!readNumbers(value->getValue(), numbers)) {
            logProblem(element.getLine(), where, L"INITIAL_MATRIX \"" + value->getValue() + L"\" holds no finite number; ignored");
        } else if (numbers.size() >= 16) {
            D3DXMATRIX matrix;
            // The text is read row by row: number 6, counting from 0, goes to m[1][2].
            for (int i = 0; i < 16; ++i)
                matrix.m[i / 4][i % 4] = numbers[size_t(i)];
            setMappedParamMatrix(mapping, matrix);
        }
    }
}

bool RenderManager::setMappedParamFloat(const std::wstring& name, float value)
{
    Mapping* mapping = findMapping(name);
    if (!mapping)
        return false;
    // The setter call stands left of `&&` in the loop, so it runs for every entry even after one
    // has refused. The other way round, the first refusal would stop the rest from being set.
    bool all = true;
    for (const StringMappingEntry& entry : mapping->entries)
        all = entry.effect->setParamFloat(entry.param, value) && all;
    return all;
}

bool RenderManager::setMappedParamVector(const std::wstring& name, const D3DXVECTOR4& value)
{
    Mapping* mapping = findMapping(name);
    if (!mapping)
        return false;
    bool all = true;
    for (const StringMappingEntry& entry : mapping->entries)
        all = entry.effect->setParamVector(entry.param, value) && all;
    return all;
}

bool RenderManager::setMappedParamMatrix(const std::wstring& name, const D3DXMATRIX& value)
{
    Mapping* mapping = findMapping(name);
    if (!mapping)
        return false;
    // As in the float version, one refusal makes the result false but the remaining effects still
    // get the matrix.
    bool all = true;
    for (const StringMappingEntry& entry : mapping->entries)
        all = entry.effect->setParamMatrix(entry.param, value) && all;
    return all;
}

bool RenderManager::getMappedParamFloat(const std::wstring& name, float& out) const
{
    // When the name is no mapping, `out` is left untouched, so a caller can put a default there
    // beforehand.
    const Mapping* mapping = findMapping(name);
    if (!mapping)
        return false;
    for (const StringMappingEntry& entry : mapping->entries)
        out = entry.effect->getParamFloat(entry.param);
    return true;
}

bool RenderManager::getMappedParamVector(const std::wstring& name, D3DXVECTOR4& out) const
{
    const Mapping* mapping = findMapping(name);
    if (!mapping)
        return false;
    for (const StringMappingEntry& entry : mapping->entries)
        out = entry.effect->getParamVector(entry.param);
    return true;
}

std::vector<PostEffectParamDescription> RenderManager::getMappedParams() const
{
    // A parameter reached through two mappings is listed once for each, with that mapping's name.
    // An entry whose parameter is not in its effect's list adds nothing.
    std::vector<PostEffectParamDescription> out;
    for (const Mapping& mapping : m_mappings)
        for (const StringMappingEntry& entry : mapping.entries)
            for (PostEffectParamDescription description : entry.effect->getParameterList())
                if (description.paramName == entry.param) {
                    // `description` is the loop's own copy, so the name is not written into the
                    // effect's list.
                    description.mappingName = mapping.name;
                    out.push_back(description);
                }
    return out;
}

// [SECTION] Depth buffer and depth stencil

RenderPassZBuffer& RenderManager::getZBufferPass()
{
    // This pass stays out of `m_passes`: `findRenderPass` doesn't find it, the quality setters
    // don't visit it, and the destructor releases it separately.
    if (!m_zBufferPass) {
        m_zBufferPass = new RenderPassZBuffer(*this);
        m_zBufferPass->setSceneGraph(m_sceneGraph);
        m_zBufferPass->incActiveRefCnt();
    }
    return *m_zBufferPass;
}

void RenderManager::setDepthStencil(bool create, int format)
{
    // The settings are stored first because `createDepthStencil` reads the members, which also
    // lets a device reset rebuild the same surface. With `create` false the old surface goes and
    // none replaces it.
    m_createDepthStencil = create;
    m_depthStencilFormat = format;
    releaseDepthStencil();
    createDepthStencil();
}

void RenderManager::createDepthStencil()
{
    if (!m_createDepthStencil)
        return;
    // Built aside and moved into the member only if size and format pass the test. The callers
    // release the old surface first, so a refused one leaves none.
    auto surface = std::make_unique<DepthStencilSurface>();
    getTargetSize(surface->width, surface->height);
    // The test relies on the numeric order of the Direct3D formats: D16_LOCKABLE is 70 and D16 is
    // 80, so D24S8 at 75 falls inside the range, while the two floating-point depth formats lie
    // above it and are named singly.
    surface->format = D3DFORMAT(m_depthStencilFormat);
    // Only depth formats make a depth-stencil surface.
    const bool depthFormat = (surface->format >= D3DFMT_D16_LOCKABLE && surface->format <= D3DFMT_D16) ||
                             surface->format == D3DFMT_D32F_LOCKABLE || surface->format == D3DFMT_D24FS8;
    if (surface->width > 0 && surface->height > 0 && depthFormat)
        m_depthStencil = std::move(surface);
}

// [SECTION] Signals

void RenderManager::onHDRModeChanged(unsigned long mode)
{
    // Passes the mode to the three other renderers; the HDR renderer sent the signal and has it
    // already.
    m_deferredRenderer.setHDRMode(int(mode));
    m_postEffectRenderer.setHDRMode(int(mode));
    m_forwardRenderer.setHDRMode(int(mode));
}

void RenderManager::onDeferredEnabledChanged(bool enabled)
{
    m_postEffectRenderer.setDeferred(enabled);
    m_forwardRenderer.setDeferredActive(enabled);
    for (PostEffect* effect : m_postEffects)
        effect->setDeferred(enabled);
    // The active chain is walked as well because it can hold children activated by name, which the
    // loop over `m_postEffects` does not visit directly. An effect in both lists is told the same
    // value twice.
    for (PostEffect* effect : m_postEffectRenderer.getActiveList())
        effect->setDeferred(enabled);
}

void RenderManager::onDeviceLost()
{
    releaseDepthStencil();
}

void RenderManager::onDeviceReset()
{
    // Released again so that a reset without a preceding loss also starts from nothing. The new
    // surface takes its size from `getTargetSize`, so it follows a display size that changed with
    // the reset.
    releaseDepthStencil();
    createDepthStencil();
}

void RenderManager::onDisplayResized(const unsigned& width, const unsigned& height)
{
    // One dimension that follows the display is enough: a 1024 x -1 manager emits the signal, a
    // 1024 x 768 one does not. The new size is not passed on; receivers get the manager and can
    // ask `getTargetSize`.
    if (m_width == -1 || m_height == -1)
        targetSizeChanged(*this);
}

} // namespace Lanthorn
