#include "game/app/NumberFormat.h"

#include "engine/core/LanthornEngine.h"
#include "engine/graphics/LanguageManager.h"

#include <algorithm>

namespace {

// The separator where the language names none.
const wchar_t* const DEFAULT_SEPARATOR = L".";

} // namespace

std::wstring thousandsSeparator(const Lanthorn::LanguageManager& texts)
{
    const Lanthorn::Language* language = texts.getCurrentLanguage();
    const Lanthorn::Text* text = language ? language->getText(THOUSANDS_SEPARATOR_KEY) : nullptr;
    return text ? text->getBody() : DEFAULT_SEPARATOR;
}

void formatNumber(std::wstring& out, int value)
{
    formatNumber(out, value, thousandsSeparator(*Lanthorn::LanthornEngine::getInstance()->getLanguageManager()));
}

void formatNumber(std::wstring& out, int value, const std::wstring& separator)
{
    // The magnitude in unsigned arithmetic, so the smallest int has one too.
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    // Digits from the lowest, the separator (reversed) before every fourth, seventh, ...
    // digit; then the whole text reversed.
    const std::wstring reversedSeparator(separator.rbegin(), separator.rend());
    out.clear();
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            out += reversedSeparator;
        out.push_back(wchar_t(L'0' + magnitude % 10));
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (value < 0)
        out.push_back(L'-');
    std::reverse(out.begin(), out.end());
}
