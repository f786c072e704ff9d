// A value slider: its parts, the value rules and the knob's place (see GUISlider.h).

#include "engine/gui/GUISlider.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindowOptions.h"
#include "engine/gui/GUIWindowRefs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lanthorn {

namespace {

// Lets go of a part the slider holds a reference on.
template <class Part>
void releasePart(Part*& part)
{
    // A null part is skipped and the pointer is cleared afterwards, so a second call for the same
    // part does nothing.
    if (part)
        part->release();
    part = nullptr;
}

// A copy of a part (reference count 1), or null.
template <class Part>
Part* copyPart(const Part* part)
{
    // clone() returns a GUIWindow pointer; the cast relies on a part's clone having the part's own
    // type.
    return part ? static_cast<Part*>(part->clone()) : nullptr;
}

} // namespace

// [SECTION] Construction

GUISlider::GUISlider(XMLNode& node) : GUIWindow(node)
{
    // Stays false without SLIDER_PARAMS or USE_LOADED_SLIDER_POS; the label is then stretched over
    // its holder below.
    bool keepLabelRect = false;
    if (XMLNode* params = node.getChild(L"SLIDER_PARAMS")) {
        readFlagsAndValues(*params, keepLabelRect);
        readParts(*params);
    }
    // From here on the knob and the track must exist: assemble, placeInner and the destructor use
    // them without a null check.
    if (!m_inner) {
        m_inner = new GUIWindow(std::wstring(L"_INNEN"));
        connectInner();
    }
    if (!m_outer) {
        m_outer = new GUIWindow(std::wstring(L"_AUSSEN"));
        m_outer->getOptions().usableForLayoutManager = true;
        connectOuter();
    }
    // The template comes after the knob and track are made, because rebuildTree returns early
    // without them, and before the knob position and the label are settled, so that those steps
    // work on what the template left.
    if (!getTemplatePre().name.empty())
        applyTemplateByName(getTemplatePre());
    // placeInner overwrites the knob's position block, so the loaded one is kept here; it supplies
    // the coordinates across the slider's axis.
    m_savedInner = m_inner->getGuiRect().position;
    if (m_showLabel && !m_label) {
        m_label = new GUILabel(getName() + L"_LABEL");
    }
    if (m_label && m_showLabel) {
        // A relative size of 1 with all offsets 0 makes the label cover the whole knob or track it
        // is put on.
        if (!keepLabelRect) {
            GUIRect& rect = m_label->getGuiRect();
            rect.position.X_REL = rect.position.Y_REL = rect.position.X_OFF = rect.position.Y_OFF = 0.0f;
            rect.size.X_REL = rect.size.Y_REL = 1.0f;
            rect.size.X_OFF = rect.size.Y_OFF = 0.0f;
        }
        // The label lies over the knob or track, so it is disabled and leaves input and activation
        // to the window beneath.
        GUIWindowOptions& options = m_label->getOptions();
        options.canBringParentToFront = true;
        options.activateParent = true;
        options.enabled = false;
        options.inputIgnore = GUIWindowOptions::INPUT_IGNORE_SELF;
    }
    assemble();
    // The loaded value is still raw: with VALUE 15 and a range of 0 to 10 this call brings it to
    // 10. It comes after assemble because placing the knob needs the parts in the tree.
    setValue(m_value);
}

void GUISlider::readFlagsAndValues(XMLNode& params, bool& keepLabelRect)
{
    readGUIFlag(params, L"SHOW_BUTTONS", m_showButtons);
    readGUIFlag(params, L"ALTERNATE_MODE", m_alternateMode);
    readGUIFlag(params, L"HORIZONTAL", m_horizontal);
    readGUIFlag(params, L"SHOW_LABEL", m_showLabel);
    readGUIFlag(params, L"SHOW_LABEL_ON_SLIDER_INNEN", m_labelOnInner);
    readGUINumber(params, L"GRANULARITAET", m_granularity);
    readGUIFlag(params, L"USE_LOADED_SLIDER_POS", keepLabelRect);
    std::vector<float> range;
    // One number sets both ends and the value: "5" gives an empty range at 5. With "0 10" the
    // value becomes 0 until VALUE is read, which is why VALUE has to be read after the range.
    if (readGUINumbers(params, L"VALUE_RANGE", range)) {
        m_minimum = m_maximum = m_value = range[0];
        if (range.size() > 1)
            m_maximum = range[1];
    }
    readGUINumber(params, L"VALUE", m_value);
    readGUINumber(params, L"VALUE_CHANGE", m_step);
}

