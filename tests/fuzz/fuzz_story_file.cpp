// Fuzz target of the story file: any bytes are read as a property file and loaded into a story
// manager of its own, which must load what it can, log the rest and never crash, hang or
// allocate without bound. Then every part that becomes due for a new profile is played: a
// few frames of several lengths, clicks in and around the story window's square, drawings
// into a window rectangle (without a device nothing reaches the screen, but every rectangle,
// RELATIV_TO chain and colour is worked out), and the part's end with its unlocks. A part
// must not start twice for one profile.

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/progress/Profil.h"
#include "game/story/StoryManager.h"
#include "game/story/StoryPart.h"
#include "game/story/StoryPartPart.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

using namespace Solitaire;

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Plays a started part for a bounded number of steps, as the game would.
void play(StoryPart& part, Profil& profil)
{
    const float steps[] = {0.0f, 1.0f / 60.0f, 0.25f, 1.0f, 7.5f};
    const D3DXVECTOR2 clicks[] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {-1.0f, 2.0f}};
    const Lanthorn::RectF window(10.0f, 20.0f, 810.0f, 620.0f);
    for (int round = 0; round < 40; ++round) {
        part.renderInto(window, 0.5f);
        for (StoryPartPart* element : part.partParts)
            element->getAbsoluteRect(window);
        if (part.update(steps[round % 5]))
            break;
        if (round % 3 == 2 && part.onClick(clicks[(round / 3) % 4]))
            break;
    }
    part.applyPostUnlocks(&profil);
    part.applyPostPostUnlocks(&profil);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        Lanthorn::MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
        return true;
    }();
    (void)quiet;
    StoryManager manager;
    Lanthorn::XMLNode root;
    Lanthorn::readXML(root, Lanthorn::decodeFileText(data, size), 1);
    manager.load(root, L"fuzz.str");

    auto* profil = new Profil(L"Fuzz");
    std::set<StoryPart*> started;
    while (StoryPart* part = manager.startNextPart(profil)) {
        if (!started.insert(part).second)
            fail("a part started twice for one profile");
        if (!profil->isUnlocked(part->getName()))
            fail("a started part is not recorded as unlocked");
        play(*part, *profil);
    }
    profil->release();
    return 0;
}
