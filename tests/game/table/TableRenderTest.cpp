// Drawing and picking on the card table: the render records (context defaults, stable depth
// sort, references), rectangle overlap, what the card manager collects and in which depth
// order, and picking the card or pile under a point or under a held run, through the camera.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/graphics/SpriteTestSupport.h"

#include "game/progress/AchivementManager.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/StatistikManager.h"
#include "game/table/Karte.h"
#include "game/table/KartenObjekt.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/Texture.h"
#include "platform/Display.h"

#include "tests/game/table/TablePictureSupport.h"
#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <string>
#include <utility>
#include <vector>

using namespace Solitaire;

namespace {

using HeldRun = std::vector<std::pair<Karte*, int>>;

// [SECTION] Render records

// A drawable that only reports its name; enough to watch sorting and references.
class Marker : public RenderObjekt {
public:
    // Empty stubs: the test below puts Markers into the list itself and never draws them, so only
    // their identity and reference counts matter.
    void addToRenderList(RenderContext&, RenderList&) override {}
    void render(RenderContext&) override {}
    Lanthorn::SpriteDrawParams getBoundingRect() override { return {}; }
    Lanthorn::Texture2D* getTexture() override { return nullptr; }
};

TEST(RenderRecordsTest, ContextDefaultsToTheWholeScreenEveryKindAndEveryLayer)
{
    // A null renderer and camera are enough because the test just reads stored values. In flags,
    // -1 has all bits set, so it matches whichever kind bit is tested against it.
    const RenderContext context(nullptr, nullptr);
    EXPECT_EQ(context.targetRect, Lanthorn::RectF(0.0f, 0.0f, 1024.0f, 768.0f));
    EXPECT_EQ(context.flags, -1);
    EXPECT_EQ(context.layer, -1);
    EXPECT_EQ(context.offset, D3DXVECTOR2(0.0f, 0.0f));
    const RenderContext given(nullptr, nullptr, Lanthorn::RectF(10.0f, 20.0f, 30.0f, 40.0f));
    EXPECT_EQ(given.targetRect, Lanthorn::RectF(10.0f, 20.0f, 30.0f, 40.0f));
    EXPECT_EQ(given.flags, -1);
}

TEST(RenderRecordsTest, PickAreaIsOnePixelAtThePointAndPrecise)
{
    // The point becomes the upper left corner of a 1 x 1 area: (5, 7) gives right and bottom edges
    // of 6 and 8, and the centre lies half a pixel in, at (5.5, 7.5).
    const PickArea area(nullptr, D3DXVECTOR2(5.0f, 7.0f));
    EXPECT_EQ(area.area, Lanthorn::RectF(5.0f, 7.0f, 6.0f, 8.0f));
    EXPECT_TRUE(area.precise);
    EXPECT_EQ(area.centre(), D3DXVECTOR2(5.5f, 7.5f));
}

TEST(RenderRecordsTest, SortIsStableAndTheListReleasesEachObjectOnce)
{
    // A new Marker starts with one reference, held by the test. It keeps the objects alive past
    // the list, so that their counts can still be read afterwards.
    auto* a = new Marker();
    auto* b = new Marker();
    auto* c = new Marker();
    {
        RenderList list;
        list.add(a, 2.0f);
        list.add(b, 1.0f);
        list.add(c, 2.0f);
        // The list takes one reference per entry, not per object: b, entered twice, stands at 1 +
        // 2 = 3, while a stands at 1 + 1 = 2.
        list.add(b, 1.0f);
        EXPECT_EQ(a->getRefCount(), 2);
        EXPECT_EQ(b->getRefCount(), 3);
        // Depths 2, 1, 2, 1 for a, b, c, b become 1, 1, 2, 2. The pair a and c shows the
        // stability: both have depth 2, and an unstable sort could swap them.
        list.sortByDepth();
        const std::vector<RenderObjekt*> expected = {b, b, a, c};
        std::vector<RenderObjekt*> order;
        for (const RenderListEntry& entry : list.getEntries())
            order.push_back(entry.getObjekt());
        EXPECT_EQ(order, expected) << "equal depths keep the order they were added in";
    }
    // The inner block has ended and the list with it, so the creator's reference is the one left.
    // The counts must be read before the releases below, which give up that last reference.
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 1);
    EXPECT_EQ(c->getRefCount(), 1);
    a->release();
    b->release();
    c->release();
}

struct OverlapCase {
    Lanthorn::RectF a;
    Lanthorn::RectF b;
    // The expected return value. `overlap` is compared only when this is true, so the cases that
    // stay apart leave it empty.
    bool meet;
    Lanthorn::RectF overlap;
    const char* why;
};

