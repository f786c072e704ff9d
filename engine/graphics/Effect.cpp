/*
 * Turns effect files into GL programs and runs them with the begin, beginPass, commitChanges,
 * endPass, end sequence of Direct3D effects. Loading parses the text, builds tables of parameters
 * and techniques and resolves state names; programs are made when a technique is first needed,
 * from the binary cache or by compiling. Setters store numbers or textures in a parameter's value,
 * which a pool may share between effects, and beginPass or commitChanges sends them to GL. Render
 * and sampler states go through a replaceable EffectStateTarget, which begin reads to save the old
 * states and end uses to restore them.
 */
#include "engine/graphics/Effect.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLTexture.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/EffectManager.h"
#include "platform/GLContext.h"
#include "platform/MessageBox.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace Lanthorn {

// [SECTION] Macros

void EffectMacroList::read(XMLNode& node)
{
    // The node's macros replace the list instead of adding to it. Children without both NAME and
    // DEFINITION are passed over, and both texts are cut to 1023 characters.
    macros.clear();
    for (XMLNode* child : node.children()) {
        if (!child || child->getName() != L"MACRO")
            continue;
        XMLAttribute* name = child->getAttribute(L"NAME");
        XMLAttribute* definition = child->getAttribute(L"DEFINITION");
        if (!name || !definition)
            continue;
        EffectMacro macro{toNarrow(name->getValue().substr(0, 1023)), toNarrow(definition->getValue().substr(0, 1023))};
        macros.push_back(macro);
    }
}

std::wstring EffectMacroList::toString(const std::wstring& macroSeparator, const std::wstring& nameSeparator) const
{
    std::wstring text;
    for (std::size_t i = 0; i < macros.size(); ++i) {
        // Separators stand between macros, not after the last one: A=1 and B=2 with "_" for both
        // give "A_1_B_2", and an empty list gives an empty text, which makeCachePath tests for.
        if (i > 0)
            text += macroSeparator;
        text += toWide(macros[i].name) + nameSeparator + toWide(macros[i].definition);
    }
    return text;
}

std::vector<EffectDefine> EffectMacroList::toDefines() const
{
    std::vector<EffectDefine> defines;
    for (const EffectMacro& macro : macros)
        defines.push_back({macro.name, macro.definition});
    return defines;
}

// [SECTION] The built-in state target

namespace {

// The GL target a texture parameter's sampler reads, and the kind of texture it takes.
unsigned glTargetOf(EffectParamType type)
{
    switch (type) {
    case EffectParamType::Texture3D: return GL_TEXTURE_3D;
    case EffectParamType::TextureCube: return GL_TEXTURE_CUBE_MAP;
    default: return GL_TEXTURE_2D;
    }
}

D3DRESOURCETYPE resourceTypeOf(EffectParamType type)
{
    switch (type) {
    case EffectParamType::Texture3D: return D3DRTYPE_VOLUMETEXTURE;
    case EffectParamType::TextureCube: return D3DRTYPE_CUBETEXTURE;
    default: return D3DRTYPE_TEXTURE;
    }
}

// Sets GL at once; used while no device exists (tools, tests on a bare context).
class DirectGLTarget : public EffectStateTarget {
public:
    // The values reported before anything was set. Effect::begin reads them through getRenderState
    // and getSamplerState, and Effect::end sends them to GL as the states to restore.
    DirectGLTarget()
    {
        m_render.fill(0);
        m_render[D3DRS_SRCBLEND] = D3DBLEND_ONE;
        m_render[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
        m_render[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
        m_render[D3DRS_CULLMODE] = D3DCULL_NONE; // GL starts without culling
        m_render[D3DRS_ZWRITEENABLE] = 1;
        m_render[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
        m_render[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
        m_render[D3DRS_COLORWRITEENABLE] = 15;
        for (auto& stage : m_sampler) {
            stage.fill(0);
            stage[D3DSAMP_ADDRESSU] = stage[D3DSAMP_ADDRESSV] = stage[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
            stage[D3DSAMP_MAGFILTER] = stage[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        }
    }

    void setRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        // States beyond the table are ignored here, and getRenderState reports 0 for them.
        if (state >= kRenderStateCount)
            return;
        m_render[state] = value;
        const auto& r = m_render;
        switch (state) {
        case D3DRS_ALPHABLENDENABLE: value ? glEnable(GL_BLEND) : glDisable(GL_BLEND); break;
        case D3DRS_SRCBLEND:
        // GL takes both blend factors in one call, so a change of either one sends the stored
        // value of the other along with it.
        case D3DRS_DESTBLEND: glBlendFunc(glBlendFactorOf(r[D3DRS_SRCBLEND]), glBlendFactorOf(r[D3DRS_DESTBLEND])); break;
        case D3DRS_BLENDOP: glBlendEquation(glBlendEquationOf(value)); break;
        case D3DRS_ZENABLE: value ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST); break;
        case D3DRS_ZWRITEENABLE: glDepthMask(value ? GL_TRUE : GL_FALSE); break;
        case D3DRS_ZFUNC: glDepthFunc(glCompareFunctionOf(value)); break;
        case D3DRS_SCISSORTESTENABLE: value ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST); break;
        // The low four bits are red, green, blue and alpha: 15 writes all of them, 7 leaves alpha
        // untouched.
        case D3DRS_COLORWRITEENABLE: glColorMask(value & 1, (value >> 1) & 1, (value >> 2) & 1, (value >> 3) & 1); break;
        case D3DRS_CULLMODE:
            if (value == D3DCULL_NONE) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glFrontFace(GL_CCW);
                // Front faces are the counter-clockwise ones here, so D3DCULL_CCW removes GL's
                // front faces and the remaining mode removes the back faces.
                glCullFace(value == D3DCULL_CCW ? GL_FRONT : GL_BACK);
            }
            break;
        default: break; // kept only (alpha test is read by shaders)
        }
    }
    DWORD getRenderState(D3DRENDERSTATETYPE state) override { return state < kRenderStateCount ? m_render[state] : 0; }

    void setSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value) override
    {
        if (stage >= kSamplerCount || type >= kSamplerStateCount)
            return;
        m_sampler[stage][type] = value;
        applySampler(stage);
    }
    DWORD getSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type) override
    {
        return stage < kSamplerCount && type < kSamplerStateCount ? m_sampler[stage][type] : 0;
    }

    void bindTexture(DWORD stage, GLTexture* texture, unsigned glTexture, unsigned glTarget) override
    {
        // A stage beyond the table is ignored, as in setSamplerState.
        if (stage >= kSamplerCount)
            return;
        glActiveTexture(GL_TEXTURE0 + stage);
        // A texture object brings its own GL target and name. Without one, the plain name is bound
        // to the target the caller gives, and name 0 unbinds it.
        glBindTexture(texture ? GLenum(texture->getGLTarget()) : GLenum(glTarget), texture ? texture->getGLName() : glTexture);
        applySampler(stage);
        // Unit 0 is made active again, so GL code that binds a texture without choosing a unit
        // does not hit this stage.
        glActiveTexture(GL_TEXTURE0);
    }

    AlphaTestValues getAlphaTest() override
    {
        AlphaTestValues values;
        values.enabled = m_render[D3DRS_ALPHATESTENABLE] != 0;
        values.func = m_render[D3DRS_ALPHAFUNC];
        // The reference stays on the 0..255 scale, unlike the normalised alpha of a GL colour; a
        // stored 0x80 is reported as 128.
        values.ref = float(m_render[D3DRS_ALPHAREF] & 0xFF);
        return values;
    }

