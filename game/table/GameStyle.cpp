// Scoring rules and the running combo of the card table (see GameStyle.h).
//
// [SECTION] Construction and loading
// [SECTION] Multiplier and combo

#include "game/table/GameStyle.h"

#include "engine/core/XMLNode.h"
#include "game/table/Style.h"

using namespace Lanthorn;

namespace Solitaire {

namespace {

// The keys of the "SOUNDS" element and their default sound names, in GameSound order.
struct SoundKey {
    const wchar_t* key;
    const wchar_t* defaultName;
};

// Rows are matched to GameSound by position alone, so a new event needs its row at the same place
// as its enumerator. The array bound does not catch a missing row: the tail would hold null
// pointers, which setDefaultSounds would assign to strings. Key and default can differ, as in
// UNLOCKED with UNLOCK.
const SoundKey SOUND_KEYS[GAME_SOUND_COUNT] = {
    {L"ERROR_MOVE", L"ERROR_MOVE"},
    {L"MOVE_START", L"MOVE_START"},
    {L"MOVE", L"MOVE"},
    {L"WIN", L"WIN"},
    {L"END", L"END"},
    {L"UNDO", L"UNDO"},
    {L"TIPP", L"TIPP"},
    {L"MIX", L"MIX"},
    {L"TO_ZIEL", L"TO_ZIEL"},
    {L"LOSE", L"LOSE"},
    {L"BRONZE", L"BRONZE"},
    {L"SILBER", L"SILBER"},
    {L"GOLD", L"GOLD"},
    {L"PERFEKT", L"PERFEKT"},
    {L"COMBO_START", L"COMBO_START"},
    {L"COMBO_END", L"COMBO_END"},
    {L"COMBO", L"COMBO"},
    {L"BONI_SHUFFLE", L"BONI_SHUFFLE"},
    {L"BONI_MAKE_VISIBLE", L"BONI_MAKE_VISIBLE"},
    {L"BONI_REMOVE", L"BONI_REMOVE"},
    {L"EXTRACARD", L"EXTRACARD"},
    {L"UNLOCKED", L"UNLOCK"},
    {L"UNLOCKED1", L"UNLOCK1"},
    {L"UNLOCKED2", L"UNLOCK2"},
    {L"UNLOCKED3", L"UNLOCK3"},
    {L"UNLOCKED4", L"UNLOCK4"},
    {L"WILDCARD_FOUND", L"WILDCARD_FOUND"},
    {L"JOKER_FOUND", L"JOKER_FOUND"},
    {L"KARTEN_FLY_START", L"KARTEN_FLY_START"},
    {L"UNKEYED", L"UNKEY"},
    {L"UNKEYED1", L"UNKEY1"},
    {L"UNKEYED2", L"UNKEY2"},
    {L"UNKEYED3", L"UNKEY3"},
    {L"UNKEYED4", L"UNKEY4"},
};

} // namespace

// [SECTION] Construction and loading

GameStyle::GameStyle(XMLNode& node, const std::wstring& sourceFile)
    : NamedObject(node), m_sourceFile(sourceFile)
{
    // Defaults go in before load, which replaces just the names it finds; the other order would
    // overwrite the names from the file.
    setDefaultSounds();
    load(node);
}

GameStyle::GameStyle(const std::wstring& name) : NamedObject(name)
{
    setDefaultSounds();
}

void GameStyle::setDefaultSounds()
{
    for (int index = 0; index < GAME_SOUND_COUNT; ++index)
        sounds[index] = SOUND_KEYS[index].defaultName;
}

void GameStyle::load(XMLNode& node)
{
    NamedObject::load(node);
    // Built after the base load so that log lines carry the name that load leaves in place.
    StyleValueReader reader(m_sourceFile, L"GAMESTYLE \"" + getName() + L"\"");

    struct FloatKey {
        const wchar_t* key;
        float* field;
    };
    // Pairs each key with the address of its member, so the member's current value stays when the
    // key is absent.
    const FloatKey floatKeys[] = {
        {L"UNDO_PENALTY", &undoPenalty},
        {L"WRONG_DBL_PENALTY", &wrongDblPenalty},
        {L"MOVE_ON_ZIEL", &moveOnZiel},
        {L"MOVE_FROM_ZIEL_PENALTY", &moveFromZielPenalty},
        {L"WIN", &win},
        {L"MISCHEN_PENALTY", &mischenPenalty},
        {L"TIPP_PENALTY", &tippPenalty},
        {L"MULTIPLIER_BONUS", &multiplierBonus},
    };
    for (const FloatKey& key : floatKeys)
        reader.readFloat(node, key.key, *key.field);
    reader.readUnsigned(node, L"MIN_MULTIPLIERS_FOR_BONUS", minMultipliersForBonus);
    reader.readUnsigned(node, L"MAX_MULTIPLIERS_FOR_BONUS", maxMultipliersForBonus);
    reader.readBool(node, L"AUTO_MULTIPLIER", autoMultiplier);
    reader.readFloat(node, L"SCORE_DOWN_MULTIPLIER", scoreDownMultiplier);
    reader.readUnsigned(node, L"MAX_WILDCARDS", maxWildcards);
    reader.readUnsigned(node, L"MAX_JOKERS", maxJokers);
    reader.readUnsigned(node, L"PRICE_WILDCARD", priceWildcard);
    reader.readUnsigned(node, L"PRICE_JOKER", priceJoker);
    reader.readFloat(node, L"START_SCORE", startScore);

    if (XMLNode* soundsNode = node.getChild(L"SOUNDS")) {
        for (int index = 0; index < GAME_SOUND_COUNT; ++index)
            reader.readText(*soundsNode, SOUND_KEYS[index].key, sounds[index]);
    }

    for (XMLNode* child : node.children()) {
        if (child->getName() != L"STARTPOSITION")
            continue;
        child->markRead();
        // (0.5, 0.5, 0, 0); one value sets x and y, a second y, a third z and w, a fourth w.
        std::vector<float> values;
        if (!reader.readFloats(*child, L"POSITION_REL", values, 4))
            continue;
        // "0.2 0.8 1" gives x 0.2, y 0.8, z 1 and w 1, while a lone "0.3" gives x and y 0.3 and
        // leaves z and w at 0.
        StartPosition position;
        position.x = position.y = values[0];
        if (values.size() > 1)
            position.y = values[1];
        if (values.size() > 2)
            position.z = position.w = values[2];
        if (values.size() > 3)
            position.w = values[3];
        startPositions.push_back(position);
    }
}

const std::wstring& GameStyle::getSound(GameSound sound) const
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::wstring none;
    if (sound < 0 || sound >= GAME_SOUND_COUNT)
        return none;
    return sounds[sound];
}