TEST(RenderRecordsTest, RectanglesIntersectAsWorkedOut)
{
    // The overlap runs from the larger left and top edge to the smaller right and bottom edge: in
    // the first case max(0, 5) = 5 to min(10, 20) = 10 across, and 2 to 8 down. Rectangles that
    // share just an edge still meet, with an extent of 0 in one direction. Swapped edges have to
    // be put in order first, or {10, 10, 0, 0} would look empty.
    const OverlapCase cases[] = {
        {{0, 0, 10, 10}, {5, 2, 20, 8}, true, {5, 2, 10, 8}, "a plain overlap"},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, true, {10, 0, 10, 10}, "touching along a vertical edge: width 0"},
        {{0, 0, 10, 10}, {2, 10, 6, 20}, true, {2, 10, 6, 10}, "touching along a horizontal edge: width 4"},
        {{10, 10, 0, 0}, {5, 5, 20, 20}, true, {5, 5, 10, 10}, "edges given the wrong way round"},
        {{0, 0, 10, 10}, {11, 0, 20, 10}, false, {}, "apart in x"},
        {{0, 0, 10, 10}, {0, 11, 10, 20}, false, {}, "apart in y"},
    };
    for (const OverlapCase& c : cases) {
        Lanthorn::RectF out;
        ASSERT_EQ(intersectRects(out, c.a, c.b), c.meet) << c.why;
        if (c.meet) {
            EXPECT_EQ(out, c.overlap) << c.why;
        }
    }
}

// [SECTION] Table fixture

// A fresh style manager (a style with unit pile offsets, a card set of 88 x 128), a fresh
// card manager and empty progress records.
class TableRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The card size of 88 x 128 fixes the distances in the tests on this fixture: a quarter
        // card down is 32 px and two cards to the right are 176 px.
        startCleanTable(L"<STYLES><STYLE NAME=\"S\"><STAPEL VERSCHIEBUNG=\"1 1\"/></STYLE>"
                        L"<GAMESTYLE NAME=\"G\"/></STYLES>",
                        L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/>");
    }

    void TearDown() override
    {
        // Both managers are singletons, so anything a test loads or changes in them would
        // otherwise carry over into the next test.
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
    }

    static Lanthorn::XMLNode parse(const std::wstring& text) { return parseTableText(text); }

    static Kartenmanager* km() { return Kartenmanager::getInstance(); }

    // Deals a table: column T at the origin (one card face down, two face up, a quarter card
    // apart), empty pile E two cards to the right, and the stock S far away with the rest.
    static void dealTable(const std::wstring& extra = L"", const std::wstring& emptyAttributes = L"")
    {
        // Dropping the old table first lets one test deal several times. Card and pile pointers
        // from an earlier deal must be fetched again afterwards.
        km()->reset();
        const std::wstring layout = L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\" DELTA_VISIBLE=\"0 0.25\" "
                                    L"DELTA_INVISIBLE=\"0 0.25\"/>";
        // `emptyAttributes` is pasted inside the opening tag of E, so it must be plain attributes;
        // `extra` follows the three piles as a child of the root, so it must be complete elements.
        Lanthorn::XMLNode root = parse(
            L"<VARIANT_FILE>"
            L"<STAPEL NAME=\"T\" POSITION_REL=\"0 0\" INIT_KARTEN_VERDECKT=\"1\" INIT_KARTEN_SICHTBAR=\"2\">" +
            layout + L"</STAPEL><STAPEL NAME=\"E\" POSITION_REL=\"2 0\" " + emptyAttributes + L">" + layout +
            L"</STAPEL><STAPEL NAME=\"S\" POSITION_REL=\"10 0\" INIT_KARTEN_VERDECKT=\"60\">" + layout +
            L"</STAPEL>" + extra + L"</VARIANT_FILE>");
        // The piles have to be loaded before the game starts, because startGame deals the cards
        // onto them.
        km()->load(root, L"render-test.sol");
        km()->startGame(nullptr, L"7", true, {}, {}, 0.0f);
    }

    static Kartenstapel* stapel(const std::wstring& name) { return km()->findStapel(name); }

    static std::vector<Karte*> kartenOf(const std::wstring& name)
    {
        std::vector<Karte*> karten;
        // An unknown pile name gives an empty vector, just like a pile without cards. Otherwise
        // the order runs from bottom to top: for T, index 0 is the face-down card and back() the
        // top one. Calling back() on the result relies on the deal having put cards there.
        if (Kartenstapel* found = stapel(name))
            found->getKarten(karten, true, true);
        return karten;
    }

    static Lanthorn::RectF rectOf(Karte* karte, SolitaireCamera* camera = nullptr)
    {
        Lanthorn::RectF rect;
        // Without a camera the rectangle is in table coordinates; with one it is shifted to where
        // the camera shows the card.
        karte->getTableRect(rect, camera, true);
        return rect;
    }

    // The objects of a collection with the given flags, in depth order.
    static std::vector<RenderObjekt*> collect(const int& flags)
    {
        RenderContext context(nullptr, nullptr);
        context.flags = flags;
        RenderList list;
        // Collecting also refreshes the depth stored in the listed cards, so a test may call this
        // helper for that effect alone and ignore the result.
        km()->addToRenderList(context, list);
        list.sortByDepth();
        std::vector<RenderObjekt*> objects;
        for (const RenderListEntry& entry : list.getEntries())
            objects.push_back(entry.getObjekt());
        // The list gives its references back on return. The plain pointers handed out hold none,
        // so they are good only while the card manager keeps the objects, not beyond the next
        // deal.
        return objects;
    }

    struct Pick {
        // 3 means a card was hit, with its pile reported too; 2 means a pile without a card; 0
        // means nothing, with both pointers null.
        int code;
        Karte* karte;
        Kartenstapel* stapel;
    };
    static Pick pickAt(const D3DXVECTOR2& point, SolitaireCamera* camera = nullptr, const HeldRun& excluded = {})
    {
        // -1 is none of the codes the tests expect, so it cannot be mistaken for a result.
        Pick pick{-1, nullptr, nullptr};
        pick.code = km()->pickAt(PickArea(camera, point), pick.karte, pick.stapel, excluded);
        return pick;
    }
};

