// Tests of animation definitions and the animation library: frames composed of parts, grids
// cut from textures, ORDER entries, start values, direction sets from numbered images, broken
// definitions (logged and skipped), several files merged into the library, and the game's
// cursor file data/menu/mouse.ani.

#include "tests/engine/graphics/TextureTestSupport.h"

#include "engine/core/File.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureAnimationDefinition.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

// Cuts each wide character down to one byte, so it is exact for ASCII only. That matters where the
// result is used as a path inside a definition, not just as a failure message.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Lets a unique_ptr hold a clone: the reference is handed back through release() when the pointer
// goes out of scope, where the default deleter would call delete.
struct Released {
    void operator()(Texture2DAnimation* animation) const { animation->release(); }
};
using AnimationPtr = std::unique_ptr<Texture2DAnimation, Released>;

// A temp folder with pictures and list files, and a clean library for every test.
class AnimationDefinitionTest : public ::testing::Test {
protected:
    // The library is one object shared by the whole process, so it is emptied first; prototypes
    // left by an earlier test would win over new ones of the same name. The process id in the
    // folder name keeps test programs running side by side apart.
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("quindle-animation-test-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        TextureAnimationLibrary::getInstance()->reset();
    }
    // googletest runs this even when an ASSERT ended the test early. The library lets go of its
    // prototypes first, then the texture manager releases what it holds, and the pictures on disk
    // go last.
    void TearDown() override
    {
        TextureAnimationLibrary::getInstance()->reset();
        D3DInterface::getInstance()->getTextureManager()->releaseAll();
        fs::remove_all(m_folder);
    }

    // Writes a width x height PNG of one colour and returns its path.
    std::string writePicture(const std::string& name, unsigned width, unsigned height, std::uint32_t colour = 0xFF808080u)
    {
        // Four bytes per pixel; widening to size_t before multiplying keeps the product from
        // wrapping in 32 bits.
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
        for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
            std::memcpy(&pixels[i * 4], &colour, 4);
        std::vector<std::uint8_t> png;
        // An EXPECT, since a function returning a string cannot use ASSERT; the path is returned
        // even if encoding failed.
        EXPECT_TRUE(encodePngToMemory(pixels.data(), width, height, png));
        const std::string path = (m_folder / name).string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is handed out.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return path;
    }

    // A TEXTUR2D element for a picture of that size written under the texture's name.
    std::string textureElement(const std::string& name, unsigned width, unsigned height)
    {
        // Building the text also writes the picture, named after the texture. Calling this twice
        // with one name in a test overwrites the first picture, even if the first element has not
        // been loaded yet.
        return "<TEXTUR2D NAME=\"" + name + "\"><FILE FILENAME=\"" + writePicture(name + ".png", width, height) +
               "\"/></TEXTUR2D>";
    }

    // Writes a text file into the folder and returns its path.
    std::wstring writeFile(const std::string& name, const std::string& text)
    {
        const fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.wstring();
    }

    // Loads an animation file given as text into the library.
    void loadLibrary(const std::string& text, const std::string& name = "test.ani")
    {
        // A failed ASSERT leaves only this helper and the test goes on, so the lookups that follow
        // fail too. A second load in the same test needs another file name, because the library
        // does not read a file again that it has merged before.
        ASSERT_TRUE(TextureAnimationLibrary::getInstance()->loadFile(writeFile(name, text)));
    }

    // Records a failure for a missing name but still returns null, so tests that should go on to
    // other names check the pointer. The tests do not release the result, unlike a clone.
    Texture2DAnimation* animation(const std::wstring& name)
    {
        Texture2DAnimation* found = TextureAnimationLibrary::getInstance()->getAnimation(name);
        EXPECT_NE(found, nullptr) << narrow(name);
        return found;
    }

    fs::path m_folder;
};

// An index without a frame gives a rectangle of -1s, which makes the comparison fail with readable
// text instead of following a null pointer.
RECT rectOf(const Texture2DAnimation& animation, unsigned index)
{
    const AnimationFrame* frame = animation.getFrame(index);
    return frame ? frame->rect : RECT{-1, -1, -1, -1};
}

