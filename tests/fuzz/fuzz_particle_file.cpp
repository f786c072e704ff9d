// Fuzz target of particle files: any bytes are read as a property file and loaded into an
// emptied particle manager, which must load what it can, log the rest and never crash, hang or
// allocate without bound. The root's ANIMATIONEN elements are emptied first, so a run reads
// nothing from the disk. Then every emitter template is spawned at a point and along a wave
// path, and the live effects run for a few seconds in uneven frames (one very long), all
// layers at once; the particles the emitters created must stay within the manager's bound.

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/particles/PartikelManager.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// The frames the effects run: short ones, a long one, and short ones again.
const float kFrames[] = {0.016f, 0.016f, 0.1f, 1.0f, 0.016f, 0.033f, 0.25f, 0.016f};

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Lanthorn::MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
}

// Empties the root's elements that would read files.
void dropFileElements(Lanthorn::XMLNode& root)
{
    for (Lanthorn::XMLNode* child : root.children())
        if (child->getName() == L"ANIMATIONEN")
            child->clear();
}

void checkLive(const PartikelManager& manager)
{
    // The spawns above may pass the bound themselves; what emitters create may not.
    if (manager.getLivePartikel().size() > PartikelManager::MAX_LIVE)
        __builtin_trap(); // the live effects outgrew their bound
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    PartikelManager& manager = *PartikelManager::getInstance();
    manager.reset();
    Lanthorn::XMLNode root;
    if (Lanthorn::readXML(root, Lanthorn::decodeFileText(data, size), 1)) {
        dropFileElements(root);
        manager.load(root, L"fuzz.par");
        std::vector<std::wstring> names;
        for (const SolPartikelEmitter* emitter : manager.getEmitterTemplates())
            names.push_back(emitter->getName());
        for (const std::wstring& name : names) {
            manager.spawnAt(name, D3DXVECTOR2(100.0f, 50.0f));
            manager.spawnFromTo(name, D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(300.0f, 200.0f), 0.25f, 2);
        }
        for (const float& frame : kFrames) {
            manager.update(frame, -1);
            checkLive(manager);
        }
    }
    manager.reset();
    return 0;
}
