// Reading the story file: templates copied forward, the keys of parts, elements, switches and
// start and end parameters, RELATIV_TO chains, and broken files that load what they can and
// name the file and line of what they skip.

#include "tests/game/story/StoryTestSupport.h"
#include "tests/engine/core/LogCapture.h"

#include "game/story/StoryColor.h"
#include "game/story/StoryPart.h"
#include "game/story/StoryPartPart.h"
#include "game/story/StoryPartPartAnimation.h"
#include "game/story/StoryPosition.h"

#include <gtest/gtest.h>

using namespace Solitaire;
using StoryTestSupport::parse;

namespace {

// Each test writes a small story as text, loads it through the shared StoryManager and inspects
// the objects that come out. Parts and elements belong to the manager, so the tests release none
// of them. Tests that expect log messages pass their own file name, because it appears in the text
// they look for.
class StoryDataTest : public StoryTestSupport::StoryTest {
protected:
    // Loads a story file's text into the process's manager; its first part, or null.
    StoryPart* load(const std::wstring& text, const std::wstring& file = L"test.str")
    {
        // The parsed tree is local and gone when load returns, while the tests go on using the
        // part, so the manager must have copied out what it needs by then.
        Lanthorn::XMLNode root = parse(text);
        manager()->load(root, file);
        // Null stands for a text that gave no part, which is why the tests assert on the result
        // before using it. With several parts only the front one is returned; the others are
        // reached through getParts.
        return manager()->getParts().empty() ? nullptr : manager()->getParts().front();
    }
    static StoryManager* manager() { return StoryManager::getInstance(); }
};

} // namespace

// [SECTION] Templates and elements

TEST_F(StoryDataTest, AnElementCopiesItsTemplateAndAddsToItsLists)
{
    // The template is applied first and the element's own keys and children after it. A single
    // value such as VISIBLE is therefore overwritten, from 0 to 1, while lists such as POSITION
    // and SOUNDS grow at the end. The bare SWITCH is there because a part without one is reported
    // as broken.
    StoryPart* part = load(L"<STORY><VORLAGEN>"
                           L"<PART_PART NAME=\"BOX\" FONT_NAME=\"StoryFont\" VISIBLE=\"0\" DRAW_PARAM_X=\"stretch ALIGN_BACK\">"
                           L"<POSITION L=\"0.1\" T=\"0.1\" R=\"0.2\" B=\"0.2\"/><POSITION L=\"0.3\"/>"
                           L"<TEX_RECT L=\"0.5\" T=\"0.5\" W=\"0.5\" H=\"0.5\"/><SOUNDS> \"|S1|\" </SOUNDS></PART_PART>"
                           L"</VORLAGEN><STORY_PART NAME=\"P\"><SWITCH/>"
                           L"<PART_PART NAME=\"A\" VORLAGE=\"BOX\" VISIBLE=\"1\"><POSITION L=\"0.9\"/>"
                           L"<SOUNDS> \"|S2|\" </SOUNDS></PART_PART>"
                           L"<PART_PART NAME=\"B\" VORLAGE=\"NOBODY\"/></STORY_PART></STORY>");
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(manager()->getTemplates().size(), 1u);
    EXPECT_EQ(manager()->findTemplate(L"BOX"), manager()->getTemplates()[0]);
    StoryPartPart* a = part->findPartPart(L"A");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->positions.size(), 3u) << "the template's two, then its own";
    EXPECT_FLOAT_EQ(a->positions[0]->getValue().x, 0.1f) << "the template's first comes first";
    EXPECT_FLOAT_EQ(a->positions[2]->getValue().x, 0.9f);
    // Different pointers matter because a track has a state of its own; elements made from one
    // template would otherwise share it.
    EXPECT_NE(a->positions[0], manager()->getTemplates()[0]->positions[0]) << "tracks are cloned";
    // In these rectangles x, y, z and w are left, top, right and bottom, so z is the R of the
    // template's first POSITION.
    EXPECT_FLOAT_EQ(a->getCurrentRect().z, 0.2f) << "position track 0 is taken at once";
    EXPECT_FLOAT_EQ(a->texRectChannel.current.x, 0.5f) << "texture rectangle 0 too";
    EXPECT_EQ(a->fontName, L"StoryFont");
    EXPECT_TRUE(a->visible) << "its own keys override the template's";
    // The list "stretch ALIGN_BACK" gives 4 and 16, together 20, although one word is in lower
    // case.
    EXPECT_EQ(a->modeX, 4u | 16u) << "mode words in any case, OR-ed";
    EXPECT_EQ(a->modeY, 1u) << "an absent key keeps scaling";
    EXPECT_EQ(a->sounds, (std::vector<std::wstring>{L"S1", L"S2"}));
    StoryPartPart* b = part->findPartPart(L"B");
    // The element is still created when its template is unknown, with empty lists and the default
    // font.
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->positions.empty()) << "an unknown template changes nothing";
    EXPECT_EQ(b->fontName, L"default");
}

