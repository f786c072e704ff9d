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

#include "engine/core/Logger.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/PerfEvents.h"
#include "engine/devices/RenderStates.h"
#include "engine/graphics/BaseSprite.h"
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

// The window's own step of the colour pass: inside the clip, beforeDraw may stop its picture
// or its children, then it draws its content. True when it lay inside the clip.
bool drawSelfStep(GUIWindow& window, const RectF& clip, bool& drawChildren)
{
    const RectF& rect = window.getAbsoluteRect();
    if (!overlapsClip(rect, clip) || !hasArea(rect))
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
    if (!m_state.options.visible)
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
    if (!m_state.options.visible) {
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
    if (drawer)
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

} // namespace Lanthorn
