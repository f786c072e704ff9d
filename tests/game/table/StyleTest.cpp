// Tests of card-table styles and game styles: reading "STYLE" and "GAMESTYLE" elements, the
// blend between minimum and maximum values, malformed values that must leave the defaults,
// and the combo multiplier with its signals.

#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/table/GameStyle.h"
#include "game/table/Style.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace Solitaire;

namespace {

// [SECTION] Helpers

XMLNode parse(const std::wstring& text)
{
    XMLNode root;
    // A fatal assertion cannot stand in a function that returns a value, so a text that fails to
    // parse marks the test as failed and the caller goes on with whatever root holds. The
    // narrowing copy in the message takes one char per wide character, which is enough for the
    // plain ASCII of these texts.
    EXPECT_TRUE(readXML(root, text, 1)) << std::string(text.begin(), text.end());
    return root;
}

// A style built as the style manager builds one: name from the node, defaults, then load.
Style* loadStyle(const std::wstring& text)
{
    XMLNode node = parse(text);
    // The caller owns the returned object and gives it up through release(); the tests do this by
    // putting it into a StylePtr at once.
    auto* style = new Style(node);
    // The name has to be set before load, because the messages about malformed values are expected
    // to name this file.
    style->setSourceFile(L"test.sty");
    // Defaults come before load, since load must leave a value alone when its attribute is missing
    // or refused. In the other order the defaults would overwrite what was read.
    style->setDefaults();
    style->load(node);
    return style;
}

// Streams print six significant digits by default, so 24.0f becomes "24" and tiny rounding
// differences vanish from the comparison. The same holds for colour and both dump functions.
std::string pair(const D3DXVECTOR2& v)
{
    std::ostringstream out;
    out << v.x << ',' << v.y;
    return out.str();
}

std::string colour(const D3DXCOLOR& c)
{
    std::ostringstream out;
    out << c.r << ',' << c.g << ',' << c.b << ',' << c.a;
    return out.str();
}

// Every value of a style on one line each, so two styles compare as text.
std::string dump(const Style& s)
{
    // The current value is printed beside its minimum and maximum, so a comparison also notices a
    // style that holds the right range but was blended at another parameter. The name and the
    // source file are not part of the text.
    std::ostringstream out;
    out << "offset " << pair(s.verschiebung) << ' ' << pair(s.verschiebungMin) << ' ' << pair(s.verschiebungMax) << '\n'
        << "random " << pair(s.randVerschiebung) << ' ' << pair(s.randVerschiebungMin) << ' '
        << pair(s.randVerschiebungMax) << ' ' << s.randRotation << ' ' << s.randRotationMin << ' '
        << s.randRotationMax << '\n'
        << "mark " << s.markFalloff << ' ' << s.markMin << '\n'
        << "tip " << pair(s.tipVerschiebung) << ' ' << pair(s.tipVerschiebungMin) << ' ' << pair(s.tipVerschiebungMax)
        << ' ' << s.tipRotation << ' ' << s.tipRotationMin << ' ' << s.tipRotationMax << ' ' << s.tipDauer << '\n'
        << "speeds " << s.anordnenSpeedAufdecken << ' ' << s.anordnenSpeed << ' ' << s.anordnenSpeedMove << ' '
        << s.anordnenSpeedAuto << ' ' << s.anordnenSpeedUndo << ' ' << s.aufdeckenWaitTimer << ' '
        << s.aufdeckenWaitTimer2 << ' ' << s.anordnenSpeedSpeedMult << ' ' << s.anordnenSpeedMaxLinDist << ' '
        << s.makeInvisibleSpeed << ' ' << s.makeVisibleSpeed << ' ' << s.undoVisibilitySpeed << ' '
        << s.makeAlpha0Speed << ' ' << s.makeAlpha1Speed << ' ' << s.undoAlphaSpeed << ' ' << s.fadeoutRotation
        << ' ' << s.fadeoutScale << ' ' << s.fadeoutSpeed << '\n'
        << "hide " << s.hideExtraCards << '\n';
    // Both shadow states, resting and held, have their own entry in these arrays; abschattung has
    // two entries as well and shares the loop.
    for (int k = 0; k < 2; ++k)
        out << "shadow" << k << ' ' << pair(s.shadowDist[k]) << ' ' << colour(s.shadowColor[k]) << ' '
            << s.shadowBlur[k] << ' ' << s.shadowRings[k] << ' ' << s.shadowSamples[k] << ' '
            << colour(s.abschattung[k]) << '\n';
    for (const SelectMotion& m : s.selectMotions)
        out << "select " << m.offsetX << ',' << m.offsetY << ' ' << m.rotation << ' ' << m.speed << '\n';
    out << "fly " << std::string(s.kartenFlyLose.begin(), s.kartenFlyLose.end()) << ' '
        << std::string(s.kartenFlyWin.begin(), s.kartenFlyWin.end()) << '\n'
        << "flags " << s.useStyleBackground << ' ' << s.useAutoCheckAutoFinish << ' ' << s.param << '\n';
    return out.str();
}

std::string dump(const GameStyle& g)
{
    // Of the start positions only the number is printed, so two styles with equally many but
    // different positions give the same text.
    std::ostringstream out;
    out << g.startScore << ' ' << g.undoPenalty << ' ' << g.wrongDblPenalty << ' ' << g.moveOnZiel << ' '
        << g.moveFromZielPenalty << ' ' << g.win << ' ' << g.mischenPenalty << ' ' << g.tippPenalty << ' '
        << g.autoMultiplier << ' ' << g.multiplierBonus << ' ' << g.minMultipliersForBonus << ' '
        << g.maxMultipliersForBonus << ' ' << g.scoreDownMultiplier << ' ' << g.maxWildcards << ' ' << g.maxJokers
        << ' ' << g.priceWildcard << ' ' << g.priceJoker << " starts " << g.startPositions.size() << '\n';
    for (const std::wstring& sound : g.sounds)
        out << std::string(sound.begin(), sound.end()) << ' ';
    return out.str();
}

// Records the combo signals of a game style as lines of text, in emission order.
class ComboRecorder : public has_slots {
public:
    // The connections keep a pointer to this recorder. In the tests it is declared after the style
    // and is therefore destroyed before it.
    explicit ComboRecorder(GameStyle& style)
    {
        style.multiplierRaised.connect(this, &ComboRecorder::onRaised);
        style.multiplierDropped.connect(this, &ComboRecorder::onDropped);
        style.multiplierChanged.connect(this, &ComboRecorder::onChanged);
        style.comboEnded.connect(this, &ComboRecorder::onEnded);
        style.comboCountChanged.connect(this, &ComboRecorder::onCount);
        style.maxComboRaised.connect(this, &ComboRecorder::onMax);
        style.comboStep.connect(this, &ComboRecorder::onStep);
    }
    // The events since the last call, joined by blanks.
    std::string take()
    {
        // The text is copied before the stream is emptied, so each call returns only what was
        // emitted since the one before. Each event writes a blank after itself, which is why the
        // expected strings end in one.
        std::string result = m_events.str();
        m_events.str("");
        return result;
    }

private:
    void onRaised(float value) { m_events << "raised " << value << ' '; }
    void onDropped(float value) { m_events << "dropped " << value << ' '; }
    // The old value comes first and the new one second, so a first step reads "changed 1>1.1".
    void onChanged(float from, float to) { m_events << "changed " << from << '>' << to << ' '; }
    void onEnded(unsigned count) { m_events << "ended " << count << ' '; }
    void onCount(unsigned count) { m_events << "count " << count << ' '; }
    void onMax(unsigned count) { m_events << "max " << count << ' '; }
    void onStep() { m_events << "step "; }