// An absent node leaves its pointer null. The constructor then makes the knob, the track and, if
// shown, the label, while an absent button stays absent.
void GUISlider::readParts(XMLNode& params)
{
    if (XMLNode* left = params.getChild(L"BUTTON_LEFT"))
        m_leftButton = makeButton(*left);
    if (XMLNode* right = params.getChild(L"BUTTON_RIGHT"))
        m_rightButton = makeButton(*right);
    if (XMLNode* label = params.getChild(L"LABEL"))
        m_label = new GUILabel(*label);
    if (XMLNode* inner = params.getChild(L"SLIDER_INNEN")) {
        m_inner = new GUIWindow(*inner);
        connectInner();
    }
    if (XMLNode* outer = params.getChild(L"SLIDER_AUSSEN")) {
        m_outer = new GUIWindow(*outer);
        m_outer->getOptions().usableForLayoutManager = true;
        connectOuter();
    }
}

GUIButton* GUISlider::makeButton(XMLNode& node)
{
    GUIButton* button = new GUIButton(node);
    takeButton(button);
    return button;
}

// Buttons read from a node, cloned with the slider or copied from a template all pass through
// here. Null is accepted because the copy constructor hands over absent buttons too.
void GUISlider::takeButton(GUIButton* button)
{
    if (!button)
        return;
    button->getOptions().usableForLayoutManager = true;
    button->clicked.connect(this, &GUISlider::onButtonClicked);
}

void GUISlider::connectInner()
{
    // This is how a drag becomes a value: onInnerMoved reads the knob's new place back.
    m_inner->moved.connect(this, &GUISlider::onInnerMoved);
}

void GUISlider::connectOuter()
{
    // The knob's place is stored as an absolute offset computed from the track's length, so it has
    // to be computed again when the track's rectangle changes.
    m_outer->rectChanged.connect(this, &GUISlider::onOuterRectChanged);
}

// The value is taken over as it stands and shown through placeInner instead of setValue, so
// copying neither clamps nor emits. The cloned parts are connected to the copy and thus work on
// its value. valueChanged is not in the initializer list, so the copy starts without listeners.
GUISlider::GUISlider(const GUISlider& other)
    : GUIWindow(other), m_leftButton(copyPart(other.m_leftButton)), m_rightButton(copyPart(other.m_rightButton)),
      m_outer(other.m_outer->clone()), m_inner(other.m_inner->clone()), m_label(copyPart(other.m_label)),
      m_showButtons(other.m_showButtons), m_showLabel(other.m_showLabel), m_labelOnInner(other.m_labelOnInner),
      m_minimum(other.m_minimum), m_maximum(other.m_maximum), m_value(other.m_value), m_step(other.m_step),
      m_alternateMode(other.m_alternateMode), m_savedInner(other.m_savedInner), m_horizontal(other.m_horizontal),
      m_granularity(other.m_granularity)
{
    takeButton(m_leftButton);
    takeButton(m_rightButton);
    connectInner();
    connectOuter();
    assemble();
    placeInner();
}

GUISlider::~GUISlider()
{
    // The window's destructor runs after this one and emits for the children: the parts must
    // not call back into a slider that is half gone.
    disconnect_all();
    // The qualified call is needed because the slider's own removeAllChildren does nothing.
    GUIWindow::removeAllChildren();
    // The label hangs below the knob or the track and the knob below the track, so clearing the
    // slider's own children did not detach them.
    if (m_label && m_label->getParent())
        m_label->getParent()->removeChild(m_label);
    if (m_inner->getParent())
        m_inner->getParent()->removeChild(m_inner);
    // The parts were put into the tree with adopt false, so the slider still has its own reference
    // on each one to give back.
    releasePart(m_label);
    releasePart(m_leftButton);
    releasePart(m_rightButton);
    releasePart(m_inner);
    releasePart(m_outer);
}

GUIWindow* GUISlider::clone() const
{
    return new GUISlider(*this);
}

// [SECTION] Assembly