// [SECTION] Multiplier and combo

float GameStyle::getMultiplier() const
{
    if (multiplierCount < minMultipliersForBonus)
        return 1.0f;
    // The cap limits the steps used here, not the running count. With minimum 3, maximum 10 and
    // bonus 0.1, 2 steps give 1.0, 3 jump straight to 1.3, and 12 give 2.0.
    unsigned steps = multiplierCount < maxMultipliersForBonus ? multiplierCount : maxMultipliersForBonus;
    return 1.0f + float(steps) * multiplierBonus;
}

// Both counts are raised before the first signal goes out, so a listener that asks for the combo
// or the multiplier gets the new values.
void GameStyle::addCombo()
{
    float oldMultiplier = getMultiplier();
    // The counts stop at their largest value rather than wrapping to 0.
    if (multiplierCount != 4294967295u)
        ++multiplierCount;
    float newMultiplier = getMultiplier();
    if (comboCount != 4294967295u)
        ++comboCount;
    // After a longest combo of 5, a later combo signals here from its sixth move on.
    if (comboCount > maxCombo) {
        maxCombo = comboCount;
        maxComboRaised(maxCombo);
    }
    comboStep();
    comboCountChanged(comboCount);
    // Silent while the count is below the minimum or past the cap: with the defaults the first
    // move goes from 1.0 to 1.1, but the eleventh stays at 2.0.
    if (newMultiplier != oldMultiplier) {
        multiplierRaised(newMultiplier);
        multiplierChanged(oldMultiplier, newMultiplier);
    }
}

// A combo that never moved the multiplier ends without signals, comboEnded included.
void GameStyle::endCombo()
{
    float oldMultiplier = getMultiplier();
    multiplierCount = 0;
    float newMultiplier = getMultiplier();
    if (newMultiplier != oldMultiplier) {
        multiplierDropped(newMultiplier);
        multiplierChanged(oldMultiplier, newMultiplier);
        comboEnded(comboCount);
    }
    // Cleared last, so comboEnded can pass the final length and listeners can still read it,
    // although the multiplier has already dropped.
    comboCount = 0;
}

void GameStyle::resetComboCounts()
{
    maxCombo = 0;
    comboCount = 0;
}

// Asking for the penalty can change state: the combo ends and its signals run before the value
// returns. Call it once per undo, not to display the amount.
float GameStyle::getUndoPenalty(const bool& endsCombo)
{
    if (autoMultiplier && endsCombo)
        endCombo();
    return undoPenalty;
}

float GameStyle::getWrongDblPenalty()
{
    if (autoMultiplier)
        endCombo();
    return wrongDblPenalty;
}

} // namespace Solitaire
