// Reading the particle files: VORLAGE chains forward and back, range pairs, boxes, colours,
// curves, counts that mean "unlimited", spawn items with their paths, two files feeding one
// set of templates, and broken values logged with the file and line while the rest loads.

#include "game/particles/PartikelManager.h"

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Solitaire;

namespace {

// The tests share the one manager that getInstance() returns. It is emptied before and after a
// test, because a template left over from another test would be found first under the same name.
class PartikelFileTest : public ::testing::Test {
protected:
    PartikelManager* manager = PartikelManager::getInstance();

    void SetUp() override { manager->reset(); }
    void TearDown() override { manager->reset(); }

    // Loads a particle file's text under the file name.
    void load(const std::wstring& text, const std::wstring& file = L"data\\Partikel.par")
    {
        // ASSERT_TRUE leaves only this helper, not the calling test. A fixture text that does not
        // parse is therefore reported here first, and the failed template lookups in the test
        // follow from it.
        Lanthorn::XMLNode root;
        ASSERT_TRUE(Lanthorn::readXML(root, text, 1)) << "fixture text does not parse";
        manager->load(root, file);
    }
    const SolPartikel& partikel(const std::wstring& name)
    {
        // A fatal assertion cannot be used in a function that returns a value, so a missing
        // template is reported and a default one is returned. The caller's remaining checks can
        // then run without a null pointer. A found template stays in the manager, so the reference
        // must not be used after a reset.
        const SolPartikel* found = manager->findPartikelTemplate(name);
        EXPECT_NE(found, nullptr) << Lanthorn::toUtf8(name);
        static const SolPartikel none;
        return found ? *found : none;
    }
    const SolPartikelEmitter& emitter(const std::wstring& name)
    {
        // Works as partikel() does, but searches the emitter templates. The stand-by object is
        // static because the returned reference has to outlive this call.
        const SolPartikelEmitter* found = manager->findEmitterTemplate(name);
        EXPECT_NE(found, nullptr) << Lanthorn::toUtf8(name);
        static const SolPartikelEmitter none;
        return found ? *found : none;
    }
};

// Keeps the order of the spawn items, so a comparison with an expected list checks both which
// items are there and in what sequence they were added.
std::vector<std::wstring> itemNames(const SolPartikelEmitter& emitter)
{
    std::vector<std::wstring> names;
    for (const PartikelSpawnItem& item : emitter.getSpawnItems())
        names.push_back(item.templateName);
    return names;
}

// [SECTION] VORLAGE chains

TEST_F(PartikelFileTest, VorlageCopiesAnEarlierTemplateAndNeverALaterOne)
{
    // Has to exist before the load, because the messages are written while the file is being read.
    LogCapture log;
    load(L"<PARTIKEL>\n"
         L"<PARTIKEL_VORLAGE NAME=\"A\" LIFETIME=\"2 4\" SPEED=\"7\" IGNORE_CAMERA=\"1\" ANIMATION=\"X\" SOUND=\"S\"/>\n"
         L"<PARTIKEL_VORLAGE NAME=\"B\" VORLAGE=\"A\" SPEED=\"9\" ANIMATION=\"Y\"/>\n"
         L"<PARTIKEL_VORLAGE NAME=\"C\" VORLAGE=\"D\" SPEED=\"3\"/>\n"
         L"<PARTIKEL_VORLAGE NAME=\"D\" LIFETIME=\"5\"/>\n"
         L"<EMITTER_VORLAGE NAME=\"E1\" PPS=\"20\"><PARTIKEL> \"|A|\" </PARTIKEL></EMITTER_VORLAGE>\n"
         L"<EMITTER_VORLAGE NAME=\"E2\" VORLAGE=\"E1\" MAXPARTIKEL=\"5\"><PARTIKEL> \"|B|\" </PARTIKEL>"
         L"<VORLAGE NAME=\"E1\" MAX_ANZ=\"2\"/></EMITTER_VORLAGE>\n"
         L"<EMITTER_VORLAGE NAME=\"E3\" VORLAGE=\"A\"/>\n"
         L"</PARTIKEL>");
    const SolPartikel& b = partikel(L"B");
    EXPECT_EQ(b.getName(), L"B") << "the name is not copied";
    EXPECT_FLOAT_EQ(b.getLifetimeRange().first, 2.0f);
    EXPECT_FLOAT_EQ(b.getLifetimeRange().second, 4.0f);
    EXPECT_FLOAT_EQ(b.getSpeedRange().first, 9.0f) << "its own keys override";
    // B has no IGNORE_CAMERA of its own, so layer 1 can only have come from A. The sound "S"
    // arrives the same way.
    EXPECT_EQ(b.getLayer(), 1);
    EXPECT_EQ(b.getSound(), L"S");
    EXPECT_EQ(b.getAnimationNames(), (std::vector<std::wstring>{L"X", L"Y"})) << "ANIMATION appends";

    const SolPartikel& c = partikel(L"C");
    EXPECT_FLOAT_EQ(c.getLifetimeRange().first, 0.0f) << "D comes later: nothing copied";
    EXPECT_FLOAT_EQ(c.getSpeedRange().first, 3.0f);
    // The message must carry the file name handed to load() and the line of the template that asks
    // for D, not the line where D is defined.
    EXPECT_NE(log.text.find("data\\Partikel.par:4: PARTIKEL_VORLAGE: VORLAGE \"D\""), std::string::npos) << log.text;

    // An emitter's VORLAGE copies the earlier emitter with its spawn items, which its own
    // PARTIKEL values and VORLAGE children extend; its settings stay the copied ones.
    const SolPartikelEmitter& e2 = emitter(L"E2");
    // The order shows the steps: the copied item A comes first, then B from E2's own PARTIKEL
    // value, then the VORLAGE child E1.
    EXPECT_EQ(itemNames(e2), (std::vector<std::wstring>{L"A", L"B", L"E1"}));
    // The rate of 20 is copied from E1, while the limit of 5 is E2's own MAXPARTIKEL.
    EXPECT_FLOAT_EQ(e2.getRateRange().first, 20.0f);
    EXPECT_EQ(e2.getLimitRange()[0], 5u);
    // Index 2 is the VORLAGE child. Its MAX_ANZ limits this one item and is separate from the
    // emitter's limit of 5.
    EXPECT_EQ(e2.getSpawnItems()[2].maximum, 2u);
    // Checked after E2 has added to its copy: if the two emitters shared one list, B and E1 would
    // turn up here as well.
    EXPECT_EQ(itemNames(emitter(L"E1")), (std::vector<std::wstring>{L"A"})) << "the source keeps its own items";
    // Its VORLAGE may name a particle template instead, whose particle settings it takes.
    EXPECT_FLOAT_EQ(emitter(L"E3").getLifetimeRange().second, 4.0f);
    // The first and the last match are at the same place when the text occurs once or not at all.
    // A second message of this kind, for E3 naming A, would make the two positions differ.
    EXPECT_EQ(log.text.find("names no"), log.text.rfind("names no")) << "naming a particle template is no mistake";
}

TEST_F(PartikelFileTest, TheFirstFileHidesTheSameNameInTheSecond)
{
    // The order of the two loads decides the outcome: the level's file goes first, so its TIPP is
    // the one that lookups find.
    load(L"<P><EMITTER_VORLAGE NAME=\"TIPP\" PPS=\"5\"/></P>", L"data\\Level\\Partikel.par");
    load(L"<P><EMITTER_VORLAGE NAME=\"TIPP\" PPS=\"50\"/><EMITTER_VORLAGE NAME=\"GOD\" VORLAGE=\"TIPP\"/></P>");
    EXPECT_FLOAT_EQ(emitter(L"TIPP").getRateRange().first, 5.0f);
    // GOD stands right behind the second TIPP with its PPS of 50, yet gets 5. The nearest
    // definition in the same file has no priority over the earlier file.
    EXPECT_FLOAT_EQ(emitter(L"GOD").getRateRange().first, 5.0f) << "a VORLAGE finds the first definition too";
    // TIPP twice and GOD once make 3. The second TIPP is hidden by the order of the search, not
    // thrown away on loading.
    EXPECT_EQ(manager->getEmitterTemplates().size(), 3u) << "both definitions are kept";
}

// [SECTION] Value forms

TEST_F(PartikelFileTest, RangePairsAndBoxesFillTheSlotsTheirNumbersGive)
{
    // ONE gives fewer numbers than there are slots and TWO gives more, so the pair shows both how
    // missing numbers are filled in and how extra ones are used.
    load(L"<P><PARTIKEL_VORLAGE NAME=\"ONE\" LIFETIME=\"3\" POSITION=\"10 20\" SIZE=\"8\" ROTATION_CENTER=\"0\"/>"
         L"<PARTIKEL_VORLAGE NAME=\"TWO\" LIFETIME=\"2 4\" POSITION=\"0 0 100 50\" SIZE=\"8 4 16 8 0\" "
         L"GRAVITATION=\"1 2 3\" DIRECTION=\"-45 45\"/></P>");
    const SolPartikel& one = partikel(L"ONE");
    EXPECT_FLOAT_EQ(one.getLifetimeRange().first, 3.0f);
    EXPECT_FLOAT_EQ(one.getLifetimeRange().second, 3.0f) << "one number sets both";
    EXPECT_EQ(one.getPositionRange().first, D3DXVECTOR2(10, 20));
    EXPECT_EQ(one.getPositionRange().second, D3DXVECTOR2(10, 20)) << "two numbers: a fixed point";
    EXPECT_EQ(one.getSizeRange().first, D3DXVECTOR2(8, 0)) << "one number: x only";
    // The single 0 sets x at both ends of the range. Unlike LIFETIME, where one number fills both
    // slots, a single number for a point leaves y alone, here at 0.5.
    EXPECT_EQ(one.getRotationCentreRange().second, D3DXVECTOR2(0, 0.5f)) << "y keeps its default";
    EXPECT_TRUE(one.isSizeProportional());

    const SolPartikel& two = partikel(L"TWO");
    EXPECT_FLOAT_EQ(two.getLifetimeRange().second, 4.0f);
    EXPECT_EQ(two.getPositionRange().first, D3DXVECTOR2(0, 0));
    EXPECT_EQ(two.getPositionRange().second, D3DXVECTOR2(100, 50)) << "four numbers: a box";
    EXPECT_EQ(two.getSizeRange().second, D3DXVECTOR2(16, 8));
    EXPECT_FALSE(two.isSizeProportional()) << "the fifth number of SIZE";
    EXPECT_EQ(two.getGravityRange().first, D3DXVECTOR2(1, 2));
    // With "1 2 3" the first two numbers set both corners to (1, 2). The third then replaces only
    // the x of the second corner, so its y is still 2.
    EXPECT_EQ(two.getGravityRange().second, D3DXVECTOR2(3, 2));

    // Drawn values cover their ranges.
    for (int i = 0; i < 50; ++i) {
        // The template only holds the ranges; start() draws the actual values in the clone. Fifty
        // fresh clones give a value outside its range many chances to show.
        SolPartikel* live = two.clone();
        live->start(D3DXVECTOR2(1000, 1000));
        EXPECT_GE(live->getLifetime(), 2.0f);
        EXPECT_LE(live->getLifetime(), 4.0f);
        EXPECT_GE(live->getStartOffset().x, 0.0f);
        EXPECT_LE(live->getStartOffset().x, 100.0f);
        EXPECT_LE(live->getStartOffset().y, 50.0f);
        // Compared without a tolerance: the position has to be exactly the drawn offset added to
        // the spawn point.
        EXPECT_EQ(live->getPosition(), live->getStartOffset() + D3DXVECTOR2(1000, 1000));
        // The clone is never handed to the manager, so the test has to give up its reference
        // itself.
        live->release();
    }
}

TEST_F(PartikelFileTest, ColoursAreArgbWordsDrawnPerChannelOrOnTheirLine)
{
    // The third value of COLOR, 0, turns drawing per channel off. GREEN has no 0x in front of its
    // colour, so both ways of writing a colour are read.
    load(L"<P><PARTIKEL_VORLAGE NAME=\"LINE\" COLOR=\"0xFFFF0000 0xFF0000FF 0\"/>"
         L"<PARTIKEL_VORLAGE NAME=\"GREEN\" COLOR=\"8000FF00\"/></P>");
    const SolPartikel& line = partikel(L"LINE");
    EXPECT_FLOAT_EQ(line.getColourFirst().r, 1.0f);
    EXPECT_FLOAT_EQ(line.getColourSecond().b, 1.0f);
    EXPECT_FALSE(line.isColourPerChannel());
    // A point at t on the line from red to blue has r = 1 - t and b = t, which add up to 1.
    // Channels drawn separately could give, say, r = 0.9 and b = 0.8, so repeated draws would
    // break the sum.
    for (int i = 0; i < 20; ++i) {
        SolPartikel* live = line.clone();
        live->start(D3DXVECTOR2(0, 0));
        EXPECT_NEAR(live->getColour().r + live->getColour().b, 1.0f, 1e-5f) << "one point on the line";
        EXPECT_FLOAT_EQ(live->getColour().g, 0.0f);
        live->release();
    }
    const SolPartikel& green = partikel(L"GREEN");
    EXPECT_TRUE(green.isColourPerChannel()) << "the default";
    // The alpha byte 0x80 is 128, so the channel is 128 / 255, about 0.502. Reading it from the
    // second colour also shows that a single colour fills both ends.
    EXPECT_NEAR(green.getColourSecond().a, 128.0f / 255.0f, 1e-6f) << "one colour sets both";
    EXPECT_FLOAT_EQ(green.getColourSecond().g, 1.0f);
}

TEST_F(PartikelFileTest, CurvesReplaceTheirKeys)
{
    load(L"<P><PARTIKEL_VORLAGE NAME=\"C\">"
         L"<COLOR_AT_LIFE><VALUE_DELTATIME VALUE=\"0xFF102030\"/><VALUE_DELTATIME DELTA_TIME=\"0.25\"/>"
         L"<VALUE_DELTATIME VALUE=\"0\" DELTA_TIME=\"0.75\"/></COLOR_AT_LIFE>"
         L"<SCALE_AT_LIFE><VALUE_DELTATIME VALUE=\"2\"/></SCALE_AT_LIFE></PARTIKEL_VORLAGE>"
         L"<PARTIKEL_VORLAGE NAME=\"PLAIN\"/></P>");
    // The curve is bound by reference. That holds beyond this statement because partikel() returns
    // the manager's template and not a temporary object.
    const auto& colour = partikel(L"C").getColourAtLife();
    // Fatal, because the lines below index the keys directly.
    ASSERT_EQ(colour.keys.size(), 3u);
    // The red byte of 0xFF102030 is 0x10, which is 16.
    EXPECT_NEAR(colour.keys[0].value.r, 16.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(colour.keys[1].value.a, 1.0f) << "a key without VALUE is opaque white";
    // The file gives the time on the later key, but it is stored as the duration of the key
    // before. The 0.25 of the second key lands in keys[0] and the 0.75 of the third in keys[1],
    // together 1.
    EXPECT_FLOAT_EQ(colour.keys[0].duration, 0.25f) << "DELTA_TIME is the way from the key before";
    EXPECT_FLOAT_EQ(colour.keys[1].duration, 0.75f);
    EXPECT_FLOAT_EQ(colour.totalDuration, 1.0f);
    const auto& scale = partikel(L"C").getScaleAtLife();
    ASSERT_EQ(scale.keys.size(), 1u);
    EXPECT_EQ(scale.keys[0].value, D3DXVECTOR2(2, 2)) << "one number sets x and y";
    EXPECT_EQ(partikel(L"PLAIN").getScaleAtLife().keys.size(), 2u) << "two keys of (1, 1) by default";
}

// [SECTION] Emitters and spawn items

TEST_F(PartikelFileTest, CountsMeanUnlimitedWithoutPassingThroughAFloat)
{
    // One text is used for both MAX_ANZ and MAXPARTIKEL, so the two attributes are held to the
    // same reading of a count.
    struct Case {
        const wchar_t* text;
        unsigned expected;
        const char* why;
    };
    const Case cases[] = {
        {L"8", 8u, "a plain count"},
        {L"8.9", 8u, "truncated toward zero"},
        {L"-1", PARTIKEL_UNLIMITED, "-1 is unlimited"},
        {L"4294967295", PARTIKEL_UNLIMITED, "all bits set stays unlimited (a float would make it 2^32, then 0)"},
        {L"1e30", PARTIKEL_UNLIMITED, "beyond 32 bits is unlimited"},
        {L"0", 0u, "0 never spawns"},
    };
    for (const Case& c : cases) {
        // Without this reset the first E, loaded with "8", would hide the later ones, since a
        // lookup finds the first definition of a name.
        manager->reset();
        // F is not defined as a template anywhere in this text. The item is still kept with its
        // count, so reading an item does not depend on its template being there.
        load(std::wstring(L"<P><EMITTER_VORLAGE NAME=\"E\" MAXPARTIKEL=\"") + c.text + L"\"><VORLAGE NAME=\"F\" MAX_ANZ=\"" +
             c.text + L"\"/></EMITTER_VORLAGE></P>");
        // at() throws on an empty item list, where plain indexing would read past its end.
        EXPECT_EQ(emitter(L"E").getSpawnItems().at(0).maximum, c.expected) << "MAX_ANZ: " << c.why;
        EXPECT_EQ(emitter(L"E").getLimitRange()[0], c.expected) << "MAXPARTIKEL: " << c.why;
    }
    // The limit is drawn at start: an unlimited range stays unlimited, a range gives a count in it.
    manager->reset();
    load(L"<P><EMITTER_VORLAGE NAME=\"U\" MAXPARTIKEL=\"-1\"/><EMITTER_VORLAGE NAME=\"R\" MAXPARTIKEL=\"2 4\"/></P>");
    // The limit of R is drawn afresh for a new effect, so a single spawn would prove little. The
    // effects are not released here: the manager holds them until the reset in TearDown.
    for (int i = 0; i < 20; ++i) {
        SolPartikelEmitter* u = manager->spawnAt(L"U", D3DXVECTOR2(0, 0));
        SolPartikelEmitter* r = manager->spawnAt(L"R", D3DXVECTOR2(0, 0));
        // Fatal, because both pointers are used right after it.
        ASSERT_TRUE(u && r);
        EXPECT_EQ(u->getLimit(), PARTIKEL_UNLIMITED);
        EXPECT_GE(r->getLimit(), 2u);
        EXPECT_LE(r->getLimit(), 4u);
    }
}

TEST_F(PartikelFileTest, SpawnItemsReadTheirWindowWeightAndPath)
{
    // The two names in the PARTIKEL value become items 0 and 1, and the two VORLAGE children
    // become items 2 and 3.
    load(L"<P><EMITTER_VORLAGE NAME=\"E\"><PARTIKEL> \"|A|\" \"|B|\" </PARTIKEL>"
         L"<VORLAGE NAME=\"C\" START=\"0.25\" ENDE=\"0.5\" SOUND=\"PLING\" CIRCLE=\"1\" REMOVE_OTHERS=\"1\" PROP=\"3\">"
         L"<SPLINE START=\"5 7\" END=\"1 2 3 4\" AMP=\"0.5\" FREQ=\"3\" MODE=\"2\"/></VORLAGE>"
         L"<VORLAGE NAME=\"D\"><SPLINE FREQ=\"100000\"/></VORLAGE></EMITTER_VORLAGE></P>");
    const std::vector<PartikelSpawnItem>& items = emitter(L"E").getSpawnItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].templateName, L"A");
    // An item named only in a PARTIKEL value has no attributes of its own, so it shows the
    // defaults: no path and no limit on its count.
    EXPECT_FALSE(items[0].hasPath);
    EXPECT_EQ(items[0].maximum, PARTIKEL_UNLIMITED);
    const PartikelSpawnItem& c = items[2];
    EXPECT_FLOAT_EQ(c.windowStart, 0.25f);
    EXPECT_FLOAT_EQ(c.windowEnd, 0.5f);
    EXPECT_EQ(c.sound, L"PLING");
    EXPECT_TRUE(c.circle);
    EXPECT_TRUE(c.removeOthers);
    EXPECT_FLOAT_EQ(c.weight, 3.0f);
    // The SPLINE child is what gives an item its path. The numbers below are worth checking only
    // if it was recognised.
    ASSERT_TRUE(c.hasPath);
    // For "5 7" the 5 first fills the four slots, then the 7 overwrites slots 1 to 3, which leaves
    // 5, 7, 7, 7. END has four numbers, so there each slot ends up with its own.
    const float start[4] = {5, 7, 7, 7};
    const float end[4] = {1, 2, 3, 4};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(c.pathStart[k], start[k]) << "the k-th number fills slot k and every later one";
        EXPECT_FLOAT_EQ(c.pathEnd[k], end[k]);
    }
    EXPECT_FLOAT_EQ(c.amplitude, 0.5f);
    EXPECT_EQ(c.halfWaves, 3u);
    EXPECT_EQ(c.pathMode, 2u);
    // FREQ asks for 100000 half waves. The test fixes only the upper bound, not the exact number
    // that is used instead.
    EXPECT_LE(items[3].halfWaves, 16u) << "a wild number of half waves is bounded";
}

