// Drawing of a GUI window: the stencil pass, the colour pass and the effective colour (see
// GUIWindow.h).
//
// Windows with DRAW_IN_CLIENT_ONLY clip their children to their shape through the stencil
// buffer. The stencil pass clears the buffer to 1 (bit 0, "everywhere") and lets each clipping
// window write a bit of its own where its shape covers its clipping parent's bit; in the colour
// pass its children then draw only where that bit is set. The stencil has eight bits, so
// clipping windows take bits 1 to 7 in turn (every clipping window of the tree in turn with the
// quality-stencil switch on, one bit per clipping depth with it off), passing over the bits
// their clipping ancestors hold: a child never shares its parent's bit. Bits are shared once
// a tree has more clipping windows than that; a window eight clipping levels deep finds no bit
// left and leaves its children to the clip of its ancestors.
//
// Every change of stencil states flushes the sprite batch (End, then Begin), so that what was
// batched before is drawn under the states it was batched for.

#include "engine/gui/GUIWindow.h"

#include "engine/core/Geometry2D.h"
#include "engine/core/Logger.h"
#include "engine/core/PictureRecord.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/PerfEvents.h"
#include "engine/devices/RenderStates.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindowDrawer.h"
#include "engine/gui/GUIWindowRefs.h"

#include <algorithm>
#include <cmath>