    void getClipFix(float out[4]) override
    {
        // Direct3D's depth 0..1 into GL's -1..1; y as it is.
        out[0] = 1.f;
        // Scale 2 and offset -1 turn depth 0 into -1, 0.5 into 0 and 1 into 1.
        out[1] = 2.f;
        out[2] = -1.f;
        out[3] = 0.f;
    }

private:
    void applySampler(DWORD stage)
    {
        // The sampler object is made when its stage is first used, because that needs a GL context
        // while constructing this target does not.
        if (m_samplers[stage] == 0)
            glGenSamplers(1, &m_samplers[stage]);
        const auto& s = m_sampler[stage];
        auto address = [](DWORD mode) -> GLint {
            switch (mode) {
            case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
            case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
            case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
            default: return GL_REPEAT;
            }
        };
        GLuint sampler = m_samplers[stage];
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, address(s[D3DSAMP_ADDRESSU]));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, address(s[D3DSAMP_ADDRESSV]));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, address(s[D3DSAMP_ADDRESSW]));
        // Linear and the modes numbered above it become GL_LINEAR, the rest GL_NEAREST. The
        // minifying filter names no mipmap mode, so just the base level is read.
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, s[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, s[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        // A bound sampler object overrides the texture's own wrap and filter parameters, so the
        // stage's states hold for whatever texture is bound to it.
        glBindSampler(stage, sampler);
    }

    std::array<DWORD, kRenderStateCount> m_render{};
    std::array<std::array<DWORD, kSamplerStateCount>, kSamplerCount> m_sampler{};
    std::array<GLuint, kSamplerCount> m_samplers{};
};

// Routes to the device while one exists, else to the direct-to-GL target.
class DeviceTarget : public EffectStateTarget {
public:
    void setRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        if (D3DDevice* d = device())
            d->SetRenderState(state, value);
        else
            m_direct.setRenderState(state, value);
    }
    DWORD getRenderState(D3DRENDERSTATETYPE state) override
    {
        DWORD value = 0;
        if (D3DDevice* d = device())
            d->GetRenderState(state, &value);
        else
            value = m_direct.getRenderState(state);
        return value;
    }
    void setSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value) override
    {
        if (D3DDevice* d = device())
            d->SetSamplerState(stage, type, value);
        else
            m_direct.setSamplerState(stage, type, value);
    }
    DWORD getSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type) override
    {
        DWORD value = 0;
        if (D3DDevice* d = device())
            d->GetSamplerState(stage, type, &value);
        else
            value = m_direct.getSamplerState(stage, type);
        return value;
    }
    void bindTexture(DWORD stage, GLTexture* texture, unsigned glTexture, unsigned glTarget) override
    {
        D3DDevice* d = device();
        // The device takes texture objects, and also the case of no texture at all, which clears
        // the stage. A non-zero plain name has no object to hand over.
        if (d && (texture || glTexture == 0)) {
            d->SetTexture(stage, texture);
            return;
        }
        m_direct.bindTexture(stage, texture, glTexture, glTarget); // a plain GL name bypasses the device
    }
    void prepareDraw() override
    {
        if (D3DDevice* d = device())
            d->applyStateChanges();
        else
            m_direct.prepareDraw();
    }
    AlphaTestValues getAlphaTest() override
    {
        if (D3DDevice* d = device())
            return d->getAlphaTest();
        return m_direct.getAlphaTest();
    }
    void getClipFix(float out[4]) override
    {
        D3DDevice* d = device();
        if (!d) {
            m_direct.getClipFix(out);
            return;
        }
        // The device supplies its own y factor and depth mapping; the fourth number is unused and
        // set to 0.
        ClipFix fix = d->getClipFix();
        out[0] = fix.flipY;
        out[1] = fix.zScale;
        out[2] = fix.zOffset;
        out[3] = 0.f;
    }
    void uploadClipPlanes(int location, unsigned long long& uploaded) override
    {
        // Without a device there are no clip planes to send, so `uploaded` stays unchanged.
        if (D3DDevice* d = device())
            d->uploadClipPlanes(location, uploaded);
    }

private:
    // Looked up on every call, so the target follows a device that is created or destroyed while
    // effects exist.
    static D3DDevice* device() { return D3DInterface::getInstance()->getDevice(); }
    DirectGLTarget m_direct;
};

EffectStateTarget* g_target = nullptr;

} // namespace

// Null goes back to the built-in target. The pointer is not owned, so the target has to outlive
// its use here.
void Effect::setStateTarget(EffectStateTarget* target) { g_target = target; }

EffectStateTarget& Effect::getStateTarget()
{
    // Constructed at the first call, and shared by all effects while no other target is set.
    static DeviceTarget builtIn;
    return g_target ? *g_target : builtIn;
}

// [SECTION] EffectPool

std::shared_ptr<EffectPool::Value> EffectPool::getShared(const EffectParamDecl& decl)
{
    // Values are found by parameter name alone. The first effect to declare a name supplies the
    // defaults; later ones get the same object, so a value set through one effect is seen by the
    // others.
    std::shared_ptr<Value>& value = m_values[decl.name];
    if (!value) {
        value = std::make_shared<Value>();
        value->numbers = decl.defaults;
    } else if (value->numbers.size() < decl.defaults.size()) {
        value->numbers.resize(decl.defaults.size(), 0.f); // declared larger here than elsewhere
    }
    return value;
}

// [SECTION] Effect tables

struct Effect::Parameter {
    // Position in m_parameters, which is also the position in Pass::locations and Pass::units. The
    // public handle is index + 1, so that 0 can mean none.
    unsigned index = 0;
    std::wstring name; // the current (user) name
    // Keeps the name used in the file. GL uniforms are looked up by decl.name, so renaming a
    // parameter for its users does not touch the shaders.
    EffectParamDecl decl;
    std::shared_ptr<EffectPool::Value> value;
    // Filled by gatherLocations, so an entry means something once its technique is built.
    std::vector<bool> usedBy; // per technique
};

struct Effect::Pass {
    EffectPassDecl decl;
    GLuint program = 0;
    // This list and `units` run parallel to m_parameters. A location of -1 means that the linked
    // program does not use the parameter.
    std::vector<GLint> locations; // per parameter
    std::vector<GLint> units;     // per parameter: texture unit, -1 for none
    GLint alphaTest = -1;
    GLint clipFix = -1;
    GLint clipPlanes = -1;
    unsigned long long clipPlanesUploaded = 0; // the device's clip planes the program holds
    GLint viewportSize = -1;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> renderStates; // resolved at load
    // A sampler state of a texture parameter, resolved at load; it reaches the parameter's
    // unit once the program is built.
    struct SamplerDecl {
        unsigned parameter;
        D3DSAMPLERSTATETYPE type;
        DWORD value;
    };
    std::vector<SamplerDecl> samplerDecls;
    struct Sampler {
        DWORD unit;
        D3DSAMPLERSTATETYPE type;
        DWORD value;
    };
    // The entries of samplerDecls whose texture got a unit in the built program. It is made anew
    // with each build, while samplerDecls lasts as long as the load.
    std::vector<Sampler> samplerStates;
};

struct Effect::Technique {
    // A technique leaves NotBuilt once, at its first use. Failed is kept so that a broken shader
    // is not compiled and reported again on each draw; loading the effect again starts over.
    enum class State { NotBuilt, Built, Failed };
    unsigned index = 0;
    std::wstring name;
    EffectTechniqueDecl decl;
    std::vector<Pass> passes;
    State state = State::NotBuilt;
    bool fromCache = false;
};

Effect::Effect(bool shaderDebugging) : m_shaderDebugging(shaderDebugging) {}

Effect::~Effect() { unload(); }

Effect::Parameter* Effect::parameterOf(EffectHandle handle) const
{
    // Handles count from 1: with three parameters 1, 2 and 3 are valid, while 0 and 4 give null.
    if (handle == 0 || handle > m_parameters.size())
        return nullptr;
    return m_parameters[handle - 1].get();
}

Effect::Technique* Effect::techniqueOf(EffectHandle handle) const
{
    // Technique handles start at TECHNIQUE_BASE, which keeps them apart from parameter handles.
    // annotationsOf depends on this, as it takes either kind and tries parameters first.
    if (handle < TECHNIQUE_BASE || handle - TECHNIQUE_BASE >= m_techniques.size())
        return nullptr;
    return m_techniques[handle - TECHNIQUE_BASE].get();
}

EffectHandle Effect::getParameter(const std::wstring& name) const
{
    auto found = m_parametersByName.find(name);
    return found == m_parametersByName.end() ? 0 : found->second->index + 1;
}

namespace {
std::string upper(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}
} // namespace

