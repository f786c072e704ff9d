/*
 * Turns the elements of a texture list into 2D textures. loadFromXML reads a whole image from the
 * file its element names, while loadPart takes a rectangle of a parent texture and either shares
 * the parent's device texture or, with CUT, copies the texels into one of its own. Both keep the
 * element in m_description, and both stop early for a suspended texture, which counts as loaded
 * without having pixels. readPartRect works out the rectangle in the texels of the unreduced
 * image.
 */
#include "engine/graphics/TextureList.h"

#include "engine/core/File.h"
#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"

#include "engine/graphics/TextureInitParams.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Lanthorn {

namespace {

bool boolAttribute(const XMLNode& node, const wchar_t* key, bool fallback)
{
    XMLAttribute* a = node.getAttribute(key);
    return a ? a->getBool() : fallback;
}

// Whether a rectangle lies inside a texture of that size with a positive size.
bool rectInside(const RECT& r, unsigned width, unsigned height)
{
    // Right and bottom are exclusive, so a right edge of 64 fits a texture 64 wide. An empty
    // rectangle fails.
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= LONG(width) &&
           r.bottom <= LONG(height);
}

} // namespace

// [SECTION] Part rectangles

RECT readPartRect(const XMLNode& part)
{
    RECT r{0, 0, 0, 0};
    // Writes the output just when the key is present and reports that, so a missing key keeps its
    // default and differs from a given 0.
    auto value = [](const XMLNode& node, const wchar_t* key, LONG& out) {
        XMLAttribute* a = node.getAttribute(key);
        if (a)
            out = LONG(a->getInt());
        return a != nullptr;
    };
    // A TEX_RECT child replaces the part's own keys entirely. Here R wins over W, and W counts
    // from L: L 10 with W 20 gives R 30.
    if (XMLNode* rect = part.getChild(L"TEX_RECT")) {
        LONG v = 0;
        value(*rect, L"L", r.left);
        if (!value(*rect, L"R", r.right) && value(*rect, L"W", v))
            r.right = r.left + v;
        value(*rect, L"T", r.top);
        if (!value(*rect, L"B", r.bottom) && value(*rect, L"H", v))
            r.bottom = r.top + v;
        return r;
    }
    bool centredX = false, centredY = false, rightGiven = false, bottomGiven = false;
    LONG cx = 0, cy = 0, v = 0;
    value(part, L"L", r.left);
    value(part, L"T", r.top);
    // LC replaces L as the left edge until a width is known, so LC without W acts like L. TC does
    // the same for T.
    if (value(part, L"LC", cx)) {
        r.left = cx;
        centredX = true;
    }
    if (value(part, L"TC", cy)) {
        r.top = cy;
        centredY = true;
    }
    rightGiven = value(part, L"R", r.right);
    bottomGiven = value(part, L"B", r.bottom);
    // The opposite of TEX_RECT: with both R and W the right edge stays and the left one moves, so
    // R 100 with W 30 gives L 70 whatever L or LC say.
    if (value(part, L"W", v)) {
        if (rightGiven) {
            r.left = r.right - v;
        } else if (centredX) {
            // The half is rounded down and the right edge follows from the left, so the width
            // stays exact: LC 50 with W 21 gives 40 to 61.
            r.left = cx - v / 2;
            r.right = r.left + v;
        } else {
            r.right = r.left + v;
        }
    }
    if (value(part, L"H", v)) {
        if (bottomGiven) {
            r.top = r.bottom - v;
        } else if (centredY) {
            r.top = cy - v / 2;
            r.bottom = r.top + v;
        } else {
            r.bottom = r.top + v;
        }
    }
    return r;
}

// [SECTION] Definition loader

