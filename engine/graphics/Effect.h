#pragma once
// One shader effect: GL programs built from an effect source (engine/graphics/EffectFile.h),
// with its techniques, passes, typed parameters and the states each pass sets.
//
// The effect list (engine/graphics/EffectManager.h) creates effects from its "EFFECT"
// elements; the batched sprite, render passes and post effects choose a technique, set
// parameters by name, semantic or handle and draw between `begin`/`beginPass` and
// `endPass`/`end`, as they would with a D3DX effect (`getD3DXEffect` gives the effect
// itself); post effects also walk the top-level parameters by index, read their annotations
// and check a value's length against `getParameterDesc` before they set it. Render and
// sampler states of a pass go to the current `EffectStateTarget`: by default the device
// (`D3DInterface::getDevice`, its shadow table applied before each draw), or, while no device
// exists, a small target that sets GL directly; `end` puts back the render states the passes
// changed.
//
// Loading parses the whole source and resolves the passes' states, which needs no GL; a
// technique's GL programs are built the first time it is set, validated or begun, so that
// techniques nobody draws with cost nothing (the loading sequence validates those the first
// screens draw with). A broken source is reported in a "Fehler!" box (a log line when no
// display shows it) and leaves the effect not loaded; a technique whose programs do not build
// is reported the same way when first used and is refused from then on, while the effect's
// other techniques keep working.
//
// [SECTION] Macros
// [SECTION] State target
// [SECTION] EffectPool
// [SECTION] Effect

#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"
#include "engine/devices/RenderStates.h"
#include "engine/graphics/EffectFile.h"
#include "platform/D3DXMath.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class XMLNode;
class File;
class GLTexture;
struct EffectCacheEntry;

// [SECTION] Macros

// One preprocessor macro: a name and a definition, both 8-bit (Windows-1252).
struct EffectMacro {
    std::string name;
    std::string definition;
};

// An ordered list of macros, as the effect list gives them to an effect or a permutation.
class EffectMacroList {
public:
    // Builds the list from the "MACRO" children ("NAME", "DEFINITION") of a "MACROS" element;
    // a child missing either is skipped; values are cut to 1023 characters.
    void read(XMLNode& macros);
    // The macros as one text: `macroSeparator` between macros, `nameSeparator` between name
    // and definition ("A_1_B_x" for "_", "_").
    std::wstring toString(const std::wstring& macroSeparator, const std::wstring& nameSeparator) const;
    // The macros in the parser's form.
    std::vector<EffectDefine> toDefines() const;

    std::vector<EffectMacro> macros;
};

// [SECTION] State target

// Where effects put the render and sampler states of their passes and from where shaders
// get the alpha test and the clip-space fix. The default routes to the device while one
// exists, else sets GL directly; `Effect::setStateTarget` puts another in its place.
class EffectStateTarget {
public:
    virtual ~EffectStateTarget() = default;
    virtual void setRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual DWORD getRenderState(D3DRENDERSTATETYPE state) = 0;
    virtual void setSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    virtual DWORD getSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type) = 0;
    // Binds a texture to a stage with that stage's sampler states: the texture object when
    // given, else the plain GL texture name (0 for none) on `glTarget`, the GL target the
    // parameter's sampler reads (GL_TEXTURE_2D, GL_TEXTURE_3D or GL_TEXTURE_CUBE_MAP).
    virtual void bindTexture(DWORD stage, GLTexture* texture, unsigned glTexture, unsigned glTarget) = 0;
    // Called right before the effect uploads its uniforms for a draw; the target may give GL
    // its pending states here.
    virtual void prepareDraw() {}
    // The alpha test (uniform lan_AlphaTest).
    virtual AlphaTestValues getAlphaTest() = 0;
    // The clip-space fix (uniform lan_ClipFix: y flip, z scale, z offset, unused).
    virtual void getClipFix(float out[4]) = 0;
    // Gives the user clip planes to the uniform lan_ClipPlanes of the program in use when they
    // are in force and newer than `uploaded` (see D3DDevice::uploadClipPlanes). Without a
    // device there are none.
    virtual void uploadClipPlanes(int location, unsigned long long& uploaded) { (void)location, (void)uploaded; }
};

// [SECTION] EffectPool

