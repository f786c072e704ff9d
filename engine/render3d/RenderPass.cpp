/*
 * Draws one named group of scene objects for a camera and restores the recorded device state
 * afterwards. The render call takes its objects from the scene graph or from the list in its
 * parameters, runs them through the camera, instance, sorting and light steps, and hands them to
 * drawList, which opens and closes shader effects as the objects call for them. Activation gates
 * this: without a user or a scene graph, render returns before it touches the device. The current
 * effect and vertex declaration are static, so one value serves all passes.
 */
#include "engine/render3d/RenderPass.h"

#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/PerfEvents.h"
#include "engine/devices/RenderStates.h"
#include "engine/graphics/Effect.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/BaseObjekt.h"
#include "platform/Clock.h"

#include <cmath>

namespace Lanthorn {

// [SECTION] Qualities and techniques

namespace {

// The colour of the pass's performance events.
constexpr D3DCOLOR kEventColour = 0xFF00A0FF;

// Opens a performance event for the life of the object.
class PerfEvent {
public:
    // The event ends at the closing brace of its scope and also on an early return, so begin and
    // end stay paired. Copying is deleted because a copy would end the same event twice.
    explicit PerfEvent(const std::wstring& name) { D3DPERF_BeginEvent(kEventColour, name); }
    ~PerfEvent() { D3DPERF_EndEvent(); }
    PerfEvent(const PerfEvent&) = delete;
    PerfEvent& operator=(const PerfEvent&) = delete;
};

struct TechniqueWord {
    const wchar_t* word;
    int value;
};

const TechniqueWord kTechniqueWords[] = {
    {L"T_DIFFUSE", T_DIFFUSE},     {L"T_DEPTH", T_DEPTH},           {L"T_DEPTH_LINEAR", T_DEPTH_LINEAR},
    {L"T_DEPTH_WATER", T_DEPTH_WATER}, {L"T_SHADOW", T_SHADOW},     {L"T_SPECIAL", T_SPECIAL},
    {L"T_NORMAL", T_NORMAL},       {L"T_MASK", T_MASK},             {L"T_SSOA", T_SSOA},
    {L"T_DEFERRED_3RT", T_DEFERRED_3RT}, {L"T_DEFERRED_1RT", T_DEFERRED_1RT}, {L"T_DISTANCE", T_DISTANCE},
};

} // namespace

MyQuality qualityFromWord(const std::wstring& word)
{
    if (word == L"HIGH")
        return QUALITY_HIGH;
    if (word == L"MEDIUM")
        return QUALITY_MEDIUM;
    if (word == L"NONE")
        return QUALITY_OFF;
    // "LOW", an empty text and any unknown word all end here, so a misspelled word lowers the
    // quality but does not switch it off.
    return QUALITY_LOW;
}

int techniqueFromWord(const std::wstring& word)
{
    // The comparison is exact, case included: "t_depth" matches nothing and gives T_DIFFUSE.
    for (const TechniqueWord& entry : kTechniqueWords)
        if (word == entry.word)
            return entry.value;
    return T_DIFFUSE;
}

unsigned qualityTargetEdge(int quality, int displayWidth, int displayHeight)
{
    if (quality <= QUALITY_OFF)
        return 0;
    // At least 1, so a zero or negative display size cannot turn into a huge value in the unsigned
    // conversion below.
    const int larger = std::max(std::max(displayWidth, displayHeight), 1);
    unsigned edge = unsigned(larger);
    if (quality == QUALITY_LOW)
        edge /= 4;
    else if (quality == QUALITY_MEDIUM)
        edge /= 2;
    // Rounded up to the next power of two; 1 stands for an edge below one pixel.
    unsigned power = 1;
    // For 1920 x 1080 the edge is 480 at low, 960 at medium and 1920 at high quality, which gives
    // 512, 1024 and 2048. The second condition caps the result at 1 << 30.
    while (power < edge && power < (1u << 30))
        power <<= 1;
    return power;
}

// [SECTION] RenderPass

Effect* RenderPass::s_currentEffect = nullptr;
const void* RenderPass::s_currentDeclaration = nullptr;

RenderPass::RenderPass(XMLNode& element, RenderManager& manager)
    : NamedObject(element), m_d3d(D3DInterface::getInstance()), m_renderManager(&manager)
{
    // The pass's own name is the first one it asks the scene graph for. getRenderPassNames hands
    // out this list by reference, so callers can add further names.
    m_renderPassNames.push_back(getName());
    readInt(element, L"EVERY_FRAME", m_everyFrame);
    readInt(element, L"EVERY_TICK", m_everyTick);
    if (XMLAttribute* technique = element.getAttribute(L"TECHNIQUE"))
        m_technique = techniqueFromWord(technique->getValue());
}

RenderPass::RenderPass(const std::wstring& name, int technique, int quality, RenderManager& manager)
    : NamedObject(name), m_d3d(D3DInterface::getInstance()), m_renderManager(&manager), m_technique(technique),
      m_quality(quality)
{
    m_renderPassNames.push_back(name);
}

// Defined here because the header only forward declares D3DStateBlock, and the unique_ptr needs
// the complete type to delete it.
RenderPass::~RenderPass() = default;

void RenderPass::setSceneGraph(SceneGraph* sceneGraph)
{
    m_sceneGraph = sceneGraph;
}

void RenderPass::setRenderParams(const RenderParams& params)
{
    m_renderParams = params;
}

bool RenderPass::shouldRender(unsigned frame)
{
    const std::uint32_t now = Platform::tickCount32();
    // Unsigned subtraction stays right when the 32-bit tick count wraps: from 0xFFFFFFF0 to 0x10
    // it gives 32.
    const std::uint32_t elapsed = now - m_lastTick;
    if (elapsed < std::uint32_t(m_everyTick) && m_everyFrame != 0 && frame % unsigned(m_everyFrame) != 0)
        return false;
    m_lastTick = now;
    return true;
}

void RenderPass::incActiveRefCnt()
{
    // The count is already raised when setActive runs, so overrides that read m_activeCount see
    // the pass as active.
    if (m_activeCount++ == 0)
        setActive(true);
}

void RenderPass::decActiveRefCnt()
{
    // The count stops at 0. A negative count would make the next incActiveRefCnt miss the change
    // from 0 and leave the pass switched off.
    if (m_activeCount > 0)
        --m_activeCount;
    if (m_activeCount == 0)
        setActive(false);
}

void RenderPass::openEffect(Effect& effect)
{
    // Only the first pass is opened; the number that begin reports is not used. Each call needs a
    // closeEffect before another effect is opened.
    effect.setTechnique(effect.getTechnique(0));
    unsigned passes = 0;
    effect.begin(&passes);
    effect.beginPass(0);
}

void RenderPass::closeEffect(Effect& effect)
{
    effect.endPass();
    effect.end();
}

void RenderPass::setBlending(bool transparent)
{
    D3DDevice* device = m_d3d->getDevice();
    if (!device)
        return;
    if (transparent) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // The result is source * alpha + target * (1 - alpha), so an alpha of 0.25 keeps three
        // quarters of what is already drawn.
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    } else {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }
}