    std::ostringstream m_events;
};

// Lets a unique_ptr give its object back through release() instead of delete. The parameter is the
// base type NamedObject, to which a Style pointer converts.
struct Releaser {
    void operator()(NamedObject* object) const { object->release(); }
};
using StylePtr = std::unique_ptr<Style, Releaser>;

} // namespace

// [SECTION] Style

TEST(StyleTest, PileOffsetBlendsBetweenMinimumAndMaximum)
{
    // Without a maximum the pile offset is the same at every parameter.
    StylePtr fixed(loadStyle(L"<STYLE NAME=\"A\"><STAPEL VERSCHIEBUNG=\"0 18\"/></STYLE>"));
    // A missing maximum must act as if it equalled the minimum: at 0.5 the height is still 18, not
    // halfway to some default.
    for (float t : {0.0f, 0.5f, 1.0f}) {
        fixed->applyStyleParam(t);
        EXPECT_EQ(pair(fixed->verschiebung), "0,18") << t;
    }
    StylePtr ranged(loadStyle(L"<STYLE NAME=\"B\"><STAPEL VERSCHIEBUNG=\"0 18\" VERSCHIEBUNG_MAX=\"0 30\"/></STYLE>"));
    // Halfway between 18 and 30 is 18 + 0.5 * 12 = 24.
    ranged->applyStyleParam(0.5f);
    EXPECT_EQ(pair(ranged->verschiebung), "0,24");
}