// The order is left, top, right, bottom, the same as in the RECT_START attribute. Comparing text
// makes a failed check print both rectangles.
std::string rectText(const RECT& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

// The frame list as the left edges of the frames' rectangles divided by `cell`, e.g. "5 4 3".
std::string cellOrder(const Texture2DAnimation& animation, LONG cell)
{
    // With cells 10 wide, frames whose left edges are at 50 and 40 give "5 4". Only the column can
    // be told this way, so it suits textures with a single row of cells.
    std::string text;
    for (unsigned i = 0; i < animation.getFrameCount(); ++i)
        text += (i ? " " : "") + std::to_string(rectOf(animation, i).left / cell);
    return text;
}

} // namespace

// [SECTION] Grids and ORDER

TEST_F(AnimationDefinitionTest, GridCellsBordersAndReverse)
{
    // Strip is 40 x 10, so four columns give cells of 10 x 10. Grid is 64 x 96: five frames in two
    // columns need three rows, hence 64 / 2 by 96 / 3. One animation bears the name of the texture
    // Strip on purpose, to test the lookup by its own name.
    loadLibrary("<ANIMATIONS><TEXTURES>" + textureElement("Grid", 64, 96) + textureElement("Strip", 40, 10) +
                "</TEXTURES>"
                "<ANIMATION_2D NAME=\"Rows\"><FRAMES TEXTUR=\"Grid\"><FRAME_PARAMS ANZ_FRAMES=\"5\" SPALTEN=\"2\"/></FRAMES></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"Cut\"><FRAMES TEXTUR=\"Strip\"><FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"4\" CUT_RAND=\"1\"/></FRAMES></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"CutSides\"><FRAMES TEXTUR=\"Strip\"><FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"4\" CUT_RAND=\"1 2 3\"/></FRAMES></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"Backward\"><FRAMES TEXTUR=\"Strip\"><FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"4\" REVERSE=\"1\"/></FRAMES></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"Started\"><FRAMES TEXTUR=\"Grid\"><FRAME_PARAMS ANZ_FRAMES=\"3\" SPALTEN=\"2\" RECT_START=\"8 16 28 26\"/></FRAMES></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"Whole\"><FRAMES TEXTUR=\"Strip\"/></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"Strip\"><FRAMES/></ANIMATION_2D>"
                "</ANIMATIONS>");
    struct Case {
        const wchar_t* animation;
        unsigned frame;
        const char* rect;
        const char* why;
    };
    // Cell 1 of Strip is 10 0 20 10 before cutting. CUT_RAND "1 2 3" makes it 10 + 1, 0 + 2, 20 -
    // 3, 10 - 2. For Started the first cell is 20 x 10 at (8, 16); frame 2 in two columns begins
    // the second row, so its top is 16 + 10 = 26.
    const Case cases[] = {
        {L"Rows", 0, "0 0 32 32", "five frames in two columns: three rows of 32 x 32"},
        {L"Rows", 4, "0 64 32 96", "the fifth frame starts the third row"},
        {L"Cut", 1, "11 1 19 9", "CUT_RAND 1 takes a pixel from every side"},
        {L"CutSides", 1, "11 2 17 8", "left 1, top and bottom 2, right 3"},
        {L"Backward", 0, "30 0 40 10", "REVERSE cuts the cells from the last"},
        {L"Started", 2, "8 26 28 36", "RECT_START gives the first cell; the grid goes on from it"},
        {L"Whole", 0, "0 0 40 10", "FRAMES without FRAME_PARAMS: the whole texture"},
        {L"Strip", 0, "0 0 40 10", "FRAMES without TEXTUR cuts the texture named like the animation"},
    };
    for (const Case& c : cases) {
        // A missing animation has already been recorded as a failure, and the remaining rows of
        // the table are still checked.
        if (Texture2DAnimation* found = animation(c.animation)) {
            EXPECT_EQ(rectText(rectOf(*found, c.frame)), c.rect) << c.why;
        }
    }
    EXPECT_EQ(animation(L"Rows")->getFrameCount(), 5u);
    // No DESIRED_SIZE is given here, so the size falls back to that of a frame, 32 wide.
    EXPECT_EQ(animation(L"Rows")->getDesiredSize().x, 32.0f) << "the first frame's size";
}