// [SECTION] Collecting

TEST_F(TableRenderTest, CollectionTakesTheKindsTheFlagsAskForAndStampsTheList)
{
    dealTable();
    const size_t piles = km()->getStapel().size();
    const size_t karten = km()->getKarten().size();
    ASSERT_EQ(piles, 3u);
    EXPECT_EQ(collect(RenderContext::FLAG_STAPEL).size(), piles);
    EXPECT_EQ(collect(RenderContext::FLAG_KARTEN).size(), karten);
    EXPECT_EQ(collect(RenderContext::FLAG_ALL).size(), piles + karten) << "no background is selected";
    EXPECT_TRUE(collect(RenderContext::FLAG_PARTIKEL).empty()) << "particles are the renderer's own";

    RenderContext context(nullptr, nullptr);
    RenderList first;
    km()->addToRenderList(context, first);
    RenderList second;
    km()->addToRenderList(context, second);
    // Solved for the second stamp, this says that it equals the manager's current stamp. With
    // stamps 4 and 5 and the manager at 5, the right side is 5 - (5 - 4) = 4, the first stamp.
    EXPECT_EQ(first.stamp, km()->getRenderStamp() - (second.stamp - first.stamp));
    EXPECT_NE(first.stamp, second.stamp) << "every collection computes the depths anew";
}

TEST_F(TableRenderTest, PilesLieBelowTheirCardsAndEachCardAboveTheOneItCovers)
{
    dealTable();
    const std::vector<RenderObjekt*> order = collect(RenderContext::FLAG_ALL);
    const std::vector<Karte*> column = kartenOf(L"T");
    ASSERT_EQ(column.size(), 3u);
    // Position in drawing order, where a smaller index is drawn earlier and so lies lower. An
    // object that is not in the list gets order.size().
    auto indexOf = [&order](RenderObjekt* o) { return std::find(order.begin(), order.end(), o) - order.begin(); };
    EXPECT_LT(indexOf(stapel(L"T")), indexOf(column[0]));
    EXPECT_LT(indexOf(column[0]), indexOf(column[1]));
    EXPECT_LT(indexOf(column[1]), indexOf(column[2]));
    EXPECT_FLOAT_EQ(column[0]->getRenderDepth(), stapel(L"T")->getRenderIndex() + 1.0f)
        << "the bottom card rests one above its pile";
    // Depth grows by one per card: with the pile at index 0 its three cards lie at 1, 2 and 3.
    EXPECT_FLOAT_EQ(column[2]->getRenderDepth(), column[0]->getRenderDepth() + 2.0f);
}

TEST_F(TableRenderTest, HeldCardsDrawOverEveryRestingCardAndHiddenCardsAreNotListed)
{
    dealTable();
    const std::vector<Karte*> column = kartenOf(L"T");
    ASSERT_EQ(column.size(), 3u);
    // Levels count from the grabbed card upwards: it has 1, and the card lying on it has 2. The
    // pile keeps both cards in its list while they are held.
    column[1]->setHeldLevel(1);
    column[2]->setHeldLevel(2);
    // Called for its side effect: setting a held level does not change the stored depth, the next
    // collection does.
    collect(RenderContext::FLAG_KARTEN);
    EXPECT_GE(column[1]->getRenderDepth(), 1000.0f) << "held: lifted by 1000";
    EXPECT_GT(column[2]->getRenderDepth(), column[1]->getRenderDepth()) << "the run keeps its own order";
    for (Karte* resting : kartenOf(L"S"))
        EXPECT_LT(resting->getRenderDepth(), column[1]->getRenderDepth());

    // The alpha applies at once, so the collection right after it already leaves the card out.
    column[0]->setAlpha(0.0f, 0.0f, 0.0f);
    const std::vector<RenderObjekt*> order = collect(RenderContext::FLAG_KARTEN);
    EXPECT_EQ(std::find(order.begin(), order.end(), column[0]), order.end()) << "a card at alpha 0 is not listed";
}

TEST_F(TableRenderTest, DepthIsComputedOncePerStampAndKeptWhileTheCardWaits)
{
    dealTable();
    Karte* top = kartenOf(L"T").back();
    // Passing stamps by hand imitates successive collections: repeating a number stays within one
    // collection, a new number begins another.
    const float resting = top->computeRenderDepth(1000);
    top->setHeldLevel(1);
    EXPECT_FLOAT_EQ(top->computeRenderDepth(1000), resting) << "the same stamp gives the cached depth";
    // From here the stamp is new, so the cache no longer explains an unchanged depth. The card is
    // held as well, and without the wait it would be lifted by 1000.
    top->setWaitTimer(0.5f);
    EXPECT_FLOAT_EQ(top->computeRenderDepth(1001), resting) << "a waiting card keeps its depth";
    // A negative timer ends the wait. With the next stamp the held level set earlier finally
    // counts, and the depth rises above 1000.
    top->setWaitTimer(-1.0f);
    EXPECT_GT(top->computeRenderDepth(1002), 1000.0f);
}