TEST(StyleTest, ApplyStyleParamReachesMaximumAndExtrapolates)
{
    StylePtr style(loadStyle(
        L"<STYLE NAME=\"S\"><STAPEL VERSCHIEBUNG=\"1 2\" VERSCHIEBUNG_MAX=\"3 6\" RAND_VERSCHIEBUNG=\"0\" "
        L"RAND_VERSCHIEBUNG_MAX=\"4 8\" RAND_ROTATION=\"1\" RAND_ROTATION_MAX=\"5\"/>"
        L"<TIP VERSCHIEBUNG=\"2\" VERSCHIEBUNG_MAX=\"4 10\" ROTATION=\"-1\" ROTATION_MAX=\"3\"/></STYLE>"));
    // At 1 each ranged value must land exactly on its maximum, so the results are compared without
    // a tolerance.
    style->applyStyleParam(1.0f);
    EXPECT_EQ(pair(style->verschiebung), "3,6");
    EXPECT_EQ(pair(style->randVerschiebung), "4,8");
    EXPECT_EQ(style->randRotation, 5.0f);
    EXPECT_EQ(pair(style->tipVerschiebung), "4,10");
    EXPECT_EQ(style->tipRotation, 3.0f);
    // Outside 0..1 the values run on past their ends.
    style->applyStyleParam(2.0f);
    // The blend is minimum + t * (maximum - minimum) without clamping: 1 + 2 * 2 = 5 and 2 + 2 * 4
    // = 10. The tip rotation gives -1 + 2 * 4 = 7.
    EXPECT_EQ(pair(style->verschiebung), "5,10");
    EXPECT_EQ(style->tipRotation, 7.0f);
    // Each call starts from the stored ends and not from the last result. After the call with 2
    // this still gives 1 - 2 = -1 and 2 - 4 = -2.
    style->applyStyleParam(-1.0f);
    EXPECT_EQ(pair(style->verschiebung), "-1,-2");
    // Values without a range stay put.
    EXPECT_EQ(style->tipDauer, 1.25f);
}