void GUISlider::assemble()
{
    // Keeps a reference on the slider until the tree is complete.
    GUIWindowRefs hold(this);
    m_outer->GUIWindow::addChild(m_inner, false, true);
    attachLabel();
    // The buttons enter before the track, since the docked track fills what the buttons leave;
    // keepPartsFirst later restores the same order.
    attachButtons();
    attachOuter();
    shareTooltipsWithParts();
}

void GUISlider::attachLabel()
{
    if (!m_showLabel || !m_label)
        return;
    // On the knob the label travels with it; on the track it stays in place while the knob moves.
    GUIWindow* holder = m_labelOnInner ? m_inner : m_outer;
    holder->GUIWindow::addChild(m_label, false, true);
}

void GUISlider::attachButtons()
{
    if (!m_showButtons)
        return;
    // The decrease button docks at the start of the axis and the increase button at its end, which
    // matches the direction placeInner moves the knob.
    const wchar_t* sides[2] = {m_horizontal ? L"LEFT" : L"TOP", m_horizontal ? L"RIGHT" : L"BOTTOM"};
    GUIButton* buttons[2] = {m_leftButton, m_rightButton};
    for (int i = 0; i < 2; ++i) {
        if (!buttons[i])
            continue;
        // Qualified because the slider's own addChild refuses every window, its parts included.
        GUIWindow::addChild(buttons[i], false, true);
        // In alternate mode the buttons keep their own rectangles, and attachOuter fits the track
        // between them by calculation.
        if (!m_alternateMode) {
            buttons[i]->getOptions().setLayoutManager(L"DEFAULT");
            buttons[i]->getOptions().layoutParam = sides[i];
        }
    }
}

void GUISlider::attachOuter()
{
    if (m_alternateMode) {
        // A named local, since left and right are references that may be bound to it when a button
        // is absent.
        const GUIRectParams none;
        const GUIRectParams& left = m_leftButton ? m_leftButton->getGuiRect().size : none;
        const GUIRectParams& right = m_rightButton ? m_rightButton->getGuiRect().size : none;
        GUIRect& rect = m_outer->getGuiRect();
        // The track starts where the left button ends and gives up the width of both. Two buttons
        // with X_OFF 20 and X_REL 0 give a start of 20 and a size of 1.0 relative minus 40, so a
        // slider 200 wide leaves 160.
        rect.position.X_OFF = left.X_OFF;
        rect.position.X_REL = left.X_REL;
        rect.size.X_OFF = -(left.X_OFF + right.X_OFF);
        rect.size.X_REL = 1.0f - (left.X_REL + right.X_REL);
    } else {
        GUIWindowOptions& options = m_outer->getOptions();
        options.setLayoutManager(L"DEFAULT");
        options.layoutParam = L"FILL";
        options.canBringToFront = false;
        options.activateParent = true;
    }
    // GUISystem::dragPressedWindow moves a pressed window only if mouseMove is set, so without
    // this the knob could not be dragged.
    m_inner->getOptions().mouseMove = true;
    m_inner->getOptions().canBringToFront = false;
    GUIWindow::addChild(m_outer, false, true);
}

void GUISlider::shareTooltipsWithParts()
{
    // The cursor usually rests on a part and not on the slider itself, so each existing part needs
    // the parameters.
    GUIWindow* parts[5] = {m_inner, m_outer, m_leftButton, m_rightButton, m_label};
    for (GUIWindow* part : parts)
        if (part)
            part->shareTooltipParams(*this);
}

// [SECTION] Value

void GUISlider::setValue(const float& value)
{
    // A listener of valueChanged may let go of the slider; the reference keeps it alive until the
    // knob is placed.
    GUIWindowRefs hold(this);
    // The result goes into a local because value may refer to m_value itself, as in the calls from
    // setRange and the constructor. The lower bound is applied last, so it wins if the ends are
    // reversed.
    float v = std::max(std::min(value, m_maximum), m_minimum);
    // Snaps to multiples of the granularity counted from 0. With granularity 2, a value of 5 gives
    // trunc(2.5 + 0.5) = 3 steps, so 6, and 4.8 gives trunc(2.9) = 2 steps, so 4. Zero or a
    // negative granularity switches this off and avoids dividing by zero.
    if (m_granularity > 0.0f)
        v = std::trunc(v / m_granularity + 0.5f) * m_granularity;
    if (v != m_value) {
        // Stored before the signal, so a listener that calls getValue reads the new value.
        m_value = v;
        valueChanged.emit(*this, m_value);
    }
    // Runs even when the value stayed the same: a dragged knob may have left the place of its
    // snapped value, and a new range moves the place of an old value.
    placeInner();
}

