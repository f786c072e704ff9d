// Tests of the device interface: the "D3DINITPARAMS" node, the display-mode list and the
// closest mode against a fake display, and, with one real GL context on SDL's offscreen
// driver, device creation, the reset signals around mode changes and minimising, failed
// changes going back, a missing mode list, the confirmation countdown, clear + present read
// back from the frame buffer, the "D3D_" console commands, culling and display changes; and a
// window taken away before its device exists.

#include "engine/devices/D3DInterface.h"

#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/AppWindow.h"
#include "tests/engine/core/ConsoleLines.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/MessageQueue.h"
#include "platform/Video.h"
#include "platform/Window.h"
#include "platform/WindowLoss.h"
#include "tests/platform/OffscreenTestSupport.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Lanthorn::D3DInitParams;
using Lanthorn::D3DInterface;
using Lanthorn::XMLAttribute;
using Lanthorn::XMLNode;

std::wstring attribute(XMLNode& node, const wchar_t* child, const wchar_t* key)
{
    // A missing child or attribute gives the text "(missing)", so a comparison fails with a
    // readable message and no null pointer is followed.
    XMLNode* found = node.getChild(child);
    XMLAttribute* value = found ? found->getAttribute(key) : nullptr;
    return value ? value->getValue() : L"(missing)";
}

// Builds "D3DINITPARAMS" with one child holding the given attributes.
XMLNode nodeWith(const wchar_t* child, std::vector<std::pair<const wchar_t*, const wchar_t*>> keys)
{
    XMLNode node(L"D3DINITPARAMS");
    // Passed on to the node as a plain pointer; neither this helper nor its callers delete it.
    XMLNode* inner = new XMLNode(child);
    for (const auto& key : keys)
        inner->addAttribute(new XMLAttribute(key.first, key.second));
    node.addChild(inner);
    return node;
}

D3DDISPLAYMODE mode(unsigned width, unsigned height, unsigned refresh, D3DFORMAT format)
{
    return D3DDISPLAYMODE{width, height, refresh, format};
}

// [SECTION] Settings node

