// Tests of the menu manager: loading menus and their windows' goals, the coupling rules, the
// history (also empty), usable links by priority, dispatch over a held snapshot while
// listeners drop or load menus, and broken menus files.

#include "tests/engine/gui/GUIMenuTestSupport.h"

#include "engine/gui/GUIMenuCreateClickN.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUIMenuTestSupport;
using GUISystemTestSupport::screenWindow;

namespace {

using Names = std::vector<std::wstring>;

// Loads menus from text, switches them on and off, and compares the manager's state as lists of
// names. Two notions of being active are kept apart: a menu is switched on or off by itself, and
// several can be on at once, while the manager has at most one active menu, to which the history
// position belongs. `activateMenuByName` on the manager changes both, whereas `activate` and
// `deactivate` on a menu leave the manager's active menu as it was. Tests that load more than once
// build on what is already there unless they reset the manager.
class GUIMenuManagerTest : public GUIMenuFixture {
protected:
    Names history() const { return namesOf(manager().getHistory()); }
    // Gives the menus that are switched on in the manager's order, not in the order they were
    // activated: a menu activated last can stand first.
    static Names activeMenus()
    {
        Names names;
        for (const GUIMenuN* menu : manager().getMenus())
            if (menu->isActive())
                names.push_back(menu->getName());
        return names;
    }
    // Keeps the order in which the manager lists the links, since that order is what the priority
    // test checks.
    static Names usableLinkNames()
    {
        std::vector<GUIMenuLinkN*> links;
        manager().getUsableLinks(links);
        Names names;
        for (const GUIMenuLinkN* link : links)
            names.push_back(link->getName());
        return names;
    }
};

// [SECTION] Loading and goals

TEST_F(GUIMenuManagerTest, ActivationBlendsTheWindowsToTheGoalsTheMenusChoose)
{
    // The windows differ in the goals they know: W3 has no AUS and NoGoals has none at all, which
    // the menus linking them must cope with.
    loadWindows(goalWindow(L"W1") + goalWindow(L"W2") + screenWindow(L"NoGoals", 0, 0, 10, 10) +
                GUIWindowTestSupport::windowText(L"W3", L"<ANIMATION_GOAL NAME=\"SPECIAL\"/><ANIMATION_GOAL NAME=\"AN\"/>"));
    loadMenus(menusFile(menu(L"A", L"", list(L"LINKED_GUI_WINDOWS", {L"W1", L"NoGoals"}) +
                                          L"<USE_ACTIVATE_GOAL MENU=\"B\" GOAL=\"SPECIAL\"/>") +
                        menu(L"B", L"DEACTIVATE_GOAL=\"GONE\"", list(L"LINKED_GUI_WINDOWS", {L"W3"})) +
                        menu(L"C", L"MENU_ID=\"1\"", list(L"LINKED_GUI_WINDOWS", {L"W2"}))));

    ASSERT_TRUE(manager().activateMenuByName(L"A", 0.0));
    EXPECT_EQ(goalOf(L"W1"), L"AN") << "no ACTIVATE_GOAL: AN";
    manager().activateMenuByName(L"B", 0.0);
    EXPECT_EQ(goalOf(L"W3"), L"SPECIAL") << "A's override of B's activate goal";
    // B asks for GONE, which W3 does not know, and AUS is missing as well, so the expected goal is
    // taken from the window's own start goal.
    findMenu(L"B")->deactivate(0.0);
    EXPECT_EQ(goalOf(L"W3"), find(L"W3")->getGoalBlend().getStartGoal().getName())
        << "no goal GONE and none AUS: still sent to AUS, which falls back to the start goal";
    // C names no goals, so W2 gets the defaults: AN when C goes on, AUS when it goes off.
    manager().activateMenuByName(L"C", 0.0);
    findMenu(L"C")->deactivate(0.0);
    EXPECT_EQ(goalOf(L"W2"), L"AUS");
    EXPECT_FALSE(manager().activateMenuByName(L"Nobody", 0.0));
    // C was switched off directly on the menu, yet it remains the manager's active menu, and the
    // failed activation does not change that.
    EXPECT_EQ(manager().getActiveMenu()->getName(), L"C") << "an unknown name changes nothing";
}

TEST_F(GUIMenuManagerTest, IgnoreFlagsCountTheWindowsFoundAndTheMissingOneIsLogged)
{
    loadWindows(goalWindow(L"W1") + goalWindow(L"W3"));
    // Three windows are listed but W2 does not exist, leaving W1 and W3. The flags 0 and 1 are
    // matched to these two, so W3 is ignored; matched to the written list, the 1 would have gone
    // to W2.
    loadMenus(menusFile(menu(L"A", L"",
                             L"<LINKED_GUI_WINDOWS> \"|W1|\" \"|W2|\" \"|W3|\"\n"
                             L"<IGNORE_ON_ACTIVATE> \"|0|\" \"|1|\" </IGNORE_ON_ACTIVATE></LINKED_GUI_WINDOWS>")));
    // Both windows are first put on AUS, so that AN afterwards can only come from the activation.
    find(L"W1")->setGoal(L"AUS");
    find(L"W3")->setGoal(L"AUS");
    findMenu(L"A")->activate(0.0);
    EXPECT_EQ(goalOf(L"W1"), L"AN");
    EXPECT_EQ(goalOf(L"W3"), L"AUS") << "the second flag belongs to the second window found";
    EXPECT_EQ(findMenu(L"A")->getLinkedWindows().size(), 2u);
    EXPECT_NE(log.text.find("test.mnu:1: LINKED_GUI_WINDOWS: menu A: no window \"W2\""), std::string::npos) << log.text;
}

// [SECTION] Coupling

TEST_F(GUIMenuManagerTest, DefaultInvertStateSwitchesOffMenusWithIdsOnly)
{
    // An INVERT_STATE with no names and a mask of 0 switches nothing off, which lets B, C and D be
    // on together. A and E have no such element and get the default rule.
    const std::wstring invertsNothing = list(L"INVERT_STATE", {}, L"ID_MASK=\"0\"");
    loadMenus(menusFile(menu(L"A", L"MENU_ID=\"1\"") + menu(L"B", L"MENU_ID=\"2\" ACTIVE=\"1\"", invertsNothing) +
                        menu(L"C", L"MENU_ID=\"0\" ACTIVE=\"1\"", invertsNothing) +
                        menu(L"D", L"MENU_ID=\"4\" ACTIVE=\"1\"", invertsNothing) +
                        menu(L"E", L"MENU_ID=\"8\"", list(L"IGNORE_STATE", {L"B"}))));
    EXPECT_EQ(activeMenus(), (Names{L"B", L"C", L"D"}));
    // The default rule reaches menus with an id other than 0: B with 2 and D with 4 go off, C with
    // 0 stays on.
    manager().activateMenuByName(L"A", 0.0);
    EXPECT_EQ(activeMenus(), (Names{L"A", L"C"})) << "B and D have ids, C is reached only by name";
    // Activating B leaves A on. E then switches A off by the default rule, spares B because
    // IGNORE_STATE names it, and does not reach C.
    findMenu(L"B")->activate(0.0);
    manager().activateMenuByName(L"E", 0.0);
    EXPECT_EQ(activeMenus(), (Names{L"B", L"C", L"E"})) << "E ignores B";
}

TEST_F(GUIMenuManagerTest, MenusThatNameEachOtherInSameStateActivateOnce)
{
    // Activating A activates B, whose rules then try to switch A on and to switch it off. Both
    // attempts meet A in the middle of its own switch and are dropped, so the calls end and both
    // menus are on.
    loadMenus(menusFile(menu(L"A", L"", list(L"SAME_STATE", {L"B"}) + list(L"INVERT_STATE", {}, L"ID_MASK=\"0\"")) +
                        menu(L"B", L"", list(L"SAME_STATE", {L"A"}) + list(L"INVERT_STATE", {L"A"}))));
    findMenu(L"A")->activate(0.0);
    EXPECT_EQ(activeMenus(), (Names{L"A", L"B"})) << "B's attempts to switch A on and off come while A switches";
}

// Every menu names all later ones in SAME_STATE: each activation sets off the activations of
// all later menus again, 2 to the 24th in all without a bound.
TEST_F(GUIMenuManagerTest, CouplingThatGrowsExponentiallyIsCutOffAndLogged)
{
    std::wstring menus;
    for (int index = 0; index < 25; ++index) {
        Names later;
        // The last menu gets an empty list and ends the chain. With three menus the last takes 1
        // activation, the middle one 2 and the first 4; the number doubles with each further menu.
        for (int next = index + 1; next < 25; ++next)
            later.push_back(L"M" + std::to_wstring(next));
        menus += menu(L"M" + std::to_wstring(index), L"", list(L"SAME_STATE", later));
    }
    loadMenus(menusFile(menus));
    manager().activateMenuByName(L"M0", 0.0);
    // The first path runs from M0 through M1 and onwards to M24, so the 25 menus are on long
    // before the limit is met.
    EXPECT_EQ(activeMenus().size(), 25u) << "the first switches reach every menu";
    // The name is left open after "M", because the test does not fix which menu meets the limit.
    EXPECT_NE(log.text.find("test.mnu:1: GUIMENU M"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("coupling rules set off more than 10000 switches"), std::string::npos) << log.text;
    log.text.clear();
    findMenu(L"M0")->deactivate(0.0);
    EXPECT_FALSE(findMenu(L"M0")->isActive()) << "the next switch has a budget of its own";
}

// [SECTION] History

TEST_F(GUIMenuManagerTest, HistoryGrowsStepsAndIsCutAfterItsPosition)
{
    loadMenus(menusFile(menu(L"A") + menu(L"B") + menu(L"C") + menu(L"D")));
    std::vector<std::pair<std::wstring, std::wstring>> changes;
    // Notes each change as a pair of the new and the previous menu. There is no previous menu at
    // the first activation, so the pointer is checked and "-" stands in.
    manager().menuChanged.connect(this, [&changes](GUIMenuN& now, GUIMenuN* before) {
        changes.emplace_back(now.getName(), before ? before->getName() : L"-");
    });
    for (const wchar_t* name : {L"A", L"B", L"C"})
        manager().activateMenuByName(name, 0.0);
    EXPECT_EQ(manager().getHistoryPosition(), 2);
    EXPECT_EQ(manager().stepHistory(-1, 0.0)->getName(), L"B");
    // The argument counts from the current position: from B, 1 is the entry after it, C. Unlike
    // stepHistory this only looks and does not move.
    EXPECT_EQ(manager().getHistoryMenu(1)->getName(), L"C");
    // The position is on B, so C behind it is cut off before D is added.
    manager().activateMenuByName(L"D", 0.0);
    EXPECT_EQ(history(), (Names{L"A", L"B", L"D"}));

    // Steps past an end stop there: from position 2, -5 leads to the first entry, and +5 from
    // there to the last.
    EXPECT_EQ(manager().stepHistory(-5, 0.0)->getName(), L"A");
    EXPECT_EQ(manager().stepHistory(+5, 0.0)->getName(), L"D");
    EXPECT_EQ(manager().stepHistory(INT32_MIN, 0.0)->getName(), L"A") << "no overflow";
    EXPECT_EQ(manager().getHistoryMenu(INT32_MAX)->getName(), L"D");

    changes.clear();
    // The position is on A, so this adds nothing and also keeps B and D, which a different menu
    // would have cut off. The signal is still sent, with A as both the new and the previous menu.
    manager().activateMenuByName(L"A", 0.0);
    EXPECT_EQ(history(), (Names{L"A", L"B", L"D"})) << "the active menu again: no new entry";
    EXPECT_EQ(changes, (std::vector<std::pair<std::wstring, std::wstring>>{{L"A", L"A"}}));
}

TEST_F(GUIMenuManagerTest, EmptyHistoryGivesNullAndChangesNothing)
{
    // A menu is loaded but never activated, so the history is empty although the manager is not.
    loadMenus(menusFile(menu(L"A")));
    int changes = 0;
    manager().menuChanged.connect(this, [&changes](GUIMenuN&, GUIMenuN*) { ++changes; });
    EXPECT_EQ(manager().stepHistory(-1, -1.0), nullptr);
    // Even a step of 0 has no entry to return, so callers must expect null from an empty history.
    EXPECT_EQ(manager().stepHistory(0, 0.0), nullptr);
    EXPECT_EQ(manager().getHistoryMenu(0), nullptr);
    EXPECT_EQ(manager().getHistoryMenu(-3), nullptr);
    EXPECT_EQ(manager().getActiveMenu(), nullptr);
    // -1 marks the empty history, as 0 is already the first entry.
    EXPECT_EQ(manager().getHistoryPosition(), -1);
    EXPECT_EQ(changes, 0);
}

TEST_F(GUIMenuManagerTest, StartAttributesMakeTheActiveMenuAndBlendItIn)
{
    loadWindows(goalWindow(L"W1"));
    // The start speed of -1 belongs to the switching off at loading; A comes on with its own
    // SPEED, so W1 is still on its way when loading ends.
    loadMenus(menusFile(menu(L"A", L"SPEED=\"0.5\"", list(L"LINKED_GUI_WINDOWS", {L"W1"})) + menu(L"B"),
                        L"ACTIVE_MENU=\"A\" DEACTIVATE_ACTIVATE_START_SPEED=\"-1\""));
    EXPECT_EQ(manager().getActiveMenu()->getName(), L"A");
    EXPECT_EQ(history(), (Names{L"A"}));
    EXPECT_TRUE(find(L"W1")->getGoalBlend().isBlending()) << "switched off at once, blended in at SPEED";
    // The goal reported is the one being blended to, so it is AN before the blend is finished.
    EXPECT_EQ(goalOf(L"W1"), L"AN");
}

// [SECTION] Usable links and dispatch

TEST_F(GUIMenuManagerTest, UsableLinksAreTheActiveMenusSortedByPriority)
{
    // The priorities cover ties, a link without one, and the largest 32-bit value, which would
    // sort last if it were read as -1. "unused" has a high priority, but no menu names it, so it
    // must not appear; "nope" names no link and is passed over.
    loadMenus(menusFile(menu(L"A", L"", link(L"a0", L"") + link(L"a5", L"PRIORITY=\"5\"") + list(L"GUIMENULINKS", {L"s9", L"nope"})) +
                        menu(L"B", L"ACTIVE=\"1\"", link(L"b5", L"PRIORITY=\"5\"") + link(L"bMax", L"PRIORITY=\"4294967295\"")) +
                        menu(L"Only", L"USE_ONLY_THIS_LINKS=\"1\"", link(L"o0", L"") + link(L"o7", L"PRIORITY=\"7\"")) +
                        link(L"s9", L"PRIORITY=\"9\"") + link(L"unused", L"PRIORITY=\"99\"")));
    EXPECT_EQ(usableLinkNames(), (Names{L"bMax", L"b5"})) << "no active menu: the other active menus' links";
    manager().activateMenuByName(L"A", 0.0);
    // a5 and b5 have the same priority and keep their order, with the active menu's link first.
    EXPECT_EQ(usableLinkNames(), (Names{L"bMax", L"s9", L"a5", L"b5", L"a0"})) << "stable, unsigned, higher first";
    manager().activateMenuByName(L"Only", 0.0);
    // B is switched on again so that there are links to leave out. Without sorting, o0 stays
    // before o7 despite the lower priority.
    findMenu(L"B")->activate(0.0);
    EXPECT_EQ(usableLinkNames(), (Names{L"o0", L"o7"})) << "only its own, in their order";
}

// Two links answer a key; the first one's event listener empties the manager (or loads more
// menus). The held snapshot still triggers the second link, which is then let go safely.
TEST_F(GUIMenuManagerTest, DispatchWalksAHeldSnapshotWhileListenersChangeTheMenus)
{
    // The two rounds change the menus in opposite ways during the walk: one takes the links away,
    // the other adds to them.
    for (bool resetDuringDispatch : {true, false}) {
        SCOPED_TRACE(resetDuringDispatch ? "reset" : "load");
        loadMenus(menusFile(menu(L"A", L"ACTIVE=\"1\"",
                                 link(L"first", L"PRIORITY=\"9\" BREAK_AFTER_AKTION=\"0\"",
                                      keys({{L"A"}}) + list(L"CALL_EVENTS", {L"Changing"})) +
                                     link(L"second", L"WAITTIMER=\"1\"", keys({{L"A"}}))) +
                            L"<GUIEVENT NAME=\"Changing\"/>"));
        GUIMenuLinkN* second = findMenu(L"A")->getOwnLinks()[1];
        // The test's own reference keeps the link alive after the reset, so that it can still be
        // examined.
        second->addRef();
        manager().findEvent(L"Changing")->called.connect(this, [resetDuringDispatch](GUIMenuLinkN&) {
            if (resetDuringDispatch) {
                manager().reset();
                return;
            }
            XMLNode more = GUITestSupport::parseNode(menusFile(menu(L"More", L"ACTIVE=\"1\"", link(L"m", L"", keys({{L"A"}})))));
            manager().load(more, L"more.mnu");
        });
        tap({SDL_SCANCODE_A});
        // The link waits 1 s and no such time passes, so the pending wait remains as proof that it
        // was triggered.
        EXPECT_EQ(second->getPendingDelays().size(), 1u) << "the second link of the snapshot was triggered";
        // After the reset only the test's reference is left. After the load the menu still holds
        // one as well, giving 2. Either number shows that the dispatch has let go of its own.
        EXPECT_EQ(second->getRefCount(), resetDuringDispatch ? 1 : 2);
        // In the reset round this is the last reference, so `second` must not be used after it.
        second->release();
        manager().reset();
    }
}

// [SECTION] Broken files

struct BrokenCase {
    const wchar_t* body;
    const char* logged; // a piece of the expected log line, with the file and line
};

TEST_F(GUIMenuManagerTest, BrokenMenusFilesAreLoggedWithFileAndLineAndKeepWhatLoadedBefore)
{
    loadWindows(goalWindow(L"W1"));
    // Loaded once, before the cases, and not part of their files; a broken file must leave it
    // usable.
    loadMenus(menusFile(menu(L"Good", L"", link(L"g", L""))));
    // W1 exists so that the case without a goal is logged for the goal and not for a missing
    // window.
    const BrokenCase cases[] = {
        {L"<GUIMENU NAME=\"M\">\n<INVERT_STATE> \"|Ghost|\" </INVERT_STATE></GUIMENU>",
         "test.mnu:2: INVERT_STATE: names no menu \"Ghost\""},
        {L"<GUIMENU NAME=\"M\"><GUIMENULINKS> \"|NoLink|\" </GUIMENULINKS></GUIMENU>", "names no shared link \"NoLink\""},
        {L"<GUIMENU NAME=\"M\" ON_ACTIVATE_LINK=\"Nowhere\"/>", "names no shared link \"Nowhere\""},
        {L"\n\n<GUIMENULINK><CALL_EVENTS> \"|NoEvent|\" </CALL_EVENTS></GUIMENULINK>",
         "test.mnu:3: CALL_EVENTS: names no event \"NoEvent\""},
        {L"<GUIMENULINK><TRIGGER_KEYS><TRIGGER_KEYCOMBO> \"|NOT_A_KEY|\" </TRIGGER_KEYCOMBO></TRIGGER_KEYS></GUIMENULINK>",
         "names no key and no window \"NOT_A_KEY\""},
        {L"<GUIMENULINK TYPE=\"BLENDGOAL\"><BLENDGOAL GUIWINDOW=\"NoWindow\" BLENDGOAL=\"AN\"/></GUIMENULINK>",
         "BLENDGOAL: names no window \"NoWindow\""},
        {L"<GUIMENULINK TYPE=\"BLENDGOAL\"><BLENDGOAL GUIWINDOW=\"W1\"/></GUIMENULINK>", "names no goal"},
        {L"<GUIMENULINK TYPE=\"UNDO_ALL\"/>", "TYPE \"UNDO_ALL\" is no link kind"},
        {L"<GUIMENUE NAME=\"Typo\"/>", "GUIMENUE: is no element here"},
        {L"<GUIMENULINK TYPE=\"CREATE_CLICK\" N_TIMES=\"4000000000\"/>", "N_TIMES 4000000000 is more than 100"},
        {L"<GUIMENULINK WAITTIMER=\"1e999\"/>", "WAITTIMER is not a finite number"},
        {L"<GUIMENU NAME=\"M\" SPEED=\"nan\"/>", "SPEED is not a finite number"},
    };
    for (const BrokenCase& c : cases) {
        // The log is emptied so that a line from an earlier case cannot satisfy this one.
        log.text.clear();
        // There is no reset between the cases, so the menus pile up. Each file names Good as its
        // active menu and has to find the one loaded earlier, in spite of its own error.
        loadMenus(menusFile(c.body, L"ACTIVE_MENU=\"Good\""));
        EXPECT_NE(log.text.find(c.logged), std::string::npos) << c.logged << "\n" << log.text;
        ASSERT_NE(findMenu(L"Good"), nullptr);
        EXPECT_EQ(manager().getActiveMenu(), findMenu(L"Good"));
    }
    EXPECT_EQ(manager().getMenus().front()->getName(), L"Good") << "earlier menus stay first";
}

TEST_F(GUIMenuManagerTest, HugeCountsAreHeldToTheirLimits)
{
    // A count of -1 must not pass as a small number or as none; it ends at the upper limit, like
    // one that is too large.
    loadMenus(menusFile(menu(L"A", L"ACTIVE=\"1\"", link(L"many", L"TYPE=\"CREATE_CLICK\" N_TIMES=\"-1\""))));
    auto* clicker = dynamic_cast<GUIMenuCreateClickN*>(findMenu(L"A")->getOwnLinks()[0]);
    ASSERT_NE(clicker, nullptr);
    EXPECT_EQ(clicker->getTimes(), GUIMenuCreateClickN::MAX_TIMES);
}

TEST_F(GUIMenuManagerTest, UnreadableOrRootlessMenusFilesChangeNothing)
{
    loadMenus(menusFile(menu(L"Good"), L"ACTIVE_MENU=\"Good\""));
    // The file does not exist, so loadFile reports false and logs the path, and the menus already
    // loaded stay.
    EXPECT_FALSE(manager().loadFile(L"data/GUI/NoSuchMenus.mnu"));
    EXPECT_NE(log.text.find("NoSuchMenus.mnu: menus file cannot be read"), std::string::npos) << log.text;
    // This text can be read as XML but lacks GUIMENUS, and its GUI element names no file. The two
    // are logged separately, so the first complaint does not end the check.
    loadMenus(L"<MENUS><GUI/></MENUS>");
    EXPECT_NE(log.text.find("test.mnu:1: MENUS: holds no GUIMENUS"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("test.mnu:1: GUI: names no GUI file"), std::string::npos) << log.text;
    EXPECT_EQ(namesOf(manager().getMenus()), (Names{L"Good"}));
    EXPECT_EQ(manager().getActiveMenu()->getName(), L"Good");
}

} // namespace
