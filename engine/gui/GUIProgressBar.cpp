// A progress bar (see GUIProgressBar.h).

#include "engine/gui/GUIProgressBar.h"

#include "engine/core/PictureRecord.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWidgetParts.h"
#include "engine/gui/GUIWindowDrawer.h"
#include "engine/gui/GUIWindowRefs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lanthorn {

namespace {

// Turns a value and a maximum into a fraction and shows it through a child window that is resized,
// faded or cut, or through the bar's own animations. Value changes pass through setValue, which
// informs the listeners, clamps the value and then has updateProgressWindow place the child.
// Drawing reads that placement back: the child either draws itself or lends its rectangle and
// texture to a cut picture drawn with the GUI sprite. Both parts must exist before the parameters
// are read, because their textures and label keys are loaded straight into them.
struct FillTypeWord {
    const wchar_t* word;
    GUIProgressBar::FillType type;
};

const FillTypeWord FILL_TYPE_WORDS[] = {
    {L"LEFT_RIGHT", GUIProgressBar::LEFT_RIGHT}, {L"RIGHT_LEFT", GUIProgressBar::RIGHT_LEFT},
    {L"TOP_BOTTOM", GUIProgressBar::TOP_BOTTOM}, {L"BOTTOM_TOP", GUIProgressBar::BOTTOM_TOP},
    {L"MODULATE", GUIProgressBar::MODULATE},     {L"ANIMATION", GUIProgressBar::ANIMATION}};

// Reads TYP; a word of no fill type is logged and keeps the type.
void readFillType(const XMLNode& params, GUIProgressBar::FillType& type)
{
    const XMLAttribute* attribute = params.getAttribute(L"TYP");
    if (!attribute)
        return;
    // The comparison is exact, case included: "left_right" matches no entry, is logged and leaves
    // the type as it was.
    for (const FillTypeWord& entry : FILL_TYPE_WORDS) {
        if (attribute->getValue() == entry.word) {
            type = entry.type;
            return;
        }
    }
    logGUIValueError(params, L"TYP \"" + attribute->getValue() + L"\" is no fill type; the type stays");
}

// A placement block of the relative terms alone.
GUIRectParams relativeBlock(float x, float y)
{
    GUIRectParams block;
    block.X_REL = x;
    block.Y_REL = y;
    return block;
}

} // namespace

// [SECTION] Construction

GUIProgressBar::GUIProgressBar(XMLNode& node) : GUIWindow(node)
{
    m_label = new GUILabel(getName() + L"_LABEL");
    m_progressWindow = new GUIWindow(getName() + L"_PROGRESS");
    m_label->shareTooltipParams(*this);
    m_progressWindow->shareTooltipParams(*this);
    reapplyTemplatePre(*this);
    copyLookWithoutPictures(*m_label, *this);
    m_label->getOptions().usableForLayoutManager = false;
    m_label->getGuiRect().position = GUIRectParams();
    // Relative size 1 x 1 at the default position lets the label span the whole bar.
    m_label->getGuiRect().size = relativeBlock(1.0f, 1.0f);
    copyLookWithoutPictures(*m_progressWindow, *this);
    m_progressWindow->getOptions().usableForLayoutManager = false;
    // Set before the parameters are read, so that DRAW_IN_CLIENT_ONLY can still switch it off.
    getOptions().drawInClientOnly = true;
    // The bar draws its two parts itself in drawContent, in a fixed order and clipped to its
    // rectangle.
    getOptions().drawSubWindows = false;
    m_useModulateColor = false;
    if (XMLNode* params = node.getChild(L"PROGRESSBAR_PARAMS"))
        readBarParams(*params);
    // A bar that is configured full counts as finished from the start: with ONLY_1_FINISH_MSG it
    // emits nothing until the value has dropped below the maximum and come back.
    m_finished = m_value >= m_maximum;
    makePassivePart(*m_label);
    makePassivePart(*m_progressWindow);
    adoptParts();
    updateProgressWindow();
}

GUIProgressBar::GUIProgressBar(const GUIProgressBar& other)
    : GUIWindow(other), m_maximum(other.m_maximum), m_value(other.m_value), m_cutTexture(other.m_cutTexture),
      m_fillType(other.m_fillType), m_granularity(other.m_granularity)
{
    m_label = static_cast<GUILabel*>(other.m_label->clone());
    m_progressWindow = other.m_progressWindow->clone();
    adoptParts();
    updateProgressWindow();
    // Worked out from the copied values instead of copied, so it matches what this bar holds.
    m_finished = m_value >= m_maximum;
    m_useModulateColor = other.m_useModulateColor;
}

