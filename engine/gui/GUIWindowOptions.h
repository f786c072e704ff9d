#pragma once
// Lanthorn::GUIWindowOptions: how a GUI window behaves.
//
// Visibility, enabling, clipping, the mouse switches of the hit test and dragging, and the
// layout manager that places the window's children. The options own their layout manager: a
// copy creates a fresh manager of the same kind, and replacing or destroying the options
// deletes it.

#include <string>

namespace Lanthorn {

class GUILayoutManager;
class XMLNode;

class GUIWindowOptions {
public:
    // INPUT_IGNORE bits: the window ignores the mouse itself; the hit test skips its children.
    static constexpr unsigned INPUT_IGNORE_SELF = 1;
    static constexpr unsigned INPUT_IGNORE_CHILDREN = 2;

    bool visible = true;
    bool enabled = true;
    bool drawSubWindows = true;
    bool useTextureCheck = false;
    unsigned char textureCheckValue = 16;
    bool activateParent = false;
    bool canBringParentToFront = false;
    bool canBringToFront = true;
    bool mouseMove = false;
    bool moveParent = false;
    bool drawInClientOnly = false;
    bool usableForLayoutManager = true;
    std::wstring layoutParam = L"NULL";
    bool inputToParent = false;
    unsigned inputIgnore = 0;

    // The defaults above, no layout manager.
    GUIWindowOptions() = default;
    // Copies every field; the layout manager is created afresh from the source's kind.
    GUIWindowOptions(const GUIWindowOptions& other);
    GUIWindowOptions& operator=(const GUIWindowOptions& other);
    // Deletes the layout manager.
    ~GUIWindowOptions();

    // Reads an "OPTIONS" node; absent keys keep their values.
    void load(XMLNode& node);

    // Deletes the current layout manager and creates the one the name selects ("DEFAULT",
    // "DEFAULT_USEOFFEST"; any other name: none).
    void setLayoutManager(const std::wstring& name);
    // The owned layout manager, null when there is none.
    GUILayoutManager* getLayoutManager() const { return m_layoutManager; }

    // A copy of `fixed` whose switches follow from and to: at t = 0 from's, at t >= 1 (or any
    // t outside (0, 1)) to's; in between visible and the texture check are from OR to, enabled
    // and input ignore switch at 0.5, the check value at 0.6, every other switch is from AND to.
    static GUIWindowOptions interpolate(const GUIWindowOptions& from, const GUIWindowOptions& to,
                                        const GUIWindowOptions& fixed, double t);

private:
    // Copies every field but the layout manager.
    void copyFieldsFrom(const GUIWindowOptions& other);
    // Takes every switch of `source` (not the layout manager or its parameter).
    void takeSwitches(const GUIWindowOptions& source);

    GUILayoutManager* m_layoutManager = nullptr;
};

} // namespace Lanthorn