TEST(D3DInitParamsTest, DefaultsAreAWindowedDeviceWithDepthAndStencil)
{
    D3DInitParams params;
    EXPECT_EQ(params.displayMode, mode(0, 0, 0, D3DFMT_UNKNOWN));
    EXPECT_EQ(params.presentParams.BackBufferCount, 1u);
    EXPECT_EQ(params.presentParams.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_TRUE(params.presentParams.Windowed);
    EXPECT_TRUE(params.presentParams.EnableAutoDepthStencil);
    EXPECT_EQ(params.presentParams.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(params.presentParams.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    // -1 stands for no upper limit; the search for the closest mode below uses it that way.
    EXPECT_EQ(params.maxWidth, -1);
    EXPECT_EQ(params.searchFormats.size(), 6u);
    EXPECT_EQ(params.skipAfterFormats, (std::vector<D3DFORMAT>{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}));
}

TEST(D3DInitParamsTest, WrittenNodeReadsBackIntoTheSameRecord)
{
    D3DInitParams written;
    // The values set here differ from the defaults, so an attribute that is not written or not
    // read shows up as a default in the second record. maxWidth is left alone to check that -1
    // survives as well.
    written.displayMode = mode(1280, 720, 75, D3DFMT_R5G6B5);
    written.presentParams.Windowed = FALSE;
    written.presentParams.BackBufferCount = 2;
    written.presentParams.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    written.presentParams.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    written.presentParams.AutoDepthStencilFormat = D3DFMT_D24X8;
    written.minWidth = 640;
    written.maxHeight = 1080;
    written.autoDegrade = true;
    written.useLargerResolutions = false;
    written.useIncludeList = true;
    written.includeList = {{1024, 768}, {1920, 1080}};
    written.excludeList = {{800, 600}};
    written.searchFormats = {D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10};
    written.skipAfterFormats = {};
    XMLNode node(L"D3DINITPARAMS");
    ASSERT_TRUE(written.write(node));
    EXPECT_EQ(attribute(node, L"DISP_MODE", L"FORMAT"), L"D3DFMT_R5G6B5");
    // The node stores the opposite of the field: Windowed FALSE is written as FULLSCREEN 1.
    EXPECT_EQ(attribute(node, L"PRESENTER_PARAMS", L"FULLSCREEN"), L"1");
    EXPECT_EQ(attribute(node, L"BACKBUFFER_FORMATS", L"SEARCH_FOR"), L"D3DFMT_X8R8G8B8 D3DFMT_A2R10G10B10");
    // The two values are autoDegrade and then autoDegradeApplyNow. The second is written even when
    // it is 0, because a single 1 would be read back as both being on.
    EXPECT_EQ(attribute(node, L"MISC", L"AUTO_DEGRADE"), L"1 0");
    EXPECT_EQ(node.getChild(L"BACKBUFFER_SIZES")->getChildCount(L"INCLUDE_RES"), 2u);

    D3DInitParams read;
    // Starts with a format that is not in the node, so reading has to replace the list and not add
    // to it.
    read.searchFormats = {D3DFMT_A8};
    ASSERT_TRUE(read.read(node));
    EXPECT_EQ(read.displayMode, written.displayMode);
    EXPECT_EQ(read.presentParams.Windowed, FALSE);
    EXPECT_EQ(read.presentParams.BackBufferCount, 2u);
    EXPECT_EQ(read.presentParams.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    EXPECT_EQ(read.presentParams.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(read.presentParams.AutoDepthStencilFormat, D3DFMT_D24X8);
    EXPECT_EQ(read.minWidth, 640);
    EXPECT_EQ(read.maxHeight, 1080);
    EXPECT_EQ(read.maxWidth, -1);
    EXPECT_TRUE(read.autoDegrade);
    EXPECT_FALSE(read.autoDegradeApplyNow);
    EXPECT_FALSE(read.useLargerResolutions);
    EXPECT_TRUE(read.useIncludeList);
    ASSERT_EQ(read.includeList.size(), 2u);
    EXPECT_EQ(read.includeList[1].width, 1920u);
    ASSERT_EQ(read.excludeList.size(), 1u);
    EXPECT_EQ(read.searchFormats, written.searchFormats);
    EXPECT_TRUE(read.skipAfterFormats.empty()) << "an empty value empties the list";
}

TEST(D3DInitParamsTest, PresenterParamsWithOnlyFullScreenKeepTheOtherDefaults)
{
    // The child is there but has one attribute. What it does not mention must come out as the
    // normal defaults and not as zeros.
    XMLNode node = nodeWith(L"PRESENTER_PARAMS", {{L"FULLSCREEN", L"1"}});
    D3DInitParams params;
    params.read(node);
    EXPECT_FALSE(params.presentParams.Windowed);
    EXPECT_EQ(params.presentParams.BackBufferCount, 1u);
    EXPECT_EQ(params.presentParams.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(params.presentParams.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_TRUE(params.presentParams.EnableAutoDepthStencil);
    EXPECT_EQ(params.presentParams.AutoDepthStencilFormat, D3DFMT_D24S8);
}

TEST(D3DInitParamsTest, UnusablePresenterParamsAreCorrected)
{
    // No back buffer and an unknown swap effect are replaced by usable values while reading, so
    // the rest of the program does not have to check them.
    XMLNode node = nodeWith(L"PRESENTER_PARAMS", {{L"BACKBUFFER_COUNT", L"0"}, {L"SWAP_EFFECT", L"9"}});
    XMLNode* depth = new XMLNode(L"AUTO_DEPTH_STENCIL");
    // Neither value is accepted: the depth buffer stays on, and a colour format in place of a
    // depth format turns into D24S8.
    depth->addAttribute(new XMLAttribute(L"ENABLE", L"0"));
    depth->addAttribute(new XMLAttribute(L"FORMAT", L"D3DFMT_A8R8G8B8"));
    node.getChild(L"PRESENTER_PARAMS")->addChild(depth);
    D3DInitParams params;
    params.read(node);
    EXPECT_EQ(params.presentParams.BackBufferCount, 1u);
    EXPECT_EQ(params.presentParams.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_TRUE(params.presentParams.EnableAutoDepthStencil);
    EXPECT_EQ(params.presentParams.AutoDepthStencilFormat, D3DFMT_D24S8);
}

TEST(D3DInitParamsTest, FormatsReadByNameShortNameOrNumber)
{
    // 22 is the number of D3DFMT_X8R8G8B8, so the three texts mean the same format.
    for (const wchar_t* text : {L"D3DFMT_X8R8G8B8", L"X8R8G8B8", L"22"}) {
        XMLNode node = nodeWith(L"DISP_MODE", {{L"FORMAT", text}});
        D3DInitParams params;
        // The 9s must be gone after reading: a DISP_MODE child without a size gives 0 x 0 and does
        // not keep the old numbers. Presenter parameters behave differently, as their missing
        // values fall back to defaults.
        params.displayMode = mode(9, 9, 9, D3DFMT_A8);
        params.read(node);
        EXPECT_EQ(params.displayMode, mode(0, 0, 0, D3DFMT_X8R8G8B8)) << "the mode starts from zero";
    }
}

TEST(D3DInitParamsTest, AutoDegradeFirstValueSetsBothFlags)
{
    const struct {
        const wchar_t* text;
        bool degrade, applyNow;
    } cases[] = {{L"1", true, true}, {L"1 0", true, false}, {L"0 1", false, true}, {L"", false, false}};
    for (const auto& c : cases) {
        XMLNode node = nodeWith(L"MISC", {{L"AUTO_DEGRADE", c.text}, {L"MAX_RES_X", L"-1"}});
        D3DInitParams params;
        params.read(node);
        EXPECT_EQ(params.autoDegrade, c.degrade);
        EXPECT_EQ(params.autoDegradeApplyNow, c.applyNow);
        // -1 is kept as a signed number whose 32 bits are all set, so compared as unsigned it is
        // the largest possible limit.
        EXPECT_EQ(unsigned(params.maxWidth), 0xFFFFFFFFu);
    }
}

TEST(D3DInitParamsTest, IntervalIsTheSignedPatternAndIncludeEntriesMayLackKeys)
{
    // D3DPRESENT_INTERVAL_IMMEDIATE is 0x80000000, which as a signed 32-bit number is -2147483648.
    // The parser therefore has to take the lowest int without clipping it.
    XMLNode node = nodeWith(L"PRESENTER_PARAMS", {{L"PRESENTATION_INTERVAL", L"-2147483648"}});
    XMLNode* sizes = new XMLNode(L"BACKBUFFER_SIZES");
    XMLNode* entry = new XMLNode(L"INCLUDE_RES");
    entry->addAttribute(new XMLAttribute(L"WIDTH", L"800"));
    sizes->addChild(entry);
    node.addChild(sizes);
    D3DInitParams params;
    params.presentParams.PresentationInterval = 0;
    // Two old entries that must disappear: a BACKBUFFER_SIZES child replaces the list even if it
    // has fewer entries. A missing HEIGHT becomes 0.
    params.includeList = {{1, 1}, {2, 2}};
    params.read(node);
    EXPECT_EQ(params.presentParams.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    ASSERT_EQ(params.includeList.size(), 1u);
    EXPECT_EQ(params.includeList[0].width, 800u);
    EXPECT_EQ(params.includeList[0].height, 0u);
}

TEST(D3DInitParamsTest, PendingConfirmationWritesThePreviousMode)
{
    D3DInitParams params;
    params.displayMode = mode(1920, 1080, 60, D3DFMT_X8R8G8B8);
    params.previousDisplayMode = mode(1024, 768, 60, D3DFMT_X8R8G8B8);
    params.presentParams.Windowed = FALSE;
    params.previousPresentParams.Windowed = TRUE;
    // While the user has not yet confirmed a new mode, write() takes the previous mode and the
    // previous presenter parameters. If the program ends badly in the new mode, the next start
    // uses the old one.
    params.confirmationPending = true;
    XMLNode node(L"D3DINITPARAMS");
    params.write(node);
    EXPECT_EQ(attribute(node, L"DISP_MODE", L"RES_X"), L"1024");
    EXPECT_EQ(attribute(node, L"PRESENTER_PARAMS", L"FULLSCREEN"), L"0");
}

// [SECTION] Display-mode list and the closest mode (fake display, no device)

class DisplayModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake is held both here and by the platform layer, so a test can change the desktop
        // size or the modes after the device has been told about them.
        display = std::make_shared<Platform::FakeDisplay>();
        display->modeList.clear();
        Platform::setDisplay(display);
        // Without a window createWindow() cannot succeed, but it takes over the settings and lists
        // the modes first. That is all these tests need, and it spares them a GL context.
        settings.window = nullptr;
    }
    // Takes the fake out again, so that it does not serve tests that run later.
    void TearDown() override { Platform::setDisplay(nullptr); }

    // The default format 22 is X8R8G8B8; modes are added in the order given, so a test can also
    // add them unsorted.
    void addModes(std::initializer_list<std::pair<unsigned, unsigned>> sizes, unsigned refresh = 60, unsigned format = 22)
    {
        for (const auto& size : sizes)
            display->modeList.push_back(Platform::DisplayMode{size.first, size.second, refresh, format});
    }

    // The forced settings of the game's start: larger sizes off, four included sizes.
    void useTheGamesForcedSettings()
    {
        settings.autoDegrade = true;
        settings.autoDegradeApplyNow = true;
        settings.useLargerResolutions = false;
        settings.useIncludeList = true;
        settings.includeList = {{1024, 768}, {1280, 720}, {1680, 1050}, {1920, 1080}};
    }

    std::vector<std::pair<unsigned, unsigned>> listedSizes()
    {
        std::vector<std::pair<unsigned, unsigned>> sizes;
        for (const D3DDISPLAYMODE& listed : device.getDisplayModes())
            sizes.emplace_back(listed.Width, listed.Height);
        return sizes;
    }

    std::shared_ptr<Platform::FakeDisplay> display;
    // The device is given the address of this record, not a set of values: tests change it later
    // and the device sees the change. It is declared before the device and so outlives it.
    D3DInitParams settings;
    D3DInterface device;
};

TEST_F(DisplayModeTest, ForcedSettingsListTheIncludedSizesTheDesktopAllows)
{
    // 800 x 600, 1280 x 1024 and 2560 x 1440 are offered by the display but are not on the include
    // list, so they must be missing from the result.
    addModes({{800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1680, 1050}, {1920, 1080}, {2560, 1440}});
    useTheGamesForcedSettings();
    device.setEngineInitParams(&settings);
    device.createWindow(); // no window in the record: takes the settings, lists the modes, then fails
    EXPECT_EQ(listedSizes(), (std::vector<std::pair<unsigned, unsigned>>{
                                 {1024, 768}, {1280, 720}, {1680, 1050}, {1920, 1080}}));

    display->setDesktopSize(1680, 1050);
    // The list is made once and kept, so a new desktop size has no effect on it until it is built
    // again.
    device.enumerateDisplayModes();
    EXPECT_EQ(listedSizes(), (std::vector<std::pair<unsigned, unsigned>>{{1024, 768}, {1280, 720}, {1680, 1050}}))
        << "1920x1080 is larger than the desktop in both directions";
}

TEST_F(DisplayModeTest, WithoutAnyListOnlyTheDesktopAndLargerSizesAreAllowed)
{
    settings.useExcludeList = false;
    device.setEngineInitParams(&settings);
    device.createWindow();
    // With both lists off, the desktop's own size and larger ones pass and 1024 x 768 does not.
    EXPECT_TRUE(device.isResolutionAllowed(1920, 1080));
    EXPECT_TRUE(device.isResolutionAllowed(2560, 1440));
    EXPECT_FALSE(device.isResolutionAllowed(1024, 768));
    // isResolutionAllowed() looks at the settings at each call, so no new enumeration is needed.
    // With the exclude list on, a size that is not on it passes, even 800 x 600.
    settings.useExcludeList = true;
    settings.excludeList = {{1024, 768}};
    EXPECT_FALSE(device.isResolutionAllowed(1024, 768));
    EXPECT_TRUE(device.isResolutionAllowed(800, 600));
}

TEST_F(DisplayModeTest, SearchStopsAfterAStopFormatThatGaveModesAndTheListIsSorted)
{
    // 23 is R5G6B5, 22 is X8R8G8B8 and 35 is A2R10G10B10. The 75 Hz mode is added before the 60 Hz
    // one so that the sorting has something to do.
    addModes({{1024, 768}}, 75, 23);
    addModes({{1024, 768}}, 60, 23);
    addModes({{1024, 768}}, 60, 22);
    addModes({{1024, 768}, {800, 600}}, 60, 35);
    settings.searchFormats = {D3DFMT_A2R10G10B10, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    settings.skipAfterFormats = {};
    device.setEngineInitParams(&settings);
    device.createWindow();
    // The order is not that of the search: formats come by falling number, 35, 23, 22, and inside
    // a format the size and then the refresh rate rise.
    const std::vector<D3DDISPLAYMODE> expected = {
        mode(800, 600, 60, D3DFMT_A2R10G10B10), mode(1024, 768, 60, D3DFMT_A2R10G10B10),
        mode(1024, 768, 60, D3DFMT_R5G6B5), mode(1024, 768, 75, D3DFMT_R5G6B5),
        mode(1024, 768, 60, D3DFMT_X8R8G8B8)};
    EXPECT_EQ(device.getDisplayModes(), expected);
    // The index counts from 0 in the sorted list. The mode has to match in full: the same size at
    // 85 Hz is not found and gives -1.
    EXPECT_EQ(device.findDisplayMode(mode(1024, 768, 75, D3DFMT_R5G6B5)), 3);
    EXPECT_EQ(device.findDisplayMode(mode(1024, 768, 85, D3DFMT_R5G6B5)), -1);

    // X8R8G8B8 is second in the search and does give a mode, so the search ends there: two modes
    // of A2R10G10B10 and one of X8R8G8B8.
    settings.skipAfterFormats = {D3DFMT_X8R8G8B8};
    device.enumerateDisplayModes();
    EXPECT_EQ(device.getDisplayModes().size(), 3u) << "R5G6B5 is not searched after X8R8G8B8 gave modes";
}

TEST_F(DisplayModeTest, ClosestModeFollowsTheDistanceAndTheLimits)
{
    addModes({{800, 600}, {1024, 768}, {1920, 1080}}, 60);
    addModes({{1024, 768}}, 85);
    device.setEngineInitParams(&settings);
    device.createWindow();
    const struct {
        D3DDISPLAYMODE requested;
        // The limits go with each case; 0 and -1 leave the width open.
        int minWidth, maxWidth;
        D3DDISPLAYMODE expected;
        const char* why;
    } cases[] = {
        {mode(1024, 768, 60, D3DFMT_X8R8G8B8), 0, -1, mode(1024, 768, 60, D3DFMT_X8R8G8B8), "exact"},
        {mode(1024, 768, 80, D3DFMT_X8R8G8B8), 0, -1, mode(1024, 768, 85, D3DFMT_X8R8G8B8), "nearest refresh"},
        {mode(1024, 768, 0xFFFFFFFFu, D3DFMT_X8R8G8B8), 0, -1, mode(1024, 768, 60, D3DFMT_X8R8G8B8),
         "any refresh takes the lowest"},
        {mode(4000, 3000, 60, D3DFMT_X8R8G8B8), 0, -1, mode(1920, 1080, 60, D3DFMT_X8R8G8B8),
         "larger than every mode"},
        {mode(0, 0, 0, D3DFMT_UNKNOWN), 0, -1, mode(800, 600, 60, D3DFMT_X8R8G8B8), "the default request"},
        {mode(1920, 1080, 60, D3DFMT_X8R8G8B8), 0, 1100, mode(1024, 768, 60, D3DFMT_X8R8G8B8), "maximum width"},
        {mode(1920, 1080, 60, D3DFMT_X8R8G8B8), 3000, -1, mode(800, 600, 60, D3DFMT_X8R8G8B8),
         "nothing inside the limits: the smallest size"},
    };
    // The limits apply to the search, not to the list, so they can change between cases without
    // listing the modes again. Nearest refresh means the smaller difference: asked for 80 Hz, 85
    // is 5 away and 60 is 20. Limits that no mode meets give the smallest size and not null, so a
    // caller gets null only for an empty list.
    for (const auto& c : cases) {
        settings.minWidth = c.minWidth;
        settings.maxWidth = c.maxWidth;
        const D3DDISPLAYMODE* found = device.findClosestDisplayMode(&c.requested);
        // Fatal, because the next line follows the pointer.
        ASSERT_NE(found, nullptr) << c.why;
        EXPECT_EQ(*found, c.expected) << c.why;
    }
}

TEST_F(DisplayModeTest, EmptyListHasNoClosestMode)
{
    addModes({{0, 0}}, 0, 0); // what the offscreen driver lists
    device.setEngineInitParams(&settings);
    device.createWindow();
    // A mode of 0 x 0 is left out of the list, so a display that offers nothing else counts as
    // having no modes. The searches then answer null and -1, which callers have to handle.
    EXPECT_TRUE(device.getDisplayModes().empty());
    const D3DDISPLAYMODE requested = mode(1024, 768, 60, D3DFMT_X8R8G8B8);
    EXPECT_EQ(device.findClosestDisplayMode(&requested), nullptr);
    EXPECT_EQ(device.findDisplayMode(requested), -1);
}

TEST(DisplayModeNameTest, NamesSayDepthAndRefresh)
{
    using Lanthorn::displayModeToString;
    // The second argument is put only in front of the refresh rate; the blank before the depth is
    // fixed. X8R8G8B8 and R5G6B5 are named by their depth, A2R10G10B10 by its own name, and for
    // X1R5G5B5 that part is dropped.
    EXPECT_EQ(displayModeToString(mode(1024, 768, 60, D3DFMT_X8R8G8B8), L" "), L"1024x768 32 bit 60 Hz");
    EXPECT_EQ(displayModeToString(mode(800, 600, 75, D3DFMT_R5G6B5), L", "), L"800x600 16 bit, 75 Hz");
    EXPECT_EQ(displayModeToString(mode(1920, 1080, 60, D3DFMT_A2R10G10B10), L" "), L"1920x1080 A2R10G10B10 60 Hz");
    EXPECT_EQ(displayModeToString(mode(640, 480, 0, D3DFMT_X1R5G5B5), L" "), L"640x480 0 Hz");
}

// [SECTION] The device (one GL context for the whole program)

// Records the device's signals as readable lines.
struct SignalLog : Lanthorn::has_slots {
    // In the order in which the signals came, so that one comparison checks both which signals
    // were sent and their sequence.
    std::vector<std::string> lines;
};

// The window, the settings and the device are made once and shared by the tests of this suite, so
// a test that changes limits, flags or the hold has to put them back. SetUp restores the display,
// the mode list and the window of 800 x 600, and gives each test a new log.
class DeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("QUINDLE_NO_DIALOGS", "1", 1);
        std::string error;
        ASSERT_TRUE(startOffscreenVideo(error)) << error;
        // A plain pointer to the shared pointer, so that the fake is released in TearDownTestSuite
        // at a known point and not by a static destructor at the end of the program.
        suiteDisplay = new std::shared_ptr<Platform::FakeDisplay>(std::make_shared<Platform::FakeDisplay>());
        Platform::FakeDisplay& fake = **suiteDisplay;
        // This size matters later: it is the window the device falls back to when neither the new
        // nor the old mode can be set.
        fake.setDesktopSize(1024, 768);
        fake.modeList = {{800, 600, 60, 22}, {1024, 768, 60, 22}, {1280, 720, 60, 22}};
        Platform::setDisplay(*suiteDisplay);

        window = new Lanthorn::AppWindow();
        settings = new D3DInitParams(window);
        settings->displayMode = mode(800, 600, 60, D3DFMT_X8R8G8B8);
        // The start asks for full screen because the second try in a window is made for that case.
        settings->presentParams.Windowed = FALSE;
        device = new D3DInterface();
        // Connected before init(), which sends the signal. It belongs to no log, as the logs come
        // and go with the tests.
        device->deviceCreated.connect(nullptr, [] { ++createdSignals; });

        // The first creation fails: a full-screen start is tried once more in a window.
        Lanthorn::D3DDevice::failNextCreations(1);
        // Kept and not checked here; SetUp checks it, so each test reports a start that failed.
        initResult = device->init(settings);
    }

    static void TearDownTestSuite()
    {
        // The device goes first because it uses the settings, and the settings refer to the
        // window. The fake display is released after the platform layer has let go of it.
        delete device;
        delete settings;
        delete window;
        Platform::setDisplay(nullptr);
        delete suiteDisplay;
    }

    void SetUp() override
    {
        // One test puts in a display of its own, so the shared one is set again and its modes are
        // listed anew before the mode is changed.
        Platform::setDisplay(*suiteDisplay);
        device->enumerateDisplayModes();
        ASSERT_TRUE(initResult);
        // Every test starts from a window of 800 x 600.
        device->changeDisplayMode(mode(800, 600, 60, D3DFMT_X8R8G8B8), 0, false);
        // The slots are connected after the change to 800 x 600, so the signals of that change are
        // not in the log and each test begins with an empty one.
        device->deviceLost.connect(&log, [this] { log.lines.push_back("lost"); });
        device->deviceReset.connect(&log, [this] { log.lines.push_back("reset"); });
        device->resolutionChanged.connect(&log, [this](const unsigned& w, const unsigned& h) {
            log.lines.push_back("resolution " + std::to_string(w) + "x" + std::to_string(h));
        });
        device->displayModeChanged.connect(&log, [this](const D3DDISPLAYMODE& m) {
            log.lines.push_back("mode " + std::to_string(m.Width) + "x" + std::to_string(m.Height));
        });
        device->modeConfirmationStarted.connect(&log, [this] { log.lines.push_back("confirm?"); });
        device->modeConfirmed.connect(&log, [this](const bool& kept) { log.lines.push_back(kept ? "kept" : "reverted"); });
        device->modeConfirmationTick.connect(&log, [this](const float& left) {
            // The signal gives the time left in seconds; as whole milliseconds it can be compared
            // exactly, so 7.5 becomes "left 7500 ms".
            log.lines.push_back("left " + std::to_string(int(left * 1000)) + " ms");
        });
    }

    // The queue is one object for the whole program. Messages left by a test would otherwise be
    // the first thing the next test takes out.
    void TearDown() override { Platform::MessageQueue::instance().clear(); }

    Platform::Window* native() { return Platform::Window::fromHandle(window->getHWND()); }

    void sendWindowEvent(Uint8 kind)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        // The event has to name the window, since the queue finds out from it which window the
        // message is for.
        event.window.windowID = SDL_GetWindowID(native()->sdlWindow());
        event.window.event = kind;
        // The event is given straight to the queue and does not pass through SDL's own queue, so
        // the effect is there as soon as this returns.
        Platform::MessageQueue::instance().translateEvent(event);
    }

    static std::shared_ptr<Platform::FakeDisplay>* suiteDisplay;
    static Lanthorn::AppWindow* window;
    static D3DInitParams* settings;
    static D3DInterface* device;
    static bool initResult;
    static int createdSignals;
    SignalLog log;
};

std::shared_ptr<Platform::FakeDisplay>* DeviceTest::suiteDisplay = nullptr;
Lanthorn::AppWindow* DeviceTest::window = nullptr;
D3DInitParams* DeviceTest::settings = nullptr;
D3DInterface* DeviceTest::device = nullptr;
bool DeviceTest::initResult = false;
int DeviceTest::createdSignals = 0;

TEST_F(DeviceTest, FullScreenStartThatFailsOpensAWindowInstead)
{
    EXPECT_TRUE(device->isDeviceReady());
    // The first of the two tries failed and sent nothing, so the count is 1. The mode changes made
    // since then reset the device and do not create it again.
    EXPECT_EQ(createdSignals, 1);
    ASSERT_NE(device->getDevice(), nullptr);
    EXPECT_EQ(device->getDevice()->getSwapInterval(), 0) << "immediate presentation";
    RECT screen{};
    EXPECT_EQ(device->getScreenRect(screen).right, 800);
    EXPECT_EQ(device->getHeight(), 600);
    EXPECT_TRUE(settings->presentParams.Windowed);
    EXPECT_EQ(settings->presentParams.BackBufferWidth, 800u);
    GLint depthBits = 0, stencilBits = 0;
    // GL_DEPTH and GL_STENCIL name the parts of GL's default frame buffer, so the query is meant
    // for the window itself and not for a texture target. 24 and 8 bits are what D24S8 asks for.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    EXPECT_EQ(depthBits, 24);
    EXPECT_EQ(stencilBits, 8);
}

TEST_F(DeviceTest, ClearAndPresentShowTheColour)
{
    Lanthorn::D3DDevice* d3d = device->getDevice();
    ASSERT_TRUE(device->checkDevice());
    ASSERT_EQ(d3d->beginScene(), D3D_OK);
    // The refused call leaves the first scene open, so the clear and the single endScene() below
    // still belong to it.
    EXPECT_EQ(d3d->beginScene(), D3DERR_INVALIDCALL) << "one scene at a time";
    ASSERT_EQ(d3d->clear(D3DCOLOR_XRGB(0x33, 0x66, 0x99)), D3D_OK);
    ASSERT_EQ(d3d->endScene(), D3D_OK);
    unsigned char pixel[4] = {};
    glReadPixels(400, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0x33);
    EXPECT_EQ(pixel[1], 0x66);
    EXPECT_EQ(pixel[2], 0x99);
    ASSERT_EQ(d3d->present(), D3D_OK);
    unsigned char shown[4] = {};
    // GL counts rows from the bottom, so row 590 of 600 is near the top. Together with the pixel
    // in the middle it shows that the clear reached the edge too.
    glReadPixels(10, 590, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, shown);
    EXPECT_EQ(shown[0], 0x33) << "the presented frame";
    EXPECT_EQ(shown[2], 0x99);
    // GL keeps an error until it is asked for, so this one call covers the steps before it.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // After growing the window the whole new back buffer is drawn.
    ASSERT_TRUE(device->changeDisplayMode(mode(1280, 720, 60, D3DFMT_X8R8G8B8), 0, false));
    ASSERT_EQ(d3d->beginScene(), D3D_OK);
    ASSERT_EQ(d3d->clear(D3DCLEAR_TARGET, D3DCOLOR_XRGB(0xFF, 0, 0), 1.0f, 0), D3D_OK);
    d3d->endScene();
    unsigned char corner[4] = {1, 2, 3, 4};
    // Lies outside the old 800 x 600. It turns red only if the viewport and the back buffer have
    // both grown with the window.
    glReadPixels(1270, 710, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    EXPECT_EQ(corner[0], 0xFF);
    EXPECT_EQ(corner[1], 0x00);
    EXPECT_EQ(d3d->present(), D3D_OK);
}

TEST_F(DeviceTest, TogglingFullScreenAndResizingEmitTheResetSignalsInOrder)
{
    const D3DDISPLAYMODE current = settings->displayMode;
    // The second argument is 1 for full screen, 0 for a window and -1 to keep the state; the third
    // asks for a confirmation by the user.
    EXPECT_TRUE(device->changeDisplayMode(current, 1, false));
    // The order is what listeners build on: "lost" to give up their resources, "reset" to make
    // them again, and only then the new size and the new mode.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"lost", "reset", "resolution 800x600", "mode 800x600"}));
    EXPECT_TRUE(native()->isFullscreen());
    EXPECT_FALSE(settings->presentParams.Windowed);
    // Full screen needs a refresh rate in the presenter parameters; it is taken from the mode.
    EXPECT_EQ(settings->presentParams.FullScreen_RefreshRateInHz, 60u);

    log.lines.clear();
    EXPECT_TRUE(device->changeDisplayMode(mode(1280, 720, 60, D3DFMT_X8R8G8B8), -1, false));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"lost", "reset", "resolution 1280x720", "mode 1280x720"}));
    EXPECT_TRUE(native()->isFullscreen()) << "the window state is kept";
    EXPECT_EQ(window->getScreenWidth(), 1280);

    log.lines.clear();
    EXPECT_TRUE(device->changeDisplayMode(settings->displayMode, 0, false));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"lost", "reset", "resolution 1280x720", "mode 1280x720"}));
    EXPECT_FALSE(native()->isFullscreen());
    int width = 0, height = 0;
    native()->clientSize(width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);

    log.lines.clear();
    // The mode in effect together with -1 leaves nothing to do: the answer is false and no signal
    // is sent. So false does not always mean that a change has failed.
    EXPECT_FALSE(device->changeDisplayMode(settings->displayMode, -1, false)) << "nothing to change";
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(device->changeDisplayMode(settings->displayMode, 0, false)) << "an explicit state always resets";
}