TEST_F(AnimationDefinitionTest, OrderEntriesRebuildTheFrameList)
{
    // The rand entry draws from the global generator, so its state is put back at the end and
    // other tests see the same sequence as without this one.
    const RandomState kept = getRandomState();
    // ORDER may stand beside FRAMES in the animation or inside FRAME_PARAMS; Inner covers the
    // second place. Ten has ten cells of 10 x 10 in one row, so a frame's left edge divided by 10
    // is its original index.
    loadLibrary("<ANIMATIONS><TEXTURES>" + textureElement("Ten", 100, 10) +
                "</TEXTURES>"
                "<ANIMATION_2D NAME=\"Ordered\"><FRAMES TEXTUR=\"Ten\"><FRAME_PARAMS ANZ_FRAMES=\"10\" SPALTEN=\"10\"/></FRAMES>"
                "<ORDER> \"|3 x 5 - 2|\" \"|0 - 5|\" </ORDER></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"Inner\"><FRAMES TEXTUR=\"Ten\"><FRAME_PARAMS ANZ_FRAMES=\"10\" SPALTEN=\"10\">"
                "<ORDER> \"|4|\" \"|12|\" \"|2 x 8 - 12|\" \"|0 x 1 - 2|\" </ORDER></FRAME_PARAMS></FRAMES></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"Random\"><FRAMES TEXTUR=\"Ten\"><FRAME_PARAMS ANZ_FRAMES=\"10\" SPALTEN=\"10\"/></FRAMES>"
                "<ORDER> \"|rand 2 5 x 0 - 3|\" </ORDER></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"Huge\"><FRAMES TEXTUR=\"Ten\"><FRAME_PARAMS ANZ_FRAMES=\"10\" SPALTEN=\"10\"/></FRAMES>"
                "<ORDER> \"|2000000000 x 0 - 2000000000|\" \"|2000000000 x 50 - 60|\" </ORDER></ANIMATION_2D>"
                "</ANIMATIONS>");
    // "3 x 5 - 2" counts down through four frames and does so three times, then "0 - 5" counts up
    // once: 12 + 6 = 18 frames.
    EXPECT_EQ(cellOrder(*animation(L"Ordered"), 10), "5 4 3 2 5 4 3 2 5 4 3 2 0 1 2 3 4 5");
    // The entries give 4, then nothing for 12, then 8 and 9 twice, as 10 to 12 do not exist, and
    // nothing for the last one.
    EXPECT_EQ(cellOrder(*animation(L"Inner"), 10), "4 8 9 8 9")
        << "indexes beyond the frame count are skipped; a count of 0 appends nothing";
    const unsigned randomCount = animation(L"Random")->getFrameCount();
    // The range 0 - 3 has four frames and the repeat count is 2, 3 or 4, so 8, 12 or 16 frames. A
    // count of 20 is not accepted: the upper bound 5 is exclusive.
    EXPECT_TRUE(randomCount == 8 || randomCount == 12 || randomCount == 16) << randomCount;
    // Of the first range only frames 0 to 9 exist, and they repeat until the list is full. The
    // second range has no existing frame at all, so two billion repeats of it must not turn into
    // two billion rounds of work.
    EXPECT_EQ(animation(L"Huge")->getFrameCount(), MAX_ORDERED_FRAMES)
        << "a hostile repeat count is cut off, and ranges of missing frames cost nothing";
    setRandomState(kept);
}