EffectHandle Effect::getParameterBySemantic(const std::string& semantic) const
{
    // Semantics compare without regard to ASCII case, and the first match in declaration order
    // wins. Parameters without a semantic are skipped, so an empty search text finds nothing.
    std::string key = upper(semantic);
    for (const auto& parameter : m_parameters)
        if (!parameter->decl.semantic.empty() && upper(parameter->decl.semantic) == key)
            return parameter->index + 1;
    return 0;
}

EffectHandle Effect::findParameter(const std::string& nameOrSemantic) const
{
    // A parameter's name goes before any semantic, even if another parameter carries the same text
    // as its semantic.
    EffectHandle handle = getParameter(toWide(nameOrSemantic));
    return handle ? handle : getParameterBySemantic(nameOrSemantic);
}

EffectHandle Effect::getTechnique(unsigned index) const
{
    return index < m_techniques.size() ? TECHNIQUE_BASE + index : 0;
}

EffectHandle Effect::getTechniqueByName(const std::wstring& name) const
{
    auto found = m_techniquesByName.find(name);
    return found == m_techniquesByName.end() ? 0 : TECHNIQUE_BASE + found->second->index;
}

bool Effect::setParameterUserName(const std::wstring& name, const std::wstring& userName)
{
    auto found = m_parametersByName.find(name);
    if (found == m_parametersByName.end())
        return false;
    Parameter* parameter = found->second;
    // The old name stops working from here on. If the new name is already taken, the parameter can
    // still be reached by handle, index or semantic, but not by name.
    m_parametersByName.erase(found);
    parameter->name = userName;
    m_parametersByName.emplace(userName, parameter); // a taken name keeps its entry
    return true;
}

bool Effect::setTechniqueUserName(const std::wstring& name, const std::wstring& userName)
{
    auto found = m_techniquesByName.find(name);
    if (found == m_techniquesByName.end())
        return false;
    Technique* technique = found->second;
    m_techniquesByName.erase(found);
    technique->name = userName;
    // As with parameters, a name already in use stays with the technique that has it.
    m_techniquesByName.emplace(userName, technique);
    return true;
}

bool Effect::isParameterUsed(EffectHandle parameter, EffectHandle technique)
{
    Parameter* p = parameterOf(parameter);
    Technique* t = techniqueOf(technique);
    // Use is known from the linked program, so the question may build the technique. A parameter
    // that is declared but dropped by the GLSL compiler counts as unused.
    if (!p || !t || !buildTechnique(*t))
        return false;
    return t->index < p->usedBy.size() && p->usedBy[t->index];
}

namespace {
const EffectAnnotation* findAnnotation(const std::vector<EffectAnnotation>& list, const std::string& name)
{
    for (const EffectAnnotation& annotation : list)
        if (annotation.name == name)
            return &annotation;
    return nullptr;
}
} // namespace

const EffectAnnotation* Effect::getAnnotation(EffectHandle object, const std::string& name) const
{
    // The result points into the effect's own tables and is valid until the effect is unloaded or
    // loaded again.
    const std::vector<EffectAnnotation>* list = annotationsOf(object);
    return list ? findAnnotation(*list, name) : nullptr;
}

const EffectAnnotation* Effect::getPassAnnotation(EffectHandle technique, unsigned pass, const std::string& name) const
{
    Technique* t = techniqueOf(technique);
    if (!t || pass >= t->passes.size())
        return nullptr;
    return findAnnotation(t->passes[pass].decl.annotations, name);
}

namespace {
// Rows and columns of one element, as Direct3D counts them (textures have none).
void shapeOf(EffectParamType type, unsigned& rows, unsigned& columns)
{
    // A vector counts as one row: Float3 gives 1x3, a matrix 4x4 and a texture 0x0.
    rows = 1;
    columns = effectParamComponents(type);
    if (type == EffectParamType::Float4x4) {
        rows = 4;
        columns = 4;
    } else if (isTextureType(type)) {
        rows = 0;
        columns = 0;
    }
}
} // namespace

const std::vector<EffectAnnotation>* Effect::annotationsOf(EffectHandle object) const
{
    if (Parameter* parameter = parameterOf(object))
        return &parameter->decl.annotations;
    if (Technique* technique = techniqueOf(object))
        return &technique->decl.annotations;
    return nullptr;
}

unsigned Effect::getAnnotationCount(EffectHandle object) const
{
    const std::vector<EffectAnnotation>* list = annotationsOf(object);
    return list ? unsigned(list->size()) : 0;
}

const EffectAnnotation* Effect::getAnnotationByIndex(EffectHandle object, unsigned index) const
{
    const std::vector<EffectAnnotation>* list = annotationsOf(object);
    return list && index < list->size() ? &(*list)[index] : nullptr;
}

EffectHandle Effect::getParameterByIndex(unsigned index) const
{
    return index < m_parameters.size() ? EffectHandle(index + 1) : 0;
}

bool Effect::getParameterDesc(EffectHandle handle, EffectParameterDesc& desc) const
{
    Parameter* parameter = parameterOf(handle);
    if (!parameter)
        return false;
    const EffectParamDecl& decl = parameter->decl;
    desc.name = parameter->name;
    desc.semantic = decl.semantic;
    desc.type = decl.type;
    shapeOf(decl.type, desc.rows, desc.columns);
    // An array size of 0 in the declaration means a single value, which is reported as one
    // element.
    desc.elements = decl.arraySize ? decl.arraySize : 1;
    // A texture holds one object reference of 4 bytes, as on Direct3D's 32-bit platform.
    const unsigned elementBytes = isTextureType(decl.type) ? 4u : desc.rows * desc.columns * 4u;
    // A Float4x4 array of 3 takes 3 * (4 * 4 * 4) = 192 bytes; a single Float3 takes 12.
    desc.bytes = desc.elements * elementBytes;
    desc.annotations = unsigned(decl.annotations.size());
    desc.shared = decl.shared;
    return true;
}

// [SECTION] Loading

bool Effect::load(const XMLNode& element)
{
    // The old tables and programs go first, so a load that fails leaves the effect empty and not
    // in its former state.
    unload();
    if (XMLAttribute* name = element.getAttribute(L"NAME"))
        setName(name->getValue());
    // Without the attribute the earlier setting stays. It is one of the conditions cacheUsable
    // checks.
    if (XMLAttribute* preCompile = element.getAttribute(L"PRE_COMPILE"))
        m_preCompile = preCompile->getInt() != 0;
    EffectPool* pool = nullptr;
    if (XMLAttribute* poolName = element.getAttribute(L"EFFECT_POOL"))
        pool = EffectManager::getInstance()->getEffectPool(poolName->getValue());
    // Read before compile, which passes the macros to the parser and builds them into the cache
    // path.
    if (XMLNode* macros = element.getChild(L"MACROS"))
        m_macros.read(*macros);
    XMLNode* fileNode = element.getChild(L"FILE");
    if (!fileNode)
        return m_loaded;
    File file(*fileNode);
    if (!file.isOpen())
        return false;
    std::wstring wideText = file.readText();
    std::string text = toNarrow(wideText);
    // Sent before the macros are used, so a listener can still call addMacros for this load.
    loading.emit(this);
    if (!compile(text, file.getFileName(), pool))
        return false;
    // A copy, since the caller's element may not live as long as the effect; reload reads it. It
    // is stored after compile succeeds, so a failed load keeps the last definition that worked.
    m_definition = std::make_unique<XMLNode>(element);
    for (XMLNode* child : element.children()) {
        if (!child)
            continue;
        XMLAttribute* name = child->getAttribute(L"NAME");
        XMLAttribute* userName = child->getAttribute(L"USER_NAME");
        if (!name || !userName)
            continue;
        // User names are given after compile, so the sampler references in the file were already
        // resolved by the declared names.
        if (child->getName() == L"HANDLE_USERNAME")
            setParameterUserName(name->getValue(), userName->getValue());
    }
    for (XMLNode* child : element.children()) {
        if (!child || child->getName() != L"TECHNIQUE_USERNAME")
            continue;
        XMLAttribute* name = child->getAttribute(L"NAME");
        XMLAttribute* userName = child->getAttribute(L"USER_NAME");
        if (name && userName)
            setTechniqueUserName(name->getValue(), userName->getValue());
    }
    return true;
}