TEST_F(DeviceTest, MinimisedWindowCountsAsLostUntilRestoredAndReset)
{
    ASSERT_TRUE(device->checkDevice());
    sendWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_FALSE(device->checkDevice());
    // Asked twice, because the first answer must not use up the lost state.
    EXPECT_FALSE(device->checkDevice());
    EXPECT_EQ(device->getDevice()->present(), D3DERR_DEVICELOST);
    EXPECT_TRUE(log.lines.empty()) << "a lost device emits nothing";

    sendWindowEvent(SDL_WINDOWEVENT_RESTORED);
    // The reset happens inside this call, which still answers false; the next one answers true.
    // The main loop therefore leaves out one more frame after the window is back.
    EXPECT_FALSE(device->checkDevice()) << "the pass that resets is skipped";
    // There is no "mode" line at the end, since the display mode is the same as before;
    // changeDisplayMode() does send one.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"lost", "reset", "resolution 800x600"}));
    EXPECT_TRUE(device->checkDevice());
}

TEST_F(DeviceTest, WindowResizedFromOutsideBecomesTheDisplayMode)
{
    // The window grows from outside (as a window manager would); SDL tells of the new size.
    native()->setClientSize(900, 500);
    // The event is sent by hand so that the test does not depend on the driver reporting the new
    // size.
    sendWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    MSG message{};
    // The second argument takes the message out of the queue.
    ASSERT_TRUE(Platform::MessageQueue::instance().peek(message, true));
    ASSERT_EQ(message.message, WM_SIZE);
    HWND hwnd = message.hwnd;
    device->onWindowMessage(hwnd, message.message, message.wParam, message.lParam);
    // The device follows the window here and not the other way round, so the log has a reset and a
    // new size but no "mode" line.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"lost", "reset", "resolution 900x500"}));
    RECT screen{};
    device->getScreenRect(screen);
    EXPECT_EQ(screen.right, 900);
    EXPECT_EQ(screen.bottom, 500);
    EXPECT_EQ(settings->presentParams.BackBufferWidth, 900u);
    EXPECT_TRUE(settings->presentParams.Windowed);
    int width = 0, height = 0;
    native()->clientSize(width, height);
    EXPECT_EQ(width, 900) << "the window keeps the size it was given";
    EXPECT_EQ(height, 500);

    // A message that arrives again, or late, with the size in effect changes nothing.
    log.lines.clear();
    // The size in the message is already in effect, so this call must not reset anything. The
    // expected log below has one reset only, the one for 700 x 400.
    device->onWindowMessage(hwnd, message.message, message.wParam, message.lParam);
    native()->setClientSize(700, 400);
    // The message still says 900 x 500 while the window is 700 x 400. Going by the message would
    // reset the device to a size the window no longer has.
    device->onWindowMessage(hwnd, message.message, message.wParam, message.lParam);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"lost", "reset", "resolution 700x400"}))
        << "the window's present size counts, not the message's";
}