TEST(StyleTest, ShadowAndShadingLists)
{
    // The lists are shorter than the two shadow states need. A list with one number serves both
    // states, while a second number belongs to the held card.
    StylePtr style(loadStyle(L"<STYLE NAME=\"S\"><KARTEN SHADOW_DIST=\"2 3 6\" SHADOW_COLOR=\"40000000\" "
                             L"SHADOW_BLUR=\"1 4\" SHADOW_RINGS=\"2\" SHADOW_SAMPLES=\"4 12\" "
                             L"ABSCHATTUNG=\"ff102030 80ffffff\"/></STYLE>"));
    EXPECT_EQ(pair(style->shadowDist[SHADOW_RESTING]), "2,3");
    // The distances are read in pairs, so "2 3 6" gives 2,3 to the resting card, and the 6 left
    // over fills both axes of the held one.
    EXPECT_EQ(pair(style->shadowDist[SHADOW_HELD]), "6,6");
    // The one colour given must reach both states. Its hex digits are alpha, red, green, blue:
    // 40000000 is black with alpha 0x40 = 64, and 64 / 255 is 0.25098.
    for (const D3DXCOLOR& c : style->shadowColor) {
        EXPECT_EQ(c.r + c.g + c.b, 0.0f);
        EXPECT_NEAR(c.a, 0.25098f, 1e-5f);
    }
    EXPECT_EQ(style->shadowBlur[SHADOW_RESTING], 1.0f);
    EXPECT_EQ(style->shadowBlur[SHADOW_HELD], 4.0f);
    EXPECT_EQ(style->shadowRings[SHADOW_HELD], 2u);
    EXPECT_EQ(style->shadowSamples[SHADOW_RESTING], 4u);
    EXPECT_EQ(style->shadowSamples[SHADOW_HELD], 12u);
    // Converting back to a DWORD packs the four float channels into eight bits each, so the hex
    // number from the attribute must return unchanged.
    EXPECT_EQ(DWORD(style->abschattung[0]), 0xff102030u);
    EXPECT_EQ(DWORD(style->abschattung[1]), 0x80ffffffu);

    // Two pairs are all that is used; the fifth number is dropped without spoiling the four before
    // it.
    StylePtr four(loadStyle(L"<STYLE NAME=\"F\"><KARTEN SHADOW_DIST=\"1 2 3 4 5\"/></STYLE>"));
    EXPECT_EQ(pair(four->shadowDist[SHADOW_RESTING]), "1,2");
    EXPECT_EQ(pair(four->shadowDist[SHADOW_HELD]), "3,4");
}

TEST(StyleTest, HighlightMotionsOwnParameterAndFlySplines)
{
    StylePtr plain(loadStyle(L"<STYLE NAME=\"P\"><SELECT_ERROR VERSCHIEBUNG=\"4\" ROTATION=\"3\" SPEED=\"9\"/></STYLE>"));
    EXPECT_EQ(plain->param, 0.0f);
    EXPECT_EQ(plain->kartenFlyLose, L"KARTEN_FLY_LOSE");
    EXPECT_EQ(plain->kartenFlyWin, L"KARTEN_FLY_WIN");
    // The lookup can return nullptr and the next lines dereference the result, so a failure has to
    // end the test here. SELECT_ERROR belongs to state bit 1, and its single number 4 fills both
    // offsets.
    ASSERT_NE(plain->getSelectMotion(1), nullptr);
    EXPECT_EQ(plain->getSelectMotion(1)->offsetY, 4.0f);
    EXPECT_EQ(plain->getSelectMotion(1)->speed, 9.0f);
    // Only single state bits of the six motions have a motion.
    for (unsigned state : {0u, 3u, 64u, 128u, 256u})
        EXPECT_EQ(plain->getSelectMotion(state), nullptr) << state;

    // The last highlight element carries the own parameter, applied at the end of load.
    StylePtr own(loadStyle(L"<STYLE NAME=\"O\"><STAPEL VERSCHIEBUNG=\"0\" VERSCHIEBUNG_MAX=\"10\"/>"
                           L"<SELECT_HASGOALMOVE VERSCHIEBUNG=\"1 2\" PARAM=\"0.5\" KARTEN_FLY_LOSE=\"DROP\" "
                           L"KARTEN_FLY_WIN=\"FOUNTAIN\"/></STYLE>"));
    // The test never calls applyStyleParam itself. The 5,5 below comes from load alone: 0 + 0.5 *
    // 10, with the single numbers "0" and "10" each standing for both axes.
    EXPECT_EQ(own->param, 0.5f);
    EXPECT_EQ(pair(own->verschiebung), "5,5");
    EXPECT_EQ(own->kartenFlyLose, L"DROP");
    EXPECT_EQ(own->kartenFlyWin, L"FOUNTAIN");
    // State 32 is the sixth and highest bit that has a motion. That is why 64, 128 and 256 above
    // give nullptr, as does 3, which sets two bits at once.
    EXPECT_EQ(own->getSelectMotion(32)->offsetX, 1.0f);
    EXPECT_EQ(own->getSelectMotion(32)->offsetY, 2.0f);
}

