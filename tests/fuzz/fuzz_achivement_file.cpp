// Fuzz target of the achievement file: any bytes are read as a property file and loaded into an
// emptied achievement manager, which must load what it can, log the rest and never crash, hang
// or allocate without bound. Then every achievement is looked up by its name and aliases and
// driven through its goals as the game raises it, and a profile's state goes round: written,
// reset, read and written again, it must give the same state, and no medal may be announced
// while a state is read. (Two achievements of one name share the first one's state, by design,
// so the round trip is compared only when every name is unique.)

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/progress/AchivementManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// Counts the medals announced.
struct MedalCounter : Lanthorn::has_slots {
    unsigned heard = 0;
    void onMedal(Achivement&, const AchivementMedal&) { ++heard; }
};

void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Raises the achievement past each of its goals and checks that the medal follows them.
void raise(AchivementManager& manager, Achivement& achivement)
{
    for (const std::wstring& alias : achivement.aliases)
        if (!manager.findAchivement(alias))
            fail("an alias finds no achievement");
    if (!manager.findAchivement(achivement.getName()))
        fail("a name finds no achievement");
    for (int medal = MEDAL_BRONZE; medal <= MEDAL_GOLD; ++medal) {
        achivement.setValue(achivement.goals[medal]);
        if (achivement.unlocked && achivement.goals[medal] == achivement.goals[medal] &&
            achivement.getMedal() < medal)
            fail("a reached goal gives no medal");
        if (!achivement.unlocked && achivement.getMedal() != MEDAL_NONE)
            fail("a locked achievement has a medal");
    }
    achivement.setValue(achivement.value + 1.0f);
}

// Whether no two achievements share a name.
bool namesUnique(const std::vector<Achivement*>& achivements)
{
    std::set<std::wstring> names;
    for (const Achivement* achivement : achivements)
        if (!names.insert(achivement->getName()).second)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        Lanthorn::MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
        return true;
    }();
    (void)quiet;
    AchivementManager manager;
    Lanthorn::XMLNode root;
    Lanthorn::readXML(root, Lanthorn::decodeFileText(data, size), 1);
    manager.load(root, L"fuzz.acv");

    MedalCounter counter;
    for (Achivement* achivement : manager.getAchivements()) {
        achivement->medalChanged.connect(&counter, &MedalCounter::onMedal);
        raise(manager, *achivement);
    }

    Lanthorn::XMLNode first(L"ACHIVEMENT_DATA");
    manager.saveState(first);
    manager.reset();
    const unsigned heardBefore = counter.heard;
    manager.loadState(first);
    if (counter.heard != heardBefore)
        fail("reading a state announced a medal");
    Lanthorn::XMLNode second(L"ACHIVEMENT_DATA");
    manager.saveState(second);
    if (namesUnique(manager.getAchivements()) && Lanthorn::dumpXML(first) != Lanthorn::dumpXML(second))
        fail("a state did not read back as it was written");
    return 0;
}