TEST_F(DeviceTest, FailedModeChangeGoesBackAndIsNotSaved)
{
    // A change is tried twice before it is given up, so two failures use up the new mode and the
    // return to the old one succeeds.
    Lanthorn::D3DDevice::failNextResets(2); // both tries of the new mode
    EXPECT_FALSE(device->changeDisplayMode(mode(1280, 720, 60, D3DFMT_X8R8G8B8), 1, false));
    EXPECT_EQ(settings->displayMode, mode(800, 600, 60, D3DFMT_X8R8G8B8));
    EXPECT_TRUE(settings->presentParams.Windowed);
    EXPECT_FALSE(native()->isFullscreen());
    // Only the last line is checked: listeners may have heard of more on the way, but what they
    // were told last must be the size now in use.
    EXPECT_EQ(log.lines.back(), "resolution 800x600") << "listeners rebuild for the mode in use";
    XMLNode node(L"D3DINITPARAMS");
    // Writes what would be saved, to show that the failed mode does not get into the settings
    // file.
    settings->write(node);
    EXPECT_EQ(attribute(node, L"DISP_MODE", L"RES_X"), L"800");
    EXPECT_EQ(attribute(node, L"PRESENTER_PARAMS", L"FULLSCREEN"), L"0");
    EXPECT_TRUE(device->checkDevice());
}

