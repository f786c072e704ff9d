// previewart: draws the preview picture of every shipped variant, the picture the free-game
// screen shows for the chosen variant.
//
//   previewart SOURCE_DIR ARCHIVE OUT_DIR
//
// Each variant file SOURCE_DIR/data/Level/<name>.sol is dealt (game number 1) on the card
// table, on the GL device of SDL's offscreen driver, with the shipped "Classic" card set and
// "Felt" background taken from ARCHIVE (the packed data with the drawn card sets); the whole
// dealt table is collected into the table's render list, sorted by depth and drawn through the
// sprite renderer, as the game's table renderer draws it. The picture, halved to 512 x 384 so
// that its edges are smooth, is written as OUT_DIR/Level/<name>.png, the preview file the
// catalogue derives from the variant's FILE. The help screen's page pictures are drawn the same
// way (tools/previewart/HelpPictures.h) into OUT_DIR/GUI/Help. Exit code 0 when every variant
// and every help picture was drawn.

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
// The colour behind the table, where the background picture leaves gaps.
constexpr DWORD CLEAR_COLOUR = 0xFF1E6432;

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

// The shipped card set and background from the archive, selected; false when one is missing.
bool selectShippedStyle()
{
    return selectShippedKartenset() && selectShippedBackground();
}

// Draws the dealt table, seen whole with a margin of felt, into the device's target and reads
// it back.
bool drawTable(SolitaireCamera& camera, std::vector<DWORD>& pixels)
{
    fitCameraToTable(camera, TABLE_MARGIN);
    Lanthorn::D3DDevice* device = Lanthorn::D3DInterface::getInstance()->getDevice();
    Lanthorn::Sprite& sprite = *Lanthorn::D3DInterface::getInstance()->getSpritePair()->getSprite();
    device->clear(D3DCLEAR_TARGET, CLEAR_COLOUR, 1.0f, 0);
    RenderContext context(&sprite, &camera, Lanthorn::RectF(0.0f, 0.0f, float(DRAW_WIDTH), float(DRAW_HEIGHT)));
    context.flags = RenderContext::FLAG_ALL;
    UINT width = 0;
    UINT height = 0;
    return drawTableBatch(context, sprite) && device->readPixels(pixels, width, height) && width == DRAW_WIDTH &&
           height == DRAW_HEIGHT;
}

// The picture at half size: each pixel the mean of four, opaque.
std::vector<DWORD> halve(const std::vector<DWORD>& pixels)
{
    std::vector<DWORD> half(std::size_t(PICTURE_WIDTH) * PICTURE_HEIGHT);
    for (unsigned y = 0; y < PICTURE_HEIGHT; ++y)
        for (unsigned x = 0; x < PICTURE_WIDTH; ++x) {
            const std::size_t at = std::size_t(2 * y) * DRAW_WIDTH + 2 * x;
            const DWORD four[4] = {pixels[at], pixels[at + 1], pixels[at + DRAW_WIDTH], pixels[at + DRAW_WIDTH + 1]};
            DWORD mean = 0xFF000000u;
            for (int shift : {0, 8, 16}) {
                unsigned sum = 0;
                for (DWORD pixel : four)
                    sum += (pixel >> shift) & 0xFFu;
                mean |= DWORD((sum + 2) / 4) << shift;
            }
            half[std::size_t(y) * PICTURE_WIDTH + x] = mean;
        }
    return half;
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

    int failures = 0;
    for (const std::string& variant : variants) {
        // A player sets up a plain table style; the shipped one replaces it.
        auto player = std::make_unique<TablePlayer>();
        if (!selectShippedStyle())
            return fail("the card set or the background is not in the archive " + std::string(argv[2]));
        std::vector<DWORD> pixels;
        if (!player->startShipped(sourceDir, variant, L"1") || !drawTable(player->camera(), pixels) ||
            writeTablePng(halve(pixels), PICTURE_WIDTH, PICTURE_HEIGHT, outDir / (variant + ".png")).empty()) {
            std::fprintf(stderr, "previewart: %s: not drawn\n", variant.c_str());
            ++failures;
        }
    }
    std::printf("previewart: %zu pictures in %s\n", variants.size() - std::size_t(failures), outDir.string().c_str());
    failures += writeHelpPictures(sourceDir, argv[3], DRAW_WIDTH, DRAW_HEIGHT, selectShippedStyle,
                                  [](TablePlayer& player, std::vector<DWORD>& pixels) {
                                      return drawTable(player.camera(), pixels);
                                  });
    device->SetRenderTarget(nullptr);
    return failures == 0 ? 0 : 1;
}
