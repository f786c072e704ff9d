// Tests of 2D textures: loading through the file layer, suspension and resumption, automatic
// suspension, device loss and reset, size limits, the settings record, and pixel access in
// the Direct3D formats.

#include "tests/engine/graphics/TextureTestSupport.h"

#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/StandingPicture.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureInitParams.h"
#include "engine/graphics/TextureManager.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {


// Restores the process-wide texture settings after each test.
class TextureTest : public ::testing::Test {
protected:
    // Changes to the settings object outlive a test, so the values are copied before the test body
    // runs. The process id in the folder name keeps test processes running at the same time out of
    // each other's files.
    void SetUp() override
    {
        m_saved = copySettings();
        m_folder = fs::temp_directory_path() / ("quindle-texture-test-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        // Restores the settings field by field from the copy. checkAccumulator is not in the copy,
        // so a test that counts checks sets it to zero itself.
        TextureSystemSettings& s = TextureSystemSettings::get();
        s.suspendOnCreate = m_saved.suspendOnCreate;
        s.suspendOnLoad = m_saved.suspendOnLoad;
        s.autoSuspendDefault = m_saved.autoSuspendDefault;
        s.autoSuspendTimeDefault = m_saved.autoSuspendTimeDefault;
        s.textureClock = m_saved.textureClock;
        // The overrides are switched off outright instead of restored, so a test may turn one on
        // and leave it on, as SizeLimitsUnderScaleOverride does.
        s.useMinimumOverride = s.useMaximumOverride = s.useScaleOverride = false;
        s.scaleOverride = 1.0f;
        fs::remove_all(m_folder);
    }

    // copySettings() fills this by position, so the order of the fields here and of the values in
    // its return statement must stay the same.
    struct Saved {
        bool suspendOnCreate, suspendOnLoad, autoSuspendDefault;
        unsigned autoSuspendTimeDefault;
        std::uint64_t textureClock;
    };
    static Saved copySettings()
    {
        const TextureSystemSettings& s = TextureSystemSettings::get();
        return {s.suspendOnCreate, s.suspendOnLoad, s.autoSuspendDefault, s.autoSuspendTimeDefault, s.textureClock};
    }

    // Writes a PNG of the given size whose pixel (x, y) is 0xFF000000 | x << 16 | y << 8 | 0x11.
    std::wstring writePng(const std::string& name, unsigned width, unsigned height)
    {
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) {
                // Coordinates above 255 wrap into their byte: column 299 becomes 299 - 256 = 43 =
                // 0x2B. The blue byte is fixed at 0x11, so a swap of red and blue shows up in the
                // expected values.
                const std::uint32_t v = 0xFF000000u | (x & 255) << 16 | (y & 255) << 8 | 0x11;
                std::memcpy(&pixels[(std::size_t(y) * width + x) * 4], &v, 4);
            }
        std::vector<std::uint8_t> png;
        EXPECT_TRUE(encodePngToMemory(pixels.data(), width, height, png));
        const fs::path path = m_folder / name;
        // The stream is a temporary that is destroyed at the end of this statement. That flushes
        // and closes the file before the caller can load it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return path.wstring();
    }

    Saved m_saved{};
    fs::path m_folder;
};

// Reads one pixel as 0xAARRGGBB, the same layout that writePng() uses, so the expected values can
// be written down directly. It uses EXPECT because the ASSERT macros need a function returning
// void; a failed read is reported and the test goes on.
std::uint32_t readArgb(Texture2D& texture, unsigned x, unsigned y)
{
    D3DXCOLOR c;
    EXPECT_TRUE(texture.readPixel(c, x, y));
    return DWORD(c);
}

// A texture of one format with a region locked for getPixel/setPixel.
struct LockedTexture {
    // The texture is a member of its own, so it still exists when the destructor body unlocks it;
    // members are destroyed after that body.
    Texture2D texture;
    D3DLOCKED_RECT locked{0, nullptr};
    explicit LockedTexture(D3DFORMAT format, unsigned width = 4, unsigned height = 4)
    {
        EXPECT_TRUE(texture.createEmpty(width, height, 1, 0, format, D3DPOOL_MANAGED));
        // Right and bottom are exclusive, so this covers the whole level. The pixel calls measure
        // against this region: with the default width of 4, x = 3 is inside and x = 4 is refused.
        const RECT all{0, 0, LONG(width), LONG(height)};
        EXPECT_TRUE(texture.lockRect(0, locked, &all, 0));
    }
    ~LockedTexture() { texture.unlockRect(0); }
    // Points at pixel (0, 0). Pixels of row 0 follow at multiples of the pixel size; a later row
    // has to be reached through locked.Pitch.
    std::uint8_t* bits() { return static_cast<std::uint8_t*>(locked.pBits); }
};

} // namespace

// [SECTION] Loading

