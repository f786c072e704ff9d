// The value rules every GUI definition reader shares (see GUIValues.h).

#include "engine/gui/GUIValues.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/Random.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"

#include <cmath>
#include <limits>

namespace Lanthorn {

namespace {

// The one name that the log lines of this file's readers share. As a local static it exists from
// the first call on, whoever asks first.
std::wstring& currentGUIFile()
{
    static std::wstring file = L"GUI definition";
    return file;
}

// Whether the number survives as a finite float.
bool isFiniteFloat(double value)
{
    // The test is made in double, before any cast: 1e39 is finite as a double but too large for a
    // float.
    return std::isfinite(value) && std::fabs(value) <= double(std::numeric_limits<float>::max());
}

// Logs that the key's value is refused.
void logNotFinite(const XMLNode& node, const std::wstring& key)
{
    logGUIValueError(node, key + L" is not a finite number; the value is kept");
}

} // namespace

// The member initialiser saves the outer name before the body replaces it, and the destructor puts
// it back. Scopes must therefore end in the reverse order of their opening, as local objects do.
GUIReadScope::GUIReadScope(const std::wstring& file) : m_outer(currentGUIFile())
{
    currentGUIFile() = file;
}

GUIReadScope::~GUIReadScope()
{
    currentGUIFile() = m_outer;
}

const std::wstring& GUIReadScope::currentFile()
{
    return currentGUIFile();
}

void logGUIValueError(const XMLNode& node, const std::wstring& what)
{
    logDataError(currentGUIFile(), node.getLine(), node.getName() + L": " + what);
}

bool divideGUIValue(const XMLNode& node, const std::wstring& key, double value, double divisor, float& out)
{
    // A divisor of 0 stands for "no division", which callers also use when they only want the
    // check for a finite float.
    const double result = divisor == 0.0 ? value : value / divisor;
    if (!isFiniteFloat(result)) {
        logNotFinite(node, key);
        return false;
    }
    out = float(result);
    return true;
}

bool readGUIQuotient(const XMLNode& node, const std::wstring& key, float& out)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    const std::vector<std::wstring> words = splitWords(attribute->getValue());
    // "10 4" gives 2.5. A lone "10" gets the divisor 0 and stays 10, and an attribute without
    // words reads as 0 and is stored, whereas readGUINumbers leaves its target alone then.
    const double value = words.empty() ? 0.0 : parseDouble(words[0]);
    const double divisor = words.size() < 2 ? 0.0 : parseDouble(words[1]);
    // An infinite divisor would turn the value into a finite 0 that divideGUIValue accepts, so it
    // has to be refused here.
    if (!std::isfinite(divisor)) {
        logNotFinite(node, key);
        return false;
    }
    return divideGUIValue(node, key, value, divisor, out);
}

bool readGUINumber(const XMLNode& node, const std::wstring& key, double& out)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    const double value = attribute->getDouble();
    if (!std::isfinite(value)) {
        logNotFinite(node, key);
        return false;
    }
    out = value;
    return true;
}

bool readGUINumber(const XMLNode& node, const std::wstring& key, float& out)
{
    double value = 0.0;
    if (!readGUINumber(node, key, value))
        return false;
    // The divisor 0 leaves the value undivided and adds the float limit: 1e39 passes the double
    // reader and is refused here.
    return divideGUIValue(node, key, value, 0.0, out);
}

bool readGUIFlag(const XMLNode& node, const std::wstring& key, bool& out)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    out = attribute->getBool();
    return true;
}

std::vector<std::wstring> readGUIWords(const XMLNode& node, const std::wstring& key)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return {};
    return splitWords(attribute->getValue());
}

bool readGUINumbers(const XMLNode& node, const std::wstring& key, std::vector<float>& out)
{
    // Filled apart from `out`, so a refused word late in the key leaves the caller's numbers
    // untouched.
    std::vector<float> numbers;
    for (const std::wstring& word : readGUIWords(node, key)) {
        const double number = parseDouble(word);
        if (!isFiniteFloat(number)) {
            logNotFinite(node, key);
            return false;
        }
        numbers.push_back(float(number));
    }
    if (numbers.empty())
        return false;
    out = numbers;
    return true;
}

bool readGUIRange(const XMLNode& node, const std::wstring& key, D3DXVECTOR2& range)
{
    std::vector<float> numbers;
    if (!readGUINumbers(node, key, numbers))
        return false;
    range.x = numbers[0];
    // "2 8" gives 2 to 8, "5" gives 5 to 5; the ends are taken in the order written.
    range.y = numbers.size() > 1 ? numbers[1] : numbers[0];
    return true;
}

float randomInGUIRange(const D3DXVECTOR2& range)
{
    return randomFloat(range.x, range.y);
}

bool readGUIColorPair(const XMLNode& node, const std::wstring& key, D3DXCOLOR& first, D3DXCOLOR& second)
{
    const std::vector<std::wstring> words = readGUIWords(node, key);
    if (words.empty())
        return false;
    first = D3DXCOLOR(DWORD(parseUnsigned(words[0], 16)));
    // The second colour copies the first one just read, not the one the caller passed in.
    second = words.size() > 1 ? D3DXCOLOR(DWORD(parseUnsigned(words[1], 16))) : first;
    return true;
}

} // namespace Lanthorn