void GUISlider::setRange(const float& minimum, const float& maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // With value 5, going from 0..10 to 0..20 emits nothing but moves the knob from the middle to
    // a quarter of the track.
    setValue(m_value);
}

float GUISlider::lengthOf(const GUIWindow& window) const
{
    // Absolute rectangles put the knob and the track into one coordinate space, so that their
    // lengths and edges can be subtracted.
    const RectF& rect = window.getAbsoluteRect();
    return m_horizontal ? rect.right - rect.left : rect.bottom - rect.top;
}

float GUISlider::startOf(const GUIWindow& window) const
{
    const RectF& rect = window.getAbsoluteRect();
    return m_horizontal ? rect.left : rect.top;
}

void GUISlider::placeInner()
{
    // The knob's start edge can move by the track's length less its own. A track of 200 and a knob
    // of 20 leave 180; value 5 in 0..10 gives f = 0.5 and an offset of 90.
    const float travel = lengthOf(*m_outer) - lengthOf(*m_inner);
    const float range = m_maximum - m_minimum;
    // An empty range has no places along the track: the knob stays at its start.
    const float f = range == 0.0f ? 0.0f : (m_value - m_minimum) / range;
    GUIRectParams& place = m_inner->getGuiRect().position;
    // Along the axis the place is a pure offset with the relative share cleared; across it the
    // saved position is restored, which also undoes sideways drift from a drag.
    if (m_horizontal) {
        place.X_REL = 0.0f;
        place.Y_REL = m_savedInner.Y_REL;
        place.X_OFF = f * travel;
        place.Y_OFF = m_savedInner.Y_OFF;
    } else {
        place.X_REL = m_savedInner.X_REL;
        place.Y_REL = 0.0f;
        place.X_OFF = m_savedInner.X_OFF;
        place.Y_OFF = f * travel;
    }
    // Brings the absolute rectangle in line with the new place, which startOf reads on the next
    // move.
    m_inner->updateRect();
}

// [SECTION] Handlers

void GUISlider::onButtonClicked(GUIWindow& button)
{
    // The sender is told apart by address. setValue limits the step: 9 plus a step of 3 in 0..10
    // ends at 10.
    if (&button == m_leftButton)
        setValue(m_value - m_step);
    else if (&button == m_rightButton)
        setValue(m_value + m_step);
}

void GUISlider::onInnerMoved(GUIWindow&)
{
    // The reverse of placeInner: from the knob's place back to a value.
    const float travel = lengthOf(*m_outer) - lengthOf(*m_inner);
    if (travel <= 0.0f) { // a knob with no room to travel shows no value: put it back
        placeInner();
        return;
    }
    // With a track starting at 100, the knob at 145 and a travel of 180, d is 45, a quarter of the
    // way, which is 2.5 in a range of 0 to 10.
    const float d = startOf(*m_inner) - startOf(*m_outer);
    // A drag past either end gives a value outside the range; setValue clamps it and puts the knob
    // back on the track.
    setValue((m_maximum - m_minimum) * (d / travel) + m_minimum);
}

void GUISlider::onOuterRectChanged(GUIWindow& outer)
{
    // Resizing the track moves the knob but leaves the value alone, so no valueChanged comes from
    // it.
    if (&outer == m_outer)
        placeInner();
}

// [SECTION] Window operations

void GUISlider::setUserId(const std::wstring& id)
{
    GUIWindow* parts[5] = {m_leftButton, m_rightButton, m_label, m_outer, m_inner};
    for (GUIWindow* part : parts)
        if (part)
            part->setUserId(id);
}

void GUISlider::update(const double& seconds)
{
    GUIWindowRefs hold(this);
    GUIWindow::update(seconds);
    keepPartsFirst();
}