TEST_F(AnimationDefinitionTest, ComposedFramesAndStartValues)
{
    const RandomState kept = getRandomState();
    // The four parts give TEX_RECT one to four values, to walk through every step of the fill
    // rule. Four is 40 x 10 and cut into four frames, which sets the upper limit for the start
    // positions tested below.
    loadLibrary("<ANIMATIONS><TEXTURES>" + textureElement("Base", 64, 64) + textureElement("Other", 64, 64) +
                textureElement("Four", 40, 10) +
                "</TEXTURES>"
                "<ANIMATION_2D NAME=\"Composed\" DESIRED_SIZE=\"50\">"
                "<FRAME FRAME_SIZE=\"30\" TEXTUR=\"Base\">"
                "<FRAME_PART TEX_RECT=\"5\"/>"
                "<FRAME_PART TEX_RECT=\"5 6\" TEXTUR=\"Other\" TL=\"2\" RB=\"-3 -4\"/>"
                "<FRAME_PART TEX_RECT=\"5 6 7\" TEXTUR=\"Missing\"/>"
                "<FRAME_PART TEX_RECT=\"5 6 7 8\"/>"
                "</FRAME></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"Late\" START_FRAME=\"2 6\" PLAY=\"1\">"
                "<FRAMES TEXTUR=\"Four\"><FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"4\"/></FRAMES></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"PastEnd\" START_FRAME=\"9\">"
                "<FRAMES TEXTUR=\"Four\"><FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"4\"/></FRAMES></ANIMATION_2D>"
                "</ANIMATIONS>");
    Texture2DAnimation* composed = animation(L"Composed");
    ASSERT_EQ(composed->getFrameCount(), 1u);
    // The reference points into the animation, which the library holds until the reset in
    // TearDown.
    const AnimationFrame& frame = *composed->getFrame(0);
    EXPECT_EQ(frame.width, 30.0f) << "one FRAME_SIZE value sets both";
    EXPECT_EQ(frame.height, 30.0f);
    // The part naming a missing texture still counts. This differs from a FRAMES element, which is
    // dropped when its texture is missing.
    ASSERT_EQ(frame.parts.size(), 4u);
    Texture2D* base = TextureAnimationLibrary::getInstance()->getTextureManager().getTexture2D(L"Base");
    Texture2D* other = TextureAnimationLibrary::getInstance()->getTextureManager().getTexture2D(L"Other");
    EXPECT_EQ(frame.parts[0].texture, base);
    EXPECT_EQ(frame.parts[1].texture, other);
    EXPECT_EQ(frame.parts[2].texture, base) << "a texture that is not found keeps the frame's";
    // TEX_RECT fill rule: left and right, then top and bottom, then right and bottom, then bottom.
    EXPECT_EQ(rectText(frame.parts[0].rect), "5 0 5 0");
    EXPECT_EQ(rectText(frame.parts[1].rect), "5 6 5 6");
    // The first two values give 5 6 5 6; the third, 7, then replaces right and bottom together. A
    // fourth value would replace the bottom alone, as in the next part.
    EXPECT_EQ(rectText(frame.parts[2].rect), "5 6 7 7");
    EXPECT_EQ(rectText(frame.parts[3].rect), "5 6 7 8");
    EXPECT_EQ(frame.parts[1].topLeftOffset.y, 2.0f) << "one TL value sets x and y";
    // RB has two values here, so y takes the second one instead of repeating the first.
    EXPECT_EQ(frame.parts[1].bottomRightOffset.y, -4.0f);
    EXPECT_EQ(frame.texture, base);
    EXPECT_EQ(rectText(frame.rect), "5 0 5 0") << "the frame's rect is its first part's";
    // Each frame is 30 wide, so 50 can only come from the attribute.
    EXPECT_EQ(composed->getDesiredSize().x, 50.0f) << "DESIRED_SIZE overrides the width";

    setRandomState(RandomState());
    Texture2DAnimation* late = animation(L"Late");
    EXPECT_TRUE(late->isPlaying());
    // START_FRAME "2 6" is a range to pick from. The animation has four frames, which lowers the
    // upper end from 6 to 4.
    EXPECT_GE(late->getPosition(), 2.0f);
    EXPECT_LE(late->getPosition(), 4.0f) << "the second value is capped at the frame count";
    // A single value is capped in the same way: 9 becomes 4, the frame count, and not 3, the last
    // index.
    EXPECT_EQ(animation(L"PastEnd")->getPosition(), 4.0f);
    setRandomState(kept);
}

TEST_F(AnimationDefinitionTest, PrivateTexturesStayWithTheFrames)
{
    // The animation gets one texture from a list file and one from a TEXTURES element of its own.
    // Both are private to it, in contrast to the lists directly under ANIMATIONS.
    const std::wstring list = writeFile("own.tex", "<TEXTURES>" + textureElement("FromFile", 16, 16) + "</TEXTURES>");
    loadLibrary("<ANIMATIONS>"
                "<ANIMATION_2D NAME=\"Own\" TEXTURE_FILE=\"" + narrow(list) + "\">"
                "<TEXTURES>" + textureElement("Inline", 8, 8) + "</TEXTURES>"
                "<FRAMES TEXTUR=\"Inline\"/><FRAMES TEXTUR=\"FromFile\"/></ANIMATION_2D>"
                "</ANIMATIONS>");
    Texture2DAnimation* own = animation(L"Own");
    ASSERT_EQ(own->getFrameCount(), 2u);
    // Must hold before the next two lines, which follow the pointer.
    ASSERT_NE(own->getFrame(1)->texture, nullptr);
    EXPECT_EQ(own->getFrame(1)->texture->getName(), L"FromFile");
    // The picture is 16 wide, so the right size shows that the texture is still loaded after the
    // definition has been read.
    EXPECT_EQ(own->getFrame(1)->texture->getWidth(), 16u) << "the frames keep their textures alive";
    EXPECT_EQ(TextureAnimationLibrary::getInstance()->getTextureManager().getTexture2D(L"Inline"), nullptr)
        << "private textures are not shared through the library";

    // The holder releases the clone when the test body ends, which is before TearDown empties the
    // library.
    AnimationPtr copy(own->clone());
    // A clone shares the texture objects of its frames; the same pointer is expected, not an equal
    // copy.
    EXPECT_EQ(copy->getFrame(0)->texture, own->getFrame(0)->texture);
}

