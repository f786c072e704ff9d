// How a GUI window behaves (see GUIWindowOptions.h).

#include "engine/gui/GUIWindowOptions.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUILayoutManager.h"
#include "engine/gui/GUIValues.h"

namespace Lanthorn {

// The member initializer has already set m_layoutManager to null here, so the delete inside
// setLayoutManager() has nothing to free on this first copy.
GUIWindowOptions::GUIWindowOptions(const GUIWindowOptions& other)
{
    copyFieldsFrom(other);
}

GUIWindowOptions& GUIWindowOptions::operator=(const GUIWindowOptions& other)
{
    // Without this check a self-assignment would delete the layout manager and build a new one,
    // and pointers obtained from getLayoutManager() would dangle.
    if (this != &other)
        copyFieldsFrom(other);
    return *this;
}

GUIWindowOptions::~GUIWindowOptions()
{
    // GUILayoutManager is only forward declared in the header, so the delete has to stand here,
    // where its full type is included.
    delete m_layoutManager;
}

void GUIWindowOptions::copyFieldsFrom(const GUIWindowOptions& other)
{
    takeSwitches(other);
    layoutParam = other.layoutParam;
    // Only the kind of the manager is carried over, not its state. A source without one passes
    // "NULL", which selects no manager, so the target's old manager is deleted and not kept.
    setLayoutManager(other.m_layoutManager ? other.m_layoutManager->getKindName() : std::wstring(L"NULL"));
}

// Both copying and interpolate() rely on this list, so a new switch has to be added here and in
// the in-between part of interpolate(). The layout manager and layoutParam stay out because
// interpolate() keeps those of `fixed`.
void GUIWindowOptions::takeSwitches(const GUIWindowOptions& source)
{
    visible = source.visible;
    enabled = source.enabled;
    drawSubWindows = source.drawSubWindows;
    useTextureCheck = source.useTextureCheck;
    textureCheckValue = source.textureCheckValue;
    activateParent = source.activateParent;
    canBringParentToFront = source.canBringParentToFront;
    canBringToFront = source.canBringToFront;
    mouseMove = source.mouseMove;
    moveParent = source.moveParent;
    drawInClientOnly = source.drawInClientOnly;
    usableForLayoutManager = source.usableForLayoutManager;
    inputToParent = source.inputToParent;
    inputIgnore = source.inputIgnore;
}

void GUIWindowOptions::setLayoutManager(const std::wstring& name)
{
    // Pointers handed out earlier by getLayoutManager() are invalid from here on, even when the
    // new name selects the same kind.
    delete m_layoutManager;
    m_layoutManager = GUILayoutManager::create(name);
}

void GUIWindowOptions::load(XMLNode& node)
{
    readGUIFlag(node, L"ENABLED", enabled);
    readGUIFlag(node, L"DRAW_SUBWINDOWS", drawSubWindows);
    readGUIFlag(node, L"VISIBLE", visible);
    readGUIFlag(node, L"ACTIVATE_PARENT", activateParent);
    if (const XMLAttribute* ignore = node.getAttribute(L"INPUT_IGNORE"))
        inputIgnore = ignore->getUnsigned();
    readGUIFlag(node, L"INPUT_TO_PARENT", inputToParent);
    readGUIFlag(node, L"USE_TEXTURE_CHECK", useTextureCheck);
    // Only the low 8 bits are kept, so values outside 0..255 wrap instead of being clamped: 300
    // becomes 44 and -1 becomes 255.
    if (const XMLAttribute* value = node.getAttribute(L"TEXTURE_CHECK_VALUE"))
        textureCheckValue = static_cast<unsigned char>(value->getInt() & 0xFF);
    readGUIFlag(node, L"MOUSE_MOVE", mouseMove);
    readGUIFlag(node, L"MOVE_PARENT", moveParent);
    readGUIFlag(node, L"CAN_BRING_TO_FRONT", canBringToFront);
    readGUIFlag(node, L"CAN_BRING_PARENT_TO_FRONT", canBringParentToFront);
    readGUIFlag(node, L"DRAW_IN_CLIENT_ONLY", drawInClientOnly);
    readGUIFlag(node, L"USABLE_FOR_LAYOUTMANAGER", usableForLayoutManager);
    if (const XMLAttribute* manager = node.getAttribute(L"LAYOUTMANAGER"))
        setLayoutManager(manager->getValue());
    if (const XMLAttribute* parameter = node.getAttribute(L"LAYOUT_PARAM"))
        layoutParam = parameter->getValue();
}

GUIWindowOptions GUIWindowOptions::interpolate(const GUIWindowOptions& from, const GUIWindowOptions& to,
                                               const GUIWindowOptions& fixed, double t)
{
    // Starting from `fixed` gives every branch its layout manager kind and layoutParam. The class
    // has no move constructor, so returning `out` either builds it in place or copies it, and two
    // objects never share one manager.
    GUIWindowOptions out(fixed);
    if (t == 0.0) {
        out.takeSwitches(from);
        return out;
    }
    // Written as a negation so that NaN lands here too, along with t >= 1 and negative t.
    if (!(t > 0.0 && t < 1.0)) {
        out.takeSwitches(to);
        return out;
    }
    // With OR, a window visible at only one end is shown during the whole blend. The AND switches
    // below work the other way round: they are on only if both ends have them on.
    out.visible = from.visible || to.visible;
    out.useTextureCheck = from.useTextureCheck || to.useTextureCheck;
    out.drawSubWindows = from.drawSubWindows && to.drawSubWindows;
    out.activateParent = from.activateParent && to.activateParent;
    out.canBringParentToFront = from.canBringParentToFront && to.canBringParentToFront;
    out.canBringToFront = from.canBringToFront && to.canBringToFront;
    out.mouseMove = from.mouseMove && to.mouseMove;
    out.moveParent = from.moveParent && to.moveParent;
    out.drawInClientOnly = from.drawInClientOnly && to.drawInClientOnly;
    out.usableForLayoutManager = from.usableForLayoutManager && to.usableForLayoutManager;
    out.inputToParent = from.inputToParent && to.inputToParent;
    // The threshold differs from the 0.5 of the next two lines: at t = 0.55 enabled and
    // inputIgnore already come from `to`, while the check value still comes from `from`.
    out.textureCheckValue = t < 0.6 ? from.textureCheckValue : to.textureCheckValue;
    out.enabled = t < 0.5 ? from.enabled : to.enabled;
    out.inputIgnore = t < 0.5 ? from.inputIgnore : to.inputIgnore;
    return out;
}

} // namespace Lanthorn
