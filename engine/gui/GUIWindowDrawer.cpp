/*
 * Paints a window's pictures and its stencil shape through the GUI sprite, and builds drawers from
 * XML nodes. `create` picks the class from TYPE, and each constructor reads the shared keys
 * through the base constructor before its own. `draw` works out one tint and one placement and
 * hands both to every layer, so the layers turn and fade together. The drawer keeps only rotation,
 * centre and colour; pictures, modes and alpha are taken from the window at each call, so one
 * change to the window's options shows at the next paint.
 */
#include "engine/gui/GUIWindowDrawer.h"

#include "engine/core/XMLNode.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/gui/GUIDrawOptions.h"
#include "engine/gui/GUIDrawSettings.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindowDrawerColor.h"
#include "engine/gui/GUIWindowDrawerColorCatmull.h"
#include "engine/gui/GUIWindowDrawerRotation.h"
#include "engine/gui/GUIWindowDrawerRotationCatmull.h"

#include <vector>

namespace Lanthorn {

namespace {

// One picture of a layer: the animation when there is one, else the texture (cut to `source`
// when given), fitted by the two modes and tinted by `colour`; nothing when both are empty.
void drawPicture(BaseSprite& sprite, Texture2DAnimation* animation, Texture2D* texture, const RECT* source,
                 const SpriteDrawParams& placement, int modeX, int modeY, const D3DXCOLOR& colour)
{
    const auto horizontal = SpriteDrawPartMode(modeX);
    const auto vertical = SpriteDrawPartMode(modeY);
    // An animation wins over a texture in the same slot, and `source` is not passed to it: a
    // source rectangle cuts textures only.
    if (animation)
        animation->draw(sprite, placement, horizontal, vertical, DWORD(colour));
    else if (texture)
        sprite.drawTexture(texture, source, placement, horizontal, vertical, DWORD(colour));
}

// The colour with its alpha replaced.
D3DXCOLOR withAlpha(const D3DXCOLOR& colour, float alpha)
{
    return D3DXCOLOR(colour.r, colour.g, colour.b, alpha);
}

// The state layer: an enabled window's normal picture and its marked picture, faded against
// each other by the active factor (its parent's with ACTIVATE_PARENT); a disabled window's
// TEX_DISABLE, else its normal picture at full strength.
void drawStateLayer(BaseSprite& sprite, GUIWindow& window, const SpriteDrawParams& placement, const D3DXCOLOR& c)
{
    const GUIDrawOptions& options = window.getDrawOptions();
    // The normal picture's source rectangle and draw types also serve the marked and the disabled
    // picture, so the three textures of this layer must share one layout.
    const RECT* source = options.useNormalSourceRect ? &options.normalSourceRect : nullptr;
    const int modeX = options.drawTypeX;
    const int modeY = options.drawTypeY;
    GUIWindow* parent = window.getParent();
    // A disabled ancestor counts as well, so a whole subtree looks disabled although its own
    // windows keep their enabled option.
    if (!window.getOptions().enabled || (parent && !parent->isEnabledUpwards())) {
        if (Texture2D* disabled = options.getTexDisable())
            drawPicture(sprite, nullptr, disabled, source, placement, modeX, modeY, c);
        else
            drawPicture(sprite, options.getAniNormal(), options.getTexNormal(), source, placement, modeX, modeY, c);
        // The marked picture and the active factor play no part in a disabled window.
        return;
    }
    // With ACTIVATE_PARENT but no parent, the window falls back to its own factor.
    GUIWindow& active = window.getOptions().activateParent && parent ? *parent : window;
    const float factor = float(active.getInteractionState().activeFactor);
    // With factor 0.25 and c.a 0.8, cross-blending gives the normal picture 0.6 and the marked one
    // 0.2; without it the normal picture stays at 0.8 and the marked one is laid over it at 0.2.
    const float normalAlpha = options.crossBlend ? (1.0f - factor) * c.a : c.a;
    if (normalAlpha != 0.0f)
        drawPicture(sprite, options.getAniNormal(), options.getTexNormal(), source, placement, modeX, modeY,
                    withAlpha(c, normalAlpha));
    // At factor 0 this is 0 and the marked picture is skipped; at factor 1 with cross-blending it
    // is the normal picture that is skipped.
    const float markAlpha = factor * c.a;
    if (markAlpha != 0.0f)
        drawPicture(sprite, options.getAniMark(), options.getTexMark(), source, placement, modeX, modeY,
                    withAlpha(c, markAlpha));
}

} // namespace

GUIWindowDrawer::GUIWindowDrawer() = default;

// The animated kinds run this first and take the m_rotation or m_color read here as the start of
// their motion.
GUIWindowDrawer::GUIWindowDrawer(XMLNode& node)
{
    readGUINumber(node, L"ROTATION", m_rotation);
    // The number is packed as alpha, red, green, blue: 80FF0000 becomes full red at alpha 128/255,
    // about 0.5.
    if (const XMLAttribute* color = node.getAttribute(L"COLOR"))
        m_color = D3DXCOLOR(DWORD(color->getHex()));
    readRotationCenter(node);
}

void GUIWindowDrawer::readRotationCenter(const XMLNode& node)
{
    const std::wstring key = L"ROT_CENTER_REL";
    std::vector<float> numbers;
    if (!readGUINumbers(node, key, numbers))
        return;
    // Relies on readGUINumbers returning true only with at least one number in the list.
    D3DXVECTOR2 center(numbers[0], numbers.size() > 1 ? numbers[1] : numbers[0]);
    // Divisors let the centre be given in picture pixels: "32 16 64" gives 32/64 = 0.5 and 16/64 =
    // 0.25, while "32 16 64 32" gives 0.5 and 16/32 = 0.5.
    if (numbers.size() >= 3) {
        const float divisorY = numbers.size() >= 4 ? numbers[3] : numbers[2];
        divideGUIValue(node, key, center.x, numbers[2], center.x);
        divideGUIValue(node, key, center.y, divisorY, center.y);
    }
    m_rotationCenter = center;
}

// The names are compared exactly, case included. A new kind needs a branch here and its own
// `clone`.
GUIWindowDrawer* GUIWindowDrawer::create(XMLNode& node)
{
    const XMLAttribute* typeAttribute = node.getAttribute(L"TYPE");
    const std::wstring type = typeAttribute ? typeAttribute->getValue() : std::wstring();
    if (type == L"ROTATION")
        return new GUIWindowDrawerRotation(node);
    if (type == L"ROTATION_CATMULL")
        return new GUIWindowDrawerRotationCatmull(node);
    if (type == L"COLOR")
        return new GUIWindowDrawerColor(node);
    if (type == L"COLOR_CATMULL")
        return new GUIWindowDrawerColorCatmull(node);
    return new GUIWindowDrawer(node);
}

// Copies as the plain class, so every derived kind must override this; otherwise its copy would
// lose its type and stop moving.
GUIWindowDrawer* GUIWindowDrawer::clone() const
{
    return new GUIWindowDrawer(*this);
}

void GUIWindowDrawer::draw(GUIWindow& window, const RectF& rect)
{
    BaseSprite* sprite = GUIDrawSettings::getSprite();
    if (!sprite)
        return;
    const GUIDrawOptions& options = window.getDrawOptions();
    D3DXCOLOR own;
    // Asked through the virtual getter, so a derived drawer may supply another colour than
    // m_color.
    getColor(own);
    const D3DXCOLOR& modulate = options.modulateColor;
    // This is the window's alpha times that of all its ancestors, so fading a parent fades its
    // children too. With a parent at 0.5, a window at 0.5 and the other alphas at 1, the layers
    // are drawn at 0.25.
    const float alpha = float(window.getEffectiveAlpha());
    const D3DXCOLOR c(own.r * modulate.r, own.g * modulate.g, own.b * modulate.b, own.a * modulate.a * alpha);
    const SpriteDrawParams placement(rect, m_rotation, m_rotationCenter, SpriteDrawParams::CENTRE_RELATIVE);
    // The sprite draws in the order it is given pictures: the background first, the
    // foreground last, on top.
    drawPicture(*sprite, options.getAniBackground(), options.getTexBackground(),
                options.useBackgroundSourceRect ? &options.backgroundSourceRect : nullptr, placement,
                options.backDrawTypeX, options.backDrawTypeY, c);
    drawStateLayer(*sprite, window, placement, c);
    drawPicture(*sprite, options.getAniForeground(), options.getTexForeground(),
                options.useForegroundSourceRect ? &options.foregroundSourceRect : nullptr, placement,
                options.foreDrawTypeX, options.foreDrawTypeY, c);
}

void GUIWindowDrawer::drawShape(GUIWindow& window, const RectF& rect)
{
    const GUIDrawOptions& options = window.getDrawOptions();
    Texture2D* shape = options.getTexture(GUIDrawOptions::TEX_SHAPE);
    BaseSprite* sprite = GUIDrawSettings::getSprite();
    // Without a shape texture the window's ordinary picture marks the stencil. A missing sprite
    // also ends up in `draw`, which then returns without painting.
    if (!shape || !sprite) {
        draw(window, rect);
        return;
    }
    const D3DXCOLOR& modulate = options.modulateColor;
    // The drawer's own colour is left out here, unlike in `draw`; only the modulate colour and the
    // effective alpha count.
    const D3DXCOLOR colour = withAlpha(modulate, modulate.a * float(window.getEffectiveAlpha()));
    // Built from the same rotation and centre as in `draw`, so that the children's clip turns with
    // the pictures.
    const SpriteDrawParams placement(rect, m_rotation, m_rotationCenter, SpriteDrawParams::CENTRE_RELATIVE);
    drawPicture(*sprite, nullptr, shape, nullptr, placement, options.shapeDrawTypeX, options.shapeDrawTypeY, colour);
}

void GUIWindowDrawer::update(const float&) {}

// The colour drawers write their present colour to m_color in `update`, so this needs no override.
// GUIWindow::describeLook hashes the result too, so it must match what is painted.
void GUIWindowDrawer::getColor(D3DXCOLOR& out) const
{
    out = m_color;
}

} // namespace Lanthorn