GUIProgressBar::~GUIProgressBar()
{
    valueChanged.disconnect_all();
    finished.disconnect_all();
    releaseChildQuietly(m_label);
    releaseChildQuietly(m_progressWindow);
    m_label = nullptr;
    m_progressWindow = nullptr;
}

void GUIProgressBar::readBarParams(XMLNode& params)
{
    // The numbers are stored as read, without clamping or signals. A value of 15 with a maximum of
    // 10 stays 15 until the next setValue; only the placement of the progress window is limited.
    readGUINumber(params, L"MAX_WERT", m_maximum);
    readGUINumber(params, L"AKT_WERT", m_value);
    readGUIFlag(params, L"CUT_TEXTURE", m_cutTexture);
    readGUIFlag(params, L"ONLY_1_FINISH_MSG", m_onlyOneFinishMessage);
    readGUIFlag(params, L"DRAW_IN_CLIENT_ONLY", getOptions().drawInClientOnly);
    readGUINumber(params, L"GRANULARITAET", m_granularity);
    readGUIFlag(params, L"USE_MODULATE_COLOR", m_useModulateColor);
    readFillType(params, m_fillType);
    if (XMLNode* textures = params.getChild(L"TEXTURES_2D_PROGRESS"))
        m_progressWindow->getDrawOptions().loadTextures(*textures);
    if (XMLNode* labelParams = params.getChild(L"LABEL_PARAMS"))
        m_label->loadLabelParams(*labelParams);
}

void GUIProgressBar::adoptParts()
{
    // The base version is named explicitly because the bar's own addChild refuses every window,
    // its parts included.
    GUIWindow::addChild(m_label, true, true);
    GUIWindow::addChild(m_progressWindow, true, false);
    // Passes a copy, so the argument does not depend on the stored id that the call overwrites.
    setUserId(std::wstring(getUserId()));
}

// [SECTION] Values

float GUIProgressBar::getProgress() const
{
    // No quotient without a positive maximum: empty or full.
    const float quotient = m_maximum > 0.0f ? m_value / m_maximum : (m_value > 0.0f ? 1.0f : 0.0f);
    // Without a granularity the quotient is returned as it is, which also avoids dividing by zero
    // below.
    if (m_granularity <= 0.0f)
        return quotient;
    // Adding one half before truncating rounds to the nearest step. With granularity 0.25, a
    // quotient of 0.4 gives 1.6 + 0.5 = 2.1, cut to 2 steps, so 0.5; a quotient of 0.3 gives 1.7,
    // cut to 1 step, so 0.25.
    return std::trunc(quotient / m_granularity + 0.5f) * m_granularity;
}

void GUIProgressBar::setValue(float value)
{
    // Listeners run in the middle of this method and may drop the bar; the reference keeps it
    // alive for the lines after them.
    GUIWindowRefs hold(this);
    m_value = value;
    // Sent before the clamp, so listeners see an overshoot: 12 of 10 without granularity reports
    // 1.2, and the stored value becomes 10 only afterwards.
    valueChanged.emit(*this, getProgress());
    // m_finished still describes the previous value here. It must be updated after this test, or
    // the single message would suppress itself.
    if (m_value >= m_maximum && !(m_onlyOneFinishMessage && m_finished))
        finished.emit(*this);
    m_value = std::max(0.0f, std::min(m_maximum, m_value));
    m_finished = m_value >= m_maximum;
    updateProgressWindow();
}

void GUIProgressBar::addValue(float delta)
{
    // Starts from the clamped value, so an overshoot is not remembered: with a maximum of 100, 95
    // + 10 ends at 100, and a following -10 gives 90.
    setValue(m_value + delta);
}

void GUIProgressBar::setProgress(float fraction)
{
    setValue(m_maximum * fraction);
}

void GUIProgressBar::setMaxValue(float maximum)
{
    m_maximum = maximum;
    // The value may now exceed the maximum: 8 with a new maximum of 5 makes getProgress 1.6, while
    // the window is drawn just full.
    updateProgressWindow();
}