TEST(StyleTest, UndoTurnAndFadeSpeedsAreSeparate)
{
    StylePtr style(loadStyle(L"<STYLE NAME=\"S\"><SPEEDS UNDO_VISIBILITY_SPEED=\"7\" UNDO_ALPHA_SPEED=\"3\" "
                             L"MAKE_ALPHA0_SPEED=\"5\" AUFDECKEN_WAITTIMER=\"0.1\"/></STYLE>"));
    // The values given all differ, so a speed read from a neighbouring key would show up here.
    EXPECT_EQ(style->undoVisibilitySpeed, 7.0f);
    EXPECT_EQ(style->undoAlphaSpeed, 3.0f);
    EXPECT_EQ(style->makeAlpha0Speed, 5.0f);
    // MAKE_ALPHA1_SPEED is not in the text, so this is the default, untouched by the value given
    // for alpha 0.
    EXPECT_EQ(style->makeAlpha1Speed, 1.0f);
    EXPECT_EQ(style->aufdeckenWaitTimer, 0.1f);
}

TEST(StyleTest, SavedPartReadsBack)
{
    StylePtr original(loadStyle(
        L"<STYLE NAME=\"Saved\"><STAPEL VERSCHIEBUNG=\"0.5 18\" VERSCHIEBUNG_MAX=\"1 30\" RAND_VERSCHIEBUNG=\"1 2\" "
        L"RAND_VERSCHIEBUNG_MAX=\"3 4\" RAND_ROTATION=\"2.5\" USE_AUTOCHECKAUTOFINISH=\"1\"/>"
        L"<KARTEN MARK_FALLOFF=\"5\" MARK_MIN=\"0.3\"/>"
        L"<TIP VERSCHIEBUNG=\"1 -6\" VERSCHIEBUNG_MAX=\"2 -9\" ROTATION=\"-2\" ROTATION_MAX=\"4\" TIP_DAUER=\"0.8\"/></STYLE>"));
    XMLNode saved(L"STYLE");
    // save fills the node it is handed, including the name, from which the Style constructor below
    // takes the name of the copy.
    original->save(saved);
    StylePtr copy(new Style(saved));
    // The text dump also covers values that the source text never sets. They agree only because
    // the copy goes through the same defaults as the original.
    copy->setDefaults();
    copy->load(saved);
    // The name is checked on its own because dump leaves it out.
    EXPECT_EQ(copy->getName(), L"Saved");
    EXPECT_EQ(dump(*copy), dump(*original));
}