bool Effect::reload()
{
    if (!m_loaded || !m_definition)
        return false;
    // The techniques in use are built again at once, so that a reload shows their errors.
    std::vector<std::string> built;
    // Remembered by declared name, because load destroys the technique objects and the file may
    // now list them in another order.
    for (const auto& technique : m_techniques)
        if (technique->state == Technique::State::Built)
            built.push_back(technique->decl.name);
    // load replaces m_definition while it still walks the element it was given, so it must get a
    // copy and not *m_definition itself.
    XMLNode definition(*m_definition);
    // A failure leaves the effect unloaded. After success the parameters are back at their
    // defaults, except shared ones whose values live in the pool, and the first technique is the
    // current one.
    if (!load(definition))
        return false;
    for (auto& technique : m_techniques)
        if (std::find(built.begin(), built.end(), technique->decl.name) != built.end())
            buildTechnique(*technique);
    reloaded.emit(this);
    return true;
}

void Effect::unload()
{
    // A Pass does not delete its program by itself, so the programs have to be released before the
    // tables are cleared.
    for (auto& technique : m_techniques)
        releasePrograms(*technique);
    m_techniques.clear();
    // The name maps hold bare pointers into the tables and must be emptied together with them.
    // Macros, the stored definition and the cache path stay, because reload needs them.
    m_techniquesByName.clear();
    m_parameters.clear();
    m_parametersByName.clear();
    m_loaded = false;
    m_current = 0;
    m_begun = false;
    m_activePass = -1;
}

bool Effect::loadFromSource(const std::string& text, const std::wstring& fileName, EffectPool* pool)
{
    // Both ways of loading unload first, since compile appends to the tables and expects them
    // empty.
    unload();
    return compile(text, fileName, pool);
}

void Effect::addMacros(const EffectMacroList& list)
{
    // Keeps the last definition of each name, so the added list wins over the present one. A=1,
    // B=2 plus A=3 leaves B=2, A=3. The result counts from the next compile on.
    std::vector<EffectMacro> all = m_macros.macros;
    all.insert(all.end(), list.macros.begin(), list.macros.end());
    m_macros.macros.clear();
    for (std::size_t i = 0; i < all.size(); ++i) {
        bool later = false;
        for (std::size_t j = i + 1; j < all.size() && !later; ++j)
            later = all[j].name == all[i].name;
        if (!later)
            m_macros.macros.push_back(all[i]);
    }
}

const std::wstring& Effect::makeCachePath(const std::wstring& sourceFileName)
{
    const std::wstring userFolder = ApplicationInfo::getInstance()->getSavePath();
    if (userFolder.empty()) {
        m_cachePath.clear(); // no user data folder: no cache, rather than one at the root
        return m_cachePath;
    }
    std::wstring path = userFolder + L"\\" + getEffectCacheFolderName();
    if (!getEffectCacheFolderName().empty())
        path += L"\\";
    // Effect name, source name and macros all go into the file name, so variants of one source
    // built with different macros do not overwrite each other's cache file. A macro QUALITY=2 adds
    // "_(QUALITY_2)".
    std::wstring leaf = getName() + L"_" + getFileName(sourceFileName, true);
    std::wstring macros = m_macros.toString(L"_", L"_");
    if (!macros.empty())
        leaf += L"_(" + macros + L")";
    // Names and macro values may hold characters a file name must not (a folder step).
    for (wchar_t& c : leaf)
        if (c == L'/' || c == L'\\' || c == L':' || c < 32)
            c = L'_';
    path += leaf;
    m_cachePath = path + L".fxo";
    return m_cachePath;
}

void Effect::reportFailure(const std::wstring& fileName, const std::string& step, const std::string& errorText)
{
    Platform::messageBox(L"Fehler!", fileName + L"\n" + toWide(step) + toWide(errorText), Platform::MessageBoxIcon::Error);
}

void Effect::connectDevice()
{
    // compile runs at each load, but the handlers must be connected once for the life of the
    // effect.
    if (m_deviceConnected)
        return;
    D3DInterface* device = D3DInterface::getInstance();
    device->deviceLost.connect(this, &Effect::onLostDevice);
    device->deviceReset.connect(this, &Effect::onResetDevice);
    m_deviceConnected = true;
}

// The programs are kept through a loss, so counting is all that happens here and a reset has
// nothing to rebuild.
void Effect::onLostDevice() { ++m_lostCount; }
void Effect::onResetDevice() {}

// [SECTION] Compiling

bool Effect::compile(const std::string& text, const std::wstring& fileName, EffectPool* pool)
{
    // Includes are looked up relative to the folder of the effect's own file. The loader below
    // holds a reference to this local, so it is good just for the parse in this call.
    std::wstring baseFolder = getFolder(fileName);
    EffectIncludeLoader loader = [&baseFolder](const std::string& name, std::string& out) {
        std::wstring path;
        combinePath(path, baseFolder, toWide(name.substr(0, 1023)));
        path = normalizePath(path);
        File file(L"");
        if (!file.open(path, GOBManager::getInstance()->getOrder(L"DEFAULT")))
            return false;
        std::wstring wide = file.readText();
        // An oversized include counts as not found, so the parser gets a failure instead of the
        // text.
        if (wide.size() > MAX_SOURCE_BYTES)
            return false;
        out = toNarrow(wide);
        return true;
    };
    // Must follow the reading of name and macros and come before any technique is built, as
    // buildPrograms takes the cache path from here.
    makeCachePath(fileName);
    std::string error;
    // Messages name the file without its folder; if that leaves nothing, the name is used as
    // given.
    if (!parseEffectFile(text, toNarrow(getFileName(fileName, false).empty() ? fileName : getFileName(fileName, false)),
                         m_macros.toDefines(), loader, m_data, error)) {
        reportFailure(fileName, "D3DXCreateEffectCompiler() schlug fehl\n", error);
        return false;
    }

    // Tables: parameters in declaration order, shared ones in the pool.
    for (const EffectParamDecl& decl : m_data.params) {
        auto parameter = std::make_unique<Parameter>();
        parameter->index = unsigned(m_parameters.size());
        parameter->name = toWide(decl.name);
        parameter->decl = decl;
        // A shared parameter needs a pool to be shared in; without one it gets a private value
        // like the others.
        if (decl.shared && pool) {
            parameter->value = pool->getShared(decl);
        } else {
            parameter->value = std::make_shared<EffectPool::Value>();
            parameter->value->numbers = decl.defaults;
        }
        // The map points to the heap object, which stays in place when the vector grows. If a name
        // is declared twice, the map keeps the first.
        m_parametersByName.emplace(parameter->name, parameter.get());
        m_parameters.push_back(std::move(parameter));
    }
    for (const EffectTechniqueDecl& decl : m_data.techniques) {
        auto technique = std::make_unique<Technique>();
        technique->index = unsigned(m_techniques.size());
        technique->name = toWide(decl.name);
        technique->decl = decl;
        for (const EffectPassDecl& passDecl : decl.passes) {
            Pass pass;
            pass.decl = passDecl;
            // Passes carry no program yet; building waits until a technique is selected,
            // validated, queried for use or begun.
            technique->passes.push_back(std::move(pass));
        }
        m_techniquesByName.emplace(technique->name, technique.get());
        m_techniques.push_back(std::move(technique));
    }
    // Done after the technique loop, because each parameter needs one flag per technique.
    for (auto& parameter : m_parameters)
        parameter->usedBy.assign(m_techniques.size(), false);

    std::string errorText;
    // Needs the finished tables, since sampler states refer to parameters by name. A wrong state
    // name fails the whole load here instead of showing up at the first draw.
    if (!resolveStates(errorText)) {
        reportFailure(fileName, "D3DXCreateEffect() schlug fehl\n", errorText);
        unload();
        return false;
    }
    m_sourceFileName = fileName;
    // Technique index + 1, so this selects the first technique; 0 stands for none.
    m_current = 1;
    m_loaded = true;
    connectDevice();
    return true;
}

