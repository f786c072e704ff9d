// A GUI label: texts, fonts and styles, measuring and drawing (see GUILabel.h).

#include "engine/gui/GUILabel.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/PictureRecord.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindowDrawer.h"
#include "engine/gui/TextSpriteScope.h"
#include "platform/TextFormatFlags.h"

#include <algorithm>
#include <cmath>

namespace Lanthorn {

namespace {

// The bit each FLAGS word adds; other words add nothing.
unsigned flagOfWord(const std::wstring& word)
{
    // The comparison is exact, capitals included.
    if (word == L"RIGHT")
        return DT_RIGHT;
    if (word == L"CENTER")
        return DT_CENTER;
    if (word == L"VCENTER")
        return DT_VCENTER;
    if (word == L"BOTTOM")
        return DT_BOTTOM;
    if (word == L"WORDBREAK")
        return DT_WORDBREAK;
    if (word == L"NOCLIP")
        return DT_NOCLIP;
    return 0; // LEFT and TOP are 0 too
}

// Multiplies the colour by the factor, channel by channel.
D3DXCOLOR multiplied(const D3DXCOLOR& colour, const D3DXCOLOR& factor)
{
    return D3DXCOLOR(colour.r * factor.r, colour.g * factor.g, colour.b * factor.b, colour.a * factor.a);
}

} // namespace

// [SECTION] Construction

GUILabel::GUILabel(XMLNode& node) : GUIWindow(node)
{
    // The order sets precedence: the label's default first, then the template, then the node's own
    // LABEL_PARAMS, so a later source replaces what an earlier one set.
    initLabel();
    const GUITemplateRef& pre = getTemplatePre();
    if (!pre.name.empty())
        if (GUIWindow* source = GUISystem::getInstance()->findTemplate(pre.name))
            applyTemplate(*source, pre.flags);
    if (XMLNode* params = node.getChild(L"LABEL_PARAMS"))
        loadLabelParams(*params);
}

GUILabel::GUILabel(const std::wstring& name) : GUIWindow(name)
{
    initLabel();
}

void GUILabel::initLabel()
{
    // With this set, getTextStyle follows the parent's active factor, so a button's label lights
    // up with the button.
    getOptions().activateParent = true;
}

GUILabel::GUILabel(const GUILabel& other)
    : GUIWindow(other), m_fontName(other.m_fontName), m_flags(other.m_flags), m_font(other.m_font),
      m_textIdMode(other.m_textIdMode), m_text(other.m_text), m_textId(other.m_textId),
      m_cursorVisible(other.m_cursorVisible), m_cursorPosition(other.m_cursorPosition),
      m_cursorChar(other.m_cursorChar)
{
    // The copy shares the font and needs its own reference, because the destructor of either label
    // releases one.
    if (m_font)
        m_font->addRef();
    for (unsigned i = 0; i < STYLE_COUNT; ++i) {
        m_styleNames[i] = other.m_styleNames[i];
        m_styles[i] = other.m_styles[i];
        m_stylePresent[i] = other.m_stylePresent[i];
    }
}

GUILabel::~GUILabel()
{
    if (m_font)
        m_font->release();
}

GUIWindow* GUILabel::clone() const
{
    return new GUILabel(*this);
}

// [SECTION] Reading

void GUILabel::loadLabelParams(XMLNode& node)
{
    // Fills the name for every state first; the two attributes below then replace single states,
    // so they must be read after it.
    if (const XMLAttribute* style = node.getAttribute(L"FONT_STYLENAME"))
        for (std::wstring& name : m_styleNames)
            name = style->getValue();
    if (const XMLAttribute* marked = node.getAttribute(L"FONT_STYLENAME_MARK"))
        m_styleNames[STYLE_MARKED] = marked->getValue();
    if (const XMLAttribute* disabled = node.getAttribute(L"FONT_STYLENAME_DISABLED"))
        m_styleNames[STYLE_DISABLED] = disabled->getValue();
    // Goes through a local because inputIgnore is a number, and is written only when the flag was
    // read, so a template's value survives a missing attribute.
    bool ignoreInput = false;
    if (readGUIFlag(node, L"INPUT_IGNORE", ignoreInput))
        getOptions().inputIgnore = ignoreInput ? 1u : 0u;
    readGUIFlag(node, L"ACTIVATE_PARENT", getOptions().activateParent);
    if (const XMLAttribute* font = node.getAttribute(L"FONT_NAME"))
        m_fontName = font->getValue();
    if (const XMLAttribute* text = node.getAttribute(L"TEXT")) {
        m_text = text->getValue();
        m_textIdMode = false;
    }
    // Read after TEXT, so the key wins when a node has both.
    if (const XMLAttribute* key = node.getAttribute(L"TEXT_ID")) {
        m_textId = key->getValue();
        m_textIdMode = true;
    }
    readFlags(node);
    if (XMLNode* drawer = node.getChild(L"DRAWER"))
        if (GUIWindowDrawer* made = GUIWindowDrawer::create(*drawer))
            setDrawer(made);
    // Names and font may come from the template or from the attributes above, so they are resolved
    // once these have been read.
    lookUpStyles();
    setFont(m_fontName);
}

void GUILabel::readFlags(XMLNode& node)
{
    if (node.getAttribute(L"FLAGS")) {
        // A FLAGS attribute replaces the earlier flags instead of adding to them: CENTER and
        // VCENTER give exactly DT_CENTER | DT_VCENTER, whatever a template had set.
        m_flags = 0;
        for (const std::wstring& word : readGUIWords(node, L"FLAGS"))
            m_flags |= flagOfWord(word);
    }
    // A FLAGS child starts from zero again, so it overrides the attribute when both are there.
    if (XMLNode* flags = node.getChild(L"FLAGS")) {
        m_flags = 0;
        for (const XMLProperty* word : flags->properties())
            m_flags |= flagOfWord(word->getValue());
    }
}

void GUILabel::applyTemplate(GUIWindow& source, const int& flags)
{
    // The window's part is taken from any source; the label's groups below need the source to be a
    // label too.
    GUIWindow::applyTemplate(source, flags);
    auto* label = dynamic_cast<GUILabel*>(&source);
    if (!label)
        return;
    // A group is copied only when the source offers it and the caller asks for it.
    const int groups = source.getOfferedTemplateFlags() & flags;
    // The fields are written directly, so textChanged is not emitted here.
    if (groups & TEMPLATE_TEXTIDS) {
        m_textId = label->m_textId;
        m_text = label->m_text;
        m_textIdMode = label->m_textIdMode;
    }
    if (groups & TEMPLATE_FONTSTYLES) {
        m_fontName = label->m_fontName;
        for (unsigned i = 0; i < STYLE_COUNT; ++i)
            m_styleNames[i] = label->m_styleNames[i];
        lookUpStyles();
        setFont(m_fontName);
    }
    if (groups & TEMPLATE_OPTIONS)
        m_flags = label->m_flags;
}

// [SECTION] Texts, fonts and styles

void GUILabel::setText(const std::wstring& text)
{
    // The key is kept but no longer used; m_textIdMode alone decides which of the two getText
    // answers with. The signal follows even when the text is the same.
    m_textIdMode = false;
    m_text = text;
    textChanged.emit(*this);
}

void GUILabel::setTextId(const std::wstring& key)
{
    m_textIdMode = true;
    m_textId = key;
    textChanged.emit(*this);
}

std::wstring GUILabel::getText() const
{
    // Looked up on each call, so the label shows what the language manager returns now, not what
    // it returned when the key was set.
    if (m_textIdMode)
        return LanthornEngine::getInstance()->getLanguageManager()->getString(m_textId);
    return m_text;
}

void GUILabel::setFont(const std::wstring& name)
{
    if (m_font)
        m_font->release();
    m_fontName = name;
    // May come back null; fontInUse then tries again by the stored name.
    m_font = FontManager::getInstance()->getFont(name);
    if (m_font)
        m_font->addRef();
}

void GUILabel::setFontStyle(const std::wstring& name, unsigned state)
{
    if (state >= STYLE_COUNT)
        return;
    m_styleNames[state] = name;
    const FontStyle* style = FontManager::getInstance()->getFontStyle(name);
    // When the name is unknown, the old style values stay in place but the state counts as
    // missing, so lookUpMissingStyles asks again later.
    m_stylePresent[state] = style != nullptr;
    if (style)
        m_styles[state] = *style;
}

void GUILabel::lookUpStyles()
{
    for (unsigned i = 0; i < STYLE_COUNT; ++i)
        setFontStyle(m_styleNames[i], i);
}

void GUILabel::lookUpMissingStyles()
{
    // Runs on every getTextStyle call, so a style that becomes known later is picked up then; a
    // name that stays unknown costs a lookup each time.
    for (unsigned i = 0; i < STYLE_COUNT; ++i)
        if (!m_stylePresent[i])
            setFontStyle(m_styleNames[i], i);
}

Font* GUILabel::fontInUse()
{
    if (!m_font)
        setFont(m_fontName);
    return m_font;
}

void GUILabel::getTextStyle(FontStyle& out)
{
    lookUpMissingStyles();
    // A disabled label takes its style whole, with no blend, even while it is marked.
    if (!isEnabledUpwards()) {
        out = m_styles[STYLE_DISABLED];
        return;
    }
    GUIWindow* parent = getParent();
    // Without a parent the label falls back to its own active factor, so a top-level label can
    // still show its marked look.
    GUIWindow& marked = getOptions().activateParent && parent ? *parent : *this;
    const double factor = marked.getInteractionState().activeFactor;
    FontStyle::interpolate(out, m_styles[STYLE_NORMAL], m_styles[STYLE_MARKED], float(factor));
}

// [SECTION] Measuring and drawing

RECT GUILabel::pixelRect() const
{
    // Cuts towards zero instead of rounding: edges at 10.7 and 20.2 become 10 and 20.
    const RectF& rect = getAbsoluteRect();
    return RECT{LONG(std::trunc(rect.left)), LONG(std::trunc(rect.top)), LONG(std::trunc(rect.right)),
                LONG(std::trunc(rect.bottom))};
}

RECT& GUILabel::calcTextRect(RECT& out)
{
    return measureText(getText(), out);
}

RECT& GUILabel::measureText(const std::wstring& text, RECT& out)
{
    // The label's rectangle goes in because word breaking needs its width; the measured one comes
    // out. Without a font the label's rectangle is the answer.
    out = pixelRect();
    FontStyle style;
    getTextStyle(style);
    // The halo is left out of the measure; paintOverhang accounts for it.
    style.setDrawHalo(false);
    if (Font* font = fontInUse())
        FontManager::getInstance()->drawText(font, text, out, m_flags | DT_CALCRECT | DT_NOCLIP, &style);
    return out;
}

RECT GUILabel::textPlacement(const std::wstring& text, unsigned& flags)
{
    flags = m_flags;
    RECT rect = pixelRect();
    Font* font = fontInUse();
    // Only clipped text without word breaking that is centred or right-aligned can be widened. In
    // the other cases the label's rectangle and flags stay as they are.
    if (!font || text.empty() || (flags & (DT_WORDBREAK | DT_NOCLIP)) || !(flags & (DT_RIGHT | DT_CENTER)))
        return rect;
    RECT measured;
    measureText(text, measured);
    const LONG width = measured.right - measured.left;
    if (width <= rect.right - rect.left)
        return rect;
    RectF room;
    if (const GUIWindow* parent = getParent())
        room = parent->getAbsoluteRect();
    else
        room = screenRect();
    // Rounded inwards, so the limits do not lie past a fractional edge of the parent or screen.
    const LONG roomLeft = LONG(std::ceil(room.left));
    const LONG roomRight = LONG(std::floor(room.right));
    if (flags & DT_RIGHT) {
        // The right edge stays and the left one moves out: for a label at 100 to 150 and text 80
        // wide, left becomes 70, or 90 if the room starts there.
        rect.left = std::max(roomLeft, std::min(rect.left, rect.right - width));
    } else {
        // Half of the missing width, rounded up so that both halves suffice: text 85 wide in 50
        // gives 18 a side, so 100 to 150 becomes 82 to 168.
        const LONG grow = (width - (rect.right - rect.left) + 1) / 2;
        rect.left = std::max(roomLeft, std::min(rect.left, rect.left - grow));
        rect.right = std::min(std::max(roomRight, rect.right), rect.right + grow);
    }
    // Still too narrow after widening: aligned left, the text keeps its beginning and is cut at
    // its end. DT_LEFT is 0, so clearing the other two bits is what does it.
    if (rect.right - rect.left < width)
        flags = (flags & ~unsigned(DT_RIGHT | DT_CENTER)) | DT_LEFT;
    return rect;
}

void GUILabel::drawContent()
{
    GUIWindow::drawContent();
    const double alpha = getEffectiveAlpha();
    TextSpriteScope textSprite;
    std::wstring text = getText();
    // A cursor within the text becomes part of the string and is measured with it: in "abc",
    // position 1 gives "a|bc" for the character '|'. From position 3 on, drawCursorAfter draws it
    // behind the text.
    const bool cursorInside = m_cursorVisible && m_cursorPosition < text.size();
    if (cursorInside)
        text.insert(text.begin() + m_cursorPosition, m_cursorChar);
    Font* font = fontInUse();
    if (!font)
        return;
    FontStyle style;
    getTextStyle(style);
    // White leaves the style's colours unchanged when there is no drawer. Text and halo share the
    // factor, so they fade together.
    D3DXCOLOR factor(1.0f, 1.0f, 1.0f, 1.0f);
    if (GUIWindowDrawer* drawer = getDrawer())
        drawer->getColor(factor);
    factor.a = float(factor.a * alpha);
    style.setForeground(multiplied(style.getForeground(), factor));
    style.setHalo(multiplied(style.getHalo(), factor));
    unsigned flags = m_flags;
    RECT rect = textPlacement(text, flags);
    if (!text.empty())
        FontManager::getInstance()->drawText(font, text, rect, flags, &style);
    if (m_cursorVisible && !cursorInside)
        drawCursorAfter(text, style);
}

namespace {

void describeStyle(LookHash& look, const FontStyle& style)
{
    look.addColour(style.getForeground()).addColour(style.getHalo()).addBool(style.getDrawHalo());
    look.addNumber(style.getRadius()).addNumber(style.getSamples()).addNumber(style.getRings());
    look.addVector(style.getShadow());
}

} // namespace

void GUILabel::describeLook(LookHash& look) const
{
    GUIWindow::describeLook(look);
    // The resolved text goes in, not its key, so a change of language changes the hash. A new
    // field that affects the drawing belongs here too, or two different looks would hash alike.
    look.addText(getText()).addText(m_fontName).addPointer(m_font).addInt(m_flags);
    for (unsigned state = 0; state < STYLE_COUNT; ++state) {
        look.addText(m_styleNames[state]).addBool(m_stylePresent[state]);
        describeStyle(look, m_styles[state]);
    }
    look.addBool(m_cursorVisible).addInt(m_cursorPosition).addInt(m_cursorChar);
}

RectF GUILabel::drawnBounds() const
{
    // Measuring may load the font and look up styles, which the label keeps: nothing drawn
    // changes by it.
    RECT text{};
    const_cast<GUILabel*>(this)->calcTextRect(text);
    RectF bounds = getAbsoluteRect();
    // The text is measured with DT_NOCLIP and can be larger than the label, so the bounds cover
    // both.
    bounds.unite(RectF(text));
    return bounds;
}

float GUILabel::paintOverhang() const
{
    // Unclipped text has no fixed limit past the rectangle, so -1 is returned instead of a width.
    if (m_flags & DT_NOCLIP)
        return -1.0f;
    float overhang = 0.0f;
    // Takes the largest value over the styles, so it holds whichever state is drawn. A halo of
    // radius 2 with a shadow of (3, -4) reaches 2 + 4 = 6.
    for (const FontStyle& style : m_styles)
        if (style.getDrawHalo())
            overhang = std::max(overhang, style.getRadius() + std::max(std::fabs(style.getShadow().x),
                                                                        std::fabs(style.getShadow().y)));
    return overhang;
}

void GUILabel::drawCursorAfter(const std::wstring& text, const FontStyle& style)
{
    FontManager& fonts = *FontManager::getInstance();
    const std::wstring cursor(1, m_cursorChar);
    RECT rect = pixelRect();
    // With nothing to stand behind, the cursor is aligned by the label's own flags. The font is
    // not checked here, since drawContent returns before this call when there is none.
    if (text.empty()) {
        fonts.drawText(m_font, cursor, rect, m_flags, &style);
        return;
    }
    RECT textRect = rect;
    fonts.drawText(m_font, text, textRect, m_flags | DT_CALCRECT, &style);
    RECT cursorRect = rect;
    fonts.drawText(m_font, cursor, cursorRect, m_flags | DT_CALCRECT, &style);
    // The cursor starts at the measured right edge and shares the text's bottom: text ending at 60
    // with bottom 30 and a cursor of 4 by 16 give 60 to 64 across and 14 to 30 down.
    RECT place{textRect.right, textRect.bottom - (cursorRect.bottom - cursorRect.top),
               textRect.right + (cursorRect.right - cursorRect.left), textRect.bottom};
    // This place can lie outside the label, so clipping is off or the cursor could vanish behind a
    // full line.
    fonts.drawText(m_font, cursor, place, m_flags | DT_NOCLIP, &style);
}

} // namespace Lanthorn
