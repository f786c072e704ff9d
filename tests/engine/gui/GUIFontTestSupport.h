#pragma once
// Fonts, styles and texts for the GUI widget tests.
//
// A bitmap font of solid blocks whose sizes make every position easy to check by hand (drawn
// 20 pixels high: 'a', 'b', 'c' and 'w' 10 wide, '_' 6, the blank 5, every block filling its
// cell from top to bottom), styles of plain colours without halo, and texts of a language.
// Needs a running device (the block page is a texture). Everything is registered in the
// process's font and language managers; `clearFonts` empties the font manager again.

#include "engine/core/LanthornEngine.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture.h"
#include "tests/engine/gui/GUITestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace GUIFontTestSupport {

constexpr int kBlockHeight = 20;

// The page of the block font: white everywhere except the blank's cell (x 46..51), which is clear.
inline Lanthorn::Texture2D* makeBlockPage()
{
    auto* page = new Lanthorn::Texture2D();
    EXPECT_TRUE(page->createEmpty(128, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    D3DLOCKED_RECT locked{};
    RECT all{0, 0, 128, 32};
    if (!page->lockRect(0, locked, &all, 0))
        return page;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x)
            static_cast<DWORD*>(locked.pBits)[y * (locked.Pitch / 4) + x] =
                (x >= 46 && x < 51) ? 0x00FFFFFF : 0xFFFFFFFF;
    page->unlockRect(0);
    return page;
}

// Registers the block font under `name` with the bitmap fonts of the font manager.
inline void addBlockFont(const std::wstring& name)
{
    Lanthorn::Texture2D* page = makeBlockPage();
    auto* data = new Lanthorn::BitmapFontData(name + L"_data");
    data->getTextures().addTexture(page, true);
    data->setReferenceHeight(float(kBlockHeight));
    int left = 0;
    auto add = [&](wchar_t code, int width) {
        Lanthorn::BitmapFontLetter letter;
        letter.texture = page;
        letter.cell = RECT{left, 0, left + width, kBlockHeight};
        letter.width = float(width);
        letter.height = float(kBlockHeight);
        letter.B = float(width);
        data->addLetter(unsigned(code), letter);
        left += width;
    };
    for (wchar_t code : {L'a', L'b', L'c', L'w'})
        add(code, 10);
    add(L'_', 6);
    add(L' ', 5);
    data->setValid(true);
    auto* font = new Lanthorn::BitmapFont(name, data);
    data->release();
    font->setScaledWithScreen(false);
    font->setHeight(kBlockHeight);
    EXPECT_TRUE(Lanthorn::FontManager::getInstance()->getBitmapFontInterface().addFont(font));
    font->release();
}

// Loads font-file text (FONTSTYLE, D3DXFONT elements) into the font manager.
inline void loadFonts(const std::wstring& elements)
{
    Lanthorn::XMLNode root = GUITestSupport::parseNode(L"<FONTS>" + elements + L"</FONTS>");
    Lanthorn::FontManager::getInstance()->load(root, L"test.fnt");
}

// A FONTSTYLE element of one foreground colour (AARRGGBB) and no halo.
inline std::wstring plainStyle(const std::wstring& name, const std::wstring& colour)
{
    return L"<FONTSTYLE NAME=\"" + name + L"\" COLOR_VG=\"" + colour + L"\" DRAW_HG=\"0\"/>";
}

// Loads TEXT elements of one language (made current) into the language manager.
inline void loadTexts(const std::wstring& texts)
{
    Lanthorn::XMLNode root = GUITestSupport::parseNode(L"<TEXTE DEF_LANGUAGE=\"TEST\">" + texts + L"</TEXTE>");
    Lanthorn::LanthornEngine::getInstance()->getLanguageManager()->load(root, L"test.lng");
}

// A TEXT element of the test language.
inline std::wstring text(const std::wstring& key, const std::wstring& body)
{
    return L"<TEXT NAME=\"" + key + L"\" LANG=\"TEST\"> \"|" + body + L"|\" </TEXT>";
}

inline void clearFonts()
{
    Lanthorn::FontManager::getInstance()->clear();
}

} // namespace GUIFontTestSupport