TEST_F(DeviceTest, WhenGoingBackFailsTooAWindowAtTheDesktopSizeIsUsed)
{
    // Two tries for the new mode and two for the old one. The fifth reset, for the window at the
    // desktop size of 1024 x 768, is the first to succeed.
    Lanthorn::D3DDevice::failNextResets(4); // the new mode and the old one
    EXPECT_FALSE(device->changeDisplayMode(mode(1280, 720, 60, D3DFMT_X8R8G8B8), 1, true));
    EXPECT_EQ(settings->displayMode.Width, 1024u);
    EXPECT_EQ(settings->displayMode.Height, 768u);
    EXPECT_TRUE(settings->presentParams.Windowed);
    EXPECT_FALSE(settings->confirmationPending) << "nothing left to confirm";
    EXPECT_TRUE(device->checkDevice());
}

TEST_F(DeviceTest, EmptyModeListOpensAWindowAtTheRequestedSize)
{
    auto offscreenLike = std::make_shared<Platform::FakeDisplay>();
    offscreenLike->setDesktopSize(1024, 768);
    // A single mode of 0 x 0 is not listed, so the device has no modes although the desktop has a
    // size.
    offscreenLike->modeList = {{0, 0, 0, 0}};
    Platform::setDisplay(offscreenLike);
    device->enumerateDisplayModes();
    ASSERT_TRUE(device->getDisplayModes().empty());

    // Full screen is asked for, but without a mode the device opens a window of the wanted size.
    // This counts as success, so a caller who needs to know has to look at Windowed.
    EXPECT_TRUE(device->changeDisplayMode(mode(1280, 720, 60, D3DFMT_X8R8G8B8), 1, false));
    EXPECT_EQ(settings->displayMode, mode(1280, 720, 60, D3DFMT_X8R8G8B8));
    EXPECT_TRUE(settings->presentParams.Windowed) << "no mode to switch the screen to";
    int width = 0, height = 0;
    native()->clientSize(width, height);
    EXPECT_EQ(width, 1280);

    EXPECT_TRUE(device->changeDisplayMode(mode(0, 0, 0, D3DFMT_UNKNOWN), -1, false));
    EXPECT_EQ(settings->displayMode.Width, 1024u) << "no size asked for: the screen's";
    EXPECT_TRUE(device->checkDevice());
}

