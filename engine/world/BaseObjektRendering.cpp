#include "engine/world/BaseObjekt.h"

#include "engine/graphics/Effect.h"
#include "engine/graphics/EffectManager.h"
#include "engine/graphics/TextureCube.h"
#include "engine/render3d/Camera.h"
#include "engine/render3d/RenderPass.h"

#include <cfloat>

// What a world object brings to a render pass: whether the pass may draw it (its
// "RENDERPASSES" nodes), which permutation of its effect bundle the pass's technique and
// quality call for, and the shader constants every kind sets the same way.
//
// [SECTION] Render-pass membership
// [SECTION] Techniques
// [SECTION] Shader constants

namespace Lanthorn {

namespace {

// [SECTION] Render-pass membership

enum Decision { NO_DECISION, ADMIT, REFUSE };

// What the node says about the pass path at `depth`.
Decision decideMembership(const BaseObjekt::RenderPassNode& node, const std::vector<std::wstring>& path, size_t depth)
{
    if (depth >= path.size() || node.passName != path[depth])
        return NO_DECISION;
    if (!node.enabled)
        return REFUSE;
    if (depth + 1 == path.size())
        return ADMIT;
    // Later nodes take precedence: ask the children from the last to the first.
    for (size_t i = node.children.size(); i-- > 0;) {
        const Decision decision = decideMembership(node.children[i], path, depth + 1);
        if (decision != NO_DECISION)
            return decision;
    }
    return ADMIT;
}

// Sets a parameter of the effect by name from raw floats; a parameter it lacks is skipped.
void setEffectRaw(Effect& effect, const wchar_t* name, const float* values, unsigned bytes)
{
    effect.setValue(effect.getParameter(name), values, bytes);
}

} // namespace

bool BaseObjekt::isInRenderPass(const std::vector<std::wstring>& passPath) const
{
    for (size_t i = m_renderPassNodes.size(); i-- > 0;) {
        const Decision decision = decideMembership(m_renderPassNodes[i], passPath, 0);
        if (decision != NO_DECISION)
            return decision == ADMIT;
    }
    return m_renderPassDefault;
}

// [SECTION] Techniques

std::wstring BaseObjekt::permutationName(int techniqueType, int quality)
{
    switch (techniqueType) {
    case T_DIFFUSE:
        return L"Render";
    case T_DEPTH:
        return L"RenderDepth";
    case T_DEPTH_LINEAR:
        return L"RenderDepthLinear";
    case T_DEPTH_WATER:
        return L"RenderWaterDepth";
    case T_SHADOW:
        switch (quality) {
        case QUALITY_LOW:
            return L"RenderShadowLOW";
        case QUALITY_MEDIUM:
            return L"RenderShadowMED";
        case QUALITY_HIGH:
            return L"RenderShadowHIGH";
        default:
            return L"Render";
        }
    case T_SPECIAL:
    case T_DEFERRED_3RT:
        return L"Render_Deferred_3Rts";
    case T_NORMAL:
        return L"RenderNormal";
    case T_MASK:
        return L"RenderMask";
    case T_SSOA:
        return L"RenderSSOA";
    case T_DEFERRED_1RT:
        return L"Render_Deferred_1Rt";
    case T_DISTANCE:
        return L"RenderDistance";
    default:
        return std::wstring();
    }
}

void BaseObjekt::selectTechnique(int techniqueType, int quality)
{
    if (!m_effectBundle)
        return;
    const std::wstring name = permutationName(techniqueType, quality);
    if (name.empty())
        return;
    // The bundle is shared by every object that names it, and its current permutation is the one
    // any of them chose last: an object that holds the permutation already chooses it again when
    // the bundle has moved on, so that kinds that take the bundle's current effect after this
    // (adoptBundleEffect) take this object's and not another's.
    if (m_effect && m_effect->getName() == name && m_effectBundle->getEffect() == m_effect)
        return;
    m_techniqueType = techniqueType;
    m_effectBundle->selectPermutation(name);
    m_effect = m_effectBundle->getEffect();
}

void BaseObjekt::adoptBundleEffect(int techniqueType)
{
    if (m_effectBundle)
        m_effect = m_effectBundle->getEffect();
    m_techniqueType = techniqueType;
}

// [SECTION] Shader constants

void BaseObjekt::setTransformConstants(Camera* camera, const D3DXMATRIX* worldOverride)
{
    if (!m_effect || !camera)
        return;
    Effect& effect = *m_effect;
    const D3DXMATRIX& world = worldOverride ? *worldOverride : m_world;
    const D3DXMATRIX worldView = world * camera->getViewMatrix();
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &world))
        D3DXMatrixIdentity(&inverse); // a flat world matrix has no inverse
    effect.setMatrix(effect.getParameter(L"g_World"), world);
    effect.setMatrix(effect.getParameter(L"g_WorldView"), worldView);
    effect.setMatrix(effect.getParameter(L"g_ViewInv"), camera->getInverseViewMatrix());
    effect.setMatrixTranspose(effect.getParameter(L"g_WorldTransposeInv"), inverse);
    effect.setMatrix(effect.getParameter(L"g_WorldViewProjection"), worldView * camera->getProjectionMatrix());
}

void BaseObjekt::setLightParams(const D3DXVECTOR3& direction, const D3DXCOLOR& diffuse, const D3DXCOLOR& ambient)
{
    if (!m_effect)
        return;
    setEffectRaw(*m_effect, L"g_LightDir", &direction.x, 12);
    setEffectRaw(*m_effect, L"g_LightDiffuse", diffuse, 16);
    setEffectRaw(*m_effect, L"g_LightAmbient", ambient, 16);
}

void BaseObjekt::setAlpha(float alpha)
{
    m_alpha = alpha > 0.0f ? alpha : 0.0f;
    if (m_alpha > 1.0f)
        m_alpha = 1.0f;
}

void BaseObjekt::setOwnSky(TextureCube* sky, bool useStandardEnvironment)
{
    if (sky)
        sky->addRef();
    if (m_skyTexture)
        m_skyTexture->release();
    m_skyTexture = sky;
    m_useStandardEnvironment = useStandardEnvironment;
}

void BaseObjekt::setCommonConstants()
{
    if (!m_effect)
        return;
    Effect& effect = *m_effect;
    setEffectRaw(effect, L"g_MaskColor", m_maskColor, 16);
    const D3DXVECTOR4 farDist = m_farDistEnabled ? D3DXVECTOR4(m_fadeDistances[0], m_fadeDistances[1],
                                                               m_fadeDistances[2], m_fadeDistances[3])
                                                 : D3DXVECTOR4(0.0f, 0.0f, FLT_MAX, FLT_MAX);
    effect.setVector(effect.getParameter(L"g_fardist"), farDist);
    setEffectRaw(effect, L"g_CameraPosWorld", &m_lastCameraPosition.x, 12);
    TextureCube* cube = m_useStandardEnvironment ? s_environmentTexture : m_skyTexture;
    if (m_useStandardEnvironment || cube) {
        DeviceBaseTexture* texture = cube ? cube->getBaseTexture() : nullptr;
        effect.setTexture(effect.getParameter(L"g_CubeMap"), texture ? texture->getGLTexture() : nullptr);
    }
}

} // namespace Lanthorn