// A named store of the parameters effects declare "shared": every effect created with the
// same pool reads and writes one value of such a parameter.
class EffectPool : public NamedObject {
public:
    struct Value {
        std::vector<float> numbers;
        GLTexture* textureObject = nullptr; // set with Effect::setTexture
        unsigned texture = 0;               // set with Effect::setGLTexture
    };
    EffectPool() = default;
    // The pool's value of a shared parameter; created with the defaults on first request.
    std::shared_ptr<Value> getShared(const EffectParamDecl& decl);

private:
    std::map<std::string, std::shared_ptr<Value>> m_values;
};

// [SECTION] Effect

// A handle to a parameter or technique of an effect; 0 is no handle.
using EffectHandle = unsigned;

// What a parameter holds, counted as a Direct3D effect describes it, so that code writing raw
// values can check their length first.
struct EffectParameterDesc {
    std::wstring name;    // the name `getParameter` finds it by (its user name after a rename)
    std::string semantic; // empty when none
    EffectParamType type = EffectParamType::Float;
    unsigned rows = 0;     // 1 for scalars and vectors, 4 for float4x4, 0 for textures
    unsigned columns = 0;  // numbers in a row: 1 to 4; 0 for textures
    unsigned elements = 1; // the array size; 1 for a parameter that is no array
    unsigned bytes = 0;    // elements x rows x columns x 4 (float4 16, float4x4 64); a texture 4 (one reference)
    unsigned annotations = 0;
    bool shared = false; // its value lives in the effect pool
};

// See the file comment.
class Effect : public NamedObject {
public:
    // Emitted after a successful `reload`.
    signal1<Effect*> reloaded;
    // Emitted during `load`, just before compiling; bundles add their macros here.
    signal1<Effect*> loading;

    explicit Effect(bool shaderDebugging = false);
    ~Effect() override;

    // -- Loading --

    // Reads an "EFFECT" element ("NAME", "PRE_COMPILE", "EFFECT_POOL", "MACROS", "FILE",
    // "HANDLE_USERNAME", "TECHNIQUE_USERNAME") and builds the programs; true when loaded.
    bool load(const XMLNode& element);
    // Loads again from the kept definition; emits `reloaded` on success. False (and nothing
    // done) for an effect that is not loaded.
    bool reload();
    // Releases the programs, clears the loaded state and both tables.
    void unload();
    // Builds the effect from source text directly (the compile step of `load`, for callers
    // and tests without an effect list). `fileName` is the engine path the text came from; it
    // names errors and the cache file, and includes resolve beside it.
    bool loadFromSource(const std::string& text, const std::wstring& fileName, EffectPool* pool = nullptr);

    // -- Tables --

    // The handle of the parameter with that name (after renaming, its user name); 0 if none.
    EffectHandle getParameter(const std::wstring& name) const;
    // The handle of the first parameter with that semantic (case-insensitive); 0 if none.
    EffectHandle getParameterBySemantic(const std::string& semantic) const;
    // The handle of the index-th technique; 0 past the end.
    EffectHandle getTechnique(unsigned index) const;
    // The handle of the technique with that name (after renaming, its user name); 0 if none.
    EffectHandle getTechniqueByName(const std::wstring& name) const;
    unsigned getTechniqueCount() const { return unsigned(m_techniques.size()); }
    // Renames a parameter or technique entry; false when no entry has `name`.
    bool setParameterUserName(const std::wstring& name, const std::wstring& userName);
    bool setTechniqueUserName(const std::wstring& name, const std::wstring& userName);
    // Whether the technique's programs use the parameter; builds the technique first when it
    // was not built yet (false when it does not build).
    bool isParameterUsed(EffectHandle parameter, EffectHandle technique);
    // An annotation of a parameter or technique by name; null when none.
    const EffectAnnotation* getAnnotation(EffectHandle object, const std::string& name) const;
    // An annotation of a technique's pass by name; null when none.
    const EffectAnnotation* getPassAnnotation(EffectHandle technique, unsigned pass, const std::string& name) const;
    // How many annotations a parameter or technique has (0 for no such handle), and the
    // index-th of them in the order the source writes them (null past the end).
    unsigned getAnnotationCount(EffectHandle object) const;
    const EffectAnnotation* getAnnotationByIndex(EffectHandle object, unsigned index) const;

    // The top-level parameters in declaration order: their count, and the handle of the
    // index-th (0 past the end), so callers can walk them all (D3DX GetParameter(NULL, i)).
    unsigned getParameterCount() const { return unsigned(m_parameters.size()); }
    EffectHandle getParameterByIndex(unsigned index) const;
    // Describes a parameter (type, rows, columns, elements, bytes); false, `desc` unchanged,
    // for no such handle.
    bool getParameterDesc(EffectHandle parameter, EffectParameterDesc& desc) const;