// [SECTION] Broken files

TEST_F(PartikelFileTest, BrokenValuesAreLoggedWithFileAndLineAndTheRestLoads)
{
    // Created ahead of the load again, so that the messages from reading are in its text.
    LogCapture log;
    load(L"<PARTIKEL>\n"
         L"<ANIMATIONEN/>\n"
         L"<PARTIKEL_VORLAGE NAME=\"P\" LIFETIME=\"x 2\" SPEED=\"5\" COLOR=\"red\"/>\n"
         L"<EMITTER_VORLAGE NAME=\"E\" PPS=\"nan\" MAXPARTIKEL=\"7\">\n"
         L"<VORLAGE NAME=\"P\" MAX_ANZ=\"viele\"/>\n"
         L"</EMITTER_VORLAGE>\n"
         L"</PARTIKEL>",
         L"data\\Level\\Partikel.par");
    const SolPartikel& p = partikel(L"P");
    EXPECT_FLOAT_EQ(p.getLifetimeRange().first, 0.0f) << "the bad word keeps its slot";
    // The 2 goes into the second slot because it is the second word. Skipping "x" without counting
    // it would have made 2 the first number and filled both slots with it.
    EXPECT_FLOAT_EQ(p.getLifetimeRange().second, 2.0f) << "the good one is read";
    EXPECT_FLOAT_EQ(p.getSpeedRange().first, 5.0f);
    EXPECT_FLOAT_EQ(p.getColourFirst().r, 1.0f) << "white stays";
    const SolPartikelEmitter& e = emitter(L"E");
    // "nan" is rejected like a word, so the rate stays at its default of 1 while MAXPARTIKEL on
    // the same element is still read.
    EXPECT_FLOAT_EQ(e.getRateRange().first, 1.0f);
    EXPECT_EQ(e.getLimitRange()[0], 7u);
    // An unreadable MAX_ANZ leaves the item without a limit, the same as leaving the attribute
    // out.
    EXPECT_EQ(e.getSpawnItems().at(0).maximum, PARTIKEL_UNLIMITED);
    // The pieces are searched for one by one, so neither the order of the messages nor other text
    // in the log matters. For LIFETIME only the bad word "x" is quoted, not the whole value.
    for (const char* line : {"data\\Level\\Partikel.par:2: ANIMATIONEN: has no FILE",
                             "data\\Level\\Partikel.par:3: PARTIKEL_VORLAGE: LIFETIME: \"x\" is no number",
                             "data\\Level\\Partikel.par:3: PARTIKEL_VORLAGE: COLOR: \"red\" is no ARGB colour",
                             "data\\Level\\Partikel.par:4: EMITTER_VORLAGE: PPS: \"nan\" is no number",
                             "data\\Level\\Partikel.par:5: VORLAGE: MAX_ANZ: \"viele\" is no number"})
        EXPECT_NE(log.text.find(line), std::string::npos) << line << "\n" << log.text;
}

} // namespace