void RenderPass::render(Camera* camera)
{
    PerfEvent whole(L"RenderPass::render");
    if (m_activeCount == 0 || !m_sceneGraph)
        return;
    // Records the whole device state before anything is drawn, so that Apply at the end undoes
    // what effects and objects changed. Without a device there is no block and nothing to restore.
    D3DDevice* device = m_d3d->getDevice();
    if (device)
        device->CreateStateBlock(D3DSBT_ALL, m_stateBlock);

    std::vector<BaseObjekt*> list;
    if (m_renderParams.useObjects) {
        // A copy, so the filtering and sorting below leave the list in the parameters as it was.
        list = m_renderParams.objects;
    } else {
        PerfEvent event(L"m_scenegraph->getRenderList");
        m_sceneGraph->getRenderList(camera, list, &m_renderPassNames, false);
    }
    {
        PerfEvent event(L"m_scenegraph->calcCameraParams");
        const D3DXVECTOR3* viewer = m_renderParams.useCameraPosition ? &m_renderParams.cameraPosition : nullptr;
        m_sceneGraph->calcCameraParams(camera, list, viewer);
    }
    // Listeners get the list by reference and may change it. What they add still goes through the
    // drawable filter and the later steps.
    renderListReady(*this, list);
    {
        PerfEvent event(L"Nicht zeichenbare Objekte rausnehmen");
        // Runs backwards, so erasing an entry moves only entries that were already checked.
        for (size_t i = list.size(); i-- > 0;)
            if (!list[i]->isDrawable())
                list.erase(list.begin() + std::ptrdiff_t(i));
    }
    {
        PerfEvent event(L"m_scenegraph->createInstanceList");
        m_sceneGraph->createInstanceList(list);
    }
    if (m_renderParams.sort) {
        PerfEvent event(L"m_scenegraph->sort");
        m_sceneGraph->sort(list);
    }
    {
        PerfEvent event(L"m_scenegraph->setLightParams");
        m_sceneGraph->setLightParams(list);
    }
    drawList(list, camera);

    if (m_stateBlock) {
        m_stateBlock->Apply();
        m_stateBlock.reset();
    }
}