TEST_F(DeviceTest, UnconfirmedChangeRevertsWhenTheTimeIsUp)
{
    // Replaces the program's clock while it lives. It has to be there before the change, because
    // the countdown notes its start time then.
    Platform::ManualTickSource clock(100000);
    EXPECT_TRUE(device->changeDisplayMode(mode(1024, 768, 60, D3DFMT_X8R8G8B8), 1, true));
    EXPECT_EQ(log.lines.back(), "confirm?");
    XMLNode node(L"D3DINITPARAMS");
    settings->write(node);
    EXPECT_EQ(attribute(node, L"DISP_MODE", L"RES_X"), L"800") << "the settings file keeps the old mode meanwhile";

    log.lines.clear();
    // Exactly the ten seconds of the countdown: 0 ms are left and the mode still stands. It goes
    // back one millisecond later, so the limit itself still belongs to the user.
    clock.advance(10000);
    device->updateModeConfirmation();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"left 0 ms"}));
    clock.advance(1);
    device->updateModeConfirmation();
    EXPECT_EQ(log.lines.back(), "reverted");
    EXPECT_EQ(settings->displayMode, mode(800, 600, 60, D3DFMT_X8R8G8B8));
    EXPECT_TRUE(settings->presentParams.Windowed);

    log.lines.clear();
    // An answer that comes too late must not bring the rejected mode back, and a further update
    // must send no more ticks.
    device->confirmDisplayMode(true);
    device->updateModeConfirmation();
    EXPECT_TRUE(log.lines.empty()) << "nothing pending";
}