// Element E gathers the less usual spellings of keys and rectangles, F a text rectangle given by
// fractions. The animation name is deliberately one that is not loaded: the element and its
// entries must load without it.
TEST_F(StoryDataTest, ElementKeysRectanglesAndAnimationEntries)
{
    StoryPart* part = load(
        L"<STORY><STORY_PART><SWITCH/>"
        L"<PART_PART NAME=\"E\" ANIMATION=\"NOT_LOADED\" PARTIKEL_START_POS=\"0.5\" DRAW_PARAM_Y=\"\" "
        L"DRAW_PARTIKEL_EBENE=\"2\" PARTIKEL_EMITTER=\"SPARKS\" MUSIK=\"THEME\" RELATIV_TO=\"\">"
        L"<TEX_RECT L=\"0.1\" T=\"0.2\" R=\"0.3\" B=\"0.4\"/><TEX_RECT L=\"0.5\"/><TEX_RECT W=\"0.1\"/>"
        L"<TEXT_RECT R=\"0.9\" W=\"0.5\"/>"
        L"<ANIMATION ANIMATION=\"NOT_LOADED\" DRAW_PARAM_X=\"REPEAT\"><POSITION T=\"1 4\" H=\"1 2\"/>"
        L"<ANIMATION_SPEED LOOP=\"1\"><VALUE_DELTATIME/><VALUE_DELTATIME VALUE=\"5\" DELTA_TIME=\"2\"/>"
        L"</ANIMATION_SPEED></ANIMATION>"
        L"<ANIMATION><ANIMATION_SPEED USE=\"0\"/></ANIMATION></PART_PART>"
        L"<PART_PART NAME=\"F\"><TEXT_RECT L=\"1 4\" W=\"1 2\"/></PART_PART></STORY_PART></STORY>");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getName(), std::to_wstring(part->getId())) << "no NAME: named after its number";
    StoryPartPart* e = part->findPartPart(L"E");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->animation, nullptr) << "an animation the library lacks";
    // An empty key differs from a missing one: DRAW_PARAM_Y with an empty list gives 0, while
    // leaving the key out gives 1, as the template test shows.
    EXPECT_EQ(e->modeY, 0u) << "an empty mode list is 0";
    // The separate flag tells a layer written in the file from one that was left out, which the
    // number alone could not do.
    EXPECT_TRUE(e->particleLayerGiven);
    EXPECT_EQ(e->particleLayer, 2u);
    EXPECT_EQ(e->emitterName, L"SPARKS");
    EXPECT_EQ(e->music, L"THEME");
    EXPECT_FLOAT_EQ(e->emitterStart.x, 0.5f);
    EXPECT_FLOAT_EQ(e->emitterStart.y, 0.5f) << "one number sets x and y";
    EXPECT_EQ(e->relativeTo, nullptr);
    ASSERT_EQ(e->texRects.size(), 3u);
    EXPECT_FLOAT_EQ(e->texRects[1].x, 0.5f);
    // The first rectangle is 0.1, 0.2, 0.3, 0.4. The second gives only L, so it becomes 0.5, 0.2,
    // 0.3, 0.4, and its left edge may even lie beyond its right one.
    EXPECT_FLOAT_EQ(e->texRects[1].w, 0.4f) << "omitted edges carry over from the previous TEX_RECT";
    // The third rectangle gives only a width: the left edge 0.5 comes from the second one, and 0.5
    // + 0.1 makes the right edge 0.6.
    EXPECT_FLOAT_EQ(e->texRects[2].z, 0.6f) << "W from the carried left";
    // With R and W but no L the left edge is worked out backwards: 0.9 - 0.5 = 0.4.
    EXPECT_FLOAT_EQ(e->textRect.x, 0.4f);
    EXPECT_FLOAT_EQ(e->textRect.z, 0.9f) << "R 0.9 with W 0.5";
    ASSERT_EQ(e->animations.size(), 2u);
    const StoryPartPartAnimation& entry = *e->animations[0];
    EXPECT_EQ(entry.modeX, 2u);
    // Two numbers in one key are a fraction: "1 4" is 1/4, so the top is 0.25, and the height "1
    // 2" adds 0.5 for a bottom of 0.75.
    EXPECT_FLOAT_EQ(entry.rect.y, 0.25f);
    EXPECT_FLOAT_EQ(entry.rect.w, 0.75f);
    EXPECT_FLOAT_EQ(entry.rect.x, 0.0f) << "an omitted left edge starts at 0";
    EXPECT_TRUE(entry.useSpeedTrack && entry.loopSpeedTrack);
    ASSERT_EQ(entry.speedTrack.keys.size(), 2u);
    EXPECT_FLOAT_EQ(entry.speedTrack.keys[0].value, 12.0f) << "no VALUE: 12 frames per second";
    // The first key has no DELTA_TIME and adds no time, so the 2 seconds of the second key are the
    // whole duration.
    EXPECT_FLOAT_EQ(entry.speedTrack.totalDuration, 2.0f);
    EXPECT_FALSE(e->animations[1]->useSpeedTrack) << "USE replaces the default true";
    StoryPartPart* f = part->findPartPart(L"F");
    EXPECT_FLOAT_EQ(f->textRect.x, 0.25f);
    EXPECT_FLOAT_EQ(f->textRect.z, 0.75f);
    // F gives neither T nor B nor H, so its bottom edge is 0 and not some default height: one
    // TEXT_RECT child sets the four edges together.
    EXPECT_FLOAT_EQ(f->textRect.w, 0.0f) << "the whole text rectangle is replaced";
}