TEST_F(TextureTest, LoadsFileThroughFileLayer)
{
    const std::wstring path = writePng("cards.png", 300, 200);
    Texture2D texture;
    // Both limits are enabled and the picture is far above the maximum of 64, so a load that
    // applied them without an override would fail the size checks below.
    ASSERT_TRUE(texture.loadFromFile(path, TextureSizeLimits(1, 64, true, true), TextureCreateParams()));
    EXPECT_EQ(texture.getWidth(), 300u); // limits apply only under a size override
    EXPECT_EQ(texture.getHeight(), 200u);
    const RECT r = texture.getRect();
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 200);
    EXPECT_EQ(texture.getScale()[0], 1.0f);
    EXPECT_EQ(texture.getSourceKind(), BaseTexture::SOURCE_FILE);
    EXPECT_EQ(texture.getName(), path);
    EXPECT_EQ(texture.getCreateParams().Format, D3DFMT_A8R8G8B8); // the PNG has alpha
    EXPECT_TRUE(texture.getCreateParams().Usage & D3DUSAGE_AUTOGENMIPMAP);
    EXPECT_EQ(readArgb(texture, 7, 9), 0xFF070911u);
    // The last pixel proves that the full size was decoded: 299 & 255 = 0x2B in red and 199 = 0xC7
    // in green.
    EXPECT_EQ(readArgb(texture, 299, 199), 0xFF2BC711u);
}

TEST_F(TextureTest, MissingOrBrokenFileFails)
{
    Texture2D texture;
    EXPECT_FALSE(texture.loadFromFile((m_folder / "none.png").wstring(), TextureSizeLimits(), TextureCreateParams()));
    EXPECT_FALSE(texture.isLoaded());
    const fs::path broken = m_folder / "broken.png";
    // The eight signature bytes are those of a real PNG, so looking at the signature is not enough
    // to reject the file; the failure has to come from what follows it.
    std::ofstream(broken, std::ios::binary) << "\x89PNG\r\n\x1a\n garbage";
    EXPECT_FALSE(texture.loadFromFile(broken.wstring(), TextureSizeLimits(), TextureCreateParams()));
    EXPECT_FALSE(texture.isLoaded());
    // A failed load leaves nothing behind to resume, so asking for the device texture gives null.
    EXPECT_EQ(texture.getTextureRef(), nullptr);
}

TEST_F(TextureTest, SizeLimitsUnderScaleOverride)
{
    TextureSystemSettings& s = TextureSystemSettings::get();
    s.useScaleOverride = true;
    s.scaleOverride = 0.5f;
    const TextureSizeLimits limits(64, 0xFFFFFFFFu, true, false);
    // Each pair is the edge before and after. 100 halves to 50 and is raised to the minimum of 64;
    // 500 halves to 250, above the minimum; 40 would halve to 20, but the minimum does not enlarge
    // an edge beyond its original size, so it stays 40.
    const unsigned edges[][2] = {{100, 64}, {500, 250}, {40, 40}};
    for (const auto& edge : edges) {
        unsigned w = edge[0], h = edge[0];
        float sx = 0, sy = 0;
        // w and h go in as the original size and come out as the limited one. sx and sy receive
        // new size divided by old, for example 64 / 100 = 0.64.
        limits.apply(sx, sy, w, h);
        EXPECT_EQ(w, edge[1]) << edge[0];
        EXPECT_FLOAT_EQ(sx, float(edge[1]) / float(edge[0]));
    }
    // A load under the override shrinks the texture and records the scale.
    const std::wstring path = writePng("big.png", 200, 100);
    Texture2D texture;
    // The scale override set above is still on. With a minimum of 0 and the largest possible
    // maximum, the factor 0.5 alone decides the size.
    ASSERT_TRUE(texture.loadFromFile(path, TextureSizeLimits(0, 0xFFFFFFFFu, true, true), TextureCreateParams()));
    EXPECT_EQ(texture.getWidth(), 100u);
    EXPECT_EQ(texture.getHeight(), 50u);
    EXPECT_FLOAT_EQ(texture.getScale()[1], 0.5f);
}

TEST_F(TextureTest, SizeLimitsReadFromNode)
{
    XMLNode node;
    // The value holds the size and then an optional flag. Here the 0 switches the maximum off
    // although its number is still taken over.
    node.addAttribute(new XMLAttribute(L"MAX_SIZE", L"512 0"));
    // Blanks around the number are skipped, and a size without a flag switches the limit on.
    node.addAttribute(new XMLAttribute(L"MIN_SIZE", L"  16  "));
    // The starting sizes and the false minimum flag differ from what is expected afterwards, so
    // those checks fail if read() leaves the fields alone.
    TextureSizeLimits limits(1, 2, false, false);
    limits.read(node);
    EXPECT_EQ(limits.maximum, 512u);
    EXPECT_FALSE(limits.useMaximum);
    EXPECT_EQ(limits.minimum, 16u);
    EXPECT_TRUE(limits.useMinimum);
}