TEST_F(DeviceTest, ConfirmedChangeStays)
{
    Platform::ManualTickSource clock(5000);
    EXPECT_TRUE(device->changeDisplayMode(mode(1024, 768, 60, D3DFMT_X8R8G8B8), 0, true));
    clock.advance(2500);
    device->updateModeConfirmation();
    // 10000 - 2500 ms are left. Confirming then ends the countdown and keeps the mode that is
    // already set.
    EXPECT_EQ(log.lines.back(), "left 7500 ms");
    device->confirmDisplayMode(true);
    EXPECT_EQ(log.lines.back(), "kept");
    EXPECT_EQ(settings->displayMode.Width, 1024u);
}

TEST_F(DeviceTest, AHeldCountdownWaitsAndGoesOnFromWhereItStood)
{
    Platform::ManualTickSource clock(5000);
    device->holdModeConfirmation(true); // held before the change: the countdown waits from its start
    EXPECT_TRUE(device->changeDisplayMode(mode(1024, 768, 60, D3DFMT_X8R8G8B8), 0, true));
    clock.advance(3000);
    log.lines.clear();
    // The 3000 ms went by while the countdown was held and do not count, so after the release the
    // full 10000 are left.
    device->holdModeConfirmation(false);
    device->updateModeConfirmation();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"left 10000 ms"}));

    // These 2500 ms run and the 60000 after the hold do not: 10000 - 2500 = 7500 are left at the
    // end, however long the hold was.
    clock.advance(2500);
    device->holdModeConfirmation(true);
    clock.advance(60000);
    log.lines.clear();
    device->updateModeConfirmation();
    EXPECT_TRUE(log.lines.empty()) << "no tick, no revert while held";
    EXPECT_TRUE(settings->confirmationPending);
    device->holdModeConfirmation(false);
    device->updateModeConfirmation();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"left 7500 ms"}));
    device->holdModeConfirmation(true);
    // The hold stops the clock but not the user: an answer takes effect at once.
    device->confirmDisplayMode(false);
    EXPECT_EQ(log.lines.back(), "reverted") << "an answer needs no release";
    // The device is shared with the tests that follow, whose countdowns would stand still if the
    // hold remained.
    device->holdModeConfirmation(false);
}

// [SECTION] Console commands, culling and display changes

TEST_F(DeviceTest, ConsoleCommandsShowAndChangeTheMode)
{
    EXPECT_EQ(runConsoleLine(L"D3D_getResolution"), L"800 600 32");
    EXPECT_EQ(runConsoleLine(L"d3d_setfullscreen 1"), L"Vollbildmodus wurde angepasst") << "names ignore case";
    EXPECT_FALSE(settings->presentParams.Windowed);
    EXPECT_EQ(runConsoleLine(L"D3D_setFullscreen 0"), L"Vollbildmodus wurde angepasst");
    EXPECT_TRUE(settings->presentParams.Windowed);

    EXPECT_EQ(runConsoleLine(L"D3D_setResolution 1280 720 32"), L"Auflösung wurde angepasst");
    // The command names a size and a depth but no refresh rate; the 60 Hz come from the mode that
    // was found in the list.
    EXPECT_EQ(settings->displayMode, mode(1280, 720, 60, D3DFMT_X8R8G8B8));
    EXPECT_TRUE(settings->presentParams.Windowed) << "the window state is kept";
    EXPECT_EQ(runConsoleLine(L"D3D_setResolution 1280 720"), L"D3D_setResolution res rey bpp; setzt die Auflösung")
        << "too few arguments answer with the help text";

    EXPECT_EQ(runConsoleLine(L"D3D_setMaxScreenSize 1024 768"), L"gesetzt");
    // The limit is only noted. The current size may be above it until the next mode change.
    EXPECT_EQ(settings->displayMode.Width, 1280u) << "no mode change now";
    EXPECT_EQ(runConsoleLine(L"D3D_setMinScreenSize 900 700"), L"gesetzt");
    // Between 900 x 700 and 1024 x 768 only one of the three modes is left, so it is taken
    // although a smaller size was asked for. The display has no 16-bit modes either, so the format
    // becomes X8R8G8B8.
    EXPECT_EQ(runConsoleLine(L"D3D_setResolution 800 600 16"), L"Auflösung wurde angepasst");
    EXPECT_EQ(settings->displayMode, mode(1024, 768, 60, D3DFMT_X8R8G8B8)) << "the limits hold";
    // The limits live in the shared settings and would steer the mode changes of later tests.
    settings->minWidth = settings->minHeight = 0;
    settings->maxWidth = settings->maxHeight = -1;

    EXPECT_EQ(runConsoleLine(L"D3D_autodegrade 1 0"), L"gesetzt");
    EXPECT_TRUE(settings->autoDegrade);
    EXPECT_FALSE(settings->autoDegradeApplyNow);
    settings->autoDegrade = false;
}

