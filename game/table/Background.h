#pragma once
// The picture behind the card table: a set of table pictures, of which one, picked at random,
// is drawn to fill the table's rectangle.
//
// A background file is a property file whose root names the background and is at the same
// time a texture list; every listed 2D texture whose name contains "BACKGROUND" becomes one
// of its pictures. The style manager keeps the backgrounds and makes one current; the game's
// screens and the start of a variant pick a new picture with `pickRandomTexture`. Pictures load
// their pixels when first drawn, no larger than needed to cover the screen (`fitToScreen`).

#include "game/table/KartenObjekt.h"

#include <string>
#include <vector>

namespace Lanthorn {
class Texture2D;
class XMLNode;
}

namespace Solitaire {

class Background : public RenderObjekt {
public:
    // A background named by the root's "NAME", with the pictures the root lists.
    // `sourceFile` names the file in log lines.
    explicit Background(Lanthorn::XMLNode& root, const std::wstring& sourceFile = std::wstring());
    // Releases every picture and the current one.
    ~Background() override;
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // Reads the pictures of a background file's root and picks one of them.
    void load(Lanthorn::XMLNode& root) override;
    // Makes a randomly chosen picture current (when there is any); the previous one is
    // suspended.
    void pickRandomTexture();
    // Loads each picture, from its next draw on, at the smallest size that still covers a
    // screen of `width` x `height` pixels with the picture's own aspect (never larger than its
    // file). 0 for either edge: at the files' size.
    void fitToScreen(unsigned width, unsigned height);
    // Starts decoding the current picture at its fitted size behind the screen that shows now,
    // so that the table's first frame finds its pixels (see Texture2D::decodeAhead).
    void decodeAhead();

    // [SECTION] Drawing
    // Appends the background with depth 0.
    void addToRenderList(RenderContext& context, RenderList& list) override;
    // Draws the current picture scaled into the context's rectangle, opaque.
    void render(RenderContext& context) override;
    // An all-zero placement: the background fills whatever rectangle it is drawn into.
    Lanthorn::SpriteDrawParams getBoundingRect() override;
    // The current picture, or null.
    Lanthorn::Texture2D* getTexture() override { return m_current; }
    // 0: below everything on the table.
    float getRenderDepth() override { return 0.0f; }

    // The pictures, in the order of the file.
    const std::vector<Lanthorn::Texture2D*>& getTextures() const { return m_textures; }

private:
    void releaseTextures();
    // Gives each picture its scale for the screen size last fitted to.
    void applyScreenSize();

    std::vector<Lanthorn::Texture2D*> m_textures; // one reference each
    Lanthorn::Texture2D* m_current = nullptr;     // one reference
    std::wstring m_sourceFile;
    unsigned m_screenWidth = 0;
    unsigned m_screenHeight = 0;
};

} // namespace Solitaire