TEST_F(TextureTest, CreateEmptyRaisesMipmappedEdgesOnly)
{
    Texture2D texture;
    // With mipmaps the edges of the device texture go up to the next power of two, 300 to 512 and
    // 200 to 256. The Texture2D goes on reporting the requested size, so code that computes
    // texture coordinates must not mix up the two.
    ASSERT_TRUE(texture.createEmpty(300, 200, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    EXPECT_EQ(texture.getTextureRef()->getWidth(), 512u);
    EXPECT_EQ(texture.getTextureRef()->getHeight(), 256u);
    EXPECT_EQ(texture.getWidth(), 300u);
    EXPECT_EQ(texture.getRect().bottom, 200);
    Texture2D plain;
    ASSERT_TRUE(plain.createEmpty(300, 200, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    EXPECT_EQ(plain.getTextureRef()->getWidth(), 300u);
    Texture2D impossible;
    // An edge of 100000 cannot be created, and the failure comes back as the return value.
    EXPECT_FALSE(impossible.createEmpty(100000, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
}

// [SECTION] Suspension

TEST_F(TextureTest, SuspendAndResumeOnUse)
{
    const std::wstring path = writePng("s.png", 8, 4);
    Texture2D texture;
    ASSERT_TRUE(texture.loadFromFile(path, TextureSizeLimits(), TextureCreateParams()));
    texture.setSuspended(true);
    EXPECT_TRUE(texture.isSuspended());
    D3DXCOLOR c;
    // This has to come before getTextureRef(): reading a pixel does not resume the texture, while
    // fetching the device texture does.
    EXPECT_FALSE(texture.readPixel(c, 1, 1)); // no pixels while suspended
    EXPECT_NE(texture.getTextureRef(), nullptr); // use resumes
    EXPECT_FALSE(texture.isSuspended());
    EXPECT_EQ(readArgb(texture, 3, 2), 0xFF030211u);
}

TEST_F(TextureTest, SuspendedBeforeLoadRecordsOnlyTheSource)
{
    const std::wstring path = writePng("later.png", 16, 8);
    // The setting takes effect in the constructor, so it is on just while the texture is
    // constructed. The load below then meets a texture that is already suspended.
    TextureSystemSettings::get().suspendOnCreate = true;
    Texture2D texture;
    TextureSystemSettings::get().suspendOnCreate = false;
    ASSERT_TRUE(texture.isSuspended());
    // The load succeeds without producing pixels, which is why isLoaded() is true while the next
    // readPixel() fails.
    ASSERT_TRUE(texture.loadFromFile(path, TextureSizeLimits(), TextureCreateParams()));
    EXPECT_TRUE(texture.isLoaded());
    D3DXCOLOR c;
    EXPECT_FALSE(texture.readPixel(c, 0, 0));
    // A file load does not make the size known: asking for it loads the texture.
    EXPECT_EQ(texture.getWidth(), 16u);
    EXPECT_FALSE(texture.isSuspended());
    EXPECT_EQ(readArgb(texture, 15, 7), 0xFF0F0711u);
}

TEST_F(TextureTest, EmptyTextureKeepsSizeWhileSuspended)
{
    Texture2D texture;
    ASSERT_TRUE(texture.createEmpty(30, 20, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    // Nothing has been written to the texture yet, so it may be suspended. After a write the same
    // call has no effect, as WrittenTextureRefusesSuspension shows.
    texture.suspend();
    EXPECT_EQ(texture.getWidth(), 30u); // size known: no resumption
    EXPECT_TRUE(texture.isSuspended());
    EXPECT_NE(texture.getTextureRef(), nullptr);
    EXPECT_FALSE(texture.isSuspended());
}

TEST_F(TextureTest, AutoSuspendAfterIdleTime)
{
    Texture2D texture;
    ASSERT_TRUE(texture.createEmpty(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    texture.setAutoSuspend(true, 5000);
    TextureSystemSettings::get().textureClock = 10000;
    texture.setLastUse(5000);
    // Emitting the signal runs the idle check directly, without moving the clock, so the idle time
    // is exactly textureClock minus the last use: 10000 - 5000 = 5000. Suspension needs more than
    // the limit; the next case gives 6000.
    TextureSystemSettings::get().textureCheck.emit();
    EXPECT_FALSE(texture.isSuspended()); // exactly the time: not yet
    texture.setLastUse(4000);
    TextureSystemSettings::get().textureCheck.emit();
    EXPECT_TRUE(texture.isSuspended());

    // The clock advances with real time and checks about once a second.
    texture.getTextureRef();
    TextureSystemSettings::get().textureClock = 0;
    // The clock has just been set back to 0, so the last use must go back with it; otherwise it
    // would lie ahead of the clock.
    texture.setLastUse(0);
    TextureSystemSettings::get().checkAccumulator = 0.0;
    for (int i = 0; i < 6; ++i)
        advanceTextureClock(1.01);
    // Each call adds 1010 ms, so six calls give 6060 ms. That is past the idle limit of 5000, and
    // the checks made along the way suspend the texture.
    EXPECT_EQ(TextureSystemSettings::get().textureClock, 6060u);
    EXPECT_TRUE(texture.isSuspended());
}

// Freed memory goes back to the system once after pictures were decoded or textures
// suspended: at the next update after a large decode, else at the next texture check, and
// not at checks where neither happened.
TEST_F(TextureTest, FreedMemoryIsReleasedAfterDecodesAndSuspensions)
{
    TextureSystemSettings& settings = TextureSystemSettings::get();
    // Starting from zero, the advance of 1.01 s passes one second and triggers a check. That check
    // uses up any release still pending, so the first row below really starts with nothing to
    // free.
    settings.checkAccumulator = 0.0;
    advanceTextureClock(1.01); // what earlier tests left
    const std::wstring small = writePng("small.png", 64, 32), large = writePng("large.png", 512, 512);
    struct Step {
        const char* what;
        std::vector<std::wstring> decodes;
        bool suspend;
        unsigned atOnce;  // releases at the next update (0.1 s later)
        unsigned atCheck; // releases by the check (past the second)
    };
    // The rows run in order on shared state, so their order matters: a row that expects no release
    // relies on the one before having used it up. The small picture decodes to 64 * 32 * 4 = 8
    // KiB, three of them to 24 KiB, and the large one to 512 * 512 * 4 = 1 MiB.
    const Step steps[] = {
        {"nothing happened", {}, false, 0, 0},
        {"a small picture decoded", {small}, false, 0, 1},
        {"nothing since", {}, false, 0, 0},
        {"three small pictures", {small, small, small}, false, 0, 1},
        {"a texture suspended", {}, true, 0, 1},
        {"a picture of 1 MiB", {large}, false, 1, 0},
        {"a small and a large picture", {small, large}, false, 1, 0},
    };
    // Holds the textures until the test ends, so that destroying one does not fall into a later
    // step.
    std::vector<std::unique_ptr<Texture2D>> textures;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (const std::wstring& path : step.decodes) {
            textures.push_back(std::make_unique<Texture2D>());
            ASSERT_TRUE(textures.back()->loadFromFile(path, TextureSizeLimits(), TextureCreateParams()));
        }
        // front() exists because the second row has already loaded a texture; a suspending row
        // must not move ahead of it.
        if (step.suspend)
            textures.front()->suspend();
        // The count is taken after the decodes, so what is measured is the releases made by the
        // two clock advances below.
        const unsigned before = settings.memoryReleases;
        advanceTextureClock(0.1);
        EXPECT_EQ(settings.memoryReleases - before, step.atOnce);
        // 0.1 + 0.95 = 1.05 s brings each step past one check. Even if the surplus of 0.05 s were
        // carried from step to step, it would stay too small for the 0.1 s advance to reach a
        // check early.
        advanceTextureClock(0.95);
        // The count runs from the start of the step, so for a large picture this also proves that
        // the check does not release a second time.
        EXPECT_EQ(settings.memoryReleases - before, step.atOnce + step.atCheck);
    }
}

// A texture drawn since the last whole frame is still on the screen while later frames redraw
// only parts of it, however long ago that was; once the next whole frame leaves it out, or
// the standing picture is forgotten, the idle time decides again.
TEST_F(TextureTest, AutoSuspendLeavesTexturesOfTheStandingPicture)
{
    Texture2D texture;
    ASSERT_TRUE(texture.createEmpty(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    texture.setAutoSuspend(true, 5000);
    TextureSystemSettings& settings = TextureSystemSettings::get();
    settings.textureClock = 1000;
    // The frame must be noted before the texture is used; a use before this call would belong to
    // the previous picture.
    StandingPicture::noteWholeFrame();
    texture.getTextureRef(); // drawn in the whole frame
    // The texture has now been idle for 59 s against a limit of 5 s, so the standing picture alone
    // keeps it loaded.
    settings.textureClock = 60000;
    settings.textureCheck.emit();
    EXPECT_FALSE(texture.isSuspended()) << "shown by the standing picture";

    StandingPicture::noteWholeFrame(); // a whole frame without the texture
    settings.textureCheck.emit();
    EXPECT_TRUE(texture.isSuspended());

    // Resumes the texture and counts as a use after the last whole frame, so it belongs to the
    // standing picture again. Without forget() below, the check would keep it despite the 10 s of
    // idle time.
    texture.getTextureRef();
    settings.textureClock = 70000;
    StandingPicture::forget();
    settings.textureCheck.emit();
    EXPECT_TRUE(texture.isSuspended()) << "no standing picture: idle 10 s";
}

// The texture clock counts on past 2^32 milliseconds (49.7 days) instead of wrapping, and idle
// times across that point are measured as they are.
TEST_F(TextureTest, TextureClockDoesNotWrap)
{
    Texture2D texture;
    ASSERT_TRUE(texture.createEmpty(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    texture.setAutoSuspend(true, 5000);
    const std::uint64_t wrapPoint = 0x100000000ull;
    TextureSystemSettings::get().textureClock = wrapPoint - 1;
    TextureSystemSettings::get().checkAccumulator = 0.0;
    // Adds 1000 ms to 2^32 - 1, giving 2^32 + 999. A 32-bit counter would show 999 here.
    advanceTextureClock(1.0);
    EXPECT_EQ(TextureSystemSettings::get().textureClock, wrapPoint + 999);
    // The idle time spans the wrap point: 999 + 4000 = 4999 ms, just under the limit. The second
    // case gives 999 + 4002 = 5001 ms, just over it.
    texture.setLastUse(wrapPoint - 4000);
    TextureSystemSettings::get().textureCheck.emit();
    EXPECT_FALSE(texture.isSuspended()) << "used 4999 ms ago";
    texture.setLastUse(wrapPoint - 4002);
    TextureSystemSettings::get().textureCheck.emit();
    EXPECT_TRUE(texture.isSuspended()) << "used 5001 ms ago";
}

TEST_F(TextureTest, WrittenTextureRefusesSuspension)
{
    Texture2D texture;
    ASSERT_TRUE(texture.createEmpty(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    // The write makes the texture's content its own, and suspending would lose it. From here on
    // suspend() is ignored and the pixel stays readable.
    ASSERT_TRUE(texture.writePixel(D3DXCOLOR(1, 0, 0, 1), 1, 1));
    texture.suspend();
    EXPECT_FALSE(texture.isSuspended());
    EXPECT_EQ(readArgb(texture, 1, 1), 0xFFFF0000u);
}

// [SECTION] Device loss

TEST_F(TextureTest, DefaultPoolTexturesRebuildAfterReset)
{
    D3DInterface* device = D3DInterface::getInstance();
    const std::wstring path = writePng("d.png", 8, 8);
    TextureCreateParams params;
    // Textures in the default pool are lost with the device, while managed ones survive. The two
    // textures below differ in this so that both reactions are seen.
    params.Pool = D3DPOOL_DEFAULT;
    Texture2D fromFile, managed;
    ASSERT_TRUE(fromFile.loadFromFile(path, TextureSizeLimits(), params));
    ASSERT_TRUE(managed.createEmpty(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    // Both textures count into reset, so a value of 1 also proves that the managed texture did not
    // report a rebuild.
    int lost = 0, reset = 0;
    fromFile.onLost.connect(nullptr, [&](BaseTexture*) { ++lost; });
    fromFile.onReset.connect(nullptr, [&](BaseTexture*) { ++reset; });
    managed.onReset.connect(nullptr, [&](BaseTexture*) { ++reset; });

    // The signals are emitted by hand in the order of a real loss, so the device itself stays
    // usable and the reset can rebuild at once.
    device->deviceLost.emit();
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(fromFile.isLost());
    EXPECT_FALSE(managed.isLost());
    device->deviceReset.emit();
    EXPECT_EQ(reset, 1); // only the lost texture rebuilt itself
    EXPECT_FALSE(fromFile.isLost());
    EXPECT_EQ(readArgb(fromFile, 5, 6), 0xFF050611u);
    // A reset with no loss before it finds nothing to rebuild, so the count stays at 1.
    device->deviceReset.emit();
    EXPECT_EQ(reset, 1);
}

TEST_F(TextureTest, DefaultPoolRenderTargetCannotSuspend)
{
    Texture2D target;
    // Automatic suspension is requested before the texture is created. Once it is a render target
    // in the default pool, isAutoSuspend() must say no despite the request, since its drawn
    // content has no source to reload from.
    target.setAutoSuspend(true, 10);
    ASSERT_TRUE(target.createEmpty(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT));
    EXPECT_FALSE(target.canSuspend());
    EXPECT_FALSE(target.isAutoSuspend());
    target.suspend();
    EXPECT_FALSE(target.isSuspended());
}

TEST_F(TextureTest, AnL16TargetsCopyInSystemMemoryReadsAtUVFromTheTopLeftAsLuminance)
{
    // A depth image in an L16 target: 0.75 at the top-left texel, 0.25 elsewhere.
    auto target = GLTexture::create(8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_L16, D3DPOOL_DEFAULT);
    ASSERT_TRUE(target);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(target->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 8; ++x) {
            // 0.75 * 65535 = 49151.25 and 0.25 * 65535 = 16383.75, each rounded to the nearest
            // integer.
            const std::uint16_t value = x == 0 && y == 0 ? 49151 : 16384;
            // Pitch is in bytes and may be larger than the 16 bytes a row needs, so rows are
            // stepped by it and texels by 2.
            std::memcpy(static_cast<BYTE*>(locked.pBits) + y * unsigned(locked.Pitch) + x * 2, &value, 2);
        }
    ASSERT_EQ(target->UnlockRect(0), D3D_OK);

    Texture2D copy;
    ASSERT_TRUE(copy.createEmpty(8, 4, 1, 0, D3DFMT_L16, D3DPOOL_SYSTEMMEM));
    // Copies between two textures of equal size and format. One bright texel in a corner is enough
    // to catch a flipped copy: upside down it would land in row 3, and the first case below would
    // read 0.25.
    ASSERT_EQ(target->copyTargetTo(*copy.getTextureRef()->getGLTexture()), D3D_OK);
    struct Case {
        float u, v, luminance;
    };
    // A coordinate times the edge, cut to an integer, picks the texel: 0.2 * 8 = 1.6 is column 1,
    // 0.3 * 4 = 1.2 is row 1, and 0.99 gives column 7, row 3.
    for (const Case& c : {Case{0.0f, 0.0f, 49151 / 65535.0f}, Case{0.2f, 0.0f, 16384 / 65535.0f},
                          Case{0.0f, 0.3f, 16384 / 65535.0f}, Case{0.99f, 0.99f, 16384 / 65535.0f}}) {
        D3DXCOLOR colour;
        ASSERT_TRUE(copy.readPixelAtUV(colour, c.u, c.v)) << c.u << "," << c.v;
        EXPECT_FLOAT_EQ(colour.r, c.luminance);
        EXPECT_FLOAT_EQ(colour.b, c.luminance);
        EXPECT_EQ(colour.a, 1.0f);  // no alpha in L16
    }
    D3DXCOLOR colour;
    // The range excludes 1.0, since 1.0 * 8 would be column 8, one past the last.
    EXPECT_FALSE(copy.readPixelAtUV(colour, 1.0f, 0.0f));
}

TEST_F(TextureTest, CloneSharesOrReplacesDeviceTexture)
{
    Texture2D texture;
    ASSERT_TRUE(texture.createEmpty(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    auto* copy = static_cast<Texture2D*>(texture.clone());
    EXPECT_EQ(copy->getTextureRef(), texture.getTextureRef());
    DeviceTexture2D* other = DeviceTexture2D::create(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto* replaced = static_cast<Texture2D*>(texture.clone(other));
    EXPECT_EQ(replaced->getTextureRef(), other);
    // Gives back the test's own reference from create(). The clones are released next, and the
    // last check shows that the original still has its device texture after the clone sharing it
    // is gone.
    other->Release();
    copy->release();
    replaced->release();
    EXPECT_EQ(texture.getTextureRef()->getWidth(), 4u);
}

// [SECTION] Settings

TEST_F(TextureTest, InitParamsRoundTripAndApply)
{
    TextureInitParams defaults;
    XMLNode node;
    defaults.write(node);
    ASSERT_EQ(node.getAttributeCount(), 5u);
    EXPECT_EQ(node.getAttributeAt(0)->getName(), L"SUSPEND_ON_TEX_CREATE");
    EXPECT_EQ(node.getAttribute(L"ACTUAL_TICKCOUNT")->getValue(), L"4294967295");
    TextureInitParams read;
    // Set to something other than the default of 5000, so the check below proves that read()
    // fetched the value from the node.
    read.overrideAutoSuspendTime = 1;
    read.read(node);
    EXPECT_EQ(read.overrideAutoSuspendTime, 5000u);
    EXPECT_EQ(read.actualTickCount, TextureInitParams::USE_TICK_COUNT);

    read.suspendOnLoad = true;
    // The default written above, 4294967295, reads back as USE_TICK_COUNT. A different number such
    // as this one becomes the clock value when applied.
    read.actualTickCount = 1234;
    read.apply();
    EXPECT_TRUE(TextureSystemSettings::get().suspendOnLoad);
    EXPECT_EQ(TextureSystemSettings::get().textureClock, 1234u);
}

// [SECTION] Pixel formats

TEST_F(TextureTest, PixelFormatExamples)
{
    {
        LockedTexture t(D3DFMT_A8R8G8B8);
        const std::uint32_t v = 0x80FF4000;
        std::memcpy(t.bits(), &v, 4);
        D3DXCOLOR c;
        ASSERT_TRUE(t.texture.getPixel(c, 0, 0));
        EXPECT_FLOAT_EQ(c.r, 1.0f);
        EXPECT_FLOAT_EQ(c.g, 64.0f / 255.0f);
        EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
        // Channels are rounded to the nearest step: 0.25 * 255 = 63.75 becomes 0x40 and 0.5 * 255
        // = 127.5 becomes 0x80. Cutting off would give 0x3F and 0x7F.
        ASSERT_TRUE(t.texture.setPixel(D3DXCOLOR(1.0f, 0.25f, 0.0f, 0.5f), 1, 0));
        std::uint32_t w;
        std::memcpy(&w, t.bits() + 4, 4);
        EXPECT_EQ(w, 0x80FF4000u);
        EXPECT_FALSE(t.texture.setPixel(c, 4, 0)); // x = locked width
    }
    {
        LockedTexture t(D3DFMT_R5G6B5);
        // Out-of-range channels are clamped before packing: red 2.0 becomes 31, green -1.0 becomes
        // 0. Blue is 0.5 * 31 = 15.5 and is stored as 15, giving 11111 000000 01111 = 0xF80F.
        ASSERT_TRUE(t.texture.setPixel(D3DXCOLOR(2.0f, -1.0f, 0.5f, 1.0f), 0, 0));
        std::uint16_t w;
        std::memcpy(&w, t.bits(), 2);
        EXPECT_EQ(w, 0xF80F);
    }
    {
        LockedTexture t(D3DFMT_X8R8G8B8);
        // The top byte 0x12 is the unused one of this format and must not show up as alpha, which
        // reads as 1.
        const std::uint32_t v = 0x12345678;
        std::memcpy(t.bits(), &v, 4);
        D3DXCOLOR c;
        ASSERT_TRUE(t.texture.getPixel(c, 0, 0));
        EXPECT_EQ(c.a, 1.0f);
    }
    {
        // V16U16 stores u from red and v from green, so a write reads back; values outside
        // the word's range are clamped, not wrapped.
        const D3DFORMAT v16u16 = static_cast<D3DFORMAT>(64);
        std::uint8_t pixel[4];
        // Works on a bare four-byte pixel, one 16-bit word per channel, without a texture or a
        // lock. Blue and alpha have no place in the format.
        ASSERT_TRUE(writePixelValue(v16u16, pixel, D3DXCOLOR(0.75f, 0.25f, 0.0f, 0.9f)));
        D3DXCOLOR c;
        ASSERT_TRUE(readPixelValue(v16u16, pixel, c));
        EXPECT_NEAR(c.r, 0.75f, 1e-4f);
        EXPECT_NEAR(c.g, 0.25f, 1e-4f);
        ASSERT_TRUE(writePixelValue(v16u16, pixel, D3DXCOLOR(5.0f, -5.0f, 0.0f, 0.0f)));
        ASSERT_TRUE(readPixelValue(v16u16, pixel, c));
        EXPECT_GT(c.r, 0.99f);
        EXPECT_LT(c.g, 0.01f);
    }
    {
        // A8 is no format of the pixel table: reads and writes fail, but a write inside the
        // region still marks the texture as written.
        LockedTexture t(D3DFMT_A8);
        D3DXCOLOR c;
        EXPECT_FALSE(t.texture.getPixel(c, 0, 0));
        // Asked between the failing read and the failing write, so the change to false below can
        // be blamed on the write alone.
        EXPECT_TRUE(t.texture.canSuspend());
        EXPECT_FALSE(t.texture.setPixel(c, 0, 0));
        EXPECT_FALSE(t.texture.canSuspend());
    }
}

TEST(TextureHalf, ConversionsTruncate)
{
    EXPECT_EQ(floatToHalf(1.0f), 0x3C00);
    EXPECT_EQ(floatToHalf(-2.0f), 0xC000);
    // 65504 is the largest finite half; anything clearly above it, like 70000, becomes infinity,
    // 0x7C00.
    EXPECT_EQ(floatToHalf(65504.0f), 0x7BFF);
    EXPECT_EQ(floatToHalf(70000.0f), 0x7C00);
    // Halves just above 1 are 1/1024 apart, and 1/1500 is about 0.68 of that step. Rounding to
    // nearest would give 0x3C01.
    EXPECT_EQ(floatToHalf(1.0f + 1.0f / 1500.0f), 0x3C00); // truncated, not rounded up
    // Subnormal halves count in units of 2^-24, and 2^-15 is 2^9 = 512 = 0x200 of them.
    EXPECT_EQ(floatToHalf(std::ldexp(1.0f, -15)), 0x0200); // subnormal
    // The exponent bits give 2^-2 and the fraction is 0x155 = 341, so the value is (1 + 341/1024)
    // / 4.
    EXPECT_EQ(halfToFloat(0x3555), 0.333251953125f);
    EXPECT_EQ(halfToFloat(0x0001), std::ldexp(1.0f, -24));
    // NaN is unequal to itself, so the round trip is tested with isnan() instead of a comparison.
    EXPECT_TRUE(std::isnan(halfToFloat(floatToHalf(std::nanf("")))));
}

TEST_F(TextureTest, OneTexelAccess)
{
    const std::wstring path = writePng("uv.png", 100, 10);
    Texture2D texture;
    ASSERT_TRUE(texture.loadFromFile(path, TextureSizeLimits(), TextureCreateParams()));
    D3DXCOLOR c;
    EXPECT_FALSE(texture.readPixelAtUV(c, 1.0f, 0.0f));
    // 0.999 * 100 = 99.9 falls in column 99 = 0x63, the last one.
    ASSERT_TRUE(texture.readPixelAtUV(c, 0.999f, 0.0f));
    EXPECT_EQ(DWORD(c), 0xFF630011u); // column 99
    EXPECT_FALSE(texture.readPixel(c, 100, 0));
    // A picture from a file keeps no CPU copy of its own; its alpha reads without a lock.
    EXPECT_FALSE(texture.getTextureRef()->getGLTexture()->hasCpuCopy());
    float alpha = 0.0f;
    ASSERT_TRUE(texture.readAlpha(alpha, 99, 9));
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_FALSE(texture.readAlpha(alpha, 100, 0));

    // Writing one texel keeps every other texel.
    ASSERT_TRUE(texture.writePixel(D3DXCOLOR(0, 0, 1, 1), 10, 5));
    EXPECT_EQ(readArgb(texture, 10, 5), 0xFF0000FFu);
    // The direct neighbour and the first pixel still hold the file's values, so the write did not
    // replace or clear the rest of the picture.
    EXPECT_EQ(readArgb(texture, 11, 5), 0xFF0B0511u);
    EXPECT_EQ(readArgb(texture, 0, 0), 0xFF000011u);
    EXPECT_FALSE(texture.writePixel(D3DXCOLOR(0, 0, 1, 1), 100, 0));
}

TEST_F(TextureTest, SamplingModes)
{
    LockedTexture t(D3DFMT_A8R8G8B8, 64, 2);
    // Red rises by 1/63 per column, so a sampled red value tells which column, or which mix of
    // columns, was read. Row 1 is not filled, so the samples stay on row 0.
    for (unsigned x = 0; x < 64; ++x)
        t.texture.setPixel(D3DXCOLOR(float(x) / 63.0f, 0, 0, 1), x, 0);
    D3DXCOLOR c;
    ASSERT_TRUE(t.texture.samplePixel(c, 1.0f, 0.0f, 1)); // the last column twice
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    // Column 10.5 lies halfway between columns 10 and 11, and blending them gives 10.5 / 63. Texel
    // x therefore sits at x / 64, without a half-texel offset.
    ASSERT_TRUE(t.texture.samplePixel(c, 10.5f / 64.0f, 0.0f, 1));
    EXPECT_NEAR(c.r, (10.5f / 63.0f), 0.01f);
    // The tolerance of 0.003 covers the rounding to 8 bits, which is off by at most about 0.002.
    ASSERT_TRUE(t.texture.samplePixel(c, 10.0f / 64.0f, 0.0f, 0));
    EXPECT_NEAR(c.r, 10.0f / 63.0f, 0.003f);
    ASSERT_TRUE(t.texture.samplePixel(c, 10.0f / 64.0f, 0.0f, 2)); // bicubic on a ramp: exact at texels
    EXPECT_NEAR(c.r, 10.0f / 63.0f, 0.003f);
    ASSERT_TRUE(t.texture.samplePixel(c, -0.5f, -0.5f, 0)); // below 0 clamps to the first texel
    EXPECT_FLOAT_EQ(c.r, 0.0f);
    Texture2D unlocked;
    // Sampling needs a locked region, so a texture without one fails.
    EXPECT_FALSE(unlocked.samplePixel(c, 0.5f, 0.5f, 0));
}

TEST_F(TextureTest, OpaquePixelList)
{
    Texture2D texture;
    ASSERT_TRUE(texture.createEmpty(8, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    ASSERT_TRUE(texture.writePixel(D3DXCOLOR(1, 1, 1, 1), 3, 2));
    ASSERT_TRUE(texture.writePixel(D3DXCOLOR(1, 1, 1, 0.5f), 5, 1));
    // The argument is the lowest alpha, from 0 to 255, that counts as opaque. At 0 all 8 * 4 = 32
    // pixels qualify; at 256 none can, and the list then exists but is empty.
    texture.buildOpaquePixelList(0);
    EXPECT_EQ(texture.getOpaquePixels().size(), 32u);
    texture.buildOpaquePixelList(256);
    EXPECT_TRUE(texture.hasOpaquePixelList());
    EXPECT_TRUE(texture.getOpaquePixels().empty());
    EXPECT_EQ(texture.getRandomOpaquePixel(), 0u);

    // Alpha 1 is 255 and passes, alpha 0.5 is about 128 and does not. With one entry left, the
    // random pick has a fixed result.
    texture.buildOpaquePixelList(200);
    ASSERT_EQ(texture.getOpaquePixels().size(), 1u);
    EXPECT_EQ(texture.getRandomOpaquePixel(), 2u * 8u + 3u);
    EXPECT_EQ(texture.getRandomOpaquePixelIn(RECT{2, 1, 4, 3}), 19u);
    // The pixel's x of 3 equals the left edge, so it does not count as inside. The result 0 is
    // also the index of pixel (0, 0), so it cannot be told from a real hit there.
    EXPECT_EQ(texture.getRandomOpaquePixelIn(RECT{3, 0, 4, 4}), 0u); // edges excluded
    unsigned x = 99, y = 99;
    // Index 19 in a texture 8 wide splits into 19 % 8 = 3 and 19 / 8 = 2, the reverse of y * width
    // + x.
    texture.pixelIndexToXY(19, x, y);
    EXPECT_EQ(x, 3u);
    EXPECT_EQ(y, 2u);
}