namespace {
// The vertex stages' helper for pre-transformed vertices (D3DFVF_XYZRHW): x and y in pixels of
// the viewport, placed as Direct3D 9 places them (pixel centres on whole numbers, hence the
// callers' -0.5 shift), z from 0 to 1, and rhw. GL puts pixel centres at +0.5, so the shift is
// undone here, once; a quad from (-0.5, -0.5) to (w - 0.5, h - 0.5) then covers every pixel
// exactly once and its texture coordinates 0 to 1 meet every texel at its centre. The result
// goes through the clip-space fix like `lan_d3dClip`'s (row 0 at the top in every target).
// Screen positions are past clip space, so user clip planes do not cut them.
const char* const kScreenPositionGLSL = R"GLSL(
#ifdef LAN_VERTEX_STAGE
vec4 lan_d3dScreen(vec4 p)
{
    vec2 size = max(lan_ViewportSize, vec2(1.0));
    float w = p.w > 0.0 ? 1.0 / p.w : 1.0;
    vec2 ndc = vec2((p.x + 0.5) / size.x * 2.0 - 1.0, 1.0 - (p.y + 0.5) / size.y * 2.0);
#ifdef LAN_CLIP_PLANES
    gl_ClipDistance[0] = 1.0;
    gl_ClipDistance[1] = 1.0;
    gl_ClipDistance[2] = 1.0;
    gl_ClipDistance[3] = 1.0;
    gl_ClipDistance[4] = 1.0;
    gl_ClipDistance[5] = 1.0;
#endif
    return vec4(ndc.x, ndc.y * lan_ClipFix.x, p.z * lan_ClipFix.y + lan_ClipFix.z, 1.0) * w;
}
#endif
)GLSL";
} // namespace

std::string Effect::stageSource(const EffectPassDecl& pass, bool fragment) const
{
    // The version line has to come first in GLSL. Defines follow before the uniforms and helpers,
    // so that the code blocks at the end can use everything above them.
    std::string source = "#version 330 core\n";
    if (m_shaderDebugging)
        source += "#pragma optimize(off)\n#pragma debug(on)\n";
    // The file's defines first, then the caller's macros, so the caller's win.
    std::vector<const EffectDefine*> ordered;
    // The first callerCount entries of m_data.defines are taken to be the macros handed to the
    // parser, so the macro list must be the same as it was when the file was compiled.
    std::size_t callerCount = m_macros.macros.size();
    for (std::size_t i = callerCount; i < m_data.defines.size(); ++i)
        ordered.push_back(&m_data.defines[i]);
    for (std::size_t i = 0; i < callerCount && i < m_data.defines.size(); ++i)
        ordered.push_back(&m_data.defines[i]);
    for (const EffectDefine* define : ordered) {
        std::string value = define->value;
        // A #define ends at the line's end, so a value spread over lines is joined with spaces.
        std::replace(value.begin(), value.end(), '\n', ' ');
        // The #undef allows a name to be defined again with another value, which GLSL would
        // otherwise reject; that is how a caller's macro replaces the file's define.
        source += "#undef " + define->name + "\n#define " + define->name + " " + value + "\n";
    }
    // All parameters are declared in both stages. Those a program does not use have location -1
    // after linking and are skipped at upload.
    for (const EffectParamDecl& param : m_data.params) {
        source += std::string("uniform ") + effectGlslType(param.type) + " " + param.name;
        if (param.arraySize)
            source += "[" + std::to_string(param.arraySize) + "]";
        source += ";\n";
    }
    // The helpers write gl_ClipDistance in vertex stages only.
    source += fragment ? "#define LAN_FRAGMENT_STAGE 1\n" : "#define LAN_VERTEX_STAGE 1\n";
    source += kClipFixGLSL;
    source += "uniform vec2 lan_ViewportSize;\n"; // the viewport's size in pixels
    source += kScreenPositionGLSL;
    if (fragment)
        source += kAlphaTestGLSL;
    const std::vector<std::string>& blocks = fragment ? pass.fragmentBlocks : pass.vertexBlocks;
    for (const std::string& name : blocks) {
        const EffectCodeBlock* block = m_data.findCode(name);
        if (!block)
            continue;
        // Source-string numbers name the block in compiler messages: block k is number k + 1.
        std::size_t number = std::size_t(block - m_data.codeBlocks.data()) + 1;
        // Errors then show the line in the effect file instead of the line in this assembled text.
        // Messages with source number 0 come from the generated part above the blocks.
        source += "#line " + std::to_string(block->line + 1) + " " + std::to_string(number) + "\n";
        source += block->text;
    }
    return source;
}

namespace {
bool compileShader(GLenum type, const std::string& source, GLuint& shader, std::string& log)
{
    shader = glCreateShader(type);
    const char* text = source.c_str();
    GLint length = GLint(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return true;
    GLint size = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &size);
    // The reported size includes the closing zero and may be 0, so at least one character is kept;
    // c_str() below cuts the text at the zero.
    std::string text_(std::size_t(std::max(size, 1)), '\0');
    glGetShaderInfoLog(shader, size, nullptr, text_.data());
    log += (type == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ") + std::string(text_.c_str());
    glDeleteShader(shader);
    // Zero tells compilePrograms that there is no shader left to delete.
    shader = 0;
    return false;
}

bool linkProgram(GLuint program, std::string& log)
{
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok)
        return true;
    // The program is not deleted on failure; compilePrograms stores it in its pass and
    // releasePrograms deletes it.
    GLint size = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &size);
    std::string text(std::size_t(std::max(size, 1)), '\0');
    glGetProgramInfoLog(program, size, nullptr, text.data());
    log += "link: " + std::string(text.c_str());
    return false;
}
} // namespace

// The render and sampler states of every pass, by their Direct3D names and values: the
// textures' own sampler states first, so that the pass's own lines win.
bool Effect::resolveStates(std::string& errorText)
{
    for (auto& technique : m_techniques) {
        for (Pass& pass : technique->passes) {
            // Both kinds of state stay in one list in order, and beginPass sets them one after
            // another. If a texture asks for a linear filter and the pass for a point filter, both
            // are set and the pass's one remains.
            std::vector<EffectStateDecl> states;
            for (const auto& parameter : m_parameters)
                states.insert(states.end(), parameter->decl.samplerStates.begin(), parameter->decl.samplerStates.end());
            states.insert(states.end(), pass.decl.states.begin(), pass.decl.states.end());
            for (const EffectStateDecl& state : states) {
                DWORD value = 0;
                // A state without a sampler name is a render state; one with a name belongs to
                // that texture parameter.
                if (state.sampler.empty()) {
                    D3DRENDERSTATETYPE type{};
                    if (!renderStateFromName(toWide(state.name), type) ||
                        !renderStateValueFromName(type, toWide(state.value), value)) {
                        errorText = technique->decl.name + "(" + std::to_string(state.line) +
                                    "): unknown render state or value \"" + state.name + " = " + state.value + "\"";
                        return false;
                    }
                    pass.renderStates.emplace_back(type, value);
                    continue;
                }
                D3DSAMPLERSTATETYPE type{};
                if (!samplerStateFromName(toWide(state.name), type) ||
                    !samplerStateValueFromName(type, toWide(state.value), value)) {
                    errorText = "line " + std::to_string(state.line) + ": unknown sampler state or value \"" +
                                state.name + " = " + state.value + "\"";
                    return false;
                }
                // The unit is not known before linking, so the parameter's index is stored. A
                // state that names no known parameter is left out.
                if (EffectHandle handle = getParameter(toWide(state.sampler)))
                    pass.samplerDecls.push_back({handle - 1, type, value});
            }
        }
    }
    return true;
}

bool Effect::buildTechnique(Technique& technique)
{
    // Later calls return the first result, so callers can ask before each use at no cost.
    if (technique.state != Technique::State::NotBuilt)
        return technique.state == Technique::State::Built;
    std::string step, errorText;
    if (buildPrograms(technique, step, errorText)) {
        technique.state = Technique::State::Built;
        return true;
    }
    // Earlier passes may already have programs when a later one fails; none of them must stay
    // behind.
    releasePrograms(technique);
    technique.state = Technique::State::Failed; // reported once, refused from now on
    reportFailure(m_sourceFileName, step, errorText);
    return false;
}

// The path is empty when there is no folder for user data, and an effect can stay out of the cache
// by its own PRE_COMPILE setting.
bool Effect::cacheUsable() const { return getEffectCacheEnabled() && m_preCompile && !m_cachePath.empty(); }