void GUISlider::keepPartsFirst()
{
    if (!m_showButtons || children().size() <= 2)
        return;
    GUIWindow* wanted[3] = {m_leftButton, m_rightButton, m_outer};
    const std::vector<GUIWindow*>& list = children();
    // The usual case on each update: the order is right and the tree is left untouched.
    if (list[0] == wanted[0] && list[1] == wanted[1] && list[2] == wanted[2])
        return;
    // Goes backwards because each part is inserted at the front (append is false): track, right,
    // left ends up as left, right, track. The slider's own references keep the parts alive between
    // removal and insertion.
    for (int i = 2; i >= 0; --i) {
        if (!wanted[i])
            continue;
        GUIWindow::removeChild(wanted[i]);
        GUIWindow::addChild(wanted[i], false, false);
    }
    updateRect();
}

// The slider's own code therefore adds its parts through GUIWindow::addChild.
bool GUISlider::addChild(GUIWindow*, const bool&, const bool&)
{
    return false;
}

// Code that really has to clear the children, such as rebuildTree and the destructor, calls
// GUIWindow::removeAllChildren.
void GUISlider::removeAllChildren()
{
}

void GUISlider::applyTemplate(GUIWindow& source, const int& flags)
{
    GUIWindow::applyTemplate(source, flags);
    auto* slider = dynamic_cast<GUISlider*>(&source);
    // A source that is no slider has given its window groups already; a slider used as its own
    // template has nothing more to give.
    if (!slider || slider == this)
        return;
    // Comes before the pairing below, so that a part just copied also receives its template.
    copyMissingParts(*slider);
    // A group counts only if the source offers it and the caller asks for it. The parts get
    // position and size in addition, whatever the caller's flags say.
    const int groups = source.getOfferedTemplateFlags() & flags;
    const int partGroups = groups | TEMPLATE_POSITION | TEMPLATE_SIZE;
    GUIWindow* mine[5] = {m_label, m_leftButton, m_rightButton, m_outer, m_inner};
    GUIWindow* theirs[5] = {slider->m_label, slider->m_leftButton, slider->m_rightButton, slider->m_outer,
                            slider->m_inner};
    for (int i = 0; i < 5; ++i)
        if (mine[i] && theirs[i])
            mine[i]->applyTemplate(*theirs[i], partGroups);
    // The knob has just taken the template's position, so the saved block across the axis must
    // come from the same slider.
    m_savedInner = slider->m_savedInner;
    if (groups & TEMPLATE_TEXTIDS) {
        m_minimum = slider->m_minimum;
        m_maximum = slider->m_maximum;
        // Written directly, so taking a value from a template emits no valueChanged here.
        m_value = slider->m_value;
        m_step = slider->m_step;
        m_granularity = slider->m_granularity;
    }
    if (groups & TEMPLATE_OPTIONS) {
        m_horizontal = slider->m_horizontal;
        m_showLabel = slider->m_showLabel;
        m_labelOnInner = slider->m_labelOnInner;
        m_showButtons = slider->m_showButtons;
        m_alternateMode = slider->m_alternateMode;
        // These switches decide which parts are attached and where, so the tree is put together
        // again.
        rebuildTree();
    }
}

void GUISlider::copyMissingParts(const GUISlider& slider)
{
    // A label this slider already has is kept; the template only fills the gap.
    if (slider.m_label && !m_label) {
        m_label = copyPart(slider.m_label);
        m_label->shareTooltipParams(*this);
    }
    // Pointers to the members, so that the loop can store the copies in them.
    GUIButton** mine[2] = {&m_leftButton, &m_rightButton};
    GUIButton* theirs[2] = {slider.m_leftButton, slider.m_rightButton};
    for (int i = 0; i < 2; ++i) {
        if (!theirs[i] || *mine[i])
            continue;
        *mine[i] = copyPart(theirs[i]);
        (*mine[i])->shareTooltipParams(*this);
        takeButton(*mine[i]);
    }
}

void GUISlider::rebuildTree()
{
    if (!m_inner || !m_outer)
        return; // while the window part is read, the parts do not exist yet
    GUIWindowRefs hold(this);
    m_outer->GUIWindow::addChild(m_inner, false, true);
    // Detaches the buttons and the track, which live on through the slider's references.
    // attachButtons then adds them back only if they are shown, so buttons that were switched off
    // stay out.
    GUIWindow::removeAllChildren();
    attachLabel();
    attachButtons();
    GUIWindow::addChild(m_outer, false, true);
}

} // namespace Lanthorn