// [SECTION] Parts, switches and parameters

TEST_F(StoryDataTest, PartKeysSwitchesAndStartEndParameters)
{
    // One part carries nearly every kind of key, so that a key read into the wrong field shows up.
    // Nothing is played here; the values are those found straight after loading.
    StoryPart* part = load(
        L"<STORY><STORY_PART NAME=\"INTRO\" UNLOCK_POST=\"A\" UNLOCK_TMP=\"1\" SPEEDMULT=\"2\" SKIP_PART=\"X\">"
        L"<SWITCH/><SWITCH SWITCH_AT=\"1\" TIMER=\"2.5\" PLAY_SOUND=\"GONG\">"
        L"<SWITCH_PARM PART_PART_NAME=\"X\" USE_DRAW_RECT=\"1\" USE_COLOR=\"-1\" VISIBLE=\"0\" SPEED=\"0.5\" "
        L"UEBERSCHWING_PERC=\"20\" UEBERSCHWING_TIME=\"0.4\" START_EMITTER=\"1\" STOP_MUSIK=\"1\"/></SWITCH>"
        L"<PART_PART NAME=\"X\"/>"
        L"<NEEDED_UNLOCKS> \"|KEY|\" </NEEDED_UNLOCKS><UNLOCK_POST> \"|B|\" \"|C|\" </UNLOCK_POST>"
        L"<UNLOCK_TMP_PRE> \"|T|\" </UNLOCK_TMP_PRE>"
        L"<START_END_PARAM ON_START_MENU=\"STORYMENU\" START_LEVEL=\"1\" CHAPTER=\"2\" LEVEL=\"3\" "
        L"BUILD_GEBAEUDE=\"1\"><GEBAEUDE> \"|TOWER|\" </GEBAEUDE>"
        L"<ACHIVEMENT ACHIVEMENT=\"STORY_SEEN\" INC_ACHIVEMENT=\"1.5\"/><ACHIVEMENT ACHIVEMENT=\"HALF\"/>"
        L"<BLEND_GUI GUI_NAME=\"W\" GOAL=\"AN\"/></START_END_PARAM></STORY_PART></STORY>");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getName(), L"INTRO");
    // UNLOCK_POST occurs both as an attribute and as a child, and the two add up instead of one
    // replacing the other.
    EXPECT_EQ(part->postUnlocks, (std::vector<std::wstring>{L"A", L"B", L"C"})) << "the attribute, then the child";
    EXPECT_EQ(part->neededUnlocks, std::vector<std::wstring>{L"KEY"});
    EXPECT_EQ(part->tmpPreUnlocks, std::vector<std::wstring>{L"T"});
    EXPECT_TRUE(part->temporary);
    EXPECT_FLOAT_EQ(part->speedMult, 2.0f);
    EXPECT_EQ(part->skipPart, L"X");
    // Loading does not start a part: -1 means that no switch is active yet, and starting it moves
    // this to 0.
    EXPECT_EQ(part->currentSwitch, -1);

    ASSERT_EQ(part->switches.size(), 2u);
    EXPECT_EQ(part->switches[0].triggers, StorySwitch::ON_CLICK) << "a switch without keys waits for a click";
    // A missing TIMER reads as 1 second, unlike an unreadable one, which reads as 0.
    EXPECT_FLOAT_EQ(part->switches[0].timer, 1.0f);
    const StorySwitch& timed = part->switches[1];
    EXPECT_EQ(timed.triggers, StorySwitch::AFTER_TIMER);
    EXPECT_FLOAT_EQ(timed.timer, 2.5f);
    EXPECT_EQ(timed.sound, L"GONG");
    ASSERT_EQ(timed.params.size(), 1u);
    const StorySwitchParam& param = timed.params[0];
    // USE_DRAW_RECT is an index into the element's POSITION tracks, counted from 0, so 1 means the
    // second track.
    EXPECT_EQ(param.positionTrack, 1);
    EXPECT_EQ(param.colourTrack, -1) << "-1 is no index";
    // The texture rectangle's key is absent here, and the result is the same -1 that USE_COLOR
    // spells out: leave that channel alone.
    EXPECT_EQ(param.texRect, -1);
    EXPECT_FALSE(param.visible);
    EXPECT_FLOAT_EQ(param.overshootPercent, 20.0f);
    EXPECT_TRUE(param.startEmitter && param.stopMusic && !param.startMusic);

    const StoryStartEndParam& params = part->startEndParam;
    EXPECT_EQ(params.startMenu, L"STORYMENU");
    EXPECT_TRUE(params.startLevel);
    EXPECT_EQ(params.chapter, 2u);
    EXPECT_EQ(params.level, 3u);
    EXPECT_EQ(params.buildings, std::vector<std::wstring>{L"TOWER"});
    ASSERT_EQ(params.achivements.size(), 1u) << "an ACHIVEMENT without INC_ACHIVEMENT adds nothing";
    EXPECT_EQ(params.achivements[0].name, L"STORY_SEEN");
    EXPECT_FLOAT_EQ(params.achivements[0].increment, 1.5f);
    ASSERT_EQ(params.windowBlends.size(), 1u);
    // The BLEND_GUI element names just a window and a goal, so the speed is left at its default of
    // -1.
    EXPECT_FLOAT_EQ(params.windowBlends[0].speed, -1.0f);
}

