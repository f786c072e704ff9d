/*
 * Builds a tooltip's settings from a node or by copying, and hands out the text on request. One
 * switch decides between the text id and the fixed text: the reading constructor and setText set
 * it, and getText follows it afresh on each call before listeners may rewrite the result.
 */
#include "engine/gui/GUITooltipParam.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUIValues.h"

namespace Lanthorn {

GUITooltipParam::GUITooltipParam() = default;

GUITooltipParam::GUITooltipParam(XMLNode& node) : NamedObject(node)
{
    if (const XMLAttribute* textId = node.getAttribute(L"TEXT_ID")) {
        m_textId = textId->getValue();
        m_useTextId = true;
    }
    // Read after TEXT_ID, so a node with both keys ends with the fixed text. The text id stays
    // stored and still counts in isSameAs.
    if (const XMLAttribute* text = node.getAttribute(L"TEXT")) {
        m_text = text->getValue();
        m_useTextId = false;
    }
    if (const XMLAttribute* tooltipId = node.getAttribute(L"TOOLTIP_ID"))
        m_tooltipId = tooltipId->getUnsigned();
    readGUIFlag(node, L"ENABLED", m_enabled);
    readGUINumber(node, L"TIMER", m_timer);
}

GUITooltipParam::GUITooltipParam(const GUITooltipParam& other)
    : NamedObject(other), m_tooltipId(other.m_tooltipId), m_textId(other.m_textId), m_text(other.m_text),
      m_timer(other.m_timer), m_owner(other.m_owner), m_useTextId(other.m_useTextId), m_enabled(other.m_enabled)
{
}

void GUITooltipParam::getText(std::wstring& out)
{
    if (m_useTextId)
        out = LanthornEngine::getInstance()->getLanguageManager()->getString(m_textId);
    else
        out = m_text;
    if (m_owner)
        textRequested.emit(*m_owner, *this, out);
}

void GUITooltipParam::setText(const std::wstring& text)
{
    m_text = text;
    m_useTextId = false;
}

bool GUITooltipParam::isSameAs(const GUITooltipParam& other) const
{
    // The fixed texts themselves are not compared: "A" and "B" under equal ids count as the same
    // tooltip.
    return m_textId == other.m_textId && m_tooltipId == other.m_tooltipId && !m_useTextId && !other.m_useTextId;
}

} // namespace Lanthorn