void GUIProgressBar::updateProgressWindow()
{
    if (!m_progressWindow)
        return;
    // Limits the rectangle to the bar, since getProgress itself may lie outside 0 to 1.
    const float p = std::clamp(getProgress(), 0.0f, 1.0f);
    GUIRect& rect = m_progressWindow->getGuiRect();
    switch (m_fillType) {
    case LEFT_RIGHT:
        rect.position = GUIRectParams();
        rect.size = relativeBlock(p, 1.0f);
        break;
    case RIGHT_LEFT:
        // The window moves as it grows, which keeps its right edge fixed: at 0.25 it starts at
        // 0.75 and is 0.25 wide.
        rect.position = relativeBlock(1.0f - p, 0.0f);
        rect.size = relativeBlock(p, 1.0f);
        break;
    case TOP_BOTTOM:
        rect.position = GUIRectParams();
        rect.size = relativeBlock(1.0f, p);
        break;
    case BOTTOM_TOP:
        rect.position = relativeBlock(0.0f, 1.0f - p);
        rect.size = relativeBlock(1.0f, p);
        break;
    case MODULATE:
        rect.position = GUIRectParams();
        rect.size = relativeBlock(1.0f, 1.0f);
        rect.size.X_OFF = rect.size.Y_OFF = 1.0f;
        m_progressWindow->getDrawOptions().alpha = double(getProgress());
        break;
    case ANIMATION:
        // These animations belong to the bar, not to the progress window. At progress 0.25 an
        // animation of 8 frames goes to position 2.
        for (Texture2DAnimation* animation : {getDrawOptions().getAniNormal(), getDrawOptions().getAniMark()})
            if (animation)
                animation->setPosition(getProgress() * float(animation->getFrameCount()));
        break;
    }
    m_progressWindow->updateRect();
}

// [SECTION] Drawing

void GUIProgressBar::drawShape()
{
    // Makes drawContent stop after the window's own pictures, so the shape is drawn without
    // progress or label.
    m_drawingShape = true;
    drawContent();
    m_drawingShape = false;
}

void GUIProgressBar::drawContent()
{
    GUIWindow::drawContent();
    if (m_fillType == ANIMATION || m_drawingShape)
        return;
    GUIWindowRefs hold({m_progressWindow, m_label});
    const RectF clip = getAbsoluteRect();
    if (m_cutTexture)
        drawCutProgress();
    else
        m_progressWindow->draw(clip);
    // Drawn last, so the text lies over the progress picture.
    m_label->draw(clip);
}

D3DXCOLOR GUIProgressBar::cutColour() const
{
    D3DXCOLOR colour;
    getDrawer()->getColor(colour);
    colour.a = float(colour.a * m_progressWindow->getEffectiveAlpha());
    const GUIDrawOptions& look = m_progressWindow->getDrawOptions();
    // MODULATE is left out because drawCutProgress stores this result in the same modulateColor;
    // multiplying by it here would tint the colour again on each draw.
    if (m_useModulateColor && m_fillType != MODULATE) {
        colour.r *= look.modulateColor.r;
        colour.g *= look.modulateColor.g;
        colour.b *= look.modulateColor.b;
        colour.a *= look.modulateColor.a;
    }
    return colour;
}

Texture2D* GUIProgressBar::cutPicture(RECT& source, RectF& destination) const
{
    destination = getDrawOptions().useFloatRect ? m_progressWindow->getAbsoluteRect()
                                                : truncated(m_progressWindow->getAbsoluteRect());
    const GUIDrawOptions& look = m_progressWindow->getDrawOptions();
    Texture2D* texture = look.getTexNormal();
    source = RECT{};
    const AnimationFrame* frame = look.getAniNormal() ? look.getAniNormal()->getCurrentFrame() : nullptr;
    // The current animation frame takes precedence; without one, or when it has no texture, the
    // still texture is used whole.
    if (frame && frame->texture) {
        texture = frame->texture;
        source = frame->rect;
    } else if (texture) {
        source = texture->getRect();
    }
    if (!texture)
        return nullptr;
    // The cut never reaches past the picture, whatever the value was left at.
    const float q = std::clamp(getProgress(), 0.0f, 1.0f);
    const LONG width = source.right - source.left;
    const LONG height = source.bottom - source.top;
    switch (m_fillType) {
    case LEFT_RIGHT:
        // Cuts whole texels, rounding down: a source from 10 to 74 is 64 wide, so q = 0.3 gives
        // 19.2, cut to 19, and the right edge becomes 29.
        source.right = source.left + LONG(std::trunc(q * float(width)));
        break;
    case RIGHT_LEFT:
        // Keeps the right part of the picture, matching a window that grows from the right edge.
        source.left = source.right - LONG(std::trunc(q * float(width)));
        break;
    case TOP_BOTTOM:
        source.bottom = source.top + LONG(std::trunc(q * float(height)));
        break;
    case BOTTOM_TOP:
        source.top = source.bottom - LONG(std::trunc(q * float(height)));
        break;
    default:
        return nullptr;
    }
    return texture;
}