TEST_F(TableRenderTest, MovingCardIsLiftedUntilItArrives)
{
    dealTable();
    Karte* top = kartenOf(L"T").back();
    const float resting = top->computeRenderDepth(2000);
    // The move takes time and nothing advances the clock, so the card stays at progress 0 while
    // the depth is computed. With a duration of 0 it would arrive immediately and not be lifted.
    top->moveTo(top->position.end + D3DXVECTOR2(400.0f, 0.0f), 1.0f, 0.0f);
    ASSERT_FLOAT_EQ(top->position.position, 0.0f) << "the move has just started";
    // The lift of 50 is far below the 1000 of a held card, so a held card still draws over a
    // moving one on a table of this size.
    EXPECT_FLOAT_EQ(top->computeRenderDepth(2001), resting + 50.0f);
}

TEST_F(TableRenderTest, DepthWalkEndsInACircleOfLinkedCards)
{
    // a (held) lies on b; b and c lie on each other. The walk passes through the resting cards
    // below a held one and must still end.
    auto* a = new Karte(WERT_ASS, FARBE_HERZ, 0, 0);
    auto* b = new Karte(1, FARBE_HERZ, 0, 1);
    auto* c = new Karte(2, FARBE_HERZ, 0, 2);
    // x->linkAbove(y) puts y on top of x. After the three calls b carries both a and c, and c
    // carries b, which closes the circle.
    b->linkAbove(a);
    c->linkAbove(b);
    b->linkAbove(c);
    a->setHeldLevel(1);
    // Reaching this check at all is half the test, since a walk that followed the circle without a
    // stop would never return. The other half is that the held card still gets its lift.
    EXPECT_GE(a->computeRenderDepth(7), 1000.0f);
    // All links are undone before any card is released. Released one by one while still linked, a
    // card could go while its neighbours in the circle still refer to it.
    for (Karte* karte : std::vector<Karte*>{a, b, c})
        karte->detachLinks(false, true, true);
    for (Karte* karte : std::vector<Karte*>{a, b, c})
        karte->release();
}

TEST_F(TableRenderTest, EmptyScreenPlacedPileIsDrawnOnlyWhenAskedOrWhenItCanBeClicked)
{
    struct Case {
        std::wstring poses;
        std::wstring emptyAttributes;
        bool drawn;
        const char* why;
    };
    // The first three cases place E through a screen pose and vary the flag and the click action.
    // The last has no pose for E, so the pile keeps its place on the table and DRAW_IF_LEER plays
    // no part.
    const Case cases[] = {
        {L"<STAPEL_POS NAME=\"E\" DRAW_IF_LEER=\"0\"/>", L"", false, "empty, not to be drawn while empty"},
        {L"<STAPEL_POS NAME=\"E\" DRAW_IF_LEER=\"1\"/>", L"", true, "drawn while empty"},
        {L"<STAPEL_POS NAME=\"E\" DRAW_IF_LEER=\"0\"/>", L"CLICK_ON_LEER=\"STAPEL_VERDECKEN\"", true,
         "an empty pile with a click action stays visible"},
        {L"", L"", true, "a pile placed on the table is always drawn"},
    };
    for (const Case& c : cases) {
        dealTable(L"<DYNAMIC_STAPEL_POSES>" + c.poses + L"</DYNAMIC_STAPEL_POSES>", c.emptyAttributes);
        const std::vector<RenderObjekt*> piles = collect(RenderContext::FLAG_STAPEL);
        // E is looked up again on every pass, because dealTable has just rebuilt the piles.
        const bool drawn = std::find(piles.begin(), piles.end(), stapel(L"E")) != piles.end();
        EXPECT_EQ(drawn, c.drawn) << c.why;
    }
    // One card in the pile draws it.
    dealTable(L"<DYNAMIC_STAPEL_POSES><STAPEL_POS NAME=\"T\" DRAW_IF_LEER=\"0\"/></DYNAMIC_STAPEL_POSES>");
    // T has the same flag as the pile left out in the first case, but it holds three cards, so it
    // does not count as empty.
    const std::vector<RenderObjekt*> piles = collect(RenderContext::FLAG_STAPEL);
    EXPECT_NE(std::find(piles.begin(), piles.end(), stapel(L"T")), piles.end());
}

// [SECTION] Picking

TEST_F(TableRenderTest, ClickFindsTheTopmostCardTheExposedStripBelowOrThePile)
{
    dealTable();
    const std::vector<Karte*> column = kartenOf(L"T");
    ASSERT_EQ(column.size(), 3u);
    const Lanthorn::RectF top = rectOf(column[2]);
    const Lanthorn::RectF middle = rectOf(column[1]);
    ASSERT_LT(middle.top, top.top) << "the layout fans the column downward";
    const float x = (top.left + top.right) / 2.0f;

    // The middle card starts 32 px above the top one and is 128 px high, so it reaches 96 px into
    // it. A point 5 px below the top card's edge therefore lies on both, and the order decides.
    Pick pick = pickAt(D3DXVECTOR2(x, top.top + 5.0f));
    EXPECT_EQ(pick.code, 3);
    EXPECT_EQ(pick.karte, column[2]) << "where the cards overlap the top one wins";
    EXPECT_EQ(pick.stapel, stapel(L"T"));

    // Two pixels into the 32 px strip the top card has not begun yet. The face-down card also
    // covers this point, but lies below the middle one.
    pick = pickAt(D3DXVECTOR2(x, middle.top + 2.0f));
    EXPECT_EQ(pick.karte, column[1]) << "the strip of the card below that shows";

    pick = pickAt(D3DXVECTOR2(x, top.top + 5.0f), nullptr, {{column[2], 0}});
    EXPECT_EQ(pick.karte, column[1]) << "an excluded card is looked through";

    column[2]->setReady(false);
    pick = pickAt(D3DXVECTOR2(x, top.top + 5.0f));
    EXPECT_EQ(pick.karte, column[1]) << "a card that is not ready is never hit";
    // Made ready again so that the remaining picks see the whole column.
    column[2]->setReady(true);

    Lanthorn::RectF pileRect;
    stapel(L"E")->getTableRect(pileRect, nullptr);
    pick = pickAt(D3DXVECTOR2(pileRect.left + 3.0f, pileRect.top + 3.0f));
    EXPECT_EQ(pick.code, 2);
    EXPECT_EQ(pick.karte, nullptr);
    EXPECT_EQ(pick.stapel, stapel(L"E")) << "an empty pile is hit on its own";

    // At y = 2000 the point is far below the piles and cards, whatever its x.
    pick = pickAt(D3DXVECTOR2(pileRect.right + 40.0f, 2000.0f));
    EXPECT_EQ(pick.code, 0);
    EXPECT_EQ(pick.karte, nullptr);
    EXPECT_EQ(pick.stapel, nullptr);
}

