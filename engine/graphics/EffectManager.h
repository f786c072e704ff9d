#pragma once
// The effect list: every effect, effect bundle and effect pool the program creates from
// "data\FX\effecte.fxf", found by name.
//
// The device interface hands out the process-wide `EffectManager`; the game's loading sequence
// reads the list with the property-file reader and passes the root to `load`, then gives the
// batched sprite the effect "Sprite". Render passes and world objects later look effects and
// bundles up by name; a bundle compiles one source several times with different macro sets
// (permutations). The manager also offers the console commands "FX_reloadAllEffects",
// "FX_reloadEffect" and "FX_enableShaderDebugging".
//
// [SECTION] EffectPermutation and EffectBundle
// [SECTION] EffectManager

#include "engine/core/ConsoleCommand.h"
#include "engine/core/NamedObject.h"
#include "engine/graphics/Effect.h"

#include <map>
#include <string>
#include <vector>

namespace Lanthorn {

class XMLNode;

// [SECTION] EffectPermutation and EffectBundle

// One permutation of a bundle: its macros and its effect (one reference held).
struct EffectPermutation {
    EffectMacroList macros;
    Effect* effect = nullptr;
};

// A named set of permutations of one effect source; world objects select one before drawing.
class EffectBundle : public NamedObject {
public:
    EffectBundle() = default;
    // Releases the effects of its permutations.
    ~EffectBundle() override;

    // Reads an "EFFECT_BUNDLE" element; true when at least one permutation was created.
    bool load(const XMLNode& element);
    // Makes that permutation's effect the current one; false (current unchanged) when none.
    bool selectPermutation(const std::wstring& name);
    // The current effect; null before the first successful selection.
    Effect* getEffect() const { return m_current; }
    // The permutation of that name, null when none.
    const EffectPermutation* getPermutation(const std::wstring& name) const;
    // Adds the right macros to an effect that is about to compile (connected to `loading`).
    void onEffectLoading(Effect* effect);

private:
    std::map<std::wstring, EffectPermutation> m_permutations;
    Effect* m_current = nullptr;
    EffectMacroList m_currentMacros;
};

// [SECTION] EffectManager

// See the file comment.
class EffectManager : public ConsoleCommandReceiver {
public:
    // The process's manager, built on first use and kept until the process ends.
    static EffectManager* getInstance();
    // Releases effects, then pools, then bundles.
    ~EffectManager() override;

    // Reads an effect list: pools, then bundles, then effects; the first definition of a
    // name wins, and definitions that fail to load are left out.
    void load(XMLNode& root);
    // Reads the list file through the property-file reader; false when it cannot be read.
    bool loadFile(const std::wstring& fileName = L"data\\FX\\effecte.fxf");

    // The first effect, bundle or pool with exactly that name; null when none.
    Effect* getEffect(const std::wstring& name) const;
    EffectBundle* getEffectBundle(const std::wstring& name) const;
    EffectPool* getEffectPool(const std::wstring& name) const;
    // Every listed effect in list order (bundles' permutation effects included).
    const std::vector<Effect*>& getEffects() const { return m_effects; }

    // Reloads every loaded effect in list order; returns the number of effects.
    unsigned reloadAllEffects();
    // Deletes the cache file of every listed effect (failures ignored).
    void deleteCacheFiles();
    // Releases everything the list created (for tests and shutdown).
    void clear();
    // Appends an effect with one reference held by the manager (used by bundles).
    void addEffect(Effect* effect);

    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;
    void completeArguments(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals) override;

private:
    EffectManager();

    std::vector<Effect*> m_effects;
    std::vector<EffectBundle*> m_bundles;
    std::vector<EffectPool*> m_pools;
};

} // namespace Lanthorn