TEST_F(AnimationDefinitionTest, FormatNumberedFileNames)
{
    struct Case {
        const wchar_t* pattern;
        bool ok;
        const wchar_t* result;
    };
    // Every pattern gets 90 and 7 in that order, and may use both, one or neither: 90 is 5a in
    // hexadecimal. Among the refused ones, %s, %ls and %n would make printf treat a number as a
    // pointer, a third %u has no number left, and a single % is unfinished.
    const Case cases[] = {
        {L"ship_%03u_%02u.png", true, L"ship_090_07.png"},
        {L"%d-%i", true, L"90-7"},
        {L"%x", true, L"5a"},
        {L"100%%_%u.png", true, L"100%_90.png"},
        {L"plain.png", true, L"plain.png"},
        {L"%s", false, L""},
        {L"%n", false, L""},
        {L"%u%u%u", false, L""},
        {L"%1000u", false, L""},
        {L"%", false, L""},
        {L"%ls", false, L""},
    };
    for (const Case& c : cases) {
        std::wstring out;
        EXPECT_EQ(formatNumberedFileName(c.pattern, 90, 7, out), c.ok) << narrow(c.pattern);
        // The text is compared only on success; what a refusal leaves in it is not laid down.
        if (c.ok) {
            EXPECT_EQ(out, c.result);
        }
    }
    std::wstring out;
    // The pattern has no conversion at all, so its length alone is the reason for refusal.
    EXPECT_FALSE(formatNumberedFileName(std::wstring(2000, L'a'), 0, 0, out)) << "too long";
}

// [SECTION] Direction sets

TEST_F(AnimationDefinitionTest, DirectionSetsFromNumberedImages)
{
    // The first number is the angle and the second the frame. Angle 0 has both frames and angle 90
    // only the first, which makes the two sets differ in length.
    writePicture("ship_000_00.png", 12, 10);
    writePicture("ship_000_01.png", 12, 10);
    writePicture("ship_090_00.png", 12, 10);
    // No image at all for 180 degrees: that set is dropped.
    const std::string pattern = (m_folder / "ship_%03u_%02u.png").string();
    LogCapture log;
    // INC_ANGLE 90 with three angles asks for 0, 90 and 180 degrees, two images each. The ANGLE
    // element with its own frames and a second LOAD_PARAMS with a refused pattern stand beside it,
    // so one definition mixes good and bad sources.
    loadLibrary("<ANIMATIONS><TEXTURES>" + textureElement("Sheet", 20, 10) +
                "</TEXTURES>"
                "<ANIMATION_2D NAME=\"Ship\" TYPE=\"360\" ANGLE=\"80\">"
                "<ANGLE ANGLE=\"300\"><FRAMES TEXTUR=\"Sheet\"><FRAME_PARAMS ANZ_FRAMES=\"2\" SPALTEN=\"2\" RECT_START=\"0 0 10 10\"/></FRAMES>"
                "<FRAMES/></ANGLE>"
                "<LOAD_PARAMS FILE=\"" + pattern + "\" INC_ANGLE=\"90\" ANZ_ANGLES=\"3\" ANZ_FRAMES=\"2\" AUTO_SUSPEND=\"0\"/>"
                "<LOAD_PARAMS FILE=\"" + (m_folder / "%s.png").string() + "\"/>"
                "</ANIMATION_2D></ANIMATIONS>");
    // TYPE "360" must select the derived class; the cast gives null for a plain animation.
    auto* ship = dynamic_cast<Texture2DAnimation360*>(animation(L"Ship"));
    ASSERT_NE(ship, nullptr);
    // The ANGLE set comes first and the image sets follow by rising angle: 1 + 3 - 1 for the
    // dropped one. The indexes used below depend on this order.
    ASSERT_EQ(ship->getAngleSets().size(), 3u) << "the ANGLE set and two sets of images";
    EXPECT_EQ(ship->getAngleSets()[0]->frames.size(), 2u) << "a FRAMES without TEXTUR is skipped";
    // The first cell is 0 0 10 10, so the second lies one cell width to the right.
    EXPECT_EQ(rectText(ship->getAngleSets()[0]->frames[1].rect), "10 0 20 10");
    EXPECT_EQ(ship->getAngleSets()[1]->angle, 0.0f);
    EXPECT_EQ(ship->getAngleSets()[1]->frames.size(), 2u);
    EXPECT_EQ(ship->getAngleSets()[2]->angle, 90.0f);
    // A missing image leaves out that frame only; a set is dropped when none of its images exists.
    EXPECT_EQ(ship->getAngleSets()[2]->frames.size(), 1u);
    // From 80 degrees the sets at 300, 0 and 90 are 140, 80 and 10 degrees away, so the last one
    // is nearest. The frame count is that of the chosen set, one image.
    EXPECT_EQ(ship->getFrameCount(), 1u) << "ANGLE 80 picks the set at 90";
    // The angle stays as requested and does not snap to that of the chosen set.
    EXPECT_EQ(ship->getAngle(), 80.0f);
    // AUTO_SUSPEND "0" in LOAD_PARAMS has to reach the textures made from the images.
    EXPECT_FALSE(ship->getAngleSets()[2]->frames[0].texture->isAutoSuspend());
    EXPECT_NE(log.text.find("%s.png"), std::string::npos) << "the refused pattern is logged: " << log.text;
    EXPECT_NE(log.text.find("test.ani"), std::string::npos) << "log lines name the file";
}