namespace Lanthorn {

namespace {

// The stencil bits clipping windows take in turn: 1 to 7. Bit 0 is set everywhere.
constexpr int kStencilBits = 7;

// The stencil bits held by the clipping windows enclosing the window the stencil pass is at
// (bit 0 always).
unsigned g_heldStencilBits = 1;

// Whether a window eight clipping levels deep was told about once.
bool g_toldNoStencilBit = false;

// The names of the performance events the passes open for every window, made once rather
// than for every window of every frame.
const std::wstring kCreateStencilEvent = L"createStencilBuffer";
const std::wstring kSubWindowsEvent = L"drawSubWindows";
const std::wstring kDrawSelfEvent = L"drawSelf()";

// Opens the stencil pass's event of a window: its name with "_STENCIL".
void beginStencilEvent(const GUIWindow& window)
{
    static std::wstring name; // reused: the pass runs for every window of every frame
    name.assign(window.getName()).append(L"_STENCIL");
    D3DPERF_BeginEvent(0xff804000, name);
}

// Ends the running batch, drawing what it holds under the states in force, and begins anew.
void flushBatch(BaseSprite& sprite)
{
    sprite.End();
    sprite.Begin(SPRITE_ALPHABLEND);
}

// The strict overlap test of both passes: touching edges do not count.
bool overlapsClip(const RectF& rect, const RectF& clip)
{
    return rect.bottom > clip.top && rect.top < clip.bottom && rect.right > clip.left && rect.left < clip.right;
}

bool hasArea(const RectF& rect)
{
    return rect.right != rect.left && rect.bottom != rect.top;
}

// The clip of a window's children: its own clip, narrowed to its rectangle when it clips them.
RectF childrenClip(const RectF& clip, const RectF& rect, bool clipsChildren)
{
    if (!clipsChildren)
        return clip;
    return RectF(std::max(clip.left, rect.left), std::max(clip.top, rect.top), std::min(clip.right, rect.right),
                 std::min(clip.bottom, rect.bottom));
}

// The bit a new clipping window takes: `preferred` (1 to 7) or the next after it, cyclically,
// that no enclosing clipping window holds; 0 when they hold them all.
int freeStencilBit(int preferred)
{
    for (int step = 0; step < kStencilBits; ++step) {
        const int bit = 1 + (preferred - 1 + step) % kStencilBits;
        if (!(g_heldStencilBits & (1u << bit)))
            return bit;
    }
    return 0;
}

// The stencil test passes where `bit` is set; nothing is written.
void setStencilTest(D3DDevice& device, int bit)
{
    device.SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device.SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device.SetRenderState(D3DRS_STENCILREF, 0xFFFFFFFF);
    device.SetRenderState(D3DRS_STENCILMASK, 1u << bit);
    device.SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    device.SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    device.SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
}

// Drawing sets `bit` where `parentBit` is set, and no colour.
void setStencilWrite(D3DDevice& device, int parentBit, int bit)
{
    setStencilTest(device, parentBit);
    device.SetRenderState(D3DRS_STENCILWRITEMASK, 1u << bit);
    device.SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device.SetRenderState(D3DRS_COLORWRITEENABLE, 0);
}

// Start of the stencil pass of a tree: the stencil becomes 1 everywhere.
void beginStencilBuffer(BaseSprite& sprite, D3DDevice& device)
{
    D3DPERF_BeginEvent(0xff800000, kCreateStencilEvent);
    sprite.End();
    device.clear(D3DCLEAR_STENCIL, 0xff646464, 1.0f, 1);
    sprite.Begin(SPRITE_ALPHABLEND);
    g_heldStencilBits = 1;
}

// End of the stencil pass of a tree: colour drawing passes wherever bit 0 is set.
void endStencilBuffer(BaseSprite& sprite, D3DDevice& device)
{
    flushBatch(sprite);
    setStencilTest(device, 0);
    device.SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    D3DPERF_EndEvent();
}

// The clipping window writes its bit: the next free one, where its shape covers the bit of
// its clipping parent. The bit, or 0 when the enclosing clipping windows hold every bit.
int writeStencilBit(GUIWindow& window, BaseSprite& sprite, D3DDevice& device, int counter, int parentBit)
{
    const int preferred = 1 + (GUISystem::getInstance()->getUseQualityStencil() ? counter : parentBit) % kStencilBits;
    const int bit = freeStencilBit(preferred);
    if (bit == 0) {
        if (!g_toldNoStencilBit)
            logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                       L"GUI: the window " + window.getName() +
                           L" lies eight clipping windows deep; its children are clipped by its ancestors only");
        g_toldNoStencilBit = true;
        return 0;
    }
    flushBatch(sprite);
    setStencilWrite(device, parentBit, bit);
    window.drawShape();
    flushBatch(sprite);
    return bit;
}

// The stencil pass over the window's children (unless DRAW_SUBWINDOWS is clear).
void buildChildStencils(GUIWindow& window, int& counter, int childrenBit, const RectF& clip)
{
    D3DPERF_BeginEvent(0xff800040, kSubWindowsEvent);
    if (window.getOptions().drawSubWindows) {
        const RectF inner = childrenClip(clip, window.getAbsoluteRect(), window.getOptions().drawInClientOnly);
        GUIWindowRefs children(window.children());
        for (unsigned i = 0; i < children.windows().size(); ++i) {
            GUIWindow& child = *children.windows()[i];
            if (window.shouldDrawChild(i, child))
                child.buildStencil(counter, childrenBit, inner, false);
        }
    }
    D3DPERF_EndEvent();
}

// The window's own step of the colour pass: inside the clip (and, while only part of the
// screen is drawn, with its paint area meeting that part), beforeDraw may stop its picture
// or its children, then it draws its content. True when it lay inside the clip.
bool drawSelfStep(GUIWindow& window, const RectF& clip, bool& drawChildren)
{
    const RectF& rect = window.getAbsoluteRect();
    if (!overlapsClip(rect, clip) || !hasArea(rect))
        return false;
    RectF redrawArea;
    if (GUISystem::getInstance()->getRedrawArea(redrawArea) && !overlapsClip(window.getPaintArea(), redrawArea))
        return false;
    D3DPERF_BeginEvent(0xff008000, kDrawSelfEvent);
    bool drawSelf = true;
    bool spare = false;
    window.beforeDraw.emit(window, drawSelf, spare, drawChildren);
    if (drawSelf)
        window.drawContent();
    D3DPERF_EndEvent();
    return true;
}

// The colour pass over the window's children.
void drawChildrenStep(GUIWindow& window, const RectF& clip, bool drawChildren)
{
    D3DPERF_BeginEvent(0xff000080, kSubWindowsEvent);
    if (window.getOptions().drawSubWindows && drawChildren) {
        const RectF inner = childrenClip(clip, window.getAbsoluteRect(), window.getOptions().drawInClientOnly);
        GUIWindowRefs children(window.children());
        for (unsigned i = 0; i < children.windows().size(); ++i) {
            GUIWindow& child = *children.windows()[i];
            if (window.shouldDrawChild(i, child))
                child.draw(inner);
        }
    }
    D3DPERF_EndEvent();
}

// Takes the device's pixel states into the block, creating it on first need. True when it was
// created now.
bool capturePixelStates(D3DDevice& device, std::unique_ptr<D3DStateBlock>& block)
{
    if (block) {
        block->Capture();
        return false;
    }
    return device.CreateStateBlock(D3DSBT_PIXELSTATE, block) == D3D_OK && block;
}

} // namespace

void GUIWindow::drawAsRoot(const bool& ownSpriteBatch)
{
    BaseSprite* sprite = GUISystem::getInstance()->getGUISprite();
    if (!sprite)
        return;
    if (ownSpriteBatch)
        sprite->Begin(SPRITE_ALPHABLEND);
    int counter = 0;
    int parentId = 0;
    const RectF screen = screenRect();
    buildStencil(counter, parentId, screen, true);
    draw(screen);
    if (ownSpriteBatch)
        sprite->End();
}