TEST_F(TableRenderTest, ClickGoesThroughTheCameraOffset)
{
    dealTable();
    SolitaireCamera camera;
    ASSERT_TRUE(camera.setX(300.0f, 0.0f));
    ASSERT_TRUE(camera.setY(200.0f, 0.0f));
    Karte* top = kartenOf(L"T").back();
    const Lanthorn::RectF onTable = rectOf(top);
    const Lanthorn::RectF onScreen = rectOf(top, &camera);
    // The offset is read back from the camera instead of being assumed to be the 300 and 200
    // passed in, so the check is about the rectangle, not about where the camera ended up.
    EXPECT_FLOAT_EQ(onScreen.left, onTable.left + camera.getPosition().x);
    EXPECT_FLOAT_EQ(onScreen.top, onTable.top + camera.getPosition().y);

    // Ten pixels above its lower edge the top card lies alone, as the card below ends 32 px
    // higher. The hit therefore cannot come from a neighbour.
    const D3DXVECTOR2 screenPoint(onScreen.left + 10.0f, onScreen.bottom - 10.0f);
    EXPECT_EQ(pickAt(screenPoint, &camera).karte, top);
    EXPECT_NE(pickAt(screenPoint, nullptr).karte, top) << "without the camera the point lies elsewhere";
}

TEST_F(TableRenderTest, DropGoesToWhatLiesUnderTheCursorElseToTheWidestOverlap)
{
    dealTable();
    Karte* held = kartenOf(L"T").back();
    Kartenstapel* empty = stapel(L"E");
    Lanthorn::RectF pileRect;
    empty->getTableRect(pileRect, nullptr);
    // The dragged card is excluded from the search, otherwise it would be found as its own target.
    const HeldRun run = {{held, 0}};
    Karte* karte = nullptr;
    Kartenstapel* found = nullptr;

    // The held card dragged so that it overlaps the empty pile by 30 px, the cursor in a gap.
    const Lanthorn::RectF heldRect = rectOf(held);
    // Puts the right edge of the held card 30 px inside E. The edges are 176 - 88 = 88 px apart at
    // first, so the shift is 118 px. That is more than the card's width, so it no longer overlaps
    // its old column.
    const float shift = (pileRect.left + 30.0f) - heldRect.right;
    held->moveTo(held->position.current + D3DXVECTOR2(shift, 0.0f), 0.0f, 0.0f);
    ASSERT_FLOAT_EQ(rectOf(held).right, pileRect.left + 30.0f);
    const D3DXVECTOR2 gap(pileRect.left - 1.0f, pileRect.bottom + 500.0f);
    EXPECT_EQ(km()->pickForDrop(PickArea(nullptr, gap), karte, found, run), 2);
    EXPECT_EQ(found, empty);
    EXPECT_EQ(karte, nullptr);

    // The cursor over a pile decides whatever the overlaps: the held card now covers most of
    // the column's top card, the cursor is on the empty pile.
    Karte* columnTop = kartenOf(L"T")[1];
    // The held card still belongs to T as its third card, so the card to land on is the second.
    // Five pixels lower, the held card covers its full width and 123 of its 128 px of height.
    held->moveTo(columnTop->position.current + D3DXVECTOR2(0.0f, 5.0f), 0.0f, 0.0f);
    const D3DXVECTOR2 onEmpty((pileRect.left + pileRect.right) / 2.0f, (pileRect.top + pileRect.bottom) / 2.0f);
    EXPECT_EQ(km()->pickForDrop(PickArea(nullptr, onEmpty), karte, found, run), 2);
    EXPECT_EQ(found, empty);
    // The same drag with the cursor in a gap lands on the covered card.
    EXPECT_EQ(km()->pickForDrop(PickArea(nullptr, gap), karte, found, run), 3);
    // The face-down card at the bottom is overlapped across the full 88 px too. Equal widths must
    // go to the upper card.
    EXPECT_EQ(karte, columnTop);
    EXPECT_EQ(found, stapel(L"T"));

    // Nothing overlapped, nothing under the cursor: no target.
    held->moveTo(D3DXVECTOR2(-3000.0f, -3000.0f), 0.0f, 0.0f);
    // `found` still holds T from the call before, so the null check below also shows that a miss
    // clears the old result.
    EXPECT_EQ(km()->pickForDrop(PickArea(nullptr, gap), karte, found, run), 0);
    EXPECT_EQ(found, nullptr);
}

