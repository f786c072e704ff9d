/*
 * Reads typed settings, three-medal goal lists and preview pictures from the attributes of
 * catalogue elements, logging the unreadable numbers it detects with file name and line and
 * carrying on. The keyed readers look their attribute up through find; when it is missing they
 * return false and leave the field alone, so the caller's default stands. Goal lists are split by
 * readPieces, converted word by word and spread over the slots by fillGoals. A present but
 * unreadable float or goal becomes 0 rather than the default and still counts as read.
 */
#include "game/progress/CatalogueReader.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Solitaire {

namespace {

// Puts the goal values into the slots: value i sets slot i and every slot after it, so one
// value serves all three medals and later values refine the lower ones.
template <class T>
void fillGoals(const std::vector<T>& values, T (&slots)[3])
{
    // The values 10 and 20 first give 10, 10, 10 and then 10, 20, 20. An empty list leaves the
    // slots as they were, and values past the third are ignored.
    for (std::size_t i = 0; i < values.size() && i < 3; ++i)
        for (std::size_t slot = i; slot < 3; ++slot)
            slots[slot] = values[i];
}

} // namespace

// Judges only the beginning: " -5x" and ".5" pass, while "", "-", "." and "abc" do not. The
// converters use it to tell a real 0 from text that merely reads as 0.
bool startsWithNumber(std::wstring_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        ++i;
    if (i < text.size() && Lanthorn::isDigit(text[i]))
        return true;
    return i + 1 < text.size() && text[i] == L'.' && Lanthorn::isDigit(text[i + 1]);
}

// [SECTION] Keys

void CatalogueReader::report(const Lanthorn::XMLNode& node, const std::wstring& what) const
{
    Lanthorn::logDataError(m_fileName, node.getLine(), node.getName() + L": " + what);
}

const Lanthorn::XMLAttribute* CatalogueReader::find(const Lanthorn::XMLNode& node, const wchar_t* key) const
{
    return node.getAttribute(key);
}

bool CatalogueReader::readText(const Lanthorn::XMLNode& node, const wchar_t* key, std::wstring& field) const
{
    const Lanthorn::XMLAttribute* attribute = find(node, key);
    if (!attribute)
        return false;
    // An empty attribute is still present, so it overwrites the field with empty text and returns
    // true.
    field = attribute->getValueCopy();
    return true;
}

bool CatalogueReader::readBool(const Lanthorn::XMLNode& node, const wchar_t* key, bool& field) const
{
    const Lanthorn::XMLAttribute* attribute = find(node, key);
    if (!attribute)
        return false;
    if (!startsWithNumber(attribute->getValueView()))
        report(node, std::wstring(key) + L"=\"" + attribute->getValueCopy() + L"\" is not 1 or 0; read as 0");
    field = attribute->getBool();
    return true;
}

bool CatalogueReader::readInt16(const Lanthorn::XMLNode& node, const wchar_t* key, std::int16_t& field) const
{
    const Lanthorn::XMLAttribute* attribute = find(node, key);
    if (!attribute)
        return false;
    const int value = attribute->getInt();
    // Clamped as an int before narrowing, so 40000 becomes 32767 instead of wrapping to -25536.
    field = std::int16_t(std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(),
                                         std::numeric_limits<std::int16_t>::max()));
    return true;
}

bool CatalogueReader::readFloat(const Lanthorn::XMLNode& node, const wchar_t* key, float& field) const
{
    const Lanthorn::XMLAttribute* attribute = find(node, key);
    if (!attribute)
        return false;
    field = toFloat(node, key, attribute->getValueCopy());
    return true;
}

void CatalogueReader::readOverrides(const Lanthorn::XMLNode& node, SolOverrides& overrides) const
{
    // The |= keeps a flag set by an earlier call on another element and, unlike ||, still runs the
    // reader, so a later element's value replaces the earlier one while missing keys keep it.
    overrides.hasGameStyle |= readText(node, L"OVERRIDE_GAMESTYLE", overrides.gameStyle);
    overrides.hasKartenset |= readText(node, L"OVERRIDE_KARTENSET", overrides.kartenset);
    overrides.hasBackground |= readText(node, L"OVERRIDE_BACKGROUND", overrides.background);
    overrides.hasStyleParam |= readFloat(node, L"OVERRIDE_STYLEPARAM", overrides.styleParam);
    overrides.hasScale |= readFloat(node, L"OVERRIDE_SCALE", overrides.scale);
    bool rightMouse = false;
    // Three states share one field: 1 is on, -1 is off, and a missing key leaves the value
    // untouched, so "off" stays distinct from "not overridden".
    if (readBool(node, L"OVERRIDE_USE_RIGHT_MOUSE", rightMouse))
        overrides.useRightMouse = rightMouse ? 1 : -1;
}

// [SECTION] Goal lists

bool CatalogueReader::readPieces(const Lanthorn::XMLNode& node, const wchar_t* key,
                                 std::vector<std::wstring>& pieces) const
{
    const Lanthorn::XMLAttribute* attribute = find(node, key);
    if (!attribute)
        return false;
    pieces = Lanthorn::splitWords(attribute->getValueCopy());
    return true;
}