void GUIWindow::buildStencil(int& counter, int& parentId, const RectF& clip, const bool& isRoot)
{
    m_stencilId = -1;
    if (!m_state.options.visible || liesOutsideRedraw())
        return;
    GUIWindowRefs hold(this);
    BaseSprite* sprite = GUISystem::getInstance()->getGUISprite();
    D3DDevice* device = m_device ? m_device->getDevice() : nullptr;
    const bool canDraw = sprite && device;
    if (isRoot && canDraw)
        beginStencilBuffer(*sprite, *device);
    beginStencilEvent(*this);
    const unsigned heldBefore = g_heldStencilBits;
    int childrenId = parentId;
    if (m_state.options.drawInClientOnly && overlapsClip(m_absoluteRect, clip) && hasArea(m_absoluteRect) &&
        canDraw) {
        if (const int bit = writeStencilBit(*this, *sprite, *device, counter, parentId)) {
            ++counter;
            m_stencilId = childrenId = bit;
            g_heldStencilBits |= 1u << bit;
        }
    }
    buildChildStencils(*this, counter, childrenId, clip);
    g_heldStencilBits = heldBefore;
    D3DPERF_EndEvent();
    if (isRoot && canDraw)
        endStencilBuffer(*sprite, *device);
}

void GUIWindow::draw(const RectF& clip)
{
    GUIWindowRefs hold(this);
    D3DPERF_BeginEvent(0xff808080, getName());
    if (!m_state.options.visible || liesOutsideRedraw()) {
        D3DPERF_EndEvent();
        return;
    }
    BaseSprite* sprite = GUISystem::getInstance()->getGUISprite();
    D3DDevice* device = m_device ? m_device->getDevice() : nullptr;
    // Read once: a listener may draw this window as a root again.
    const int stencilId = sprite && device ? m_stencilId : -1;
    if (stencilId != -1) {
        if (capturePixelStates(*device, m_pixelStates)) {
            m_device->deviceLost.disconnect(this);
            m_device->deviceLost.connect(this, &GUIWindow::releasePixelStates);
        }
        flushBatch(*sprite);
        setStencilTest(*device, stencilId);
    }
    bool drawChildren = m_state.options.drawSubWindows;
    const bool drawn = drawSelfStep(*this, clip, drawChildren);
    afterDrawSelf.emit(*this, drawn);
    drawChildrenStep(*this, clip, drawChildren);
    afterDrawChildren.emit(*this, drawn);
    if (stencilId != -1) {
        flushBatch(*sprite);
        if (m_pixelStates)
            m_pixelStates->Apply();
    }
    D3DPERF_EndEvent();
}
void GUIWindow::setDrawer(GUIWindowDrawer* drawer)
{
    if (!drawer)
        return;
    wakeFromRest();
    m_drawer.reset(drawer);
}

void GUIWindow::drawShape()
{
    m_drawer->drawShape(*this, m_absoluteRect);
}

void GUIWindow::drawContent()
{
    RectF rect = m_absoluteRect;
    if (!m_state.drawOptions.useFloatRect)
        rect = RectF(std::trunc(rect.left), std::trunc(rect.top), std::trunc(rect.right), std::trunc(rect.bottom));
    m_drawer->draw(*this, rect);
}

bool GUIWindow::shouldDrawChild(const unsigned&, GUIWindow&)
{
    return true;
}

double GUIWindow::getEffectiveAlpha() const
{
    const double alpha = m_state.drawOptions.alpha;
    return m_parent ? alpha * m_parent->getEffectiveAlpha() : alpha;
}

void GUIWindow::getEffectiveColor(D3DXCOLOR& out) const
{
    out = m_state.drawOptions.modulateColor;
    out.a = float(out.a * getEffectiveAlpha());
}

void GUIWindow::releasePixelStates()
{
    m_pixelStates.reset();
}

// [SECTION] Picture record

namespace {

// A pixel to spare around every window: pictures at fractional edges touch the next pixel.
constexpr float kPaintMargin = 2.0f;

// Whether a draw-type pair draws a picture at its own size, so that it may reach beyond the
// window (no fitting, or clamped at 1:1).
bool drawsAtOwnSize(int modeX, int modeY)
{
    for (int mode : {modeX, modeY})
        if (mode == SDP_NONE || (mode & SDP_CLAMP))
            return true;
    return false;
}

void describeAnimationFrame(LookHash& look, const Texture2DAnimation* animation)
{
    look.addPointer(animation);
    if (animation)
        look.addPointer(animation->getCurrentFrame());
}

} // namespace