    // This effect while loaded, else null (the callers' "D3DX effect").
    Effect* getD3DXEffect() { return m_loaded ? this : nullptr; }

    // -- Drawing --

    // Chooses the technique to draw with, building its programs on first use; false (the
    // current technique unchanged) for an unknown handle or name or a technique that does
    // not build.
    bool setTechnique(EffectHandle technique);
    bool setTechnique(const std::wstring& name) { return setTechnique(getTechniqueByName(name)); }
    EffectHandle getCurrentTechnique() const { return m_current ? EffectHandle(TECHNIQUE_BASE + m_current - 1) : 0; }
    // Builds the technique's programs unless built already; true when it can draw. The
    // loading sequence calls it for the techniques its first screens draw with.
    bool validateTechnique(EffectHandle technique);
    // Whether the technique's programs are built (false before first use and after a failure).
    bool isTechniqueBuilt(EffectHandle technique) const;
    // Whether the technique's programs were read from the compiled-effect cache.
    bool isTechniqueFromCache(EffectHandle technique) const;
    // Starts drawing with the current technique (building it on first use); `passes`
    // receives its pass count. The states the passes set are saved and put back by `end`.
    bool begin(unsigned* passes);
    // Makes a pass's program current with its states, textures and parameter values.
    bool beginPass(unsigned pass);
    // Uploads parameter values changed since `beginPass`.
    bool commitChanges();
    bool endPass();
    bool end();

    // -- Parameters (by handle, or by name and then by semantic) --

    bool setInt(EffectHandle parameter, int value);
    bool setBool(EffectHandle parameter, bool value);
    bool setFloat(EffectHandle parameter, float value);
    bool setVector(EffectHandle parameter, const D3DXVECTOR4& value);
    bool setMatrix(EffectHandle parameter, const D3DXMATRIX& value);
    // Sets the transpose of the matrix (D3DX SetMatrixTranspose).
    bool setMatrixTranspose(EffectHandle parameter, const D3DXMATRIX& value);
    // Sets `count` floats from the start of the parameter (arrays, vectors, matrices).
    bool setFloatArray(EffectHandle parameter, const float* values, unsigned count);
    bool setIntArray(EffectHandle parameter, const int* values, unsigned count);
    // Sets `bytes` bytes of float data (D3DX SetValue); a size that is no float multiple fails.
    bool setValue(EffectHandle parameter, const void* data, unsigned bytes);
    // Sets a texture object (null for none) on a texture parameter; it is bound through the
    // device's SetTexture. False when the texture's kind does not fit the parameter's type
    // (a 2D texture for "texture", a volume for "texture3D", a cube for "textureCUBE").
    bool setTexture(EffectHandle parameter, GLTexture* texture);
    // Sets a plain GL texture name (0 for none) on a texture parameter, bound directly to the
    // GL target of the parameter's type.
    bool setGLTexture(EffectHandle parameter, unsigned glTexture);
    // Reads back a parameter's numbers (into `count` floats); false for an unknown handle.
    bool getFloatArray(EffectHandle parameter, float* values, unsigned count) const;
    // Sets or reads `count` elements of a float, float2, float3 or float4 parameter (array) as
    // 4-float vectors (D3DX SetVectorArray / GetVectorArray): each element takes the vector's
    // first components and reads back with the missing ones 0. Never past the parameter's
    // elements: setting writes the first ones, reading gives zeros beyond them. False for an
    // unknown handle or a parameter of another type.
    bool setVectorArray(EffectHandle parameter, const D3DXVECTOR4* vectors, unsigned count);
    bool getVectorArray(EffectHandle parameter, D3DXVECTOR4* vectors, unsigned count) const;

    // Finds a parameter by name, else by semantic; 0 when none.
    EffectHandle findParameter(const std::string& nameOrSemantic) const;
    bool setInt(const std::string& nameOrSemantic, int value) { return setInt(findParameter(nameOrSemantic), value); }
    bool setFloat(const std::string& nameOrSemantic, float value) { return setFloat(findParameter(nameOrSemantic), value); }
    bool setVector(const std::string& nameOrSemantic, const D3DXVECTOR4& value) { return setVector(findParameter(nameOrSemantic), value); }
    bool setMatrix(const std::string& nameOrSemantic, const D3DXMATRIX& value) { return setMatrix(findParameter(nameOrSemantic), value); }
    bool setMatrixTranspose(const std::string& nameOrSemantic, const D3DXMATRIX& value)
    {
        return setMatrixTranspose(findParameter(nameOrSemantic), value);
    }
    bool setFloatArray(const std::string& nameOrSemantic, const float* values, unsigned count)
    {
        return setFloatArray(findParameter(nameOrSemantic), values, count);
    }
    bool setTexture(const std::string& nameOrSemantic, GLTexture* texture) { return setTexture(findParameter(nameOrSemantic), texture); }
    bool setGLTexture(const std::string& nameOrSemantic, unsigned glTexture)
    {
        return setGLTexture(findParameter(nameOrSemantic), glTexture);
    }