// [SECTION] RELATIV_TO

TEST_F(StoryDataTest, RelativeElementsNestAndAChainThatCirclesStops)
{
    // The capture has to exist before the load, because the messages checked at the end are logged
    // while the file is read.
    LogCapture log;
    StoryPart* part = load(L"<STORY>\n<STORY_PART><SWITCH/>\n"
                           L"<PART_PART NAME=\"OUTER\"><POSITION L=\"0.5\" T=\"0.5\" R=\"1\" B=\"1\"/></PART_PART>\n"
                           L"<PART_PART NAME=\"INNER\" RELATIV_TO=\"OUTER\"><POSITION L=\"0.5\" T=\"0\" R=\"1\" B=\"0.5\"/></PART_PART>\n"
                           L"<PART_PART NAME=\"SELF\" RELATIV_TO=\"SELF\"><POSITION R=\"0.5\" B=\"0.5\"/></PART_PART>\n"
                           L"<PART_PART NAME=\"A\" RELATIV_TO=\"B\"><POSITION R=\"0.5\" B=\"0.5\"/></PART_PART>\n"
                           L"<PART_PART NAME=\"B\" RELATIV_TO=\"A\"><POSITION R=\"0.5\" B=\"0.5\"/></PART_PART>\n"
                           L"<PART_PART NAME=\"LOST\" RELATIV_TO=\"NOBODY\"/>\n</STORY_PART></STORY>",
                           L"data\\Story\\broken.str");
    ASSERT_NE(part, nullptr);
    const Lanthorn::RectF window(100.0f, 100.0f, 500.0f, 300.0f);
    EXPECT_EQ(part->findPartPart(L"INNER")->relativeTo, part->findPartPart(L"OUTER"));
    // The window is 400 by 200 at 100, 100. OUTER takes its lower right quarter, 300 to 500 by 200
    // to 300. INNER is half of that each way: left 300 + 0.5 * 200 = 400 and bottom 200 + 0.5 *
    // 100 = 250.
    const Lanthorn::RectF inner = part->findPartPart(L"INNER")->getAbsoluteRect(window);
    EXPECT_FLOAT_EQ(inner.left, 400.0f);
    EXPECT_FLOAT_EQ(inner.top, 200.0f);
    EXPECT_FLOAT_EQ(inner.right, 500.0f);
    EXPECT_FLOAT_EQ(inner.bottom, 250.0f);

    const Lanthorn::RectF self = part->findPartPart(L"SELF")->getAbsoluteRect(window);
    EXPECT_FLOAT_EQ(self.right, 300.0f) << "an element relative to itself is placed in the window";
    // B alone spans 100 to 300 in the window, and half of its 200 is 100, so A ends at 200.
    // Without the stop at the second visit to A this lookup would never end.
    const Lanthorn::RectF a = part->findPartPart(L"A")->getAbsoluteRect(window);
    EXPECT_FLOAT_EQ(a.right, 200.0f) << "A in B in the window: B's reference back to A is ignored";
    EXPECT_EQ(part->findPartPart(L"LOST")->relativeTo, nullptr);
    // The line reported is that of the STORY_PART, not that of the element, so the element's name
    // in the message is what leads to the faulty entry.
    EXPECT_NE(log.text.find("data\\Story\\broken.str:2: STORY_PART: element \"SELF\": its RELATIV_TO chain comes back"),
              std::string::npos)
        << log.text;
    EXPECT_NE(log.text.find("RELATIV_TO names no element \"NOBODY\""), std::string::npos) << log.text;
}

