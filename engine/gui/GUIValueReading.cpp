/*
 * Turns the attributes of a node into floats, ranges and colours. The range and float readers go
 * through readGuiNumbers and so share its rule that a refused key changes nothing. Colours take
 * their own path as hexadecimal words. Division is a separate step the caller makes with numbers
 * it has already read.
 */
#include "engine/gui/GUIValueReading.h"

#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"

#include <cmath>

namespace Lanthorn {

bool readGuiNumbers(XMLNode& node, const std::wstring& key, std::vector<float>& out, const std::wstring& file,
                    int line)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    // Collected apart from `out`, so that a bad third word cannot leave the first two behind in
    // the caller's vector.
    std::vector<float> numbers;
    for (const std::wstring& word : splitWords(attribute->getValue())) {
        const float number = XMLProperty(word).getFloat();
        if (!std::isfinite(number)) {
            logDataError(file, line,
                         key + L" \"" + attribute->getValue() + L"\": \"" + word + L"\" is no finite number; key ignored");
            return false;
        }
        numbers.push_back(number);
    }
    if (numbers.empty())
        return false;
    out = numbers;
    return true;
}

bool divideGuiValue(float& value, const float& divisor, const std::wstring& key, const std::wstring& file, int line)
{
    if (divisor == 0.0f) {
        logDataError(file, line, key + L": divisor 0 ignored");
        return false;
    }
    // 1e30 divided by 1e-30 overflows a float and is refused. The divisor is tested too, because
    // an infinite one would give a finite 0 and pass unnoticed.
    const float result = value / divisor;
    if (!std::isfinite(divisor) || !std::isfinite(result)) {
        logDataError(file, line, key + L": division gives no finite number; value left undivided");
        return false;
    }
    value = result;
    return true;
}

void readGuiRange(XMLNode& node, const std::wstring& key, D3DXVECTOR2& range, const std::wstring& file, int line)
{
    std::vector<float> numbers;
    if (!readGuiNumbers(node, key, numbers, file, line))
        return;
    range.x = numbers[0];
    // "2 8" gives 2 to 8 and "5" gives 5 to 5. The ends are not sorted, and further numbers are
    // ignored.
    range.y = numbers.size() > 1 ? numbers[1] : numbers[0];
}

float randomInGuiRange(const D3DXVECTOR2& range)
{
    return randomFloat(range.x, range.y);
}

void readGuiFloat(XMLNode& node, const std::wstring& key, float& value, const std::wstring& file, int line)
{
    std::vector<float> numbers;
    if (readGuiNumbers(node, key, numbers, file, line))
        value = numbers[0];
}

void readGuiColorPair(XMLNode& node, const std::wstring& key, D3DXCOLOR& first, D3DXCOLOR& second)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return;
    const std::vector<std::wstring> words = splitWords(attribute->getValue());
    if (words.empty())
        return;
    first = D3DXCOLOR(DWORD(XMLProperty(words[0]).getHex()));
    second = words.size() > 1 ? D3DXCOLOR(DWORD(XMLProperty(words[1]).getHex())) : first;
}

} // namespace Lanthorn