// Each node is loaded over the defaults; the value is refused and every default stays.
TEST(StyleTest, MalformedValuesKeepTheDefaults)
{
    struct Case {
        const wchar_t* node;
        const char* why;
    };
    // One bad number refuses the whole list: for "1 1e999" and "8 -1" the default must stay
    // although the first number is good. The limit for a number is the float range, about 3.4e38,
    // so 1e39 is refused too.
    const Case cases[] = {
        {L"<STAPEL VERSCHIEBUNG=\"wide\"/>", "a word where a number belongs"},
        {L"<STAPEL VERSCHIEBUNG=\"\"/>", "an empty list"},
        {L"<STAPEL VERSCHIEBUNG=\"nan 1\"/>", "NaN would spread into every card position"},
        {L"<STAPEL VERSCHIEBUNG_MAX=\"1 1e999\"/>", "an overflowing number"},
        {L"<STAPEL RAND_ROTATION=\"inf\"/>", "an infinite angle"},
        {L"<STAPEL HIDE_EXTRA_CARDS=\"true\"/>", "a flag is an integer"},
        {L"<KARTEN MARK_FALLOFF=\"0\"/>", "the mark's fade divides by the falloff"},
        {L"<KARTEN MARK_FALLOFF=\"-3\"/>", "a negative falloff"},
        {L"<KARTEN SHADOW_RINGS=\"4294967295\"/>", "rings times samples shadow copies per card"},
        {L"<KARTEN SHADOW_SAMPLES=\"8 -1\"/>", "a negative count wraps to a huge one"},
        {L"<KARTEN SHADOW_COLOR=\"black\"/>", "a colour that is no hex number"},
        {L"<KARTEN SHADOW_COLOR=\"1ff000000\"/>", "a colour wider than 32 bits"},
        {L"<KARTEN SHADOW_BLUR=\"-2\"/>", "a negative blur"},
        {L"<TIP TIP_DAUER=\"-1\"/>", "a hint that ends before it starts"},
        {L"<SPEEDS ANORDNENSPEED=\"-1\"/>", "a speed that runs backwards"},
        {L"<SPEEDS ANORDNENSPEED_MAX_LIN_DIST=\"0\"/>", "the move distance is a divisor"},
        {L"<SPEEDS FADEOUT_ROTATION=\"1e39\"/>", "a turn beyond the float range"},
        {L"<SPEEDS AUFDECKEN_WAITTIMER=\"-0.5\"/>", "a negative stagger"},
        {L"<SELECT_ACCEPT SPEED=\"fast\"/>", "an unknown word as a speed"},
        {L"<SELECT_HASGOALMOVE PARAM=\"nan\"/>", "a NaN own parameter"},
        {L"<WOBBLE AMOUNT=\"3\"/><STAPEL SPIN=\"1\"/>", "unknown elements and keys are ignored"},
    };
    // The std::wstring is spelled out to choose the constructor that takes a name, as an XMLNode
    // can be built from a wide literal too.
    StylePtr defaults(new Style(std::wstring(L"M")));
    defaults->setDefaults();
    for (const Case& c : cases) {
        // The capture has to exist before the style is loaded, as the messages arise during load.
        // A new one for each case keeps the file name logged by an earlier case from satisfying
        // this one.
        LogCapture log;
        StylePtr style(loadStyle(std::wstring(L"<STYLE NAME=\"M\">") + c.node + L"</STYLE>"));
        EXPECT_EQ(dump(*style), dump(*defaults)) << c.why;
        // The case with unknown elements and keys is left out here: they are only required to
        // change nothing, not to be logged.
        if (std::wstring(c.node).find(L"WOBBLE") == std::wstring::npos) {
            EXPECT_NE(log.text.find("test.sty"), std::string::npos) << c.why << ": the log names the file";
        }
    }
}

// [SECTION] GameStyle

TEST(GameStyleTest, DefaultMultiplierRisesToTwoThenHolds)
{
    GameStyle style(std::wstring(L"DEFAULT"));
    ComboRecorder recorder(style);
    EXPECT_EQ(style.getMultiplier(), 1.0f);
    style.addCombo();
    // This fixes the order of the signals within a step: new longest combo, step, count, and only
    // then the multiplier. The default bonus is 0.1 a step, so the first gives 1 + 1 * 0.1 = 1.1.
    EXPECT_EQ(recorder.take(), "max 1 step count 1 raised 1.1 changed 1>1.1 ");
    for (int i = 2; i <= 10; ++i)
        style.addCombo();
    // Ten steps give 1 + 10 * 0.1 = 2. The bonus 0.1 has no exact float form, hence the comparison
    // with a small tolerance.
    EXPECT_FLOAT_EQ(style.getMultiplier(), 2.0f);
    // Throws away the events of steps 2 to 10, so that the next take shows the eleventh step
    // alone.
    recorder.take();
    // The eleventh step makes a longer combo but no higher multiplier.
    style.addCombo();
    EXPECT_EQ(recorder.take(), "max 11 step count 11 ");
    EXPECT_FLOAT_EQ(style.getMultiplier(), 2.0f);

    style.endCombo();
    // The drop carries the new multiplier, the change carries old and new, and the end carries the
    // length the combo had before the count went back to 0.
    EXPECT_EQ(recorder.take(), "dropped 1 changed 2>1 ended 11 ");
    EXPECT_EQ(style.getComboCount(), 0u);
    // The longest combo outlives endCombo, which resets only the running count.
    EXPECT_EQ(style.getMaxCombo(), 11u);
    // A shorter combo after that is no new longest one.
    style.addCombo();
    EXPECT_EQ(recorder.take(), "step count 1 raised 1.1 changed 1>1.1 ");
}