unsigned CatalogueReader::toUnsigned(const Lanthorn::XMLNode& node, const wchar_t* key,
                                     const std::wstring& piece) const
{
    if (!startsWithNumber(piece))
        report(node, std::wstring(key) + L": \"" + piece + L"\" is not a number; read as 0");
    return Lanthorn::parseUnsigned(piece, 10);
}

double CatalogueReader::toDouble(const Lanthorn::XMLNode& node, const wchar_t* key,
                                 const std::wstring& piece) const
{
    const double value = Lanthorn::parseDouble(piece);
    // A zero result is believed only if the text starts like a number: "0.0" passes, while text
    // without a number that parses to 0 is reported. NaN becomes 0 as well, since it would fail
    // every later comparison with a goal.
    if (std::isnan(value) || (value == 0.0 && !startsWithNumber(piece))) {
        report(node, std::wstring(key) + L": \"" + piece + L"\" is not a number; read as 0");
        return 0.0;
    }
    return value;
}

float CatalogueReader::toFloat(const Lanthorn::XMLNode& node, const wchar_t* key, const std::wstring& piece) const
{
    return float(toDouble(node, key, piece));
}

unsigned CatalogueReader::toRestCards(const Lanthorn::XMLNode& node, const wchar_t* key,
                                      const std::wstring& piece) const
{
    // Cut toward zero in double precision, where every 32-bit count is exact.
    const double value = std::trunc(toDouble(node, key, piece));
    // Both limits are tested before the cast because converting a double outside the range of
    // unsigned is undefined. "-1" gives UNLIMITED_REST_CARDS, "-0.5" is cut to zero and gives 0,
    // and "12.9" is cut to 12.
    if (value <= -1.0 || value >= double(UNLIMITED_REST_CARDS))
        return UNLIMITED_REST_CARDS;
    return value > 0.0 ? unsigned(value) : 0u;
}

bool CatalogueReader::readUnsignedGoals(const Lanthorn::XMLNode& node, const wchar_t* key, unsigned (&slots)[3],
                                        std::vector<std::wstring>* pieces) const
{
    std::vector<std::wstring> words;
    if (!readPieces(node, key, words))
        return false;
    std::vector<unsigned> values;
    for (std::size_t i = 0; i < words.size() && i < 3; ++i)
        values.push_back(toUnsigned(node, key, words[i]));
    fillGoals(values, slots);
    // The caller gets every word as written, including those past the third, which are neither
    // converted nor reported.
    if (pieces)
        *pieces = words;
    return true;
}

bool CatalogueReader::readFloatGoals(const Lanthorn::XMLNode& node, const wchar_t* key, float (&slots)[3]) const
{
    std::vector<std::wstring> words;
    if (!readPieces(node, key, words))
        return false;
    std::vector<float> values;
    for (std::size_t i = 0; i < words.size() && i < 3; ++i)
        values.push_back(toFloat(node, key, words[i]));
    fillGoals(values, slots);
    return true;
}

bool CatalogueReader::readRestCardGoals(const Lanthorn::XMLNode& node, const wchar_t* key,
                                        unsigned (&slots)[3]) const
{
    std::vector<std::wstring> words;
    if (!readPieces(node, key, words))
        return false;
    std::vector<unsigned> values;
    for (std::size_t i = 0; i < words.size() && i < 3; ++i)
        values.push_back(toRestCards(node, key, words[i]));
    // "5 -1" gives 5, UNLIMITED_REST_CARDS and UNLIMITED_REST_CARDS, since the last value also
    // serves the later medals.
    fillGoals(values, slots);
    return true;
}

// [SECTION] Preview pictures

Lanthorn::Texture2D* CatalogueReader::loadPreview(const Lanthorn::XMLNode& node, const std::wstring* previewName,
                                                  std::wstring& previewFile) const
{
    // Either way a non-null result carries a reference that belongs to the caller. A given name
    // takes precedence, and if it finds nothing there is no fallback to previewFile.
    if (previewName) {
        Lanthorn::Texture2D* texture =
            Lanthorn::D3DInterface::getInstance()->getTextureManager()->getTexture2D(*previewName);
        if (!texture) {
            report(node, L"PREVIEW names no loaded texture \"" + *previewName + L"\"");
            return nullptr;
        }
        // The texture comes from the manager's shared stock, so a reference is added here to match
        // the one a newly made texture brings.
        texture->addRef();
        previewFile = texture->getSourceFileName();
        return texture;
    }
    if (previewFile.empty())
        return nullptr;
    auto* texture = new Lanthorn::Texture2D;
    texture->suspend();
    if (!texture->loadFromFile(previewFile, Lanthorn::TextureSizeLimits(0, 0xFFFFFFFFu, true, true),
                               Lanthorn::TextureCreateParams())) {
        report(node, L"no preview picture \"" + previewFile + L"\"");
        // The failed texture is released here, as the null result leaves the caller nothing to
        // release.
        texture->release();
        return nullptr;
    }
    return texture;
}

} // namespace Solitaire