TEST_F(TableRenderTest, AreaHitIsTheSquaredWidthOfTheOverlap)
{
    dealTable();
    Kartenstapel* empty = stapel(L"E");
    Lanthorn::RectF r;
    empty->getTableRect(r, nullptr);
    struct Case {
        Lanthorn::RectF area;
        float expected;
        const char* why;
    };
    // Only the width counts, squared: 10 px wide gives 100 although the strip is 1 px high, and
    // the third area, from left + 4 to left + 24, gives 20 * 20 = 400 with no height at all. A
    // shared vertical edge has width 0 and so gives the same 0 as no contact.
    const Case cases[] = {
        {{r.right - 10.0f, r.top + 5.0f, r.right + 50.0f, r.top + 6.0f}, 100.0f, "10 px wide, 1 px high"},
        {{r.right, r.top, r.right + 50.0f, r.bottom}, 0.0f, "touching the right edge"},
        {{r.left + 4.0f, r.bottom, r.left + 24.0f, r.bottom + 9.0f}, 400.0f, "touching the bottom edge"},
        {{r.right + 1.0f, r.top, r.right + 50.0f, r.bottom}, 0.0f, "apart"},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(empty->hitTest(PickArea(nullptr, c.area, false)), c.expected) << c.why;
}

// [SECTION] Drawing pixels

// The table drawn through the batched sprite renderer into a 32 x 32 target cleared to black.
// Cards are 8 x 12 pixels; the camera moves the table origin to (10, 10). Faces are red, backs
// blue, pile pictures green and the mark white, each a solid 2 x 3 texture.
class TablePixelTest : public TableRenderTest {
protected:
    static constexpr int kSize = 32;
    static constexpr DWORD kClear = 0xFF000000;
    // Colours are written as alpha, red, green, blue, one byte each. Faces, backs and pile
    // pictures use one pure channel apiece, so a single pixel tells which of them was drawn.
    static constexpr DWORD kFace = 0xFFFF0000;
    static constexpr DWORD kBack = 0xFF0000FF;
    static constexpr DWORD kPile = 0xFF00FF00;

    static void SetUpTestSuite()
    {
        // The function-local static starts the device once per process, even if the suite is set
        // up again. A failed start leaves the effect null, which SetUp reports.
        static Lanthorn::Effect* effect = startDevice();
        s_effect = effect;
    }

    static Lanthorn::Effect* startDevice()
    {
        return startSpriteDevice(640, 480, 1024, 768, {{640, 480, 60, 22}, {1024, 768, 60, 22}});
    }

    void SetUp() override
    {
        ASSERT_NE(s_effect, nullptr) << "no device or sprite effect";
        TableRenderTest::SetUp();
        // A small card set: the style manager copies its card size when it selects it.
        Lanthorn::XMLNode set = parse(L"<KARTENSET NAME=\"SMALL\" DEFAULT_SIZE=\"8 12\"/>");
        auto* kartenset = new Kartenset(set);
        // Each of the four textures starts with the one reference held here. Every slot adds its
        // own through share(), and the loop further down drops the four initial ones, leaving the
        // card set as owner.
        Lanthorn::Texture2D* face = solid(kFace);
        Lanthorn::Texture2D* back = solid(kBack);
        Lanthorn::Texture2D* pile = solid(kPile);
        Lanthorn::Texture2D* mark = solid(0xFFFFFFFF);
        for (auto& row : kartenset->faces)
            for (auto& slot : row)
                slot = share(face);
        // Both sets of backs get the same picture, so a face-down card is blue whichever of the
        // two is drawn.
        for (int i = 0; i < Kartenset::BACK_COUNT; ++i) {
            kartenset->flatBacks[i] = share(back);
            kartenset->backs[i] = share(back);
        }
        for (auto& slot : kartenset->stapel)
            slot = share(pile);
        kartenset->mark = share(mark);
        StyleManager::getInstance()->addKartenset(kartenset);
        StyleManager::getInstance()->selectKartenset(kartenset);
        // The style manager has the set by now, so the creator's reference can go. The set is used
        // later through getKartenset().
        kartenset->release();
        for (Lanthorn::Texture2D* texture : {face, back, pile, mark})
            texture->release();

        // Direct3D 9 accepts render targets only in the default pool, unlike the managed textures
        // made by columns().
        m_targetTexture.reset(Lanthorn::DeviceTexture2D::create(kSize, kSize, 1, D3DUSAGE_RENDERTARGET,
                                                                D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT));
        ASSERT_TRUE(m_targetTexture);
        m_target = Lanthorn::GLRenderTarget::create(*m_targetTexture->getGLTexture(), false);
        ASSERT_TRUE(m_target);
        ASSERT_EQ(device()->SetRenderTarget(m_target.get()), D3D_OK);
        device()->clear(D3DCLEAR_TARGET, kClear, 1.0f, 0);
        sprite().setEffect(s_effect);
        ASSERT_TRUE(m_camera.setX(10.0f, 0.0f));
        ASSERT_TRUE(m_camera.setY(10.0f, 0.0f));
    }

    void TearDown() override
    {
        // A check that fails in the middle of drawing can leave the batch open, and the sprite
        // renderer is shared with the next test.
        if (sprite().isInBatch())
            sprite().End();
        // Taken apart in reverse order of setup: the device lets go of the target, then the target
        // goes, then the texture it was built on.
        device()->SetRenderTarget(nullptr);
        m_target.reset();
        m_targetTexture.reset();
        TableRenderTest::TearDown();
    }

    struct TextureRelease {
        // The texture is reference counted, so the owner gives back its reference instead of
        // deleting the object.
        void operator()(Lanthorn::DeviceTexture2D* texture) const
        {
            if (texture)
                texture->Release();
        }
    };

    static Lanthorn::D3DDevice* device() { return Lanthorn::D3DInterface::getInstance()->getDevice(); }
    static Lanthorn::Sprite& sprite() { return *Lanthorn::D3DInterface::getInstance()->getSpritePair()->getSprite(); }

    // One more reference for another slot of the card set.
    static Lanthorn::Texture2D* share(Lanthorn::Texture2D* texture)
    {
        texture->addRef();
        return texture;
    }

    // A solid 2 x 3 texture (one reference, the caller's).
    static Lanthorn::Texture2D* solid(DWORD colour) { return columns(colour, colour); }

    // A 2 x 3 texture whose left column is `left` and right column `right`.
    static Lanthorn::Texture2D* columns(DWORD left, DWORD right)
    {
        auto* texture = new Lanthorn::Texture2D();
        EXPECT_TRUE(texture->createEmpty(2, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
        D3DLOCKED_RECT locked{};
        const RECT all{0, 0, 2, 3};
        EXPECT_TRUE(texture->lockRect(0, locked, &all, 0));
        for (unsigned y = 0; y < 3; ++y) {
            // Rows are Pitch bytes apart, which may be more than the 2 * 4 = 8 bytes of pixels, so
            // the step is made on a byte pointer before the cast.
            auto* row = reinterpret_cast<DWORD*>(static_cast<unsigned char*>(locked.pBits) + y * locked.Pitch);
            row[0] = left;
            row[1] = right;
        }
        EXPECT_TRUE(texture->unlockRect(0));
        return texture;
    }

    // Collects the whole table through the camera, sorts it and draws it in one batch.
    void drawTable()
    {
        // The rectangle replaces the default of 1024 x 768 with the small target. The target is
        // not cleared here: SetUp does it for the first drawing, and a test that draws again must
        // clear it itself.
        RenderContext context(&sprite(), &m_camera, Lanthorn::RectF(0.0f, 0.0f, float(kSize), float(kSize)));
        ASSERT_TRUE(drawTableBatch(context, sprite()));
        UINT width = 0;
        UINT height = 0;
        ASSERT_TRUE(device()->readPixels(m_pixels, width, height));
        ASSERT_EQ(width, UINT(kSize));
    }

    DWORD at(float x, float y) const
    {
        // Coordinates are cut to whole pixels and rows are stored one after another: (14.5, 9)
        // reads index 9 * 32 + 14 = 302. Alpha is forced to full so that comparisons depend on
        // colour alone, and vector::at throws for an index outside the picture.
        return m_pixels.at(std::size_t(int(y)) * kSize + std::size_t(int(x))) | 0xFF000000u;
    }

    static std::string hex(DWORD value)
    {
        // The text needs 11 characters: the prefix, eight digits and the closing zero.
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
        return text;
    }

    static inline Lanthorn::Effect* s_effect = nullptr;
    SolitaireCamera m_camera;
    std::unique_ptr<Lanthorn::DeviceTexture2D, TextureRelease> m_targetTexture;
    // Declared after the texture, so it is also destroyed before it.
    std::unique_ptr<Lanthorn::GLRenderTarget> m_target;
    std::vector<DWORD> m_pixels;
};

TEST_F(TablePixelTest, FaceUpCardShowsItsFaceOverTheBackOfTheCardBelow)
{
    dealTable();
    const std::vector<Karte*> column = kartenOf(L"T");
    ASSERT_EQ(column.size(), 3u);
    // Resting cards that cannot be moved are shaded, which would turn the expected pure red into a
    // darker one.
    for (Karte* karte : column)
        karte->setMovable(true);
    drawTable();
    const Lanthorn::RectF top = rectOf(column[2], &m_camera);
    const Lanthorn::RectF bottom = rectOf(column[0], &m_camera);
    const float x = (top.left + top.right) / 2.0f;
    ASSERT_GE(top.left, 0.0f);
    ASSERT_LT(top.bottom, float(kSize));
    EXPECT_EQ(hex(at(x, (top.top + top.bottom) / 2.0f)), hex(kFace)) << "the top card's face";
    // A quarter of the 12 px card is a strip of 3 px, so one pixel down is still above the next
    // card.
    EXPECT_EQ(hex(at(x, bottom.top + 1.0f)), hex(kBack)) << "the strip of the face-down card shows its back";
    EXPECT_EQ(hex(at(top.left - 3.0f, top.bottom - 1.0f)), hex(kClear)) << "nothing beside the column";
}

TEST_F(TablePixelTest, RestingCardThatCannotMoveIsShadedButALockedCardIsNot)
{
    dealTable();
    Karte* top = kartenOf(L"T").back();
    top->setMovable(false);
    drawTable();
    const Lanthorn::RectF rect = rectOf(top, &m_camera);
    const D3DXVECTOR2 middle((rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f);
    // Half of the red channel, 255 * 0.5 = 127.5, rounds to 0x80; green and blue are 0 anyway.
    EXPECT_EQ(hex(at(middle.x, middle.y)), hex(0xFF800000)) << "the style's shading colour 0.5 grey";

    device()->clear(D3DCLEAR_TARGET, kClear, 1.0f, 0);
    // The card still cannot be moved. The lock is the one thing that differs between the two
    // drawings, so it accounts for the missing shade.
    top->setLock(D3DXVECTOR4(1.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    drawTable();
    EXPECT_EQ(hex(at(middle.x, middle.y)), hex(kFace)) << "a locked card is never shaded";
}

TEST_F(TablePixelTest, PilePictureLiesUnderItsHighlight)
{
    dealTable();
    Kartenstapel* empty = stapel(L"E");
    Lanthorn::RectF rect;
    empty->getTableRect(rect, &m_camera);
    ASSERT_LE(rect.right, float(kSize));
    const D3DXVECTOR2 middle((rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f);
    drawTable();
    EXPECT_EQ(hex(at(middle.x, middle.y)), hex(kPile)) << "the empty pile's picture";

    // With no time limit the highlight cannot run out before the drawing. The expected colour has
    // no green left, so it covers the picture completely.
    empty->setSelectState(SELECT_TIP_ZIEL, SELECT_TIME_UNLIMITED);
    device()->clear(D3DCLEAR_TARGET, kClear, 1.0f, 0);
    drawTable();
    EXPECT_EQ(hex(at(middle.x, middle.y)), hex(0xFFFF00FF)) << "the hint colour drawn over the picture";
}

TEST_F(TablePixelTest, HeldMarkFadesDownTheRunAndAFallOffOfZeroCountsAsOne)
{
    dealTable();
    Style* style = StyleManager::getInstance()->getStyle();
    ASSERT_NE(style, nullptr);
    style->markMin = 0.5f;
    Karte* top = kartenOf(L"T").back();
    // Keeps the shade for unmovable cards out of the picture, so the red under the mark is pure.
    top->setMovable(true);
    const Lanthorn::RectF rect = rectOf(top, &m_camera);
    const D3DXVECTOR2 middle((rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f);
    struct Case {
        int falloff;
        int level;
        DWORD expected;
        const char* why;
    };
    // The mark (default yellow) over the red face: its alpha is 1 - v, v limited to 1 - MARK_MIN.
    const Case cases[] = {
        {3, 1, 0xFFFFFF00, "the grabbed card shows the full mark"},
        {2, 2, 0xFFFF8000, "one step down a fall-off of 2: half the mark"},
        {1, 5, 0xFFFF8000, "far down the run: MARK_MIN of the mark"},
        {0, 1, 0xFFFFFF00, "fall-off 0 is read as 1: still the full mark"},
        {0, 3, 0xFFFF8000, "fall-off 0 is read as 1: MARK_MIN further down"},
    };
    for (const Case& c : cases) {
        style->markFalloff = c.falloff;
        top->setHeldLevel(c.level);
        device()->clear(D3DCLEAR_TARGET, kClear, 1.0f, 0);
        drawTable();
        const DWORD actual = at(middle.x, middle.y);
        // Blue, green and red are compared one by one with a tolerance of 1, since half of 255 may
        // come out as 0x7F or 0x80.
        for (int shift : {0, 8, 16}) {
            EXPECT_NEAR(int((actual >> shift) & 0xFF), int((c.expected >> shift) & 0xFF), 1)
                << c.why << ": " << hex(actual);
        }
    }
}

TEST_F(TablePixelTest, TextureCheckIgnoresClicksOnNearlyTransparentTexels)
{
    dealTable();
    Kartenset* set = StyleManager::getInstance()->getKartenset();
    ASSERT_NE(set, nullptr);
    // Faces whose left half has alpha 32/255: just too faint to be hit.
    Lanthorn::Texture2D* halves = columns(0x20FF0000, kFace);
    for (auto& row : set->faces) {
        for (auto& slot : row) {
            // The slot owns a reference to its old face, which has to be given back before the
            // slot is overwritten. SetUp builds a new set for each test, so the change stays in
            // this one.
            slot->release();
            slot = share(halves);
        }
    }
    halves->release();
    set->useTextureCheck = true;

    const std::vector<Karte*> column = kartenOf(L"T");
    ASSERT_EQ(column.size(), 3u);
    const Lanthorn::RectF top = rectOf(column[2], &m_camera);
    const float y = top.top + 2.0f; // the cards below and the pile lie under this row too
    // The 8 px card shows two texels across, 4 px each. Two pixels from the right edge is in the
    // opaque texel, and one pixel from the left edge, used next, is in the faint one.
    Pick pick = pickAt(D3DXVECTOR2(top.right - 2.0f, y), &m_camera);
    EXPECT_EQ(pick.karte, column[2]) << "an opaque texel is hit";
    pick = pickAt(D3DXVECTOR2(top.left + 1.0f, y), &m_camera);
    // The point lies inside all three cards, including the face-down one, so a result of 2 needs
    // every one of them to let the click through.
    EXPECT_EQ(pick.code, 2) << "a faint texel lets the click through to the pile";
    EXPECT_EQ(pick.stapel, stapel(L"T"));
}

} // namespace