    // -- Device, flags, macros --

    // Called around a device reset; GL programs survive it, so these only count.
    void onLostDevice();
    void onResetDevice();
    unsigned getLostCount() const { return m_lostCount; }

    // Appends macros; for every name only its last occurrence remains.
    void addMacros(const EffectMacroList& list);
    const EffectMacroList& getMacros() const { return m_macros; }

    bool isLoaded() const { return m_loaded; }
    bool getShaderDebugging() const { return m_shaderDebugging; }
    void setShaderDebugging(bool on) { m_shaderDebugging = on; }
    bool getPreCompile() const { return m_preCompile; }
    void setPreCompile(bool on) { m_preCompile = on; }
    // The cache file of the last load (engine path).
    const std::wstring& getCachePath() const { return m_cachePath; }
    // Computes, stores and returns the cache path for a source file name:
    // <user data>\FXCache\<effect>_<source stem>[_(<macros>)].fxo; empty (no cache) when
    // there is no user data folder.
    const std::wstring& makeCachePath(const std::wstring& sourceFileName);
    // The parsed source of the last load.
    const EffectFileData& getSourceData() const { return m_data; }

    // The state target of all effects; null puts back the built-in direct-to-GL one.
    static void setStateTarget(EffectStateTarget* target);
    static EffectStateTarget& getStateTarget();

    // Handles of techniques start here (parameters are 1 .. count).
    static constexpr EffectHandle TECHNIQUE_BASE = 0x10000;

private:
    struct Parameter;
    struct Pass;
    struct Technique;

    Parameter* parameterOf(EffectHandle handle) const;
    Technique* techniqueOf(EffectHandle handle) const;
    const std::vector<EffectAnnotation>* annotationsOf(EffectHandle object) const;
    static unsigned elementsHeld(const Parameter& parameter, unsigned columns);
    bool compile(const std::string& text, const std::wstring& fileName, EffectPool* pool);
    bool resolveStates(std::string& errorText);
    bool buildTechnique(Technique& technique);
    bool buildPrograms(Technique& technique, std::string& failedStep, std::string& errorText);
    bool compilePrograms(Technique& technique, const std::vector<std::string>& sources, bool retrievable,
                         std::string& errorText);
    bool readCachedPrograms(Technique& technique, const std::vector<EffectCacheEntry>& entries, const std::string& key);
    void writeCachedPrograms(Technique& technique, std::vector<EffectCacheEntry>& entries, const std::string& key);
    void gatherLocations(Technique& technique);
    void releasePrograms(Technique& technique);
    bool cacheUsable() const;
    void reportFailure(const std::wstring& fileName, const std::string& step, const std::string& errorText);
    std::string stageSource(const EffectPassDecl& pass, bool fragment) const;
    void uploadParameters(Pass& pass);
    void connectDevice();

    bool m_loaded = false;
    bool m_preCompile = true;
    bool m_shaderDebugging = false;
    EffectMacroList m_macros;
    std::wstring m_cachePath;
    std::wstring m_sourceFileName; // the engine path of the last load, for reports
    std::unique_ptr<XMLNode> m_definition;
    EffectFileData m_data;

    std::vector<std::unique_ptr<Parameter>> m_parameters;      // effect order
    std::map<std::wstring, Parameter*> m_parametersByName;
    std::vector<std::unique_ptr<Technique>> m_techniques;      // effect order
    std::map<std::wstring, Technique*> m_techniquesByName;

    unsigned m_current = 0; // 1-based index of the current technique
    bool m_begun = false;
    int m_activePass = -1;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> m_savedStates;
    // The sampler states the passes set, as they were at `begin`: unit, state, value.
    struct SavedSamplerState {
        DWORD unit;
        D3DSAMPLERSTATETYPE type;
        DWORD value;
    };
    std::vector<SavedSamplerState> m_savedSamplerStates;
    unsigned m_lostCount = 0;
    bool m_deviceConnected = false;
};

} // namespace Lanthorn