void GUIWindow::describeLook(LookHash& look) const
{
    const GUIWindowOptions& options = m_state.options;
    const GUIDrawOptions& d = m_state.drawOptions;
    look.addRect(m_absoluteRect);
    look.addBool(options.visible).addBool(options.enabled).addBool(m_parent ? m_parent->isEnabledUpwards() : true);
    look.addBool(options.drawSubWindows).addBool(options.drawInClientOnly).addBool(options.activateParent);
    look.addNumber(getEffectiveAlpha()).addNumber(d.alpha).addColour(d.modulateColor);
    look.addBool(d.crossBlend).addBool(d.useFloatRect).addInt(d.layer);
    look.addBool(d.useNormalSourceRect).addRect(d.normalSourceRect);
    look.addBool(d.useBackgroundSourceRect).addRect(d.backgroundSourceRect);
    look.addBool(d.useForegroundSourceRect).addRect(d.foregroundSourceRect);
    for (int mode : {d.drawTypeX, d.drawTypeY, d.shapeDrawTypeX, d.shapeDrawTypeY, d.backDrawTypeX, d.backDrawTypeY,
                     d.foreDrawTypeX, d.foreDrawTypeY})
        look.addInt(mode);
    for (int slot = 0; slot < GUIDrawOptions::TEXTURE_SLOT_COUNT; ++slot)
        look.addPointer(d.getTexture(GUIDrawOptions::TextureSlot(slot)));
    for (int slot = 0; slot < GUIDrawOptions::ANIMATION_SLOT_COUNT; ++slot)
        describeAnimationFrame(look, d.getAnimation(GUIDrawOptions::AnimationSlot(slot)));
    const GUIInteractionState& state = m_interaction;
    look.addNumber(state.activeFactor).addBool(state.marked).addBool(state.pressed).addBool(state.focused);
    if (options.activateParent && m_parent)
        look.addNumber(m_parent->m_interaction.activeFactor);
    if (m_drawer) {
        D3DXCOLOR colour;
        m_drawer->getColor(colour);
        look.addColour(colour).addNumber(m_drawer->getRotation()).addVector(m_drawer->getRotationCenter());
    }
}

RectF GUIWindow::getPaintArea() const
{
    const GUIDrawOptions& d = m_state.drawOptions;
    const bool signalsDraw = beforeDraw.connectionCount() > 0 || afterDrawSelf.connectionCount() > 0 ||
                             afterDrawChildren.connectionCount() > 0;
    if ((signalsDraw && m_drawSignalReach < 0.0f) || drawsAtOwnSize(d.drawTypeX, d.drawTypeY) ||
        drawsAtOwnSize(d.shapeDrawTypeX, d.shapeDrawTypeY) || drawsAtOwnSize(d.backDrawTypeX, d.backDrawTypeY) ||
        drawsAtOwnSize(d.foreDrawTypeX, d.foreDrawTypeY))
        return screenRect();
    const float overhang = paintOverhang();
    if (overhang < 0.0f)
        return screenRect();
    RectF area = m_absoluteRect;
    if (m_drawer && m_drawer->getRotation() != 0.0f) {
        // The drawer turns the window's pictures about its centre of rotation.
        Lanthorn2DQuad turned;
        makeSpriteQuad(turned, SpriteDrawParams(area, m_drawer->getRotation(), m_drawer->getRotationCenter(),
                                                SpriteDrawParams::CENTRE_RELATIVE));
        area = turned.getBounds();
    }
    const float margin = kPaintMargin + overhang;
    area.grow(D3DXVECTOR2(margin, margin));
    if (signalsDraw) {
        RectF drawn = drawnBounds();
        drawn.grow(D3DXVECTOR2(kPaintMargin + m_drawSignalReach, kPaintMargin + m_drawSignalReach));
        area.unite(drawn);
    }
    return area;
}

void GUIWindow::recordPicture(PictureRecord& record) const
{
    if (!m_state.options.visible)
        return;
    LookHash look;
    describeLook(look);
    const RectF area = getPaintArea();
    record.add(pictureKey(this), area, look.value());
    const unsigned generation = GUISystem::getInstance()->getRecordGeneration();
    RectF tree = area;
    for (const GUIWindow* child : m_children) {
        if (!recordsChild(*child))
            continue;
        child->recordPicture(record);
        if (child->m_treePaintGeneration == generation)
            tree.unite(child->m_treePaintArea);
    }
    m_treePaintArea = tree;
    m_treePaintGeneration = generation;
}

bool GUIWindow::liesOutsideRedraw() const
{
    const GUISystem* system = GUISystem::getInstance();
    RectF redrawArea;
    if (!system->getRedrawArea(redrawArea) || m_treePaintGeneration == 0 ||
        m_treePaintGeneration != system->getRecordGeneration())
        return false;
    return !overlapsClip(m_treePaintArea, redrawArea);
}

} // namespace Lanthorn
