/*
 * Converts a value's text to numbers and back, builds its written forms, and edits it as a list of
 * pieces. The text is the only state: getters parse it anew on each call and setters replace it.
 * getValueList turns the text into an editable string that the returned XMLValueList points to.
 * The pieces are separate objects, so changes to them reach the value only through join, which the
 * list's destructor also calls.
 */
#include "engine/core/XMLNode.h"

#include "engine/core/Numbers.h"

#include <cmath>

namespace Lanthorn {

// [SECTION] Typed getters

int XMLProperty::getInt() const
{
    return parseInt(m_value.view());
}

bool XMLProperty::getBool() const
{
    return getInt() != 0;
}

unsigned XMLProperty::getUnsigned() const
{
    return parseUnsigned(m_value.view(), 10);
}

unsigned XMLProperty::getHex() const
{
    return parseUnsigned(m_value.view(), 16);
}

unsigned XMLProperty::getUnsignedBase(const int& base) const
{
    return parseUnsigned(m_value.view(), base);
}

double XMLProperty::getDouble() const
{
    return parseDouble(m_value.view());
}

float XMLProperty::getFloat() const
{
    return float(getDouble());
}

// [SECTION] Typed setters

void XMLProperty::setInt(const int& value)
{
    m_value.set(formatInt(value), m_home);
}

void XMLProperty::setUnsigned(const unsigned& value)
{
    m_value.set(formatUnsigned(value), m_home);
}

void XMLProperty::setBool(const bool& value)
{
    m_value.set(value ? L"1" : L"0", m_home);
}

void XMLProperty::setHex(const unsigned& value)
{
    m_value.set(formatHex(value), m_home);
}

void XMLProperty::setFloat(const float& value)
{
    setDouble(double(value));
}

void XMLProperty::setDouble(const double& value)
{
    // Six significant digits are kept, so 1234567 is written as 1.23457e+006 and reads back as
    // 1234570.
    m_value.set(std::isfinite(value) ? formatG(value, 6) : std::wstring(L"0"), m_home);
}

void XMLProperty::setFloatDigits(const float& value, const short& digits)
{
    m_value.set(std::isfinite(value) ? formatGcvt(double(value), digits) : std::wstring(L"0"), m_home);
}

// [SECTION] Written forms

std::wstring XMLProperty::toString() const
{
    std::wstring text = L"\"|";
    text += m_value.view();
    return text + L"|\"";
}

std::wstring XMLAttribute::toString() const
{
    std::wstring text(m_name.view());
    text += L"=\"";
    text += m_value.view();
    return text + L"\"";
}

XMLValueList* XMLProperty::getValueList(const wchar_t& separator)
{
    return new XMLValueList(m_value.edit(m_home), separator);
}

// [SECTION] XMLValueList

XMLValueList::XMLValueList(std::wstring& value, wchar_t separator)
    : m_separator(separator), m_bound(&value)
{
    size_t start = 0;
    // With a space as separator, "1  2" gives "1" from 0 to 1, an empty piece at 2 that is
    // dropped, and "2" from 3 to 4; start is then 5, past the size of 4, and the loop ends.
    while (start <= value.size()) {
        size_t end = value.find(separator, start);
        // Left as npos, end + 1 would wrap to 0 and the loop would start over without end.
        if (end == std::wstring::npos)
            end = value.size();
        if (end > start)
            m_pieces.push_back(new XMLProperty(value.substr(start, end - start)));
        start = end + 1;
    }
}

XMLValueList::~XMLValueList()
{
    // The join reads the pieces, so it must come before they are deleted.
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
