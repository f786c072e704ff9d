// A snapshot of a dealt Klondike table: drawn with the shipped "Classic" card set through the
// batched sprite renderer into an offscreen 1024 x 768 target, saved as a PNG beside the build
// (klondike-table-snapshot.png in the build folder) for people to look at, and checked in its
// pixels: every pile's top card shows where the layout puts it, the face-up and face-down
// cards look different, and the table stays clear where no pile lies.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/game/table/TablePictureSupport.h"

#include "tools/tablesolver/TablePlayer.h"

#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/Texture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr DWORD kFelt = 0xFF1E5A32; // the colour the target is cleared to

struct TextureRelease {
    void operator()(Lanthorn::DeviceTexture2D* texture) const
    {
        if (texture)
            texture->Release();
    }
};

class TableSnapshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static Lanthorn::Effect* effect = startTablePictureDevice(kWidth, kHeight);
        s_effect = effect;
    }

    void SetUp() override
    {
        ASSERT_NE(s_effect, nullptr) << "no device, archive or sprite effect";
        m_player = std::make_unique<TablePlayer>();
        // The shipped card set, with its pictures, replaces the player's plain one.
        ASSERT_TRUE(selectShippedKartenset()) << "the card set is not in the archive";
        ASSERT_TRUE(m_player->startShipped(QUINDLE_SOURCE_DIR, "KlondikeDrawOne", L"12345"))
            << narrow(m_player->lastError());
        // The deal lets the table cover the screen (the player scrolls); the snapshot shows the
        // whole table instead.
        fitCameraToTable(m_player->camera());

        m_targetTexture.reset(Lanthorn::DeviceTexture2D::create(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET,
                                                                D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT));
        ASSERT_TRUE(m_targetTexture);
        m_target = Lanthorn::GLRenderTarget::create(*m_targetTexture->getGLTexture(), false);
        ASSERT_TRUE(m_target);
        ASSERT_EQ(device()->SetRenderTarget(m_target.get()), D3D_OK);
        sprite().setEffect(s_effect);
    }

    void TearDown() override
    {
        if (sprite().isInBatch())
            sprite().End();
        device()->SetRenderTarget(nullptr);
        m_target.reset();
        m_targetTexture.reset();
        m_player.reset();
    }

    static Lanthorn::D3DDevice* device() { return Lanthorn::D3DInterface::getInstance()->getDevice(); }
    static Lanthorn::Sprite& sprite() { return *Lanthorn::D3DInterface::getInstance()->getSpritePair()->getSprite(); }
    static std::string narrow(const std::wstring& text) { return Lanthorn::toUtf8(text); }

    // Collects the table through the player's camera, sorts it and draws it in one batch,
    // then reads the target back.
    void drawTable()
    {
        device()->clear(D3DCLEAR_TARGET, kFelt, 1.0f, 0);
        RenderContext context(&sprite(), &m_player->camera(),
                              Lanthorn::RectF(0.0f, 0.0f, float(kWidth), float(kHeight)));
        ASSERT_TRUE(drawTableBatch(context, sprite()));
        UINT width = 0;
        UINT height = 0;
        ASSERT_TRUE(device()->readPixels(m_pixels, width, height));
        ASSERT_EQ(width, UINT(kWidth));
        ASSERT_EQ(height, UINT(kHeight));
    }

    // Writes the pixels read back as a PNG into the build folder; the path written, or empty.
    std::string savePng(const std::string& name) const
    {
        return writeTablePng(m_pixels, kWidth, kHeight, std::filesystem::path(QUINDLE_BINARY_DIR) / name);
    }

    DWORD at(const D3DXVECTOR2& point) const
    {
        return m_pixels.at(std::size_t(int(point.y)) * kWidth + std::size_t(int(point.x))) | 0xFF000000u;
    }

    // The mean colour of the 9 x 9 pixels around a point, as three channel means.
    std::vector<int> meanAround(const D3DXVECTOR2& point) const
    {
        int sums[3] = {0, 0, 0};
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const DWORD pixel = at(D3DXVECTOR2(point.x + float(dx), point.y + float(dy)));
                for (int c = 0; c < 3; ++c)
                    sums[c] += int((pixel >> (8 * c)) & 0xFF);
            }
        return {sums[0] / 81, sums[1] / 81, sums[2] / 81};
    }

    static std::string hex(DWORD value) { return hexColour(value); }

    // Where the camera shows the middle of the card.
    D3DXVECTOR2 screenPointOf(Karte* karte) { return Solitaire::screenPointOf(m_player->camera(), karte); }

    Karte* topKarte(const std::wstring& stapelName)
    {
        std::vector<Karte*> karten;
        Kartenstapel* stapel = TablePlayer::findStapel(stapelName);
        if (stapel)
            stapel->getKarten(karten, true, true);
        return karten.empty() ? nullptr : karten.back();
    }

    static inline Lanthorn::Effect* s_effect = nullptr;
    std::unique_ptr<TablePlayer> m_player;
    std::unique_ptr<Lanthorn::DeviceTexture2D, TextureRelease> m_targetTexture;
    std::unique_ptr<Lanthorn::GLRenderTarget> m_target;
    std::vector<DWORD> m_pixels;
};

TEST_F(TableSnapshotTest, DealtKlondikeShowsEveryPileWhereTheLayoutPutsIt)
{
    drawTable();
    const std::string path = savePng("klondike-table-snapshot.png");
    EXPECT_FALSE(path.empty()) << "the snapshot could not be written";

    // The top card of every pile that holds cards is drawn where the camera shows its place
    // on the table.
    int checked = 0;
    for (Kartenstapel* stapel : TablePlayer::km()->getStapel()) {
        Karte* top = topKarte(stapel->getName());
        if (!top)
            continue;
        const D3DXVECTOR2 point = screenPointOf(top);
        ASSERT_TRUE(point.x >= 0.0f && point.x < float(kWidth) && point.y >= 0.0f && point.y < float(kHeight))
            << narrow(stapel->getName()) << " at " << point.x << ", " << point.y << ": the camera fits the table";
        EXPECT_NE(hex(at(point)), hex(kFelt))
            << narrow(stapel->getName()) << " shows its top card at " << point.x << ", " << point.y;
        ++checked;
    }
    EXPECT_GE(checked, 8) << "the stock and seven columns hold cards";

    // Face-up cards and the face-down stock differ in the middle of the card.
    Karte* faceUp = topKarte(L"T1");
    Karte* faceDown = topKarte(L"STOCK");
    ASSERT_TRUE(faceUp && faceDown);
    ASSERT_TRUE(faceUp->isVisible());
    ASSERT_FALSE(faceDown->isVisible());
    EXPECT_NE(meanAround(screenPointOf(faceUp)), meanAround(screenPointOf(faceDown))) << "a face and a back look alike";

    // Halfway between the waste and the first foundation the top row holds no pile: the felt
    // shows there.
    D3DXVECTOR2 waste;
    D3DXVECTOR2 foundation;
    TablePlayer::findStapel(L"WASTE")->getPosition(waste);
    TablePlayer::findStapel(L"F1")->getPosition(foundation);
    D3DXVECTOR2 gap;
    m_player->camera().tableToScreen(gap, (waste + foundation) * 0.5f, false);
    EXPECT_EQ(hex(at(gap)), hex(kFelt)) << "nothing is drawn where no pile lies";
}

} // namespace