// The commands tried are zero, negative, half zero, far too large and not numbers at all. They
// have to be turned down before the device is touched, so there is no "lost" in the log.
TEST_F(DeviceTest, SetResolutionAnswersWithTheFailureOfAnImpossibleSize)
{
    for (const wchar_t* line : {L"D3D_setResolution 0 0 32", L"D3D_setResolution -1 -1 32",
                                L"D3D_setResolution 1280 0 32", L"D3D_setResolution 100000 720 32",
                                L"D3D_setResolution breit hoch 32"}) {
        log.lines.clear();
        const std::wstring answer = runConsoleLine(line);
        // Looks for a part of the answer only, so the wording around it can change. Both texts are
        // converted to UTF-8 because the failure message is a narrow stream.
        EXPECT_NE(answer.find(L"nicht möglich"), std::wstring::npos) << Lanthorn::toUtf8(line) << ": " << Lanthorn::toUtf8(answer);
        EXPECT_EQ(settings->displayMode, mode(800, 600, 60, D3DFMT_X8R8G8B8)) << Lanthorn::toUtf8(line);
        EXPECT_TRUE(log.lines.empty()) << Lanthorn::toUtf8(line) << ": nothing was reset";
    }

    // This size is possible, so the command gets as far as the device; the answer differs from the
    // one above and names the size. The command after it shows that the failure leaves nothing
    // behind.
    Lanthorn::D3DDevice::failNextResets(2); // the device refuses the new mode
    EXPECT_EQ(runConsoleLine(L"D3D_setResolution 1280 720 32"), L"Auflösung 1280x720 konnte nicht gesetzt werden");
    EXPECT_EQ(settings->displayMode, mode(800, 600, 60, D3DFMT_X8R8G8B8));
    EXPECT_EQ(runConsoleLine(L"D3D_setResolution 1024 768 32"), L"Auflösung wurde angepasst");
    EXPECT_TRUE(device->checkDevice());
}

TEST_F(DeviceTest, ToggleCullModeSwapsTheWindingAndLeavesNoCullingAlone)
{
    Lanthorn::D3DDevice* d3d = device->getDevice();
    DWORD cull = 0;
    // Pairs of the mode before and after the toggle. Without culling there is no winding to swap,
    // so D3DCULL_NONE must stay.
    const std::vector<std::pair<DWORD, DWORD>> cases = {
        {D3DCULL_CCW, D3DCULL_CW}, {D3DCULL_CW, D3DCULL_CCW}, {D3DCULL_NONE, D3DCULL_NONE}};
    for (const auto& [before, after] : cases) {
        d3d->SetRenderState(D3DRS_CULLMODE, before);
        device->toggleCullMode();
        d3d->GetRenderState(D3DRS_CULLMODE, &cull);
        EXPECT_EQ(cull, after) << "from " << before;
    }
}

TEST_F(DeviceTest, DisplayChangeUnderAutoDegradeLimitsTheWindowToTheNewWorkArea)
{
    // The queue looks at the display once a second at most, and the test steps through that second
    // itself.
    Platform::ManualTickSource clock(50000);
    Platform::MessageQueue& queue = Platform::MessageQueue::instance();
    EXPECT_TRUE(device->changeDisplayMode(mode(1024, 768, 60, D3DFMT_X8R8G8B8), 0, false));
    queue.watchDisplay(true);
    EXPECT_EQ(queue.size(), 0u) << "the program's own change is no display change";

    // The free work area shrinks; the queue notices at its next look, a second later.
    Platform::FakeDisplay& fake = **suiteDisplay;
    fake.setDesktopSize(1024, 768);
    // The desktop keeps its size and just the free area gets smaller, which has to be noticed too.
    fake.work = RECT{0, 0, 1000, 700};
    queue.watchDisplay();
    EXPECT_EQ(queue.size(), 0u) << "looked less than a second ago";
    // Exactly 1000 ms are enough for the next look.
    clock.advance(1000);
    queue.watchDisplay();
    MSG message{};
    ASSERT_TRUE(queue.peek(message, true));
    EXPECT_EQ(message.message, WM_DISPLAYCHANGE);
    // The message has the size of the desktop, width in the low word and height in the high one.
    // The smaller work area is not in it, so the device has to ask the display for that.
    EXPECT_EQ(message.lParam, MAKELPARAM(1024, 768));

    // The reaction tested here belongs to automatic degrading with immediate effect, so both flags
    // are set.
    settings->autoDegrade = true;
    settings->autoDegradeApplyNow = true;
    bool degraded = false;
    device->resolutionDegraded.connect(&log, [&degraded] { degraded = true; });
    HWND hwnd = message.hwnd;
    device->onWindowMessage(hwnd, message.message, message.wParam, message.lParam);
    EXPECT_EQ(settings->displayMode, mode(800, 600, 60, D3DFMT_X8R8G8B8)) << "1024 x 768 no longer fits 1000 x 700";
    EXPECT_TRUE(degraded);
    // The device has written the width of the work area into the settings as the new limit, and
    // the closest mode inside it was 800 x 600.
    EXPECT_EQ(settings->maxWidth, 1000);

    // Flags, limits and desktop go back to the values the other tests of the suite expect.
    settings->autoDegrade = false;
    settings->autoDegradeApplyNow = false;
    settings->maxWidth = settings->maxHeight = -1;
    fake.setDesktopSize(1024, 768);
}

// [SECTION] A window taken away before its device exists

TEST(WindowTakenAwayTest, NoDeviceIsMadeAndNoFailureIsShown)
{
    // This test does not use the suite above, so it sets up the video driver and the environment
    // itself.
    setenv("QUINDLE_NO_DIALOGS", "1", 1);
    std::string error;
    ASSERT_TRUE(startOffscreenVideo(error)) << error;
    // Declared in this order so that the device is destroyed first, then the settings and then the
    // window they refer to.
    Lanthorn::AppWindow window;
    D3DInitParams settings(&window);
    settings.displayMode = mode(800, 600, 60, D3DFMT_X8R8G8B8);
    D3DInterface device;

    // What the X error handlers report when the window is destroyed from outside, here before
    // the device is made: the program ends as asked, no "Fehler!" box comes first.
    Platform::noteWindowLoss();
    // The test looks for the failure text on stderr, so the capture has to start before init(). It
    // ends before the checks, so their own messages are not swallowed.
    testing::internal::CaptureStderr();
    const bool started = device.init(&settings);
    const std::string said = testing::internal::GetCapturedStderr();
    // init() has to notice the loss without using it up: the mark must still be there for the
    // message queue, which ends the program because of it.
    EXPECT_TRUE(Platform::takeWindowLoss()) << "the loss waits for the message queue";

    EXPECT_FALSE(started);
    EXPECT_EQ(device.getDevice(), nullptr) << "no GL context for a window that is gone";
    // The start does fail, but since the window was taken away on purpose, the usual failure text
    // must not appear.
    EXPECT_EQ(said.find("schlug fehl"), std::string::npos) << said;
}

} // namespace