bool Effect::buildPrograms(Technique& technique, std::string& failedStep, std::string& errorText)
{
    if (!Platform::GLContext::anyCurrent()) {
        failedStep = "D3DXCreateEffect() schlug fehl\n";
        errorText = "technique " + technique.decl.name + ": no GL context";
        return false;
    }
    std::vector<std::string> sources;
    // Two texts per pass, vertex then fragment: pass i has them at 2 * i and 2 * i + 1, which
    // compilePrograms relies on.
    for (const Pass& pass : technique.passes) {
        sources.push_back(stageSource(pass.decl, false));
        sources.push_back(stageSource(pass.decl, true));
    }
    technique.fromCache = false;
    const bool usable = cacheUsable();
    std::vector<EffectCacheEntry> entries;
    std::string key;
    if (usable) {
        // The key is made from the finished sources, so a changed file, include, macro or helper
        // no longer matches the stored entry.
        key = effectCacheKey(sources);
        readEffectCache(m_cachePath, entries); // a damaged file is logged and read as empty
        technique.fromCache = readCachedPrograms(technique, entries, key);
    }
    // Reached for a missing entry and also when the driver refused a stored one; writing then puts
    // a fresh entry in its place.
    if (!technique.fromCache) {
        const bool write = usable && getEffectCacheWriteEnabled() && effectCacheBinariesSupported();
        if (!compilePrograms(technique, sources, write, errorText)) {
            failedStep = "CompileEffect() schlug fehl\n";
            return false;
        }
        if (write)
            writeCachedPrograms(technique, entries, key);
    }
    // Needed for cached and compiled programs alike, since uniform locations belong to the linked
    // program.
    gatherLocations(technique);
    return true;
}

// Takes the technique's programs from its cache entry; false (nothing left built) when the
// file holds no entry for these sources or the driver refuses a binary.
bool Effect::readCachedPrograms(Technique& technique, const std::vector<EffectCacheEntry>& entries,
                                const std::string& key)
{
    for (const EffectCacheEntry& entry : entries) {
        // The pass count must fit too, as binaries are matched to passes by position.
        if (entry.technique != technique.decl.name || entry.key != key ||
            entry.programs.size() != technique.passes.size())
            continue;
        bool all = true;
        for (std::size_t i = 0; i < technique.passes.size() && all; ++i) {
            const EffectCacheProgram& binary = entry.programs[i];
            GLuint program = glCreateProgram();
            glProgramBinary(program, binary.format, binary.bytes.data(), GLsizei(binary.bytes.size()));
            GLint ok = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &ok);
            // Stored before the check, so that releasePrograms also deletes the program that was
            // refused.
            technique.passes[i].program = program;
            all = ok != 0;
        }
        if (all) {
            ++effectCacheStats().hits;
            return true;
        }
        // One call adds to exactly one of the three counters: hits, refused or misses. The first
        // matching entry decides, and later ones are not tried.
        ++effectCacheStats().refused;
        releasePrograms(technique);
        return false;
    }
    ++effectCacheStats().misses;
    return false;
}

bool Effect::compilePrograms(Technique& technique, const std::vector<std::string>& sources, bool retrievable,
                             std::string& errorText)
{
    for (std::size_t i = 0; i < technique.passes.size(); ++i) {
        Pass& pass = technique.passes[i];
        GLuint vertex = 0, fragment = 0;
        std::string log;
        // A single & runs both compilations even if one fails, so one report shows the errors of
        // both stages.
        bool ok = compileShader(GL_VERTEX_SHADER, sources[2 * i], vertex, log) &
                  compileShader(GL_FRAGMENT_SHADER, sources[2 * i + 1], fragment, log);
        GLuint program = 0;
        if (ok) {
            program = glCreateProgram();
            glAttachShader(program, vertex);
            glAttachShader(program, fragment);
            // The hint has to be set before linking, so that the driver keeps a binary for
            // glGetProgramBinary.
            if (retrievable)
                glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
            ok = linkProgram(program, log);
        }
        // The shaders are no longer needed by name: GL keeps an attached one until its program is
        // deleted.
        if (vertex)
            glDeleteShader(vertex);
        if (fragment)
            glDeleteShader(fragment);
        // Stored even when linking failed, because the caller's clean-up finds programs through
        // the passes.
        pass.program = program;
        if (!ok) {
            std::string legend;
            // Explains the numbers stageSource put into the #line directives: the third block
            // appears in messages as source 3, which the legend ties to its name and file.
            for (std::size_t b = 0; b < m_data.codeBlocks.size(); ++b)
                legend += "source " + std::to_string(b + 1) + " = code " + m_data.codeBlocks[b].name + " (" +
                          m_data.codeBlocks[b].file + ")\n";
            const std::string passName = pass.decl.name.empty() ? std::to_string(i + 1) : pass.decl.name;
            errorText = "technique " + technique.decl.name + ", pass " + passName + ": " + log + legend;
            return false;
        }
    }
    return true;
}

// Writes the cache file with this technique's entry in place of its old one; entries of
// techniques the effect no longer has are dropped. A failed write is logged and ignored.
void Effect::writeCachedPrograms(Technique& technique, std::vector<EffectCacheEntry>& entries, const std::string& key)
{
    EffectCacheEntry entry{technique.decl.name, key, {}};
    for (const Pass& pass : technique.passes) {
        GLint length = 0;
        glGetProgramiv(pass.program, GL_PROGRAM_BINARY_LENGTH, &length);
        // One pass without a binary ends the whole write, since an entry has to hold a program for
        // each pass to be usable.
        if (length <= 0)
            return;
        EffectCacheProgram program;
        program.bytes.resize(std::size_t(length));
        GLenum format = 0;
        glGetProgramBinary(pass.program, length, nullptr, &format, program.bytes.data());
        program.format = format;
        entry.programs.push_back(std::move(program));
    }
    // With techniques A and B in the effect and entries A, B and C in the file, writing A removes
    // the old A and C, keeps B and adds the new A at the end.
    auto stale = [this, &technique](const EffectCacheEntry& old) {
        if (old.technique == technique.decl.name)
            return true;
        for (const auto& other : m_techniques)
            if (other->decl.name == old.technique)
                return false;
        return true;
    };
    entries.erase(std::remove_if(entries.begin(), entries.end(), stale), entries.end());
    entries.push_back(std::move(entry));
    writeEffectCache(m_cachePath, entries);
}

// Uniform locations, texture units and sampler states of every pass of a built technique.
void Effect::gatherLocations(Technique& technique)
{
    GLint previous = 0;
    // glUniform1i acts on the program in use, so each pass's program is made current below; the
    // caller's program is put back at the end.
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    for (Pass& pass : technique.passes) {
        glUseProgram(pass.program);
        pass.locations.clear();
        pass.units.clear();
        GLint unit = 0;
        for (const auto& parameter : m_parameters) {
            GLint location = glGetUniformLocation(pass.program, parameter->decl.name.c_str());
            pass.locations.push_back(location);
            GLint textureUnit = -1;
            // Units are counted per pass in declaration order, and unused textures take none. If a
            // pass uses the first and third of three textures, they get units 0 and 1. Past
            // kSamplerCount a texture gets no unit and is not bound.
            if (isTextureType(parameter->decl.type) && location >= 0 && unit < GLint(kSamplerCount)) {
                textureUnit = unit++;
                glUniform1i(location, textureUnit);
            }
            pass.units.push_back(textureUnit);
            // One pass that uses the parameter is enough to mark it for the whole technique.
            if (location >= 0)
                parameter->usedBy[technique.index] = true;
        }
        pass.alphaTest = glGetUniformLocation(pass.program, "lan_AlphaTest");
        pass.clipFix = glGetUniformLocation(pass.program, "lan_ClipFix");
        pass.clipPlanes = glGetUniformLocation(pass.program, "lan_ClipPlanes");
        // The program is new, so it holds no clip planes of the device yet.
        pass.clipPlanesUploaded = 0;
        pass.viewportSize = glGetUniformLocation(pass.program, "lan_ViewportSize");
        pass.samplerStates.clear();
        // Sampler states of textures this pass does not read are left out here; the others now
        // carry the unit they act on.
        for (const Pass::SamplerDecl& sampler : pass.samplerDecls)
            if (pass.units[sampler.parameter] >= 0)
                pass.samplerStates.push_back({DWORD(pass.units[sampler.parameter]), sampler.type, sampler.value});
    }
    glUseProgram(GLuint(previous));
}

