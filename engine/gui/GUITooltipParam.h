#pragma once
// Lanthorn::GUITooltipParam: what a window's tooltip says and how it behaves.
//
// A window may carry tooltip parameters: a fixed text or the key of a localised text, an id by
// which the tooltip window tells tooltips apart, an enabled switch and an optional timer. The
// tooltip window asks the marked window for them and shows `getText`; before that, the owner
// window's listeners on `textRequested` may rewrite the text (to fill in live values).
//
// Keys of a TOOLTIP node: NAME, TEXT_ID (key of a localised text), TEXT (a fixed text; wins
// over TEXT_ID), TOOLTIP_ID (unsigned), ENABLED (integer, non-zero = on, default on), TIMER
// (seconds; negative, absent or not a finite number = none).
//
// The owner is not counted: the window that reads or copies the parameter sets itself as
// owner and clears it (`clearOwner`) when it goes away, so a parameter that outlives its
// window asks no one.

#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"

#include <string>

namespace Lanthorn {

class GUIWindow;
class XMLNode;

class GUITooltipParam : public NamedObject {
public:
    // Emitted by getText while there is an owner, with the owner, this parameter and the text
    // about to be shown, which listeners may change.
    signal3<GUIWindow&, GUITooltipParam&, std::wstring&> textRequested;

    // No text, enabled, no timer, no owner.
    GUITooltipParam();
    // Reads a TOOLTIP node (see the top of this file); no owner yet.
    explicit GUITooltipParam(XMLNode& node);
    // Copies every value, the owner included; the copy's textRequested starts unconnected.
    GUITooltipParam(const GUITooltipParam& other);
    GUITooltipParam& operator=(const GUITooltipParam& other) = delete;
    ~GUITooltipParam() override = default;

    // The text to show: the localised text of the text id (empty when the current language
    // lacks it), or the fixed text; then, with an owner, textRequested may change it.
    void getText(std::wstring& out);
    // A copy of the text id.
    std::wstring getTextId() const { return m_textId; }
    // Shows `text` from now on instead of the localised text.
    void setText(const std::wstring& text);

    bool isEnabled() const { return m_enabled; }
    // The timer in seconds; negative when there is none.
    double getTimer() const { return m_timer; }
    bool hasTimer() const { return m_timer >= 0.0; }
    unsigned getTooltipId() const { return m_tooltipId; }

    // True when both show fixed texts and have equal text ids and tooltip ids: the tooltip
    // window then keeps showing the tooltip it shows.
    bool isSameAs(const GUITooltipParam& other) const;

    // The window asked on getText; null when none.
    GUIWindow* getOwner() const { return m_owner; }
    // Makes `owner` (null: none) the window asked on getText.
    void setOwner(GUIWindow* owner) { m_owner = owner; }
    // Forgets the owner; its window calls this when it goes away.
    void clearOwner() { m_owner = nullptr; }

private:
    unsigned m_tooltipId = 0;
    std::wstring m_textId;
    std::wstring m_text;
    double m_timer = -1.0;
    GUIWindow* m_owner = nullptr;
    bool m_useTextId = true;
    bool m_enabled = true;
};

} // namespace Lanthorn