// [SECTION] Broken definitions

TEST_F(AnimationDefinitionTest, BrokenDefinitionsAreLoggedAndSkipped)
{
    // The complaints are written while the definitions load, so the capture must be in place
    // before that.
    LogCapture log;
    // All the bad definitions stand in one file, so each must also leave the ones after it intact.
    // The numbers include negative counts, counts in the billions, values no LONG can hold and a
    // word that is not a number.
    loadLibrary("<ANIMATIONS><TEXTURES>" + textureElement("Name", 16, 16) + textureElement("Small", 8, 8) +
                "</TEXTURES>"
                "<ANIMATION_2D NAME=\"Name\"><FRAMES TEXTUR=\"Absent\"/></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"NoColumns\"><FRAMES TEXTUR=\"Small\"><FRAME_PARAMS ANZ_FRAMES=\"3\" SPALTEN=\"0\"/></FRAMES></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"Negative\"><FRAMES TEXTUR=\"Small\"><FRAME_PARAMS ANZ_FRAMES=\"-5\" SPALTEN=\"-2\"/></FRAMES></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"Many\"><FRAMES TEXTUR=\"Small\"><FRAME_PARAMS ANZ_FRAMES=\"2000000000\" SPALTEN=\"1\"/></FRAMES></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"Words\" PLAY_TYPE=\"ONCE SOMETIMES\" ANIMSPEED_TERM=\"((((\"><FRAMES TEXTUR=\"Small\"/></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"Edges\"><FRAMES TEXTUR=\"Small\"><FRAME_PARAMS ANZ_FRAMES=\"2\" RECT_START=\"1e30 -1e30 nan 5\"/></FRAMES></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"Turn\" TYPE=\"360\"><ANGLE><FRAMES TEXTUR=\"Small\"><FRAME_PARAMS ANZ_FRAMES=\"3\" SPALTEN=\"0\" "
                "RECT_START=\"2147483647 2147483647 -2147483647 -2147483647\"/></FRAMES></ANGLE>"
                "<LOAD_PARAMS FILE=\"none_%u_%u.png\" ANZ_ANGLES=\"4294967295\" ANZ_FRAMES=\"4294967295\"/></ANIMATION_2D>"
                "</ANIMATIONS>");
    // A texture called Name does exist, but the fallback to the animation's own name applies only
    // when TEXTUR is left out. The animation itself is kept, without frames.
    EXPECT_EQ(animation(L"Name")->getFrameCount(), 0u)
        << "a missing TEXTUR texture drops the element, also when a texture has the animation's name";
    EXPECT_NE(log.text.find("\"Absent\""), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("has no frames"), std::string::npos);
    EXPECT_EQ(animation(L"NoColumns")->getFrameCount(), 3u) << "SPALTEN below 1 counts as 1";
    // A negative count means no frames; taken as an unsigned number it would be in the billions.
    EXPECT_EQ(animation(L"Negative")->getFrameCount(), 0u);
    // Two billion requested frames are cut to the limit, and the animation stays usable.
    EXPECT_EQ(animation(L"Many")->getFrameCount(), MAX_GRID_FRAMES);
    // The unknown word is logged and passed over, while ONCE beside it still takes effect. The
    // unfinished speed term does not stop the definition either.
    EXPECT_EQ(animation(L"Words")->getPlayFlags(), Texture2DAnimation::ONCE);
    EXPECT_NE(log.text.find("SOMETIMES"), std::string::npos);
    // Only the number of frames is fixed here; the rectangles made from such values are left open.
    EXPECT_EQ(animation(L"Edges")->getFrameCount(), 2u);
    auto* turn = dynamic_cast<Texture2DAnimation360*>(animation(L"Turn"));
    ASSERT_NE(turn, nullptr);
    // The two counts multiply to about 1.8 x 10^19 file names, so the test could not finish if the
    // loader tried each of them. Without any image only the ANGLE set remains.
    ASSERT_EQ(turn->getAngleSets().size(), 1u) << "no numbered image exists";
    // Right minus left would be -4294967294 here, which does not fit in 32 bits; the three frames
    // must be made all the same. SPALTEN 0 counts as one column inside ANGLE too.
    EXPECT_EQ(turn->getAngleSets()[0]->frames.size(), 3u);
    EXPECT_NE(log.text.find("more than"), std::string::npos);
}

