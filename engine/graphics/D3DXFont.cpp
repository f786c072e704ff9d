// System fonts (see the header).

#include "engine/graphics/D3DXFont.h"

#include "engine/devices/D3DInterface.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/D3DXSprite.h"
#include "engine/graphics/FontStyle.h"
#include "engine/graphics/SpritePair.h"

#include <vector>

namespace Lanthorn {

D3DXFont::D3DXFont(XMLNode& node) : Font(node) {}

D3DXFont::D3DXFont(const std::wstring& name) : Font(name) {}

// Clearing the flag matters because create() returns early while it is set, which would leave the
// copy with a null m_font.
D3DXFont::D3DXFont(const D3DXFont& other) : Font(other), m_creationFailed(other.m_creationFailed)
{
    // The copy has no font object of its own yet.
    m_created = false;
}

D3DXFont::~D3DXFont() = default;

// [SECTION] Creation

bool D3DXFont::create()
{
    // The flag is set after a failed attempt too, so a missing face is not searched for again on
    // each call; releaseFont() opens the way to a new try.
    if (m_created)
        return m_font != nullptr;
    m_font.reset();
    m_creationFailed = false;

    D3DXFONT_DESCW desc;
    desc.Height = int(getHeight(true));
    // The descriptor field is unsigned: -1 would wrap to a huge width that the font object
    // refuses, while 0 asks for the natural width.
    desc.Width = UINT(std::max(0, getScaledWidth()));
    desc.Weight = UINT(std::max(0, m_weight));
    desc.MipLevels = 1;
    desc.Italic = m_italic ? TRUE : FALSE;
    desc.CharSet = 1; // DEFAULT_CHARSET
    desc.FaceName = m_faceName;
    D3DDevice* device = D3DInterface::getInstance()->getDevice();
    // Any failure leads to the second try, not only an unknown face; all other settings stay the
    // same for it.
    if (FAILED(D3DXFontStandIn::create(device, desc, m_font))) {
        desc.FaceName = L"Arial";
        if (FAILED(D3DXFontStandIn::create(device, desc, m_font))) {
            m_font.reset();
            m_creationFailed = true;
        }
    }
    m_created = true;
    // Emitted even when both attempts failed, so a listener has to check getD3DXFont() for null.
    fontCreated(*this);
    return m_font != nullptr;
}

void D3DXFont::releaseFont()
{
    m_font.reset();
    m_created = false;
}

void D3DXFont::rebuild()
{
    // Before the first create() the setters only store their value, and create() picks it up
    // later.
    if (!m_created)
        return;
    releaseFont();
    create();
}

void D3DXFont::onLostDevice()
{
    if (m_font)
        m_font->OnLostDevice();
}

void D3DXFont::onResetDevice()
{
    if (m_font)
        m_font->OnResetDevice();
    if (m_scaleWithScreen)
        rebuild();
}

void D3DXFont::setFaceName(const std::wstring& faceName)
{
    Font::setFaceName(faceName);
    rebuild();
}

void D3DXFont::setHeight(const int& height)
{
    Font::setHeight(height);
    rebuild();
}

void D3DXFont::setWeight(const int& weight)
{
    Font::setWeight(weight);
    rebuild();
}

void D3DXFont::preloadText(const std::wstring& text)
{
    if (m_font)
        m_font->PreloadText(text, -1);
}

// [SECTION] Drawing

void D3DXFont::drawCopies(ID3DXSprite* plain, BaseSprite* batch, const std::wstring& text, RECT& rect,
                          unsigned flags, const FontStyle& style)
{
    std::vector<POINT> offsets;
    style.haloOffsets(offsets);
    const D3DCOLOR halo = colourToD3D(style.getHalo());
    // Each halo copy is also clipped by its own moved rectangle: with an offset of -1, a rectangle
    // from 10 to 110 clips at 9 and 109. The halo comes first so that the foreground covers it.
    for (const POINT& offset : offsets) {
        RECT moved{rect.left + offset.x, rect.top + offset.y, rect.right + offset.x, rect.bottom + offset.y};
        drawOnce(plain, batch, text, moved, flags, halo);
    }
    drawOnce(plain, batch, text, rect, flags, colourToD3D(style.getForeground()));
}

void D3DXFont::drawOnce(ID3DXSprite* plain, BaseSprite* batch, const std::wstring& text, RECT& rect,
                        unsigned flags, D3DCOLOR colour)
{
    // Exactly one of the two targets is used. m_font must not be null here; draw() has checked it.
    if (batch)
        m_font->drawTextInBatch(*batch, text, -1, &rect, flags, colour);
    else
        m_font->DrawText(plain, text, -1, &rect, flags, colour);
}

void D3DXFont::draw(const std::wstring& text, RECT& rect, unsigned flags, const FontStyle& style,
                    BaseSprite* textSprite)
{
    if (!m_font)
        return;
    // Measuring draws nothing: no batch and no halo copies are needed.
    if (flags & DT_CALCRECT) {
        m_font->DrawText(nullptr, text, -1, &rect, flags, 0);
        return;
    }
    SpritePair* pair = D3DInterface::getInstance()->getSpritePair();
    D3DXSprite* plain = pair ? pair->getD3DXSprite() : nullptr;
    // Another sprite's running batch takes the glyph quads after what it queued already, so the
    // text lies above that and below what comes later, without ending the batch.
    if (textSprite && textSprite != plain && textSprite->isInBatch()) {
        drawCopies(nullptr, textSprite, text, rect, flags, style);
        return;
    }
    ID3DXSprite* sprite = plain ? plain->getD3DXSpriteRef() : nullptr;
    if (!sprite)
        return;
    // A batch that is already running stays open for its owner; only one begun here is ended here.
    const bool ownBatch = !plain->isInBatch();
    if (ownBatch && !plain->Begin(D3DXSPRITE_ALPHABLEND))
        return;
    // The layout is in target pixels, so a matrix left by an earlier sprite would shift or scale
    // the text. It is put back afterwards because a running batch still counts on it.
    D3DXMATRIX saved;
    sprite->GetTransform(&saved);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    sprite->SetTransform(&identity);
    drawCopies(sprite, nullptr, text, rect, flags, style);
    sprite->SetTransform(&saved);
    if (ownBatch)
        plain->End();
}

} // namespace Lanthorn