void Effect::releasePrograms(Technique& technique)
{
    // At process exit the context may already be gone; its programs went with it.
    const bool haveContext = Platform::GLContext::anyCurrent();
    for (Pass& pass : technique.passes) {
        if (pass.program && haveContext)
            glDeleteProgram(pass.program);
        pass.program = 0;
        // Just what was derived from the program is cleared. renderStates and samplerDecls come
        // from loading and serve the next build.
        pass.locations.clear();
        pass.units.clear();
        pass.samplerStates.clear();
    }
}

// [SECTION] Drawing

bool Effect::setTechnique(EffectHandle technique)
{
    Technique* t = techniqueOf(technique);
    // The build comes before the switch, so a technique that fails leaves the current one
    // selected. Choose the technique before begin, which saves the states for the one selected at
    // that time.
    if (!t || !buildTechnique(*t))
        return false;
    m_current = t->index + 1;
    return true;
}

bool Effect::validateTechnique(EffectHandle technique)
{
    Technique* t = techniqueOf(technique);
    // Builds like setTechnique but leaves the current technique alone; handy for compiling ahead
    // of the first draw.
    return t && buildTechnique(*t);
}

bool Effect::isTechniqueBuilt(EffectHandle technique) const
{
    Technique* t = techniqueOf(technique);
    // Asks without building, unlike validateTechnique and isParameterUsed.
    return t && t->state == Technique::State::Built;
}

bool Effect::isTechniqueFromCache(EffectHandle technique) const
{
    Technique* t = techniqueOf(technique);
    return t && t->state == Technique::State::Built && t->fromCache;
}

bool Effect::begin(unsigned* passes)
{
    // Batches of one effect do not nest: a second begin before end is refused.
    if (!m_loaded || m_current == 0 || m_begun)
        return false;
    Technique& technique = *m_techniques[m_current - 1];
    // Has to come before the saving below, since a pass's sampler states are known after the
    // build.
    if (!buildTechnique(technique))
        return false;
    EffectStateTarget& target = getStateTarget();
    m_savedStates.clear();
    // The states of all passes are read now, before any pass changes them. A state that two passes
    // set gets one entry, so end restores the value from before begin.
    for (const Pass& pass : technique.passes)
        for (const auto& state : pass.renderStates) {
            bool saved = false;
            for (const auto& entry : m_savedStates)
                saved = saved || entry.first == state.first;
            if (!saved)
                m_savedStates.emplace_back(state.first, target.getRenderState(state.first));
        }
    m_savedSamplerStates.clear();
    for (const Pass& pass : technique.passes)
        for (const Pass::Sampler& sampler : pass.samplerStates) {
            bool saved = false;
            // A sampler state is told apart by unit and type together: the same filter type on
            // units 0 and 1 makes two entries.
            for (const SavedSamplerState& entry : m_savedSamplerStates)
                saved = saved || (entry.unit == sampler.unit && entry.type == sampler.type);
            if (!saved)
                m_savedSamplerStates.push_back(
                    {sampler.unit, sampler.type, target.getSamplerState(sampler.unit, sampler.type)});
        }
    if (passes)
        *passes = unsigned(technique.passes.size());
    m_begun = true;
    return true;
}

bool Effect::beginPass(unsigned index)
{
    // One pass at a time; endPass has to close the active one first.
    if (!m_begun || m_activePass >= 0)
        return false;
    Technique& technique = *m_techniques[m_current - 1];
    if (index >= technique.passes.size())
        return false;
    Pass& pass = technique.passes[index];
    EffectStateTarget& target = getStateTarget();
    for (const auto& state : pass.renderStates)
        target.setRenderState(state.first, state.second);
    for (const Pass::Sampler& sampler : pass.samplerStates)
        target.setSamplerState(sampler.unit, sampler.type, sampler.value);
    // The program must be current before uploadParameters, because the glUniform calls write to
    // the program in use.
    glUseProgram(pass.program);
    m_activePass = int(index);
    uploadParameters(pass);
    return true;
}

bool Effect::commitChanges()
{
    if (m_activePass < 0)
        return false;
    // For values changed after beginPass: they stay in the parameter tables until this call or the
    // next beginPass sends them. All parameters are sent again, not just the changed ones.
    uploadParameters(m_techniques[m_current - 1]->passes[std::size_t(m_activePass)]);
    return true;
}

bool Effect::endPass()
{
    if (m_activePass < 0)
        return false;
    // States and program stay set. What one pass sets therefore still holds in the next pass
    // unless that pass sets it too, and end undoes it.
    m_activePass = -1;
    return true;
}

bool Effect::end()
{
    if (!m_begun)
        return false;
    // A pass left open is closed here, so the next beginPass is not refused.
    if (m_activePass >= 0)
        endPass();
    EffectStateTarget& target = getStateTarget();
    // Render and sampler states go back to their values from before begin. Textures bound by the
    // passes stay bound.
    for (auto it = m_savedStates.rbegin(); it != m_savedStates.rend(); ++it)
        target.setRenderState(it->first, it->second);
    m_savedStates.clear();
    for (auto it = m_savedSamplerStates.rbegin(); it != m_savedSamplerStates.rend(); ++it)
        target.setSamplerState(it->unit, it->type, it->value);
    m_savedSamplerStates.clear();
    // As Direct3D's effects put the fixed pipeline back: the device's own draws use their
    // built-in shader while no program is in use.
    glUseProgram(0);
    m_begun = false;
    return true;
}

void Effect::uploadParameters(Pass& pass)
{
    EffectStateTarget& target = getStateTarget();
    for (const auto& parameter : m_parameters) {
        // A pass's lists are as long as the parameter list was at its build; past their end there
        // is nothing to look up.
        if (parameter->index >= pass.locations.size())
            break;
        GLint location = pass.locations[parameter->index];
        if (location < 0)
            continue;
        const EffectParamDecl& decl = parameter->decl;
        const std::vector<float>& numbers = parameter->value->numbers;
        // Taken from this effect's declaration, not from the stored numbers, since a pool may have
        // lengthened those for another effect.
        GLsizei count = GLsizei(decl.arraySize ? decl.arraySize : 1);
        switch (decl.type) {
        case EffectParamType::Int:
        case EffectParamType::Bool: {
            // Values are stored as floats whatever the type, so integers and booleans are
            // converted on the way to GL.
            std::vector<GLint> ints(numbers.size());
            for (std::size_t i = 0; i < numbers.size(); ++i)
                ints[i] = GLint(numbers[i]);
            glUniform1iv(location, count, ints.data());
            break;
        }
        case EffectParamType::Float: glUniform1fv(location, count, numbers.data()); break;
        case EffectParamType::Float2: glUniform2fv(location, count, numbers.data()); break;
        case EffectParamType::Float3: glUniform3fv(location, count, numbers.data()); break;
        case EffectParamType::Float4: glUniform4fv(location, count, numbers.data()); break;
        // Direct3D's row-major layout; shaders write v * M as mul(v, M).
        case EffectParamType::Float4x4: glUniformMatrix4fv(location, count, GL_TRUE, numbers.data()); break;
        case EffectParamType::Texture:
        case EffectParamType::Texture3D:
        case EffectParamType::TextureCube:
            if (pass.units[parameter->index] >= 0) {
                // A pool may share the name with a parameter of another texture kind; a texture
                // of the wrong kind is not bound. A value may outlive its texture (an object that
                // set it was deleted); a dead texture is not bound either.
                GLTexture* object = parameter->value->textureObject;
                // The dead pointer is also cleared in the stored value, so effects that share it
                // through a pool no longer see it.
                if (object && !GLTexture::isAlive(object))
                    object = parameter->value->textureObject = nullptr;
                if (object && object->getType() != resourceTypeOf(decl.type))
                    object = nullptr;
                // With no usable object the plain GL name is bound, which may be 0 and then leaves
                // the unit without a texture.
                target.bindTexture(DWORD(pass.units[parameter->index]), object, object ? 0 : parameter->value->texture,
                                   glTargetOf(decl.type));
            }
            break;
        }
    }
    // Comes after the textures were handed over and ahead of the draw, so that a target which
    // collects changes can send them together.
    target.prepareDraw();
    if (pass.alphaTest >= 0) {
        AlphaTestValues alpha = target.getAlphaTest();
        glUniform3f(pass.alphaTest, alpha.enabled ? 1.f : 0.f, float(alpha.func), alpha.ref);
    }
    if (pass.clipFix >= 0) {
        float fix[4];
        target.getClipFix(fix);
        glUniform4fv(pass.clipFix, 1, fix);
    }
    target.uploadClipPlanes(pass.clipPlanes, pass.clipPlanesUploaded);
    if (pass.viewportSize >= 0) {
        GLint viewport[4] = {};
        // Read from GL at each upload, as the viewport may change between passes; elements 2 and 3
        // are width and height. Programs that do not use lan_ViewportSize skip the query.
        glGetIntegerv(GL_VIEWPORT, viewport);
        glUniform2f(pass.viewportSize, float(viewport[2]), float(viewport[3]));
    }
}