// [SECTION] The library

TEST_F(AnimationDefinitionTest, FirstDefinitionOfANameWinsAcrossFiles)
{
    const std::wstring first = writeFile("a.tex", "<TEXTURES>" + textureElement("ListA", 10, 10) + "</TEXTURES>");
    // The second ListA uses a picture called late.png because textureElement would write ListA.png
    // again, and both definitions would then show the same 30 x 30 picture.
    const std::wstring second = writeFile("b.tex", "<TEXTURES><TEXTUR2D NAME=\"ListA\"><FILE FILENAME=\"" +
                                                       writePicture("late.png", 30, 30) + "\"/></TEXTUR2D>" +
                                                       textureElement("ListB", 20, 20) + "</TEXTURES>");
    const std::wstring third = writeFile("c.tex", "<TEXTURES>" + textureElement("ListC", 30, 30) + "</TEXTURES>");
    // The three lists are named in order, and the first texture of a name is the one that stays.
    // The second animation has no NAME, to see what the library does with it.
    loadLibrary("<ANIMATIONS><TEXTURE_FILES> \"|" + narrow(first) + "|\" \"|" + narrow(second) + "|\" \"|" +
                    narrow(third) + "|\" </TEXTURE_FILES>"
                    "<ANIMATION_2D NAME=\"X\"><FRAMES TEXTUR=\"ListA\"/></ANIMATION_2D>"
                    "<ANIMATION_2D><FRAMES TEXTUR=\"ListB\"/></ANIMATION_2D>"
                    "</ANIMATIONS>",
                "first.ani");
    // ListC is not listed in this file: it comes from the library's texture manager, where the
    // first file put it.
    loadLibrary("<ANIMATIONS><ANIMATION_2D NAME=\"X\"><FRAMES TEXTUR=\"ListC\"/></ANIMATION_2D>"
                "<ANIMATION_2D NAME=\"Y\"><FRAMES TEXTUR=\"ListC\"/></ANIMATION_2D></ANIMATIONS>",
                "second.ani");
    TextureAnimationLibrary& library = *TextureAnimationLibrary::getInstance();
    // Four texture elements were read, and the repeated ListA does not count again.
    EXPECT_EQ(library.getTextureManager().getTexture2DCount(), 3u);
    EXPECT_EQ(library.getTextureManager().getTexture2D(L"ListA")->getWidth(), 10u)
        << "a texture name repeated in a later list keeps the first texture";
    // X, the unnamed one and Y, in the order of their definitions; the check also guards the use
    // of index 1 below.
    ASSERT_EQ(library.getPrototypes().size(), 3u) << "the second X is skipped; an unnamed one is always built";
    // The widths tell the two definitions of X apart: 10 is ListA from the first file, 30 would be
    // ListC from the second.
    EXPECT_EQ(animation(L"X")->getFrame(0)->rect.right, 10) << "the prototype from the file loaded first stays";
    EXPECT_NE(library.getPrototypes()[1]->getName(), L"") << "an unnamed prototype gets a generated name";
    EXPECT_EQ(library.getAnimation(L"x"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(library.getAnimation(L"X "), nullptr) << "and must match whole";
    EXPECT_NE(library.getAnimation(L"Y"), nullptr);

    XMLNode empty;
    // Loading adds to what the library holds and does not replace it, so an empty root leaves the
    // prototypes alone.
    library.load(empty);
    EXPECT_EQ(library.getPrototypes().size(), 3u) << "a root without these children adds nothing";
    LogCapture log;
    EXPECT_FALSE(library.loadFile((m_folder / "missing.ani").wstring()));
    EXPECT_NE(log.text.find("missing.ani"), std::string::npos);
}

// Several loaders may name one animation file, and a GUI file may be loaded again: a file
// merged before is not read again, so its animations are not logged as second definitions;
// after a reset it is read afresh.
TEST_F(AnimationDefinitionTest, AFileMergedBeforeIsNotReadAgainUntilTheLibraryIsReset)
{
    const std::wstring file = writeFile("twice.ani", "<ANIMATIONS><TEXTURES>" + textureElement("Twice", 8, 8) +
                                                         "</TEXTURES><ANIMATION_2D NAME=\"T\"><FRAMES TEXTUR=\"Twice\"/>"
                                                         "</ANIMATION_2D></ANIMATIONS>");
    TextureAnimationLibrary& library = *TextureAnimationLibrary::getInstance();
    // Loaded once before the capture begins, so the text checked below comes from the second load
    // alone.
    ASSERT_TRUE(library.loadFile(file));
    LogCapture log;
    // Skipping a known file counts as success, so a caller cannot tell and need not care whether
    // it was the first to load it.
    EXPECT_TRUE(library.loadFile(file));
    EXPECT_EQ(log.text, "");
    EXPECT_EQ(library.getPrototypes().size(), 1u);
    library.reset();
    EXPECT_TRUE(library.loadFile(file));
    // The reset must forget the file as well as the prototypes. If it kept the file's name, the
    // load would still report success but T would be missing.
    EXPECT_NE(library.getAnimation(L"T"), nullptr);
}

TEST_F(AnimationDefinitionTest, CursorFileHasEveryCursorTheGameLooksUp)
{
    // The source folder is a search folder only while the cursor file loads and is taken out again
    // right after, as the list is shared by the process.
    searchFolders().push_back(fromOsPath(QUINDLE_SOURCE_DIR));
    LogCapture log;
    // The macro has to expand to a string literal, since the path is joined to it by the compiler.
    ASSERT_TRUE(TextureAnimationLibrary::getInstance()->loadFile(fromOsPath(QUINDLE_SOURCE_DIR "/data/menu/mouse.ani")));
    searchFolders().pop_back();
    // Lookups are case-sensitive and must match whole names, so these have to be spelled exactly
    // as in the cursor file.
    const wchar_t* names[] = {L"MOUSE_CURSOR1", L"MOUSE_CURSOR2", L"MOUSE_CURSOR3", L"MOUSE_CURSOR4",
                              L"PFEIL_LT", L"PFEIL_CT", L"PFEIL_RT", L"PFEIL_LC", L"PFEIL_CC",
                              L"PFEIL_RC", L"PFEIL_LB", L"PFEIL_CB", L"PFEIL_RB",
                              L"MOUSE_GOD0", L"MOUSE_GOD1", L"MOUSE_GOD2", L"MOUSE_GOD3"};
    for (const wchar_t* name : names) {
        Texture2DAnimation* cursor = animation(name);
        // The miss is already recorded; going on reports every absent cursor in one run.
        if (!cursor)
            continue;
        // More than one frame together with the playing state means that each cursor really moves.
        EXPECT_GT(cursor->getFrameCount(), 1u) << narrow(name);
        EXPECT_TRUE(cursor->isPlaying()) << narrow(name);
        const AnimationFrame* frame = cursor->getCurrentFrame();
        // Fatal, unlike the checks around it, because the texture is used two lines further on.
        ASSERT_NE(frame->texture, nullptr) << narrow(name) << ": the picture loaded";
        EXPECT_GT(frame->width, 0.0f);
        const RECT textureRect = frame->texture->getRect();
        // Right and bottom edges are exclusive, so a frame may end exactly at the picture's edge.
        EXPECT_LE(frame->rect.right, textureRect.right) << narrow(name) << ": the frames lie inside the picture";
        EXPECT_LE(frame->rect.bottom, textureRect.bottom) << narrow(name);
    }
    EXPECT_EQ(log.text, "") << "the cursor file loads without complaints";
}
