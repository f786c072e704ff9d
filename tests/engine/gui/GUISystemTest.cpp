// Tests of the GUI system's registry: loading GUI files (layer order, templates, the TYPE
// factory, the quality-stencil switch, files that cannot be read and broken files), the
// lookups, front and back, drawing in one batch and placing windows again after a device reset.

#include "tests/engine/gui/GUISystemTestSupport.h"

#include "engine/core/File.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/SpritePair.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUISystemTestSupport;
using GUIWindowTestSupport::namesOf;
using GUIWindowTestSupport::placed;
using GUIWindowTestSupport::windowText;

namespace {

using Names = std::vector<std::wstring>;

// All these windows cover the same 100 x 100 pixels at the origin, so a hit test at (50, 50) tells
// which one is in front.
std::wstring layered(const std::wstring& name, unsigned layer)
{
    return screenWindow(name, 0, 0, 100, 100, L"<DRAWOPTIONS EBENE=\"" + std::to_wstring(layer) + L"\"/>");
}

// Turns the system's window lists into lists of names, so that order and content can be compared
// in one check.
class GUISystemTest : public GUISystemFixture {
protected:
    static Names topLevelNames()
    {
        std::vector<GUIWindow*> windows;
        system()->getTopLevelWindows(windows);
        return namesOf(windows);
    }
    // Includes the children, unlike topLevelNames, with each parent before its children.
    static Names allNames()
    {
        std::vector<GUIWindow*> windows;
        system()->getAllWindows(windows);
        return namesOf(windows);
    }
    // Every window's absolute rectangle is finite.
    static bool allRectsFinite()
    {
        std::vector<GUIWindow*> windows;
        system()->getAllWindows(windows);
        for (GUIWindow* window : windows) {
            const RectF& r = window->getAbsoluteRect();
            // One edge that is infinite or not a number is enough to fail. With no windows the
            // answer is true, so the test below first checks that a window is still there.
            if (!std::isfinite(r.left) || !std::isfinite(r.top) || !std::isfinite(r.right) || !std::isfinite(r.bottom))
                return false;
        }
        return true;
    }
};

TEST_F(GUISystemTest, TopLevelWindowsAreSortedByLayerKeepingLoadOrderWithinALayer)
{
    load(guiFile(layered(L"A5", 5) + layered(L"B2", 2) + layered(L"C5", 5)));
    // The second file adds to the first and does not replace it. Its windows are sorted in by
    // layer: D2 goes behind B2 in the list but before A5.
    load(guiFile(layered(L"D2", 2) + layered(L"E0", 0)));
    EXPECT_EQ(topLevelNames(), (Names{L"E0", L"B2", L"D2", L"A5", L"C5"}));
    // The list is in drawing order, so the last window, C5, lies on top and is the first to be
    // hit.
    EXPECT_EQ(system()->hitTest(D3DXVECTOR2(50, 50), GUISystem::HIT_TEST_PRESS)->getName(), L"C5");

    // Front and back move a window only within its layer; other windows change nothing.
    system()->bringWindowToFront(*system()->findWindow(L"B2"));
    // To the front means to the end of its own layer: B2 passes D2 but stays before A5 and C5.
    EXPECT_EQ(topLevelNames(), (Names{L"E0", L"D2", L"B2", L"A5", L"C5"}));
    system()->sendWindowToBack(*system()->findWindow(L"C5"));
    EXPECT_EQ(topLevelNames(), (Names{L"E0", L"D2", L"B2", L"C5", L"A5"}));
    // This window was never given to the system, so bringing it to the front must neither insert
    // it nor disturb the order.
    GUIWindow* loose = new GUIWindow(std::wstring(L"Loose"));
    system()->bringWindowToFront(*loose);
    EXPECT_EQ(topLevelNames(), (Names{L"E0", L"D2", L"B2", L"C5", L"A5"}));
    loose->release();
}

TEST_F(GUISystemTest, LoadsTemplatesAndMakesEveryTypeAPlainWindow)
{
    // Must exist before the load, since the messages checked below are written while the file is
    // read.
    LogCapture log;
    load(L"<GUI USE_QUALITY_STENCIL=\"0\"><VORLAGEN>" +
         windowText(L"Tpl", L"<DRAWOPTIONS ALPHA=\"0.25\"/>", L"", L"IS_VORLAGE_FOR=\"ALL\"") + L"</VORLAGEN>" +
         windowText(L"W1", L"", L"", L"TYPE=\"WINDOW\"") + windowText(L"W2", L"", L"", L"TYPE=\"\"") +
         windowText(L"W3", L"") + windowText(L"W4", L"", L"", L"TYPE=\"BUTTON\"") +
         windowText(L"W5", L"", L"", L"TYPE=\"button\"") + windowText(L"W6", L"", L"", L"TYPE=\"Gadget\"") +
         windowText(L"W7", L"", L"", L"VORLAGE_PRE=\"Tpl ALL\"") + L"<SPAM/></GUI>");
    // A type that is not known, such as "Gadget" or the lower-case "button", is logged, but its
    // window is loaded all the same.
    EXPECT_EQ(topLevelNames(), (Names{L"W1", L"W2", L"W3", L"W4", L"W5", L"W6", L"W7"}));
    EXPECT_EQ(system()->findTemplate(L"Tpl")->getName(), L"Tpl");
    EXPECT_EQ(system()->findWindow(L"Tpl"), nullptr) << "templates are no windows";
    // W7 sets no alpha of its own, so 0.25 can only come from the template it names.
    EXPECT_FLOAT_EQ(system()->findWindow(L"W7")->getDrawOptions().alpha, 0.25f);
    EXPECT_FALSE(system()->getUseQualityStencil());
    EXPECT_NE(log.text.find("\"button\""), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("\"Gadget\""), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("SPAM"), std::string::npos) << log.text;
    // The search respects case, so the logged "button" does not match here. The correctly written
    // type must cause no message.
    EXPECT_EQ(log.text.find("\"BUTTON\""), std::string::npos) << log.text;

    load(guiFile(windowText(L"W8", L"")));
    EXPECT_FALSE(system()->getUseQualityStencil()) << "a file without the attribute keeps the switch";
    system()->reset();
    // The switch was turned off by the first file, so this shows that the reset also restores
    // settings and not only the window list.
    EXPECT_TRUE(system()->getUseQualityStencil());
    EXPECT_TRUE(topLevelNames().empty());
}

TEST_F(GUISystemTest, LookupsWalkTheWindowsInDrawingOrderDepthFirst)
{
    // Menu_A has a child with a child of its own, and Menu_A_Cancel is its sibling. Depth first
    // means that Menu_A_Ok_Icon comes before Menu_A_Cancel.
    const std::wstring tree = windowText(L"Menu_A", L"", windowText(L"Menu_A_Ok", L"", windowText(L"Menu_A_Ok_Icon", L""))) +
                              windowText(L"Menu_A_Cancel", L"");
    // Menu is loaded first but has layer 1, so both Twins, which set no layer, come before it in
    // the list.
    load(guiFile(windowText(L"Menu", L"<DRAWOPTIONS EBENE=\"1\"/>", tree) + windowText(L"Twin", L"", L"", L"USER_ID=\"1\"")));
    load(guiFile(windowText(L"Twin", L"", L"", L"USER_ID=\"2\"")));
    EXPECT_EQ(allNames(),
              (Names{L"Twin", L"Twin", L"Menu", L"Menu_A", L"Menu_A_Ok", L"Menu_A_Ok_Icon", L"Menu_A_Cancel"}));
    EXPECT_EQ(system()->findWindow(L"Twin")->getUserId(), L"1") << "the first in list order";
    EXPECT_EQ(system()->findWindow(L"Menu_A_Ok_Icon")->getName(), L"Menu_A_Ok_Icon");
    // Names are compared with their case, so "menu" does not find "Menu".
    EXPECT_EQ(system()->findWindow(L"menu"), nullptr);

    struct Case {
        const wchar_t* include;
        const wchar_t* exclude;
        Names found;
    };
    // The include text may stand anywhere in the name: "_A_" finds Menu_A_Ok but not Menu_A, which
    // has no second underscore. The exclude text then takes names out again, and "ok" finds
    // nothing because case counts.
    const Case cases[] = {
        {L"", L"", {L"Twin", L"Twin", L"Menu", L"Menu_A", L"Menu_A_Ok", L"Menu_A_Ok_Icon", L"Menu_A_Cancel"}},
        {L"_A_", L"", {L"Menu_A_Ok", L"Menu_A_Ok_Icon", L"Menu_A_Cancel"}},
        {L"Menu_A", L"Icon", {L"Menu_A", L"Menu_A_Ok", L"Menu_A_Cancel"}},
        {L"ok", L"", {}},
    };
    for (const Case& c : cases) {
        std::vector<GUIWindow*> found;
        system()->findWindows(found, GUIWindowFilter(c.include, c.exclude));
        // A narrow stream cannot print a wide string, so the message gives the length of the
        // include text to tell the cases apart.
        EXPECT_EQ(namesOf(found), c.found) << std::wstring(c.include).size();
    }
}

// A sprite that counts its batches.
class BatchCounter : public BaseSprite {
public:
    bool init() override { return true; }
    bool Begin(DWORD flags, Effect*) override
    {
        // Every call is recorded with its flags, so the length of the list is also the number of
        // batches begun.
        beginFlags.push_back(flags);
        ++depth;
        return true;
    }
    bool End() override
    {
        ++ends;
        --depth;
        return true;
    }
    void resumeBatch() override {}
    void pauseBatch() override {}
    bool isInBatch() const override { return depth > 0; }
    void onLostDevice() override {}
    void onResetDevice() override {}
    bool DrawSprite2D(DeviceTexture2D* const&, const RECT*, const D3DXVECTOR2*, const D3DXVECTOR2*, float,
                      const D3DXVECTOR2*, D3DCOLOR) override
    {
        // Sprites are accepted but not counted. The test is about the batch around the windows and
        // not about what they draw.
        return true;
    }
    bool drawD3D3D(DeviceTexture2D* const&, const RECT*, const D3DXVECTOR3*, const D3DXQUATERNION*,
                   const D3DXVECTOR3*, const D3DXVECTOR3*, D3DCOLOR) override
    {
        return true;
    }

