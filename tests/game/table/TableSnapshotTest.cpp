// Snapshots of dealt tables: drawn with the shipped "Classic" card set on the shipped "Felt"
// background through the batched sprite renderer into an offscreen 1024 x 768 target, saved as
// PNG pictures beside the build (klondike-table-snapshot.png and spider-table-snapshot.png in
// the build folder) for people to look at, and checked in their pixels: every pile's top card
// shows where the layout puts it, the face-up and face-down cards look different, the
// background shows where no pile lies, and the face-down cards of Spider's columns, though
// dealt with different back numbers, look like one deck.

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
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr DWORD kClear = 0xFF7F00FF; // the colour the target is cleared to: no table shows it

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
        deal("KlondikeDrawOne");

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

    // A fresh player on the variant with the shipped card set and background.
    void deal(const std::string& variant)
    {
        m_player.reset();
        m_player = std::make_unique<TablePlayer>();
        // The shipped card set and background, with their pictures, replace the player's plain
        // ones.
        ASSERT_TRUE(selectShippedKartenset()) << "the card set is not in the archive";
        ASSERT_TRUE(selectShippedBackground()) << "the background is not in the archive";
        ASSERT_TRUE(m_player->startShipped(QUINDLE_SOURCE_DIR, variant, L"12345")) << narrow(m_player->lastError());
        // The deal lets the table cover the screen (the player scrolls); the snapshot shows the
        // whole table instead.
        fitCameraToTable(m_player->camera());
    }

    static Lanthorn::D3DDevice* device() { return Lanthorn::D3DInterface::getInstance()->getDevice(); }
    static Lanthorn::Sprite& sprite() { return *Lanthorn::D3DInterface::getInstance()->getSpritePair()->getSprite(); }
    static std::string narrow(const std::wstring& text) { return Lanthorn::toUtf8(text); }

    // Collects the kinds of table objects the flags name through the player's camera, sorts
    // them and draws them in one batch, then reads the target back.
    void drawTable(int flags = RenderContext::FLAG_ALL)
    {
        device()->clear(D3DCLEAR_TARGET, kClear, 1.0f, 0);
        RenderContext context(&sprite(), &m_player->camera(),
                              Lanthorn::RectF(0.0f, 0.0f, float(kWidth), float(kHeight)));
        context.flags = flags;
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

    static DWORD pixelAt(const std::vector<DWORD>& pixels, const D3DXVECTOR2& point)
    {
        return pixels.at(std::size_t(int(point.y)) * kWidth + std::size_t(int(point.x))) | 0xFF000000u;
    }

    DWORD at(const D3DXVECTOR2& point) const { return pixelAt(m_pixels, point); }

    // The pixels of the background drawn alone, without piles and cards.
    std::vector<DWORD> backgroundAlone()
    {
        drawTable(RenderContext::FLAG_BACKGROUND);
        return m_pixels;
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

    // The mean colour of the row of pixels from `halfWidth` left of a point to as far right,
    // as three channel means.
    std::vector<int> meanAlong(const D3DXVECTOR2& point, const int& halfWidth) const
    {
        int sums[3] = {0, 0, 0};
        for (int dx = -halfWidth; dx <= halfWidth; ++dx) {
            const DWORD pixel = at(D3DXVECTOR2(point.x + float(dx), point.y));
            for (int c = 0; c < 3; ++c)
                sums[c] += int((pixel >> (8 * c)) & 0xFF);
        }
        const int count = 2 * halfWidth + 1;
        return {sums[0] / count, sums[1] / count, sums[2] / count};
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
    const std::vector<DWORD> background = backgroundAlone();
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
        EXPECT_NE(hex(at(point)), hex(pixelAt(background, point)))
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

    // Halfway between the waste and the first foundation the top row holds no pile: the table's
    // background shows there, untouched, and it is the picture, not the colour the target was
    // cleared to.
    D3DXVECTOR2 waste;
    D3DXVECTOR2 foundation;
    TablePlayer::findStapel(L"WASTE")->getPosition(waste);
    TablePlayer::findStapel(L"F1")->getPosition(foundation);
    D3DXVECTOR2 gap;
    m_player->camera().tableToScreen(gap, (waste + foundation) * 0.5f, false);
    EXPECT_EQ(hex(at(gap)), hex(pixelAt(background, gap))) << "nothing is drawn where no pile lies";
    EXPECT_NE(hex(at(gap)), hex(kClear)) << "the background is not drawn";
    const D3DXVECTOR2 corner(2.0f, 2.0f);
    EXPECT_NE(hex(at(corner)), hex(kClear)) << "the background does not fill the picture";
}

TEST_F(TableSnapshotTest, DealtSpiderColumnsShowOneBackDesign)
{
    // Spider deals its 104 cards in passes with different back numbers, so a column holds
    // backs 1 to 4 in turn; the strip each face-down card shows above the next must look the
    // same all down the column and across the table, as cards of one deck do.
    deal("SpiderTwoSuits");
    drawTable();
    const std::string path = savePng("spider-table-snapshot.png");
    EXPECT_FALSE(path.empty()) << "the snapshot could not be written";

    std::vector<std::vector<int>> strips;
    std::vector<std::string> where;
    std::set<int> backNumbers;
    for (Kartenstapel* stapel : TablePlayer::km()->getStapel()) {
        std::vector<Karte*> karten;
        stapel->getKarten(karten, true, true);
        for (std::size_t i = 0; i + 1 < karten.size(); ++i) {
            if (karten[i]->isVisible())
                continue;
            // A line across the strip, below the card's white margin and above the next card.
            Lanthorn::RectF own;
            Lanthorn::RectF next;
            karten[i]->getTableRect(own, &m_player->camera(), false);
            karten[i + 1]->getTableRect(next, &m_player->camera(), false);
            if (next.top - own.top < 12.0f)
                continue; // a squared pile (the stock) shows no strip
            const D3DXVECTOR2 point((own.left + own.right) * 0.5f, own.top + (next.top - own.top) * 0.7f);
            strips.push_back(meanAlong(point, 20));
            where.push_back(narrow(stapel->getName()) + " card " + std::to_string(i + 1));
            backNumbers.insert(karten[i]->getBackNumber());
        }
    }
    ASSERT_GE(strips.size(), 40u) << "Spider deals 44 cards face down";
    EXPECT_GE(backNumbers.size(), 2u) << "the deal gives the cards different back numbers";
    for (std::size_t i = 1; i < strips.size(); ++i) {
        int distance = 0;
        for (int c = 0; c < 3; ++c)
            distance += std::abs(strips[i][std::size_t(c)] - strips[0][std::size_t(c)]);
        EXPECT_LE(distance, 24) << where[i] << " shows another back than " << where[0];
    }
}

} // namespace