TEST(GameStyleTest, MinimumStepsBeforeTheBonus)
{
    XMLNode node = parse(L"<GAMESTYLE NAME=\"G\" MIN_MULTIPLIERS_FOR_BONUS=\"3\"/>");
    GameStyle style(node);
    ComboRecorder recorder(style);
    for (int count = 0; count < 3; ++count) {
        EXPECT_EQ(style.getMultiplier(), 1.0f) << count;
        // Stops at two steps, one short of the minimum of three, so the multiplier is seen at
        // counts 0, 1 and 2 and the combo can then end without a bonus.
        if (count < 2)
            style.addCombo();
    }
    // A combo that ends before the bonus ends silently.
    recorder.take();
    style.endCombo();
    // The multiplier never left 1, so nothing dropped, changed or ended for a listener. The count
    // still goes back to 0, and no count signal tells of it.
    EXPECT_EQ(recorder.take(), "");
    EXPECT_EQ(style.getComboCount(), 0u);

    for (int i = 0; i < 3; ++i)
        style.addCombo();
    // Once the minimum is reached, the earlier steps count as well: the third step jumps from 1
    // straight to 1 + 3 * 0.1 = 1.3, not to 1.1.
    EXPECT_FLOAT_EQ(style.getMultiplier(), 1.3f);
}

TEST(GameStyleTest, NoBonusStepsMeansNoMultiplierSignals)
{
    // With a maximum of 0, no step adds a bonus and the multiplier stays at 1 however long the
    // combo grows.
    XMLNode node = parse(L"<GAMESTYLE NAME=\"G\" MAX_MULTIPLIERS_FOR_BONUS=\"0\"/>");
    GameStyle style(node);
    ComboRecorder recorder(style);
    for (int i = 0; i < 20; ++i)
        style.addCombo();
    style.endCombo();
    const std::string events = recorder.take();
    EXPECT_EQ(style.getMultiplier(), 1.0f);
    // Only the events tied to the multiplier are ruled out; the others may still occur during the
    // twenty steps.
    EXPECT_EQ(events.find("raised"), std::string::npos);
    EXPECT_EQ(events.find("changed"), std::string::npos);
    EXPECT_EQ(events.find("ended"), std::string::npos);
}

TEST(GameStyleTest, PenaltiesEndTheComboOnlyWhenTheyShould)
{
    struct Case {
        bool autoMultiplier;
        bool endsCombo;
        bool expectEnded;
    };
    // The combo ends only if the style has the automatic multiplier and the caller asks for the
    // end. Either one alone leaves the count at 2.
    const Case cases[] = {
        {true, true, true},
        {true, false, false},
        {false, true, false},
        {false, false, false},
    };
    for (const Case& c : cases) {
        XMLNode node = parse(std::wstring(L"<GAMESTYLE NAME=\"G\" UNDO_PENALTY=\"-30\" AUTO_MULTIPLIER=\"") +
                             (c.autoMultiplier ? L"1" : L"0") + L"\"/>");
        GameStyle style(node);
        style.addCombo();
        style.addCombo();
        // This is more than a getter: the call itself may end the combo, so the count is looked at
        // afterwards. The penalty returned is the same whether the combo ends or not.
        EXPECT_EQ(style.getUndoPenalty(c.endsCombo), -30.0f);
        EXPECT_EQ(style.getComboCount(), c.expectEnded ? 0u : 2u) << c.autoMultiplier << c.endsCombo;
    }
    GameStyle automatic(std::wstring(L"A"));
    automatic.addCombo();
    // Takes no argument to spare the combo; with the default values, asking for this penalty ends
    // it.
    EXPECT_EQ(automatic.getWrongDblPenalty(), -50.0f);
    EXPECT_EQ(automatic.getComboCount(), 0u);
}

