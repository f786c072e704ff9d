// A GUI button: its caption, margins and the children it refuses (see GUIButton.h).

#include "engine/gui/GUIButton.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindowRefs.h"

#include <vector>

namespace Lanthorn {

namespace {

// Left, top, right and bottom margins from 0 to 4 numbers (see GUIButton.h).
struct Margins {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    // A later number overrides only its own side: "4 2 6" gives left 4, top 2, right 6, and bottom
    // keeps the 2 it shares with top.
    explicit Margins(const std::vector<float>& n)
    {
        if (n.empty())
            return;
        left = right = n[0];
        top = bottom = n.size() > 1 ? n[1] : n[0];
        if (n.size() > 2)
            right = n[2];
        if (n.size() > 3)
            bottom = n[3];
    }
};

// The numbers of the key; none when it is empty or refused.
std::vector<float> numbersOf(const XMLNode& node, const std::wstring& key)
{
    // A refused list is cleared, so half-read numbers never become margins; Margins then yields
    // zero on all sides.
    std::vector<float> numbers;
    if (!readGUINumbers(node, key, numbers))
        numbers.clear();
    return numbers;
}

} // namespace

// [SECTION] Construction

GUIButton::GUIButton(XMLNode& node) : GUIWindow(node)
{
    // The caption must exist before the template is applied, because applyTemplate passes the
    // template on only when m_label is set.
    m_label = new GUILabel(getName() + L"_LABEL");
    m_label->shareTooltipParams(*this);
    const GUITemplateRef& pre = getTemplatePre();
    if (!pre.name.empty())
        if (GUIWindow* source = GUISystem::getInstance()->findTemplate(pre.name))
            applyTemplate(*source, pre.flags);
    // Set after the template, so these input options hold whatever options the template gave the
    // caption.
    GUIWindowOptions& options = m_label->getOptions();
    options.mouseMove = getOptions().mouseMove;
    options.moveParent = true;
    options.inputToParent = true;
    dressLabel();
    // The base version is named because this class's own addChild refuses every window. Margins
    // are read only after dressLabel, which resets the caption's rectangle.
    GUIWindow::addChild(m_label, false, true);
    if (XMLNode* params = node.getChild(L"BUTTON_PARAMS")) {
        if (XMLNode* margins = params->getChild(L"RAND_SIZE"))
            readMargins(*margins);
        if (XMLNode* labelParams = params->getChild(L"LABEL_PARAMS"))
            m_label->loadLabelParams(*labelParams);
    }
    adoptLabel();
}

GUIButton::GUIButton(const std::wstring& name) : GUIWindow(name)
{
    m_label = new GUILabel(getName() + L"_LABEL");
    m_label->getOptions().inputToParent = true;
    dressLabel();
    GUIWindow::addChild(m_label, false, true);
    adoptLabel();
}

GUIButton::GUIButton(const GUIButton& other) : GUIWindow(other)
{
    // The clone's first reference belongs to m_label; adding it as a child without adopting leaves
    // that reference with the button.
    m_label = static_cast<GUILabel*>(other.m_label->clone());
    GUIWindow::addChild(m_label, false, true);
    adoptLabel();
}

GUIButton::~GUIButton()
{
    // Removal comes first while the button's own reference still keeps the caption alive; release
    // then gives that reference up.
    GUIWindow::removeChild(m_label);
    m_label->release();
}

GUIWindow* GUIButton::clone() const
{
    return new GUIButton(*this);
}

void GUIButton::dressLabel()
{
    // Works on a copy, since clearing the picture slots must not strip the button's own pictures.
    GUIDrawOptions look = getDrawOptions();
    for (int slot = 0; slot < GUIDrawOptions::TEXTURE_SLOT_COUNT; ++slot)
        look.setTexture(GUIDrawOptions::TextureSlot(slot), nullptr);
    for (int slot = 0; slot < GUIDrawOptions::ANIMATION_SLOT_COUNT; ++slot)
        look.setAnimation(GUIDrawOptions::AnimationSlot(slot), nullptr);
    m_label->getDrawOptions() = look;
    GUIRect& rect = m_label->getGuiRect();
    rect.position = GUIRectParams();
    rect.size = GUIRectParams();
    rect.size.X_REL = 1.0f;
    rect.size.Y_REL = 1.0f;
}

void GUIButton::adoptLabel()
{
    m_label->getGoalBlend().syncGoals();
    m_label->updateRect();
    setUserId(getUserId());
}

void GUIButton::readMargins(XMLNode& node)
{
    GUIRect& rect = m_label->getGuiRect();
    if (node.getAttribute(L"REL")) {
        // REL "0.1 0.2" puts the caption at 0.1, 0.2 with a size of 0.8 by 0.6. An absent key
        // leaves these fields alone, while a refused one counts as zero margins.
        const Margins m(numbersOf(node, L"REL"));
        rect.position.X_REL = m.left;
        rect.position.Y_REL = m.top;
        rect.size.X_REL = 1.0f - (m.left + m.right);
        rect.size.Y_REL = 1.0f - (m.top + m.bottom);
    }
    if (node.getAttribute(L"OFF")) {
        // One pixel more than the margins leave, as button data has always been laid out.
        const Margins m(numbersOf(node, L"OFF"));
        // OFF "4 2" gives position 4, 2 and size offsets 1 - 8 = -7 and 1 - 4 = -3, which are
        // added to the relative size.
        rect.position.X_OFF = m.left;
        rect.position.Y_OFF = m.top;
        rect.size.X_OFF = 1.0f - (m.left + m.right);
        rect.size.Y_OFF = 1.0f - (m.top + m.bottom);
    }
}

// [SECTION] Operations

void GUIButton::setUserId(const std::wstring& id)
{
    GUIWindow::setUserId(id);
    if (m_label)
        m_label->setUserId(id);
}

bool GUIButton::addChild(GUIWindow*, const bool&, const bool&)
{
    return false;
}

bool GUIButton::removeChild(GUIWindow*)
{
    return false;
}

void GUIButton::removeAllChildren()
{
    // The base call drops the caption too; it survives through the reference in m_label and can be
    // added again.
    GUIWindow::removeAllChildren();
    if (m_label)
        GUIWindow::addChild(m_label, false, true);
}

void GUIButton::applyTemplate(GUIWindow& source, const int& flags)
{
    GUIWindow::applyTemplate(source, flags);
    auto* button = dynamic_cast<GUIButton*>(&source);
    if (!button || !m_label)
        return;
    // Position and size are added after the mask, so they reach the caption even when the caller
    // did not ask for them or the source does not offer them.
    const int groups = (source.getOfferedTemplateFlags() & flags) | TEMPLATE_POSITION | TEMPLATE_SIZE;
    m_label->applyTemplate(*button->m_label, groups);
}

GUILabel* labelOf(GUIWindow* window)
{
    // A null window passes through both casts as null, so callers may hand in a failed lookup.
    if (auto* label = dynamic_cast<GUILabel*>(window))
        return label;
    if (auto* button = dynamic_cast<GUIButton*>(window))
        return button->getLabel();
    return nullptr;
}

} // namespace Lanthorn