bool Texture2D::loadFromXML(const XMLNode& node, const TextureSizeLimits& callerLimits)
{
    unload(false);
    readFilterPolicy(node);
    XMLNode& editable = const_cast<XMLNode&>(node); // load reads only
    load(editable);
    if (XMLNode* info = node.getChild(L"FILE_INFO"))
        m_params.read2D(*info);
    // A copy, so the limits in this element do not carry over to the next texture of the list.
    TextureSizeLimits limits = callerLimits;
    if (XMLNode* quality = node.getChild(L"QUALTIY"))
        limits.read(*quality);
    const bool clearRgb = boolAttribute(node, L"CLEAR_RGB", false);
    // Noted before the file is opened, so the definition is kept also when the texture stays
    // suspended or its file is missing.
    m_sourceKind = SOURCE_DEFINITION;
    m_description = node;

    XMLNode* fileNode = node.getChild(L"FILE");
    if (!fileNode) {
        logMessage(LOG_KIND_WARNING, 100, L"texture list: texture \"" + getName() + L"\" names no FILE");
        return m_loaded;
    }
    File file(*fileNode);
    XMLAttribute* fileName = fileNode->getAttribute(L"FILENAME");
    // When the file did not open, the name from the element is used, so the log line below can
    // still say which file was meant.
    m_sourceFileName = file.isOpen() ? file.getFileName() : (fileName ? fileName->getValue() : std::wstring());
    unsigned char* raw = nullptr;
    unsigned size = 0;
    if (!file.isOpen() || !file.readAll(raw, size)) {
        logDataError(m_sourceFileName, 0, L"texture \"" + getName() + L"\": image file missing or unreadable");
        return false;
    }
    std::unique_ptr<unsigned char[]> bytes(raw);

    // Has to come before the suspended return, so that a texture without pixels can still know its
    // size.
    if (readImageSize(bytes.get(), size, limits))
        m_sizeKnown = true;
    if (m_suspended) {
        m_loaded = true;
        return true;
    }
    if (!createFromBytes(bytes.get(), size))
        return false;
    m_sourceKind = SOURCE_DEFINITION;
    m_description = node;
    if (clearRgb)
        clearTransparentColour();
    return m_loaded;
}

// Sets the colour of texels with alpha exactly 0 to black, because linear filtering would
// otherwise blend their unseen colour into the visible edge. Texels with the slightest alpha stay
// as they are.
void Texture2D::clearTransparentColour()
{
    D3DLOCKED_RECT locked;
    const RECT whole = m_rect;
    if (!lockRect(0, locked, &whole, 0))
        return;
    const bool couldSuspend = m_canSuspend;
    bool wrote = false;
    for (unsigned x = 0; x < m_width; ++x) {
        for (unsigned y = 0; y < m_height; ++y) {
            D3DXCOLOR c;
            if (getPixel(c, x, y) && c.a == 0.0f) {
                setPixel(D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f), x, y);
                wrote = true;
            }
        }
    }
    if (!wrote)
        m_canSuspend = couldSuspend;
    unlockRect(0);
}

// [SECTION] Part loader

