/*
 * Builds named pools, bundles and effects from an XML effect list and keeps them by reference
 * count for lookup by name. EffectManager::load makes the top-level objects; a bundle loads an
 * effect for each new permutation and registers it with the manager, so both hold a reference.
 * While such an effect loads, its loading signal calls back into the bundle, which supplies the
 * macros. The console commands reload effects from the same list.
 */
#include "engine/graphics/EffectManager.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/EffectCache.h"

namespace Lanthorn {

// [SECTION] EffectBundle

EffectBundle::~EffectBundle()
{
    // Gives back the one reference each map entry holds, whether the effect was created here or
    // shared from another bundle.
    for (auto& entry : m_permutations)
        if (entry.second.effect)
            entry.second.effect->release();
}

const EffectPermutation* EffectBundle::getPermutation(const std::wstring& name) const
{
    auto found = m_permutations.find(name);
    return found == m_permutations.end() ? nullptr : &found->second;
}

bool EffectBundle::selectPermutation(const std::wstring& name)
{
    const EffectPermutation* permutation = getPermutation(name);
    if (!permutation)
        return false;
    // m_current takes no reference of its own; the map entry keeps the effect alive for as long as
    // the bundle exists.
    m_current = permutation->effect;
    return true;
}

void EffectBundle::onEffectLoading(Effect* effect)
{
    // On a reload the effect is already in the map and needs its stored macros, because
    // m_currentMacros then belongs to the last PERMUTATION read. During the first load it is not
    // in the map yet, so the search fails and m_currentMacros, filled by load just before, is
    // used.
    for (const auto& entry : m_permutations)
        if (entry.second.effect == effect) {
            effect->addMacros(entry.second.macros);
            return;
        }
    effect->addMacros(m_currentMacros);
}

bool EffectBundle::load(const XMLNode& element)
{
    std::vector<XMLNode*> effects;
    for (XMLNode* child : element.children())
        if (child && child->getName() == L"EFFECT")
            effects.push_back(child);
    if (XMLAttribute* name = element.getAttribute(L"NAME"))
        setName(name->getValue());
    // Without an EFFECT child no PERMUTATION is read, so a new bundle then reports failure.
    if (effects.empty())
        return !m_permutations.empty();

    EffectManager* manager = EffectManager::getInstance();
    for (XMLNode* child : element.children()) {
        if (!child || child->getName() != L"PERMUTATION")
            continue;
        m_currentMacros.macros.clear();
        std::wstring permutationName;
        if (XMLAttribute* existing = child->getAttribute(L"EXISTING_EFFECT")) {
            std::vector<std::wstring> pieces;
            std::wstring piece;
            // The appended blank flushes the last word: "A  B" gives the pieces "A" (bundle) and
            // "B" (permutation), and the doubled blank adds no empty piece.
            for (wchar_t c : existing->getValue() + L" ") {
                if (c != L' ') {
                    piece += c;
                } else if (!piece.empty()) {
                    pieces.push_back(piece);
                    piece.clear();
                }
            }
            if (pieces.size() >= 2)
                permutationName = pieces[1];
            // The manager finds only bundles it has already listed, so the other bundle must have
            // been loaded earlier. When there is nothing to share, control falls through to the
            // NAME path below, which may load a separate effect.
            EffectBundle* other = pieces.empty() ? nullptr : manager->getEffectBundle(pieces[0]);
            const EffectPermutation* shared = other ? other->getPermutation(permutationName) : nullptr;
            if (shared && shared->effect && !m_permutations.count(permutationName)) {
                // Both bundles release the effect in their destructors, so this one needs its own
                // reference. The macro list stored with it is empty; on a reload the bundle that
                // created the effect supplies the macros.
                shared->effect->addRef();
                m_permutations[permutationName] = EffectPermutation{m_currentMacros, shared->effect};
                continue;
            }
        }
        XMLAttribute* name = child->getAttribute(L"NAME");
        if (!name)
            continue;
        permutationName = name->getValue();
        if (m_permutations.count(permutationName))
            continue; // one permutation per name
        // Must come before effect->load, during which onEffectLoading hands these macros to the
        // effect.
        if (XMLNode* macros = child->getChild(L"MACROS"))
            m_currentMacros.read(*macros);
        // The first EFFECT is the default source. USE_EFFECT picks one by its NAME, and an unknown
        // name drops the permutation instead of falling back to the default.
        XMLNode* effectElement = effects.front();
        if (XMLAttribute* use = child->getAttribute(L"USE_EFFECT")) {
            effectElement = nullptr;
            for (XMLNode* candidate : effects) {
                XMLAttribute* candidateName = candidate->getAttribute(L"NAME");
                if (candidateName && candidateName->getValue() == use->getValue()) {
                    effectElement = candidate;
                    break;
                }
            }
            if (!effectElement)
                continue;
        }
        Effect* effect = new Effect(false);
        effect->loading.connect(this, &EffectBundle::onEffectLoading);
        effect->setName(permutationName);
        if (!effect->load(*effectElement)) {
            effect->release();
            continue;
        }
        // The map takes over the reference from new, and addEffect takes a second one for the
        // manager, so either side can release first.
        m_permutations[permutationName] = EffectPermutation{m_currentMacros, effect};
        manager->addEffect(effect);
    }
    return !m_permutations.empty();
}

// [SECTION] EffectManager

EffectManager* EffectManager::getInstance()
{
    static EffectManager manager;
    return &manager;
}

EffectManager::EffectManager()
{
    addCommand(new ConsoleCommand(L"FX_reloadAllEffects", 0, L"FX_reloadAllEffects; lädt alle Effekte neu"));
    addCommand(new ConsoleCommand(L"FX_reloadEffect", 1, L"FX_reloadEffect eff; lädt Effekt neu"));
    addCommand(new ConsoleCommand(L"FX_enableShaderDebugging", 2,
                                  L"FX_enableShaderDebugging eff 0/1; kompiliert den Effekt neu mit Shaderdebugging an/aus"));
}

EffectManager::~EffectManager() { clear(); }

void EffectManager::clear()
{
    // Effects, then pools, then bundles (bundles hold their own references to effects).
    std::vector<Effect*> effects;
    // Swapping empties the member list before anything is released, so a lookup made meanwhile
    // finds nothing and a second clear, such as the destructor's, has nothing left to release.
    effects.swap(m_effects);
    for (Effect* effect : effects)
        effect->release();
    std::vector<EffectPool*> pools;
    pools.swap(m_pools);
    for (EffectPool* pool : pools)
        pool->release();
    std::vector<EffectBundle*> bundles;
    bundles.swap(m_bundles);
    for (EffectBundle* bundle : bundles)
        bundle->release();
}

void EffectManager::addEffect(Effect* effect)
{
    if (!effect)
        return;
    // Names are not compared here: if two bundles each create a permutation of the same name, both
    // effects are listed and getEffect returns the earlier one.
    effect->addRef();
    m_effects.push_back(effect);
}

void EffectManager::load(XMLNode& root)
{
    // Pools are listed before any bundle or effect loads, so getEffectPool can already find them
    // at that time. Elements without a NAME skip the duplicate check in all three passes.
    for (XMLNode* child : root.children()) {
        if (!child || child->getName() != L"EFFECT_POOL")
            continue;
        XMLAttribute* name = child->getAttribute(L"NAME");
        if (name && getEffectPool(name->getValue()))
            continue;
        EffectPool* pool = new EffectPool();
        if (name)
            pool->setName(name->getValue());
        m_pools.push_back(pool);
    }
    for (XMLNode* child : root.children()) {
        if (!child || child->getName() != L"EFFECT_BUNDLE")
            continue;
        XMLAttribute* name = child->getAttribute(L"NAME");
        if (name && getEffectBundle(name->getValue()))
            continue;
        EffectBundle* bundle = new EffectBundle();
        if (bundle->load(*child))
            m_bundles.push_back(bundle);
        else
            bundle->release();
    }
    // Permutation effects joined m_effects during the bundle pass, so a standalone EFFECT with the
    // same NAME as one of them is skipped.
    for (XMLNode* child : root.children()) {
        if (!child || child->getName() != L"EFFECT")
            continue;
        XMLAttribute* name = child->getAttribute(L"NAME");
        if (name && getEffect(name->getValue()))
            continue;
        Effect* effect = new Effect(false);
        if (effect->load(*child))
            m_effects.push_back(effect);
        else
            effect->release();
    }
}

bool EffectManager::loadFile(const std::wstring& fileName)
{
    XMLNode root;
    if (!readXML(root, fileName, 0))
        return false;
    load(root);
    return true;
}

Effect* EffectManager::getEffect(const std::wstring& name) const { return findByName(m_effects, name); }
EffectBundle* EffectManager::getEffectBundle(const std::wstring& name) const { return findByName(m_bundles, name); }
EffectPool* EffectManager::getEffectPool(const std::wstring& name) const { return findByName(m_pools, name); }

unsigned EffectManager::reloadAllEffects()
{
    for (std::size_t i = 0; i < m_effects.size(); ++i)
        m_effects[i]->reload();
    return unsigned(m_effects.size());
}

void EffectManager::deleteCacheFiles()
{
    for (Effect* effect : m_effects)
        if (!effect->getCachePath().empty())
            deleteEffectCacheFile(effect->getCachePath());
}

void EffectManager::handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed)
{
    if (command.is(L"FX_reloadAllEffects")) {
        if (typed.getArgumentCount() >= 2 && typed.getBool(1))
            deleteCacheFiles();
        reloadAllEffects();
        typed.answer = L"alle Effekte neu geladen";
        return;
    }
    if (command.is(L"FX_reloadEffect")) {
        Effect* effect = getEffect(typed.getArgumentOriginalCase(0));
        if (!effect) {
            typed.answer = L"Effekt nicht gefunden!";
            return;
        }
        // The optional second argument removes the cache file, which has to happen before the
        // reload to influence it.
        if (typed.getArgumentCount() >= 2 && typed.getBool(1))
            deleteEffectCacheFile(effect->getCachePath());
        effect->reload();
        typed.answer = L"Effekt neu geladen!";
        return;
    }
    if (command.is(L"FX_enableShaderDebugging")) {
        Effect* effect = getEffect(typed.getArgumentOriginalCase(0));
        if (!effect) {
            typed.answer = L"Effekt nicht gefunden!";
            return;
        }
        bool on = typed.getBool(1);
        // The flag is set before the reload so that the new compile sees it; an effect already in
        // the requested mode is not reloaded.
        if (on != effect->getShaderDebugging()) {
            effect->setShaderDebugging(on);
            effect->reload();
        }
        typed.answer = L"Effekt neu kompiliert!";
    }
}

void EffectManager::completeArguments(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals)
{
    if (!typed.is(L"FX_reloadEffect") && !typed.is(L"FX_enableShaderDebugging"))
        return;
    std::wstring prefix = typed.getArgumentOriginalCase(0);
    // The comparison respects case. An empty prefix proposes every listed effect, and a name
    // shorter than the prefix does not match.
    for (Effect* effect : m_effects)
        if (effect->getName().compare(0, prefix.size(), prefix) == 0)
            proposals.push_back(effect->getName());
}

} // namespace Lanthorn