void RenderPass::drawList(std::vector<BaseObjekt*>& list, Camera* camera)
{
    D3DDevice* device = m_d3d->getDevice();
    if (device)
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    s_currentEffect = nullptr;
    s_currentDeclaration = nullptr;

    // For these three techniques blending stays as it was switched off above, whatever the
    // parameters ask for.
    const bool switchBlending = m_renderParams.switchBlending && m_technique != T_DEPTH &&
                                m_technique != T_DEPTH_LINEAR && m_technique != T_SSOA;
    bool lastTransparent = false;
    Effect* current = nullptr;
    // Objects appended while drawing are left out by the fixed count, and the second loop
    // condition guards against a list that has become shorter.
    const size_t count = list.size();
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        BaseObjekt* object = list[i];
        // Asked again, because the steps since the filter and the drawing of earlier objects may
        // have changed the answer.
        if (!object->isDrawable())
            continue;
        // The technique is selected before the effect is fetched, since the object's choice of
        // effect may depend on it.
        object->selectTechnique(m_technique, m_quality);
        Effect* effect = object->getEffect();
        if (!effect)
            continue;
        bool changed = false;
        if (effect != current) {
            // The old effect is closed before the signal and the new one opened after it, so
            // listeners run with no effect of this loop open. During the signal s_currentEffect
            // still holds the previous one.
            if (current)
                closeEffect(*current);
            D3DPERF_SetMarker(kEventColour, L"Effect Changed");
            effectChanged(*this, effect, current);
            current = effect;
            s_currentEffect = effect;
            openEffect(*effect);
            changed = true;
        }
        // An effect change sets blending again even if transparency stays the same, because
        // opening an effect can alter render states. With one shared effect and the order opaque,
        // transparent, transparent, blending is set for the first and second object but not for
        // the third.
        if (switchBlending && (object->isTransparent() != lastTransparent || changed)) {
            D3DPERF_SetMarker(kEventColour, L"Transparent Changed");
            lastTransparent = object->isTransparent();
            setBlending(lastTransparent);
        }
        PerfEvent event(object->getName());
        object->render(camera);
    }
    // If no object had an effect, nothing was opened and the closing signal is not sent either.
    if (current) {
        closeEffect(*current);
        effectChanged(*this, nullptr, current);
    }
}

} // namespace Lanthorn
