// previewart: draws the preview pictures of every shipped variant, the pictures the free-game
// screen shows for the chosen variant.
//
//   previewart SOURCE_DIR ARCHIVE OUT_DIR
//
// Each variant file SOURCE_DIR/data/Level/<name>.sol is dealt (game number 1) on the card
// table, on the GL device of SDL's offscreen driver, once for each card set that the styles
// file of ARCHIVE (the packed data with the drawn card sets) lists; the whole dealt table,
// without its background, is collected into the table's render list, sorted by depth and
// drawn through the sprite renderer, as the game's table renderer draws it. The game draws the
// player's background under the picture, so the picture is clear where no card or pile lies:
// the table is drawn on black and on white, and the difference gives each pixel's cover. The
// picture, halved to 512 x 384 so that its edges are smooth, is written as
// OUT_DIR/Level/<name>.png for the first card set, the preview file the catalogue derives from
// the variant's FILE, and as OUT_DIR/Level/<name>_<card set file stem>.png for each other one,
// where the game looks for it. The help screen's page pictures are drawn with the "Classic"
// card set on the "Felt" background (tools/previewart/HelpPictures.h) into OUT_DIR/GUI/Help.
// Exit code 0 when every picture was drawn.

#include "tools/previewart/HelpPictures.h"
#include "tools/previewart/TablePicture.h"
#include "tools/tablesolver/TablePlayer.h"

#include "engine/core/GOBFile.h"
#include "engine/devices/AppWindow.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInitParams.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "platform/Display.h"
#include "platform/Video.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Solitaire;