void GUIProgressBar::drawCutProgress()
{
    const D3DXCOLOR colour = cutColour();
    if (m_fillType == MODULATE) {
        m_progressWindow->getDrawOptions().modulateColor = colour;
        m_progressWindow->draw(getAbsoluteRect());
        return;
    }
    RECT source;
    RectF destination;
    Texture2D* texture = cutPicture(source, destination);
    BaseSprite* sprite = GUISystem::getInstance()->getGUISprite();
    if (!texture || !sprite)
        return;
    // The cut and the destination shrink by the same fraction, so the scale stays nearly constant
    // while the bar fills: half the texels go into half the bar.
    sprite->drawTextureInRect(texture, &source, destination, SDP_SCALE, SDP_SCALE, DWORD(colour));
}

// [SECTION] Children and templates

GUIWindow* GUIProgressBar::clone() const
{
    return new GUIProgressBar(*this);
}

void GUIProgressBar::setUserId(const std::wstring& id)
{
    GUIWindow::setUserId(id);
    if (m_progressWindow)
        m_progressWindow->setUserId(id);
    if (m_label)
        m_label->setUserId(id);
}

bool GUIProgressBar::addChild(GUIWindow*, const bool&, const bool&)
{
    return false;
}

bool GUIProgressBar::removeChild(GUIWindow*)
{
    return false;
}

void GUIProgressBar::removeAllChildren()
{
    releaseChildrenExceptParts({m_progressWindow, m_label});
}

void GUIProgressBar::applyTemplate(GUIWindow& source, const int& flags)
{
    GUIWindow::applyTemplate(source, flags);
    auto* bar = dynamic_cast<GUIProgressBar*>(&source);
    if (!bar)
        return;
    // A group is copied only if the caller asks for it and the template offers it.
    const int groups = bar->getOfferedTemplateFlags() & flags;
    if (groups & TEMPLATE_OPTIONS) {
        m_maximum = bar->m_maximum;
        m_value = bar->m_value;
        m_cutTexture = bar->m_cutTexture;
        m_granularity = bar->m_granularity;
        m_fillType = bar->m_fillType;
        m_onlyOneFinishMessage = bar->m_onlyOneFinishMessage;
    }
    if (m_progressWindow && bar->m_progressWindow)
        m_progressWindow->applyTemplate(*bar->m_progressWindow, groups);
    if (m_label && bar->m_label)
        m_label->applyTemplate(*bar->m_label, groups);
}

bool GUIProgressBar::shouldDrawChild(const unsigned&, GUIWindow& child)
{
    return !(m_cutTexture && &child == m_progressWindow);
}

bool GUIProgressBar::recordsChild(const GUIWindow& child) const
{
    // A cut bar draws the progress itself (describeLook notes what it cuts).
    return !(m_cutTexture && m_fillType != MODULATE && &child == m_progressWindow);
}

void GUIProgressBar::describeLook(LookHash& look) const
{
    GUIWindow::describeLook(look);
    look.addNumber(m_maximum).addInt(m_fillType).addBool(m_cutTexture).addBool(m_useModulateColor);
    // cutPicture yields no picture for MODULATE and ANIMATION, and an uncut bar stretches with its
    // value, so in these cases the value itself must mark the change.
    if (!m_cutTexture || m_fillType == MODULATE || m_fillType == ANIMATION) {
        look.addNumber(m_value);
        return;
    }
    // A cut picture changes on screen only when the cut moves by a texel or an edge of its
    // place crosses a pixel's centre: a slowly filling bar is redrawn that often, not on every
    // small step of its value.
    RECT source;
    RectF destination;
    const Texture2D* texture = cutPicture(source, destination);
    // Rounds each edge to the first pixel whose centre it does not pass: 10.3 gives 10 and 10.6
    // gives 11, so moving from 10.6 to 11.4 changes nothing.
    const RectF covered(std::ceil(destination.left - 0.5f), std::ceil(destination.top - 0.5f),
                        std::ceil(destination.right - 0.5f), std::ceil(destination.bottom - 0.5f));
    look.addPointer(texture).addRect(source).addRect(covered).addColour(cutColour());
}

} // namespace Lanthorn
