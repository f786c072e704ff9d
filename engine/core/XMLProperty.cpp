#include "engine/core/XMLNode.h"

#include "engine/core/Numbers.h"

namespace Lanthorn {

// [SECTION] Typed getters

int XMLProperty::getInt() const
{
    return parseInt(m_value);
}

bool XMLProperty::getBool() const
{
    return getInt() != 0;
}

unsigned XMLProperty::getUnsigned() const
{
    return parseUnsigned(m_value, 10);
}

unsigned XMLProperty::getHex() const
{
    return parseUnsigned(m_value, 16);
}

unsigned XMLProperty::getUnsignedBase(const int& base) const
{
    return parseUnsigned(m_value, base);
}

double XMLProperty::getDouble() const
{
    return parseDouble(m_value);
}

float XMLProperty::getFloat() const
{
    return float(getDouble());
}

// [SECTION] Typed setters

void XMLProperty::setInt(const int& value)
{
    m_value = formatInt(value);
}

void XMLProperty::setUnsigned(const unsigned& value)
{
    m_value = formatUnsigned(value);
}

void XMLProperty::setBool(const bool& value)
{
    m_value = value ? L"1" : L"0";
}

void XMLProperty::setHex(const unsigned& value)
{
    m_value = formatHex(value);
}

void XMLProperty::setFloat(const float& value)
{
    m_value = formatG(double(value), 6);
}

void XMLProperty::setDouble(const double& value)
{
    m_value = formatG(value, 6);
}

void XMLProperty::setFloatDigits(const float& value, const short& digits)
{
    m_value = formatGcvt(double(value), digits);
}

// [SECTION] Written forms

std::wstring XMLProperty::toString() const
{
    return L"\"|" + m_value + L"|\"";
}

std::wstring XMLAttribute::toString() const
{
    return m_name + L"=\"" + m_value + L"\"";
}

XMLValueList* XMLProperty::getValueList(const wchar_t& separator)
{
    return new XMLValueList(m_value, separator);
}

// [SECTION] XMLValueList

XMLValueList::XMLValueList(std::wstring& value, wchar_t separator)
    : m_separator(separator), m_bound(&value)
{
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(separator, start);
        if (end == std::wstring::npos)
            end = value.size();
        if (end > start)
            m_pieces.push_back(new XMLProperty(value.substr(start, end - start)));
        start = end + 1;
    }
}

XMLValueList::~XMLValueList()
{
    join();
    for (XMLProperty* piece : m_pieces)
        delete piece;
}

XMLProperty* XMLValueList::get(const unsigned& index) const
{
    return index < m_pieces.size() ? m_pieces[index] : nullptr;
}

void XMLValueList::insert(XMLProperty* piece, const unsigned& index)
{
    if (!piece)
        return;
    if (index >= m_pieces.size())
        m_pieces.push_back(piece);
    else
        m_pieces.insert(m_pieces.begin() + index, piece);
}

void XMLValueList::join()
{
    std::wstring joined;
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        if (i > 0)
            joined += m_separator;
        joined += m_pieces[i]->getValue();
    }
    *m_bound = joined;
}

} // namespace Lanthorn