namespace {

// The size the table is drawn at (the game's smallest window) and the picture's, half of it.
constexpr unsigned DRAW_WIDTH = 1024;
constexpr unsigned DRAW_HEIGHT = 768;
constexpr unsigned PICTURE_WIDTH = DRAW_WIDTH / 2;
constexpr unsigned PICTURE_HEIGHT = DRAW_HEIGHT / 2;
// The felt left around the table on each side, as a share of its width and height.
constexpr float TABLE_MARGIN = 0.03f;
// The colour behind the help pictures' table, where the background picture leaves gaps.
constexpr DWORD CLEAR_COLOUR = 0xFF1E6432;
// The two grounds the clear preview pictures are drawn on.
constexpr DWORD BLACK = 0xFF000000;
constexpr DWORD WHITE = 0xFFFFFFFF;
// The styles file that lists the shipped card sets.
const wchar_t* const STYLES_FILE = L"data\\Styles.sty";

int fail(const std::string& what)
{
    std::fprintf(stderr, "previewart: %s\n", what.c_str());
    return 1;
}

// The GL device of the drawing size on the offscreen driver, with the sprite effect of the
// sources; the effect, or null.
Lanthorn::Effect* startDevice(const std::string& sourceDir)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("QUINDLE_NO_DIALOGS", "1", 1);
    std::string error;
    if (!Platform::initVideo(&error)) {
        std::fprintf(stderr, "previewart: no offscreen video: %s\n", error.c_str());
        return nullptr;
    }
    auto display = std::make_shared<Platform::FakeDisplay>();
    display->setDesktopSize(DRAW_WIDTH, DRAW_HEIGHT);
    display->modeList = {{DRAW_WIDTH, DRAW_HEIGHT, 60, 22}};
    Platform::setDisplay(display);
    // Kept to the end of the program: the device interface keeps pointers to them.
    auto* window = new Lanthorn::AppWindow();
    auto* settings = new Lanthorn::D3DInitParams(window);
    settings->displayMode = D3DDISPLAYMODE{DRAW_WIDTH, DRAW_HEIGHT, 60, D3DFMT_X8R8G8B8};
    settings->presentParams.Windowed = TRUE;
    if (!Lanthorn::D3DInterface::getInstance()->init(settings))
        return nullptr;
    Lanthorn::setEffectCacheEnabled(false);
    std::ifstream in(sourceDir + "/data/FX/Sprite.fx", std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto* effect = new Lanthorn::Effect();
    return effect->loadFromSource(source, L"data\\FX\\Sprite.fx") ? effect : nullptr;
}

// The shipped "Classic" card set and background from the archive, selected; false when one is
// missing.
bool selectShippedStyle()
{
    return selectShippedKartenset() && selectShippedBackground();
}

// The card set files the styles file lists, in its order.
std::vector<std::wstring> listedKartensets()
{
    std::vector<std::wstring> files;
    Lanthorn::XMLNode root;
    if (!Lanthorn::readXML(root, STYLES_FILE, 0))
        return files;
    for (unsigned i = 0; i < root.getChildCount(L"KARTENSET"); ++i)
        if (const Lanthorn::XMLAttribute* file = root.getChild(L"KARTENSET", int(i))->getAttribute(L"FILE"))
            files.push_back(file->getValueCopy());
    return files;
}

// Draws the dealt table, seen whole with a margin of felt, on the ground colour into the
// device's target and reads it back; `flags` chooses what is drawn.
bool drawTable(SolitaireCamera& camera, std::vector<DWORD>& pixels, DWORD ground = CLEAR_COLOUR,
               int flags = RenderContext::FLAG_ALL)
{
    fitCameraToTable(camera, TABLE_MARGIN);
    Lanthorn::D3DDevice* device = Lanthorn::D3DInterface::getInstance()->getDevice();
    Lanthorn::Sprite& sprite = *Lanthorn::D3DInterface::getInstance()->getSpritePair()->getSprite();
    device->clear(D3DCLEAR_TARGET, ground, 1.0f, 0);
    RenderContext context(&sprite, &camera, Lanthorn::RectF(0.0f, 0.0f, float(DRAW_WIDTH), float(DRAW_HEIGHT)));
    context.flags = flags;
    UINT width = 0;
    UINT height = 0;
    return drawTableBatch(context, sprite) && device->readPixels(pixels, width, height) && width == DRAW_WIDTH &&
           height == DRAW_HEIGHT;
}

// A pixel's colour times its cover, and the cover, in 0..255 each.
struct CoveredPixel {
    unsigned channel[3];
    unsigned cover;
};

// A pixel drawn on black and on white: what lets the white through is uncovered, and on black
// the pixel shows its colour times its cover.
CoveredPixel coveredPixel(DWORD onBlack, DWORD onWhite)
{
    CoveredPixel pixel{};
    unsigned through = 0;
    for (int c = 0; c < 3; ++c) {
        const unsigned dark = (onBlack >> (8 * c)) & 0xFFu;
        const unsigned light = (onWhite >> (8 * c)) & 0xFFu;
        pixel.channel[c] = dark;
        through += light > dark ? light - dark : 0u;
    }
    pixel.cover = 255u - std::min(255u, (through + 1) / 3);
    for (unsigned& channel : pixel.channel)
        channel = std::min(channel, pixel.cover);
    return pixel;
}

// The clear picture at half size from the table drawn on black and on white: each pixel the
// mean of four, the colours weighted by their cover.
std::vector<DWORD> halveClear(const std::vector<DWORD>& onBlack, const std::vector<DWORD>& onWhite)
{
    std::vector<DWORD> half(std::size_t(PICTURE_WIDTH) * PICTURE_HEIGHT);
    for (unsigned y = 0; y < PICTURE_HEIGHT; ++y)
        for (unsigned x = 0; x < PICTURE_WIDTH; ++x) {
            const std::size_t at = std::size_t(2 * y) * DRAW_WIDTH + 2 * x;
            unsigned sum[3] = {0, 0, 0};
            unsigned cover = 0;
            for (std::size_t i : {at, at + 1, at + DRAW_WIDTH, at + DRAW_WIDTH + 1}) {
                const CoveredPixel pixel = coveredPixel(onBlack[i], onWhite[i]);
                for (int c = 0; c < 3; ++c)
                    sum[c] += pixel.channel[c];
                cover += pixel.cover;
            }
            DWORD mean = DWORD((cover + 2) / 4) << 24;
            for (int c = 0; c < 3 && cover > 0; ++c)
                mean |= DWORD(std::min(255u, (sum[c] * 255u + cover / 2) / cover)) << (8 * c);
            half[std::size_t(y) * PICTURE_WIDTH + x] = mean;
        }
    return half;
}

// Deals the variant with the card set and writes its clear picture; false when it was not drawn.
bool drawPreview(const std::string& sourceDir, const std::string& variant, const std::wstring& kartenset,
                 const fs::path& file)
{
    // A player sets up a plain table style; the shipped one replaces it.
    auto player = std::make_unique<TablePlayer>();
    if (!selectShippedKartenset(kartenset) || !selectShippedBackground())
        return false;
    const int flags = RenderContext::FLAG_ALL & ~RenderContext::FLAG_BACKGROUND;
    std::vector<DWORD> onBlack;
    std::vector<DWORD> onWhite;
    return player->startShipped(sourceDir, variant, L"1") && drawTable(player->camera(), onBlack, BLACK, flags) &&
           drawTable(player->camera(), onWhite, WHITE, flags) &&
           !writeTablePng(halveClear(onBlack, onWhite), PICTURE_WIDTH, PICTURE_HEIGHT, file).empty();
}

// The picture's file for the card set: the variant's own name for the first card set, else the
// name with the card set file's stem added, as the game looks for it.
fs::path previewPath(const fs::path& outDir, const std::string& variant, const std::wstring& kartenset, bool first)
{
    if (first)
        return outDir / (variant + ".png");
    std::wstring stem = kartenset.substr(kartenset.find_last_of(L"\\/") + 1);
    stem = stem.substr(0, stem.rfind(L'.'));
    return outDir / (variant + "_" + fs::path(stem).string() + ".png");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return fail("usage: previewart SOURCE_DIR ARCHIVE OUT_DIR");
    const std::string sourceDir = argv[1];
    const fs::path outDir = fs::path(argv[3]) / "Level";

    Lanthorn::Effect* effect = startDevice(sourceDir);
    if (!effect)
        return fail("no device or sprite effect");
    Lanthorn::GOBManager* archives = Lanthorn::GOBManager::getInstance();
    archives->addGOBFile(new Lanthorn::GOBFile(L"BASEGOB", fs::path(argv[2]).wstring(), 0));
    archives->sortDefaultOrder(0);

    // The target the table is drawn into.
    std::unique_ptr<Lanthorn::DeviceTexture2D, void (*)(Lanthorn::DeviceTexture2D*)> targetTexture(
        Lanthorn::DeviceTexture2D::create(DRAW_WIDTH, DRAW_HEIGHT, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                          D3DPOOL_DEFAULT),
        [](Lanthorn::DeviceTexture2D* texture) {
            if (texture)
                texture->Release();
        });
    if (!targetTexture)
        return fail("no render target");
    auto target = Lanthorn::GLRenderTarget::create(*targetTexture->getGLTexture(), false);
    Lanthorn::D3DDevice* device = Lanthorn::D3DInterface::getInstance()->getDevice();
    if (!target || device->SetRenderTarget(target.get()) != D3D_OK)
        return fail("the render target cannot be drawn into");
    Lanthorn::D3DInterface::getInstance()->getSpritePair()->getSprite()->setEffect(effect);

    std::vector<std::string> variants;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(sourceDir) / "data" / "Level"))
        if (entry.path().extension() == ".sol")
            variants.push_back(entry.path().stem().string());
    std::sort(variants.begin(), variants.end());
    std::error_code error;
    fs::create_directories(outDir, error);

    const std::vector<std::wstring> kartensets = listedKartensets();
    if (kartensets.empty())
        return fail("no card set listed in the archive's styles file");
    int failures = 0;
    for (std::size_t k = 0; k < kartensets.size(); ++k)
        for (const std::string& variant : variants) {
            const fs::path file = previewPath(outDir, variant, kartensets[k], k == 0);
            if (!drawPreview(sourceDir, variant, kartensets[k], file)) {
                std::fprintf(stderr, "previewart: %s: not drawn\n", file.string().c_str());
                ++failures;
            }
        }
    std::printf("previewart: %zu pictures in %s\n", variants.size() * kartensets.size() - std::size_t(failures),
                outDir.string().c_str());
    failures += writeHelpPictures(sourceDir, argv[3], DRAW_WIDTH, DRAW_HEIGHT, selectShippedStyle,
                                  [](TablePlayer& player, std::vector<DWORD>& pixels) {
                                      return drawTable(player.camera(), pixels);
                                  });
    device->SetRenderTarget(nullptr);
    return failures == 0 ? 0 : 1;
}
