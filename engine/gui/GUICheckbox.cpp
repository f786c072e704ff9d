// A check box: a check button with a label beside it (see GUICheckbox.h).

#include "engine/gui/GUICheckbox.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUICheckboxButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWidgetParts.h"

namespace Lanthorn {

namespace {

// Pairs a word of the GUI data with its side; readSide compares the words exactly, so case
// matters.
struct SideWord {
    const wchar_t* word;
    GUICheckbox::Side side;
};

// A new side needs an entry here and a case in both placeBox and placeLabel, whose switches have
// no default and would leave the part where it was.
const SideWord SIDE_WORDS[] = {{L"LEFT", GUICheckbox::SIDE_LEFT},
                               {L"RIGHT", GUICheckbox::SIDE_RIGHT},
                               {L"TOP", GUICheckbox::SIDE_TOP},
                               {L"BOTTOM", GUICheckbox::SIDE_BOTTOM},
                               {L"CENTER", GUICheckbox::SIDE_CENTER}};

// Reads a side word; a word of no side is logged and keeps the side. True when one was read.
bool readSide(const XMLNode& params, const std::wstring& key, GUICheckbox::Side& side)
{
    // A missing key is normal and is not logged; the caller's side stays as its default.
    const XMLAttribute* attribute = params.getAttribute(key);
    if (!attribute)
        return false;
    for (const SideWord& entry : SIDE_WORDS) {
        if (attribute->getValue() == entry.word) {
            side = entry.side;
            return true;
        }
    }
    logGUIValueError(params, key + L" \"" + attribute->getValue() + L"\" is no side; the side stays");
    return false;
}

// Places the box on its side: a share s of the check box across it, plus o pixels.
void placeBox(GUIWindow& box, GUICheckbox::Side side, float s, float o)
{
    // Position and size always add up to the far edge. With s = 0.25 and o = 10 on the right, the
    // box starts at 75% of the width minus 10 pixels and is 25% plus 10 pixels wide, so it ends
    // exactly at the edge.
    switch (side) {
    case GUICheckbox::SIDE_LEFT:
        placePart(box, 0, 0, 0, 0, s, 1, o, 0);
        break;
    case GUICheckbox::SIDE_RIGHT:
        placePart(box, 1 - s, 0, -o, 0, s, 1, o, 0);
        break;
    case GUICheckbox::SIDE_TOP:
        placePart(box, 0, 0, 0, 0, 1, s, 0, o);
        break;
    case GUICheckbox::SIDE_BOTTOM:
        placePart(box, 0, 1 - s, 0, -o, 1, s, 0, o);
        break;
    case GUICheckbox::SIDE_CENTER:
        placePart(box, 0, 0, 0, 0, 1, 1, 0, 0);
        break;
    }
}

// Places the label over what the box on `side` leaves free.
void placeLabel(GUIWindow& label, GUICheckbox::Side side, float s, float o)
{
    // The complement of placeBox for the same side, s and o. In a check box 200 wide with s = 0.25
    // and o = 10 on the left, the box covers 0 to 60 and the label starts at 60 and is 150 - 10 =
    // 140 wide.
    switch (side) {
    case GUICheckbox::SIDE_LEFT:
        placePart(label, s, 0, o, 0, 1 - s, 1, -o, 0);
        break;
    case GUICheckbox::SIDE_RIGHT:
        placePart(label, 0, 0, 0, 0, 1 - s, 1, -o, 0);
        break;
    case GUICheckbox::SIDE_TOP:
        placePart(label, 0, s, 0, o, 1, 1 - s, 0, -o);
        break;
    case GUICheckbox::SIDE_BOTTOM:
        placePart(label, 0, 0, 0, 0, 1, 1 - s, 0, -o);
        break;
    case GUICheckbox::SIDE_CENTER:
        placePart(label, 0, 0, 0, 0, 1, 1, 0, 0);
        break;
    }
}

} // namespace

// [SECTION] Construction

GUICheckbox::GUICheckbox(XMLNode& node) : GUIWindow(node)
{
    // Both parts are created before the template is reapplied, because applyTemplate passes its
    // groups only to parts that exist.
    m_label = new GUILabel(getName() + L"_LABEL");
    m_box = new GUICheckboxButton(getName() + L"_BUTTON");
    m_label->shareTooltipParams(*this);
    m_box->shareTooltipParams(*this);
    reapplyTemplatePre(*this);
    // The look is copied before the parameters are read, so keys and textures meant for one part
    // are laid over it and not overwritten by it.
    copyLookWithoutPictures(*m_box, *this);
    copyLookWithoutPictures(*m_label, *this);
    m_label->getOptions().inputIgnore = GUIWindowOptions::INPUT_IGNORE_SELF;
    m_box->getOptions().moveParent = true;
    bool labelFirst = true;
    if (XMLNode* params = node.getChild(L"CHECKBOX_PARAMS"))
        readCheckboxParams(*params, labelFirst);
    // The goals are synced once every key has been read and the parts are placed, so that they
    // take the finished state.
    m_label->getGoalBlend().syncGoals();
    m_box->getGoalBlend().syncGoals();
    m_box->getOptions().canBringToFront = labelFirst;
    adoptParts(labelFirst);
}

GUICheckbox::GUICheckbox(const GUICheckbox& other) : GUIWindow(other), m_sendToBox(other.m_sendToBox)
{
    // Each clone's reference passes to the child list in adoptParts; the members only point at the
    // parts.
    m_label = static_cast<GUILabel*>(other.m_label->clone());
    m_box = static_cast<GUICheckboxButton*>(other.m_box->clone());
    adoptParts(true);
}

GUICheckbox::~GUICheckbox()
{
    // The child list held the parts, so the pointers are cleared once they have been let go.
    releaseChildQuietly(m_label);
    releaseChildQuietly(m_box);
    m_label = nullptr;
    m_box = nullptr;
}

void GUICheckbox::readCheckboxParams(XMLNode& params, bool& labelFirst)
{
    Side boxSide = SIDE_LEFT;
    Side labelSide = SIDE_LEFT;
    float share = 0.25f;
    float pixels = 0.0f;
    // The label follows the box unless LABEL_LOC says otherwise: CHECKBOX_LOC "RIGHT" alone puts
    // the label on the left, and adding LABEL_LOC "CENTER" spreads it over the whole check box.
    if (readSide(params, L"CHECKBOX_LOC", boxSide))
        labelSide = boxSide;
    readSide(params, L"LABEL_LOC", labelSide);
    readGUINumber(params, L"CHECKBOX_SIZE", share);
    readGUIFlag(params, L"SEND_TO_BOX", m_sendToBox);
    readGUIFlag(params, L"LABEL_FIRST", labelFirst);
    // The box goes first because readBoxParams may change share and pixels, and the label must be
    // placed with the final values to meet the box's edge.
    if (XMLNode* boxParams = params.getChild(L"CHECKBOX_BUTTON_PARAMS"))
        readBoxParams(*boxParams, boxSide, share, pixels);
    if (XMLNode* labelParams = params.getChild(L"LABEL_PARAMS"))
        readLabelParams(*labelParams, labelSide, share, pixels);
}

void GUICheckbox::readBoxParams(XMLNode& params, Side side, float& share, float& pixels)
{
    // Announcing makes an ENABLED key go through setChecked, so a change of state plays the
    // animation and emits toggled.
    m_box->loadButtonParams(params, true);
    if (XMLNode* size = params.getChild(L"CHECKBOX_SIZE")) {
        // A quotient "1 4" gives 0.25. REL here overrides the share read from the CHECKBOX_SIZE
        // attribute, so both must be read before the box is placed.
        readGUIQuotient(*size, L"OFF", pixels);
        readGUIQuotient(*size, L"REL", share);
    }
    if (XMLNode* minimum = params.getChild(L"MIN_SIZE"))
        m_box->getMinSize() = GUIRect::loadParams(*minimum);
    if (XMLNode* maximum = params.getChild(L"MAX_SIZE"))
        m_box->getMaxSize() = GUIRect::loadParams(*maximum);
    placeBox(*m_box, side, share, pixels);
    if (XMLNode* textures = params.getChild(L"TEXTURES_2D"))
        m_box->getDrawOptions().loadTextures(*textures);
}

void GUICheckbox::readLabelParams(XMLNode& params, Side side, float share, float pixels)
{
    m_label->loadLabelParams(params);
    placeLabel(*m_label, side, share, pixels);
    if (XMLNode* textures = params.getChild(L"TEXTURES_2D"))
        m_label->getDrawOptions().loadTextures(*textures);
}

void GUICheckbox::adoptParts(bool labelFirst)
{
    GUIWindow* first = labelFirst ? static_cast<GUIWindow*>(m_label) : m_box;
    GUIWindow* second = labelFirst ? static_cast<GUIWindow*>(m_box) : m_label;
    // Adopting hands over the parts' references, and the base addChild is named because the
    // override here refuses every window.
    GUIWindow::addChild(first, true, true);
    GUIWindow::addChild(second, true, true);
    // Passes a copy of the id, so that the argument cannot refer to the string being assigned.
    setUserId(std::wstring(getUserId()));
}

// [SECTION] State

bool GUICheckbox::isChecked() const
{
    return m_box->isChecked();
}

void GUICheckbox::setChecked(bool checked)
{
    m_box->setChecked(checked);
}

// [SECTION] Virtual operations

GUIWindow* GUICheckbox::clone() const
{
    return new GUICheckbox(*this);
}

void GUICheckbox::setUserId(const std::wstring& id)
{
    GUIWindow::setUserId(id);
    if (m_label)
        m_label->setUserId(id);
    if (m_box)
        m_box->setUserId(id);
}

void GUICheckbox::onLeftButtonDown(MouseState& state)
{
    // The box must not have inputToParent set while m_sendToBox is on: its handler would pass the
    // press back here and the two would call each other without end.
    if (m_box && m_sendToBox)
        m_box->onLeftButtonDown(state);
    else
        GUIWindow::onLeftButtonDown(state);
}

bool GUICheckbox::addChild(GUIWindow*, const bool&, const bool&)
{
    return false;
}

bool GUICheckbox::removeChild(GUIWindow*)
{
    return false;
}

void GUICheckbox::removeAllChildren()
{
    releaseChildrenExceptParts({m_label, m_box});
}

void GUICheckbox::applyTemplate(GUIWindow& source, const int& flags)
{
    GUIWindow::applyTemplate(source, flags);
    auto* checkbox = dynamic_cast<GUICheckbox*>(&source);
    if (!checkbox)
        return;
    // Two masks are kept: partGroups always carries position and size for the parts, while the
    // check box's own setting follows only what was both offered and asked for.
    const int groups = checkbox->getOfferedTemplateFlags() & flags;
    const int partGroups = groups | TEMPLATE_POSITION | TEMPLATE_SIZE;
    if (m_label && checkbox->m_label)
        m_label->applyTemplate(*checkbox->m_label, partGroups);
    if (m_box && checkbox->m_box)
        m_box->applyTemplate(*checkbox->m_box, partGroups);
    if (groups & TEMPLATE_OPTIONS)
        m_sendToBox = checkbox->m_sendToBox;
}

} // namespace Lanthorn
