// The font manager (see the header).

#include "engine/graphics/FontManager.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/D3DXFontStandIn.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontResourceHandle.h"
#include "engine/graphics/FontStyle.h"
#include "engine/graphics/SpritePair.h"

namespace Lanthorn {

// Loads styles, font resources and fonts from a parsed font file and routes text calls to the
// interface of the right font kind. Loading and creation walk the interface list forwards, while
// lookup, drawing and clearing walk it backwards, so the last interface takes precedence. Styles
// and resources are held here with one reference each; fonts belong to the interfaces. Resources
// have to be loaded before the fonts that name them.
BaseSprite* FontManager::textSprite = nullptr;

FontManager* FontManager::getInstance()
{
    // The face registry and the device interface are built first, so that they outlive the
    // manager at exit.
    FontFaceRegistry::getInstance();
    D3DInterface::getInstance();
    static FontManager manager;
    return &manager;
}

FontManager::FontManager()
{
    // The order matters: bitmap fonts come last and so are asked first. The list points at
    // members, which therefore live as long as it does.
    m_interfaces.push_back(&m_d3dxFontInterface);
    m_interfaces.push_back(&m_bitmapFontInterface);
    if (SpritePair* pair = D3DInterface::getInstance()->getSpritePair())
        textSprite = pair->getD3DXSprite();
}

FontManager::~FontManager()
{
    // Runs while the members still exist; the interfaces' own destructors then find empty
    // registries.
    clear();
}

void FontManager::clear()
{
    // Fonts go before the resources they refer to. A font that someone else still references
    // survives this, together with the resource reference it holds itself.
    for (auto it = m_interfaces.rbegin(); it != m_interfaces.rend(); ++it)
        (*it)->clear();
    std::vector<FontResourceHandle*> resources;
    // The list is emptied before the releases, so a lookup made during one cannot return a
    // resource that is going away. The styles below are handled alike.
    resources.swap(m_fontResources);
    for (FontResourceHandle* resource : resources)
        resource->release();
    std::unordered_map<std::wstring, FontStyle*> styles;
    styles.swap(m_styles);
    for (auto& entry : styles)
        entry.second->release();
}

// [SECTION] Loading

void FontManager::loadStyles(XMLNode& root, const std::wstring& fileName)
{
    const unsigned count = root.getChildCount(L"FONTSTYLE");
    for (unsigned i = 0; i < count; ++i) {
        XMLNode* node = root.getChild(L"FONTSTYLE", int(i));
        if (!node)
            continue;
        node->markRead();
        auto* style = new FontStyle(*node);
        if (!addFontStyle(style))
            logDataError(fileName, node->getLine(), L"FONTSTYLE \"" + style->getName() + L"\" is defined twice; the first is kept");
        // Drops the reference from `new`. An accepted style lives on through the map's reference;
        // a duplicate ends here, so the log line has to read its name first.
        style->release();
    }
}

void FontManager::loadResources(XMLNode& root, const std::wstring& fileName)
{
    // Registration is immediate here: no pause after the last resource is needed.
    const unsigned count = root.getChildCount(L"FONT_RESOURCE");
    for (unsigned i = 0; i < count; ++i) {
        XMLNode* node = root.getChild(L"FONT_RESOURCE", int(i));
        if (!node)
            continue;
        node->markRead();
        // The constructor already registers the file's faces, even for a name that turns out to be
        // taken. The release below then ends a duplicate's registration with the object.
        auto* resource = new FontResourceHandle(*node, fileName);
        if (!addFontResource(resource))
            logDataError(fileName, node->getLine(),
                         L"FONT_RESOURCE \"" + resource->getName() + L"\" is defined twice; the first is kept");
        resource->release();
    }
}

void FontManager::load(XMLNode& root, const std::wstring& fileName)
{
    loadStyles(root, fileName);
    // Has to come before the interfaces load: a font looks for its resource by name while it is
    // being constructed.
    loadResources(root, fileName);
    for (FontDrawInterface* fontInterface : m_interfaces)
        fontInterface->load(root, fileName);
    // What no interface reads is reported, so that a typing error in the file shows.
    for (XMLNode* child : root.children()) {
        const std::wstring& kind = child->getName();
        if (kind == L"FONTSTYLE" || kind == L"FONT_RESOURCE" || kind == L"D3DXFONT")
            continue;
        // Bitmap elements count as read only when a second interface is registered, which the
        // constructor sees to.
        if ((kind == L"BITMAPFONT_DATA" || kind == L"BITMAPFONT") && m_interfaces.size() > 1)
            continue;
        // An element without NAME is still reported, with empty quotes in the log line.
        const XMLAttribute* name = child->getAttribute(L"NAME");
        logDataError(fileName, child->getLine(), kind + L" \"" + (name ? name->getValue() : std::wstring()) +
                                      L"\" skipped: no font kind reads this element");
    }
}

bool FontManager::loadFile(const std::wstring& fileName)
{
    XMLNode root;
    if (!readXML(root, fileName, 0)) {
        logDataError(fileName, 0,
                     L"the font file could not be read (" + describeReadFailure(fileName) + L"); no fonts or styles from it");
        return false;
    }
    // Errors in single elements are only logged, so the result is true once the file has been
    // parsed.
    load(root, fileName);
    return true;
}

void FontManager::createFonts()
{
    for (FontDrawInterface* fontInterface : m_interfaces)
        fontInterface->createFonts();
}

// [SECTION] Lookup

Font* FontManager::getFont(const std::wstring& name) const
{
    // With a font called "Title" in both kinds, the bitmap one is returned, and the drawing calls
    // by name choose the same one.
    for (auto it = m_interfaces.rbegin(); it != m_interfaces.rend(); ++it)
        if (Font* font = (*it)->getFont(name))
            return font;
    return nullptr;
}

FontStyle* FontManager::getFontStyle(const std::wstring& name) const
{
    auto found = m_styles.find(name);
    return found == m_styles.end() ? nullptr : found->second;
}

bool FontManager::addFontStyle(FontStyle* style)
{
    if (!style || m_styles.count(style->getName()))
        return false;
    style->addRef();
    m_styles[style->getName()] = style;
    return true;
}

bool FontManager::addFontResource(FontResourceHandle* resource)
{
    if (!resource)
        return false;
    // Refusing a repeated name keeps `findFontResource` unambiguous, since that search stops at
    // the first match.
    for (FontResourceHandle* kept : m_fontResources)
        if (kept == resource || kept->getName() == resource->getName())
            return false;
    resource->addRef();
    m_fontResources.push_back(resource);
    return true;
}

FontResourceHandle* FontManager::findFontResource(const std::wstring& name) const
{
    for (FontResourceHandle* resource : m_fontResources)
        if (resource->getName() == name)
            return resource;
    return nullptr;
}

// [SECTION] Drawing

void FontManager::drawText(Font* font, const std::wstring& text, RECT& rect, unsigned flags, const FontStyle* style)
{
    // Ownership is judged by kind, not by registration, so a font that was never added can be
    // drawn too. The base `isOwnFont` accepts any font but null; an interface asked early must
    // narrow it, or it would take the other kinds' fonts.
    for (auto it = m_interfaces.rbegin(); it != m_interfaces.rend(); ++it)
        if ((*it)->isOwnFont(font)) {
            (*it)->drawText(font, text, rect, flags, style);
            return;
        }
}

void FontManager::drawTextByFontName(const std::wstring& fontName, const std::wstring& text, RECT& rect,
                                     unsigned flags, const FontStyle* style)
{
    for (auto it = m_interfaces.rbegin(); it != m_interfaces.rend(); ++it)
        if ((*it)->hasFont(fontName)) {
            (*it)->drawTextByFontName(fontName, text, rect, flags, style);
            return;
        }
}

void FontManager::drawTextByFontAndStyleName(const std::wstring& fontName, const std::wstring& text, RECT& rect,
                                             unsigned flags, const std::wstring& styleName)
{
    // The font name alone picks the interface. An unknown style does not make the search go on to
    // another one.
    for (auto it = m_interfaces.rbegin(); it != m_interfaces.rend(); ++it)
        if ((*it)->hasFont(fontName)) {
            (*it)->drawTextByFontAndStyleName(fontName, text, rect, flags, styleName);
            return;
        }
}

void FontManager::preloadText(const std::wstring& fontName, const std::wstring& text)
{
    // Same order as the drawing calls, so the glyphs are prepared in the font that will later draw
    // them.
    for (auto it = m_interfaces.rbegin(); it != m_interfaces.rend(); ++it)
        if ((*it)->hasFont(fontName)) {
            (*it)->preloadText(fontName, text);
            return;
        }
}

} // namespace Lanthorn