TEST(GameStyleTest, StartPositions)
{
    // The numbers fill the position in pairs, and a lone number fills both halves of its pair. So
    // "0.2 0.7 0.1" ends in 0.1,0.1, while "0.3" becomes 0.3,0.3 and leaves the second pair at 0.
    // Five elements therefore yield three positions.
    XMLNode node = parse(L"<GAMESTYLE NAME=\"G\">"
                         L"<STARTPOSITION POSITION_REL=\"0.2 0.7 0.1\"/>"
                         L"<STARTPOSITION POSITION_REL=\"0.3\"/>"
                         L"<STARTPOSITION/>"
                         L"<STARTPOSITION POSITION_REL=\"left\"/>"
                         L"<STARTPOSITION POSITION_REL=\"1 2 3 4 5\"/>"
                         L"</GAMESTYLE>");
    GameStyle style(node);
    std::ostringstream out;
    for (const StartPosition& p : style.startPositions)
        out << p.x << ',' << p.y << ',' << p.z << ',' << p.w << ' ';
    // No attribute, or no number, adds nothing; extra values are ignored.
    EXPECT_EQ(out.str(), "0.2,0.7,0.1,0.1 0.3,0.3,0,0 1,2,3,4 ");
}

TEST(GameStyleTest, SoundNamesAndUnsignedLimits)
{
    XMLNode node = parse(L"<GAMESTYLE NAME=\"G\" MAX_JOKERS=\"-1\" MAX_WILDCARDS=\"2\" PRICE_JOKER=\"300\">"
                         L"<SOUNDS UNLOCKED=\"OPEN\" MOVE=\"SWISH\"/></GAMESTYLE>");
    GameStyle style(node);
    EXPECT_EQ(style.getSound(SOUND_UNLOCKED), L"OPEN");
    // Each sound has its own key and default: UNLOCKED renames only the plain sound, not the
    // numbered ones, and MOVE leaves MOVE_START alone.
    EXPECT_EQ(style.getSound(SOUND_UNLOCKED1), L"UNLOCK1");
    EXPECT_EQ(style.getSound(SOUND_UNKEYED4), L"UNKEY4");
    EXPECT_EQ(style.getSound(SOUND_MOVE), L"SWISH");
    EXPECT_EQ(style.getSound(SOUND_MOVE_START), L"MOVE_START");
    // The count is one past the last sound. An index out of range must yield an empty name instead
    // of reading beyond the list.
    EXPECT_EQ(style.getSound(GAME_SOUND_COUNT), L"");
    // Unlike the negative shadow samples, which are refused, -1 is accepted here and wraps to the
    // largest unsigned value, 2^32 - 1.
    EXPECT_EQ(style.maxJokers, 4294967295u);
    EXPECT_EQ(style.maxWildcards, 2u);
    EXPECT_EQ(style.getPriceJoker(), 300u);
    EXPECT_EQ(style.getPriceWildcard(), 10000u);
}

TEST(GameStyleTest, MalformedValuesKeepTheDefaults)
{
    struct Case {
        const wchar_t* attributes;
        const char* why;
    };
    // Every case sets a single attribute, so a difference in the dump points to that value. 1e40
    // is a proper number but does not fit a float, and counts and flags must be digits rather than
    // words.
    const Case cases[] = {
        {L"UNDO_PENALTY=\"lots\"", "a word where a number belongs"},
        {L"MULTIPLIER_BONUS=\"nan\"", "NaN would poison every score"},
        {L"MOVE_ON_ZIEL=\"1e40\"", "beyond the float range"},
        {L"WIN=\"\"", "an empty value"},
        {L"MAX_MULTIPLIERS_FOR_BONUS=\"ten\"", "a word as a count"},
        {L"AUTO_MULTIPLIER=\"yes\"", "a flag is an integer"},
        {L"PRICE_JOKER=\"-\"", "a sign without digits"},
        {L"SCORE_DOWN_MULTIPLIER=\"-inf\"", "an infinite decline"},
    };
    GameStyle defaults(std::wstring(L"G"));
    for (const Case& c : cases) {
        // A GameStyle reads its node in the constructor, with no separate load, so the capture
        // must be in place before the style is built.
        LogCapture log;
        XMLNode node = parse(std::wstring(L"<GAMESTYLE NAME=\"G\" ") + c.attributes + L"/>");
        // The file name goes in with the node because the messages that name it are written during
        // construction; setting it later would be too late.
        GameStyle style(node, L"test.sty");
        EXPECT_EQ(dump(style), dump(defaults)) << c.why;
        EXPECT_NE(log.text.find("test.sty"), std::string::npos) << c.why;
    }
}