// [SECTION] Parameter values

bool Effect::setFloatArray(EffectHandle handle, const float* values, unsigned count)
{
    Parameter* parameter = parameterOf(handle);
    // Null values are accepted with a count of 0, which is what setIntArray passes for an empty
    // list.
    if (!parameter || isTextureType(parameter->decl.type) || (!values && count))
        return false;
    std::vector<float>& numbers = parameter->value->numbers;
    // Numbers beyond the parameter's size are dropped, and a shorter list leaves the rest as it
    // was. For a Float4, six values set four and two values change x and y. GL sees them at the
    // next beginPass or commitChanges.
    unsigned n = std::min<unsigned>(count, unsigned(numbers.size()));
    std::copy(values, values + n, numbers.begin());
    return true;
}

bool Effect::setIntArray(EffectHandle handle, const int* values, unsigned count)
{
    // Null values count as an empty list: nothing is written, and the result then tells just
    // whether the handle is a parameter that takes numbers. Integers are exact up to 16777216, the
    // range a float holds without gaps.
    std::vector<float> floats(values ? count : 0);
    for (unsigned i = 0; i < floats.size(); ++i)
        floats[i] = float(values[i]);
    return setFloatArray(handle, floats.data(), unsigned(floats.size()));
}

bool Effect::setInt(EffectHandle parameter, int value) { return setIntArray(parameter, &value, 1); }
bool Effect::setBool(EffectHandle parameter, bool value) { return setInt(parameter, value ? 1 : 0); }
bool Effect::setFloat(EffectHandle parameter, float value) { return setFloatArray(parameter, &value, 1); }

bool Effect::setVector(EffectHandle parameter, const D3DXVECTOR4& value)
{
    // The surplus is cut by setFloatArray, so a Float3 parameter takes x, y and z and drops w.
    float numbers[4] = {value.x, value.y, value.z, value.w};
    return setFloatArray(parameter, numbers, 4);
}

bool Effect::setMatrix(EffectHandle parameter, const D3DXMATRIX& value)
{
    float numbers[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            numbers[row * 4 + column] = value.m[row][column];
    return setFloatArray(parameter, numbers, 16);
}

bool Effect::setMatrixTranspose(EffectHandle parameter, const D3DXMATRIX& value)
{
    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &value);
    return setMatrix(parameter, transposed);
}

bool Effect::setValue(EffectHandle parameter, const void* data, unsigned bytes)
{
    // The bytes are read as floats whatever the parameter's type: 12 bytes give three numbers, and
    // 10 bytes are refused.
    if (bytes % sizeof(float) != 0 || (!data && bytes))
        return false;
    std::vector<float> numbers(bytes / sizeof(float));
    if (bytes)
        std::memcpy(numbers.data(), data, bytes);
    return setFloatArray(parameter, numbers.data(), unsigned(numbers.size()));
}

bool Effect::setTexture(EffectHandle handle, GLTexture* texture)
{
    Parameter* parameter = parameterOf(handle);
    if (!parameter || !isTextureType(parameter->decl.type))
        return false;
    if (texture && texture->getType() != resourceTypeOf(parameter->decl.type))
        return false; // the sampler would read another GL target and see no texels
    // The pointer is kept without ownership; uploadParameters asks GLTexture::isAlive before it
    // uses it. Object and plain name exclude each other, so setting one clears the other.
    parameter->value->textureObject = texture;
    parameter->value->texture = 0;
    return true;
}

bool Effect::setGLTexture(EffectHandle handle, unsigned glTexture)
{
    Parameter* parameter = parameterOf(handle);
    if (!parameter || !isTextureType(parameter->decl.type))
        return false;
    parameter->value->textureObject = nullptr;
    // A bare name tells nothing about its kind, so the caller must give a texture of the target
    // that glTargetOf returns for this parameter; there is no check as in setTexture.
    parameter->value->texture = glTexture;
    return true;
}

bool Effect::getFloatArray(EffectHandle handle, float* values, unsigned count) const
{
    Parameter* parameter = parameterOf(handle);
    if (!parameter || !values)
        return false;
    const std::vector<float>& numbers = parameter->value->numbers;
    for (unsigned i = 0; i < count; ++i)
        values[i] = i < numbers.size() ? numbers[i] : 0.f;
    return true;
}

namespace {
// Numbers in one element of a parameter that takes vectors; 0 for other types.
unsigned vectorColumns(EffectParamType type)
{
    // Matrices, integers, booleans and textures give 0, which the vector array calls refuse;
    // elementsHeld divides by this number and so must not be given 0.
    switch (type) {
    case EffectParamType::Float:
    case EffectParamType::Float2:
    case EffectParamType::Float3:
    case EffectParamType::Float4: return effectParamComponents(type);
    default: return 0;
    }
}
} // namespace

// Elements of the parameter that hold numbers (a pool's value may be longer than declared).
unsigned Effect::elementsHeld(const Parameter& parameter, unsigned columns)
{
    const unsigned declared = parameter.decl.arraySize ? parameter.decl.arraySize : 1;
    // A float3 array of 4 holds 12 numbers, so 12 / 3 = 4 elements. If a pool has lengthened the
    // value to 24 numbers, the declared 4 still limits it.
    return std::min(declared, unsigned(parameter.value->numbers.size()) / columns);
}

bool Effect::setVectorArray(EffectHandle handle, const D3DXVECTOR4* vectors, unsigned count)
{
    Parameter* parameter = parameterOf(handle);
    const unsigned columns = parameter ? vectorColumns(parameter->decl.type) : 0;
    if (columns == 0 || (!vectors && count))
        return false;
    std::vector<float>& numbers = parameter->value->numbers;
    const unsigned elements = elementsHeld(*parameter, columns);
    // Vectors past the last element are ignored, and elements past `count` keep their values.
    for (unsigned i = 0; i < count && i < elements; ++i) {
        const float components[4] = {vectors[i].x, vectors[i].y, vectors[i].z, vectors[i].w};
        // Elements are packed without gaps, as glUniform3fv and its relatives read them: in a
        // Float3 array, vector 2 goes to numbers 6 to 8 and its w is dropped.
        std::copy(components, components + columns, numbers.begin() + std::ptrdiff_t(i * columns));
    }
    return true;
}

bool Effect::getVectorArray(EffectHandle handle, D3DXVECTOR4* vectors, unsigned count) const
{
    Parameter* parameter = parameterOf(handle);
    const unsigned columns = parameter ? vectorColumns(parameter->decl.type) : 0;
    if (columns == 0 || (!vectors && count))
        return false;
    const std::vector<float>& numbers = parameter->value->numbers;
    const unsigned elements = elementsHeld(*parameter, columns);
    for (unsigned i = 0; i < count; ++i) {
        // Zeros stand for what the parameter lacks: z and w of a Float2, and whole vectors past
        // its last element. All `count` outputs are therefore written.
        float components[4] = {0.f, 0.f, 0.f, 0.f};
        for (unsigned c = 0; i < elements && c < columns; ++c)
            components[c] = numbers[i * columns + c];
        vectors[i] = D3DXVECTOR4(components[0], components[1], components[2], components[3]);
    }
    return true;
}

} // namespace Lanthorn
