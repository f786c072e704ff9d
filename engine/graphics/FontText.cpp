// Prepared texts (see the header).

#include "engine/graphics/FontText.h"

#include "engine/graphics/Font.h"

namespace Lanthorn {

FontText::FontText(Font* font, const FontStyle& fontStyle) : style(fontStyle), m_font(font)
{
    if (m_font)
        m_font->addRef();
}

FontText::FontText(const FontText& other)
    : text(other.text),
      style(other.style),
      flags(other.flags),
      target(other.target),
      measured(other.measured),
      m_font(other.m_font)
{
    // The copy's destructor will release this font too; without a reference of its own, destroying
    // both texts would release once more than was acquired.
    if (m_font)
        m_font->addRef();
}

FontText::~FontText()
{
    if (m_font)
        m_font->release();
}

FontText* FontText::clone() const
{
    // Copies only the FontText part; a derived text must override this to keep its own fields.
    return new FontText(*this);
}

void FontText::layout() {}

} // namespace Lanthorn