bool Texture2D::loadPart(const XMLNode& node, Texture2D* parent)
{
    if (!parent)
        return false;
    // Comes before parent->m_texture is read directly below. A suspended part skips it, as it
    // needs none of the parent's pixels yet.
    if (!m_suspended)
        parent->getTextureRef();
    unload(false);
    m_scale[0] = parent->m_scale[0];
    m_scale[1] = parent->m_scale[1];
    readFilterPolicy(node);
    if (parent != this)
        m_sourceFileName = parent->m_sourceFileName;
    load(const_cast<XMLNode&>(node));
    const bool cut = boolAttribute(node, L"CUT", false);
    const bool pow2 = boolAttribute(node, L"POW2", true);

    RECT r = readPartRect(node);
    // The part starts from the parent's parameters and FILE_INFO changes them; a format left
    // unknown falls back to the parent's.
    m_params = parent->m_params;
    if (XMLNode* info = node.getChild(L"FILE_INFO")) {
        m_params.read2D(*info);
        if (m_params.Format == D3DFMT_UNKNOWN)
            m_params.Format = parent->m_params.Format;
    }
    // Taken before scaling, so the source size stays in texels of the unreduced image.
    m_sourceWidth = r.right > r.left ? unsigned(r.right - r.left) : 0;
    m_sourceHeight = r.bottom > r.top ? unsigned(r.bottom - r.top) : 0;
    // Each edge to the nearest texel of a reduced parent.
    r.right = LONG(std::lround(float(r.right) * m_scale[0]));
    // Edges are scaled rather than sizes, so neighbouring parts still meet. At scale 0.5 the edges
    // 10 and 31 become 5 and 16, a width of 11, and a neighbour starting at 31 also starts at 16.
    r.left = LONG(std::lround(float(r.left) * m_scale[0]));
    r.top = LONG(std::lround(float(r.top) * m_scale[1]));
    r.bottom = LONG(std::lround(float(r.bottom) * m_scale[1]));
    // A rectangle turned inside out gives an empty part rather than a huge unsigned size.
    m_width = r.right > r.left ? unsigned(r.right - r.left) : 0;
    m_height = r.bottom > r.top ? unsigned(r.bottom - r.top) : 0;
    m_params.Width = m_width;
    m_params.Height = m_height;

    // The shared end of the three ways to succeed. The failing returns skip it, so they leave
    // m_parent and m_description as they were.
    const auto finish = [&]() {
        m_sourceKind = SOURCE_PART;
        m_description = node;
        if (parent != m_parent) {
            // The new parent is referenced before the old one is released, because the old one may
            // be a part that holds the last reference to the new one.
            parent->addRef();
            if (m_parent)
                m_parent->release();
            m_parent = parent;
        }
        if (!m_suspended)
            applyPoolRules();
        return m_loaded;
    };

    // The rectangle is stored without a check against the parent, which may have no device texture
    // at this point either.
    if (m_suspended) {
        m_loaded = true;
        m_sizeKnown = !cut;
        m_rect = r;
        return finish();
    }
    DeviceTexture2D* parentTexture = parent->m_texture;
    // Compared after scaling, with the parent's real device size. A parent without a texture and
    // an empty rectangle end here too, with the same log line.
    if (!parentTexture || !rectInside(r, parentTexture->getWidth(), parentTexture->getHeight())) {
        logDataError(m_sourceFileName, 0, L"texture part \"" + getName() + L"\": rectangle outside its parent \"" +
                                              parent->getName() + L"\"");
        return false;
    }
    if (!cut) {
        // The part holds its own reference to the parent's device texture; m_rect alone tells the
        // two apart.
        parentTexture->AddRef();
        m_texture = parentTexture;
        m_loaded = true;
        m_sizeKnown = true;
        m_rect = r;
        return finish();
    }

    // Rounding up leaves unused space at the right and bottom: a 100 by 50 part gets a 128 by 64
    // texture, while m_rect stays 100 by 50.
    const unsigned w = pow2 ? nextPowerOfTwo(m_width) : m_width;
    const unsigned h = pow2 ? nextPowerOfTwo(m_height) : m_height;
    const unsigned levels = (m_params.Usage & D3DUSAGE_AUTOGENMIPMAP) ? 0 : 1;
    DeviceTexture2D* texture = DeviceTexture2D::create(w, h, levels, pictureUsage(m_params.Usage, levels),
                                                       m_params.Format, m_params.Pool);
    if (!texture)
        return false;
    D3DLOCKED_RECT parentLocked;
    if (!parent->lockRect(0, parentLocked, &r, D3DLOCK_READONLY)) {
        // m_texture does not own the new texture yet, so unload would miss it.
        texture->Release();
        return false;
    }
    // The members are set before the copy because lockRect and setPixel work on this object; from
    // here on unload does the cleaning up.
    m_texture = texture;
    m_rect = RECT{0, 0, LONG(m_width), LONG(m_height)};
    m_loaded = true;
    m_sizeKnown = true;
    D3DLOCKED_RECT locked;
    const RECT whole = m_rect;
    if (!lockRect(0, locked, &whole, D3DLOCK_DISCARD)) {
        parent->unlockRect(0);
        unload(false);
        return false;
    }
    const bool couldSuspend = m_canSuspend;
    for (unsigned x = 0; x < m_width; ++x) {
        for (unsigned y = 0; y < m_height; ++y) {
            D3DXCOLOR c;
            if (parent->getPixel(c, x, y))
                setPixel(c, x, y);
        }
    }
    // The copied texels can be cut from the parent again, so writing them must not change whether
    // this part may suspend.
    m_canSuspend = couldSuspend;
    // Both results are stored first, so that a failed unlock of the part cannot skip the parent's.
    const bool unlocked = unlockRect(0);
    const bool parentUnlocked = parent->unlockRect(0);
    if (!unlocked || !parentUnlocked) {
        unload(false);
        return false;
    }
    return finish();
}

// [SECTION] Files

bool loadTextureListFile(TextureManager& manager, const std::wstring& fileName, const TextureSizeLimits& limits)
{
    XMLNode root;
    if (!readXML(root, fileName, 0)) {
        logDataError(fileName, 0, L"texture list cannot be read");
        return false;
    }
    // The result tells that the file was read, not that each texture in it loaded.
    manager.loadTextures(root, limits);
    return true;
}

} // namespace Lanthorn