// [SECTION] Broken files

TEST_F(StoryDataTest, ABrokenFileLoadsWhatItCanAndNamesFileAndLine)
{
    // Nearly every line of this text holds a mistake, and each must be reported without stopping
    // the load. The line breaks fix the numbers expected below, so adding a line to the text
    // shifts every number after it.
    LogCapture log;
    StoryPart* part = load(L"<STORY>\n<ANIMATIONEN_FILE/>\n<ANIMATIONEN_FILE FILE=\"data\\Story\\none.ani\"/>\n"
                           L"<STORY_PART NAME=\"P\" SPEEDMULT=\"fast\" SKIP_PART=\"GONE\">\n"
                           L"<SWITCH TIMER=\"1e999\"><SWITCH_PARM PART_PART_NAME=\"NOBODY\" VISIBLE=\"yes\"/></SWITCH>\n"
                           L"<PART_PART NAME=\"E\" VORLAGE=\"MISSING\" ANIMATION=\"MISSING\"/>\n"
                           L"<START_END_PARAM><ACHIVEMENT INC_ACHIVEMENT=\"1\"/></START_END_PARAM>\n"
                           L"</STORY_PART>\n<STORY_PART NAME=\"EMPTY\"/>\n</STORY>",
                           L"data\\Story\\broken.str");
    ASSERT_NE(part, nullptr);
    // The second part has no SWITCH; it is reported but still kept in the list.
    EXPECT_EQ(manager()->getParts().size(), 2u) << "both parts are kept";
    EXPECT_FLOAT_EQ(part->speedMult, 0.0f);
    // The value is too large for a float and is treated like text that is no number: it is logged
    // and read as 0.
    EXPECT_FLOAT_EQ(part->switches[0].timer, 0.0f) << "a number no float holds reads as 0";
    const char* expected[] = {
        "broken.str:2: ANIMATIONEN_FILE: an ANIMATIONEN_FILE without FILE",
        "broken.str:3: ANIMATIONEN_FILE: the animation file \"data\\Story\\none.ani\" could not be read",
        "broken.str:4: STORY_PART: SPEEDMULT: \"fast\" is not a usable number",
        "broken.str:5: SWITCH: TIMER: \"1e999\"",
        "broken.str:5: SWITCH_PARM: VISIBLE=\"yes\" is not 1 or 0",
        "broken.str:6: PART_PART: VORLAGE names no template \"MISSING\"",
        "broken.str:6: PART_PART: no animation \"MISSING\" is loaded",
        "broken.str:7: ACHIVEMENT: an ACHIVEMENT needs both",
        "broken.str:4: STORY_PART: a SWITCH_PARM names no element \"NOBODY\"",
        "broken.str:4: STORY_PART: SKIP_PART names no element \"GONE\"",
        "broken.str:9: STORY_PART: the part has no SWITCH",
    };
    for (const char* line : expected)
        EXPECT_NE(log.text.find(line), std::string::npos) << line << "\n" << log.text;
}