    std::vector<DWORD> beginFlags;
    int ends = 0;
    // Goes up in Begin and down in End, so it is above 0 exactly while a batch is open, which is
    // what isInBatch answers.
    int depth = 0;
};

TEST_F(GUISystemTest, DrawsAllWindowsInOneAlphaBlendedBatchOfTheGUISprite)
{
    load(guiFile(layered(L"A", 0) + layered(L"B", 1)));
    EXPECT_EQ(system()->getGUISprite(), D3DInterface::getInstance()->getSpritePair()) << "the plain sprite at first";
    BatchCounter sprite;
    system()->setGUISprite(&sprite);
    system()->draw();
    // Comparing the whole list checks two things at once: that there was one batch for both
    // windows, and that it was begun with alpha blending and no other flag.
    EXPECT_EQ(sprite.beginFlags, (std::vector<DWORD>{SPRITE_ALPHABLEND}));
    EXPECT_EQ(sprite.ends, 1);

    // Null brings back the plain sprite of the device. It also takes the local sprite out of the
    // system before it goes out of scope at the end of the test.
    system()->setGUISprite(nullptr);
    system()->draw();
    EXPECT_EQ(system()->getGUISprite(), D3DInterface::getInstance()->getSpritePair());
}

TEST_F(GUISystemTest, WindowsFollowTheScreenSizeAfterADeviceReset)
{
    load(guiFile(windowText(L"Half", L"<GUIRECT><POS_TL/><SIZE X_REL=\"0.5\" Y_REL=\"0.5\"/></GUIRECT>")));
    GUIWindow* half = system()->findWindow(L"Half");
    // Half of the screen width is 400, so the test starts with a screen 800 pixels wide.
    EXPECT_EQ(half->getAbsoluteRect().right, 400.0f);

    D3DInterface* device = D3DInterface::getInstance();
    D3DInitParams* settings = device->getInitParams();
    // Keeps a copy of the mode, because the settings belong to the one device that other code uses
    // as well.
    const D3DDISPLAYMODE before = settings->displayMode;
    settings->displayMode.Width = 1024;
    settings->displayMode.Height = 768;
    // The reset alone must place the windows again, as no update is called in between. Half of
    // 1024 x 768 gives 512 and 384.
    device->resetDevice(settings->presentParams);
    EXPECT_EQ(half->getAbsoluteRect().right, 512.0f);
    EXPECT_EQ(half->getAbsoluteRect().bottom, 384.0f);
    settings->displayMode = before;
    // A second reset applies the old mode, which also shows that the windows follow the screen
    // back to the smaller size.
    device->resetDevice(settings->presentParams);
    EXPECT_EQ(half->getAbsoluteRect().right, 400.0f);
}

TEST_F(GUISystemTest, LoadsGUIFilesByEnginePath)
{
    // Engine paths are looked up below the search folders, so the source tree is added to make the
    // real data files reachable.
    searchFolders().push_back(fromOsPath(QUINDLE_SOURCE_DIR));
    LogCapture log;
    // A missing file is no more than a false result and a log entry with its name. The system
    // stays usable, as the next load shows.
    EXPECT_FALSE(system()->loadFile(L"data\\GUI\\NoSuchFile.gui"));
    EXPECT_NE(log.text.find("NoSuchFile.gui"), std::string::npos) << log.text;
    EXPECT_TRUE(system()->loadFile(L"data\\GUI\\Loadscreen.gui"));
    ASSERT_NE(system()->findWindow(L"LoadingScreens"), nullptr);
    EXPECT_NE(system()->findWindow(L"LS_SplashProgress"), nullptr);
    EXPECT_FALSE(system()->findWindow(L"LoadingScreens")->getOptions().visible) << "starts hidden";
    searchFolders().pop_back();
}

TEST_F(GUISystemTest, BrokenFilesAreLoggedAndKeepTheWindowsLoadedBefore)
{
    // Each round wraps the text so far into a new window, so Deep0 ends up innermost and Deep299
    // outermost, 300 levels in all.
    std::wstring deep;
    for (int level = 0; level < 300; ++level)
        deep = windowText(L"Deep" + std::to_wstring(level), placed(1, 1, 10, 10), deep);
    struct Case {
        const char* what;
        std::wstring text;
        const char* logged; // a text the log must hold
    };
    // 1e39 is above the largest float, about 3.4e38, so it cannot be held as a finite number. 3e38
    // still fits, but the sum of two of them does not, so such values are dangerous only once
    // rectangles are computed.
    const Case cases[] = {
        {"truncated", L"<GUI><WINDOW NAME=\"Half\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"1", "damaged"},
        {"unknown names", L"<GUI><TEXTURE_2DFILES><TEXTURE_2D_FILE/></TEXTURE_2DFILES><ANIMATION/><FOO/>"
                          L"<WINDOW TYPE=\"Knopf\" NAME=\"Odd\" VORLAGE_PRE=\"Nobody ALL\"/></GUI>",
         "Nobody"},
        {"divisor 0", guiFile(windowText(L"Div", L"<GUIRECT><POS_TL X_REL=\"1 0\"/><SIZE X_OFF=\"5 0\" Y_REL=\"0 0\"/></GUIRECT>")),
         ""},
        {"not finite", guiFile(windowText(L"NaN", L"<GUIRECT><POS_TL X_OFF=\"nan\" Y_OFF=\"1e39\"/><SIZE X_OFF=\"inf\"/></GUIRECT>")),
         "not a finite number"},
        {"huge", guiFile(windowText(L"Huge", L"<MIN_SIZE X_REL=\"3e38\"/><GUIRECT><POS_TL X_OFF=\"3e38\" X_REL=\"3e38\"/>"
                                             L"<SIZE X_OFF=\"3e38\" Y_REL=\"3e38\"/></GUIRECT>",
                                             windowText(L"HugeChild", placed(0, 0, 999999, 999999) +
                                                                          L"<GUIRECT><SIZE X_REL=\"999999\"/></GUIRECT>"))),
         "beyond 1000000"},
        {"deep nesting", guiFile(deep), "deep"},
    };
    const std::string folder = ::testing::TempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded before the broken file in each round, as the window that has to survive it
        // unharmed.
        load(guiFile(screenWindow(L"Keep", 10, 10, 100, 100)));
        const std::string path = folder + "broken.gui";
        {
            // The inner block closes the stream, so the file is completely written before the
            // system reads it. Each wide character becomes one byte, which is enough because the
            // texts are plain ASCII.
            std::ofstream out(path, std::ios::binary);
            for (wchar_t ch : c.text)
                out.put(char(ch));
        }
        LogCapture log;
        // The result is not checked. What counts for every case is the state afterwards: Keep in
        // place, finite rectangles and the expected log text.
        system()->loadFile(fromOsPath(path));
        // Time passes and all rectangles are computed anew, so that a bad number taken over from
        // the file would spread and be seen by the checks below.
        system()->update(0.5);
        system()->updateAllRects();
        ASSERT_NE(system()->findWindow(L"Keep"), nullptr);
        // Keep starts at x = 10 and is 100 wide, so its right edge must still be at 110.
        EXPECT_EQ(system()->findWindow(L"Keep")->getAbsoluteRect().right, 110.0f);
        EXPECT_TRUE(allRectsFinite());
        EXPECT_NE(log.text.find(c.logged), std::string::npos) << log.text;
        std::remove(path.c_str());
        // Clears the windows of this round, so the next case starts with its own Keep and nothing
        // left from the broken file.
        system()->reset();
    }
}

} // namespace
