#pragma once
// Mounts the archive the build packs (build/quindle.gob: data/ and the generated card sets and
// backgrounds) behind the loose files, as the game does, for tests of the shipped content.
// Every test program depends on the packing, so a missing archive is a failure.

#include "engine/core/GOBFile.h"

#include <filesystem>

// True when the archive was there and is mounted in the "DEFAULT" order.
inline bool mountBuiltArchive()
{
    const std::filesystem::path archive = std::filesystem::path(QUINDLE_BINARY_DIR) / "quindle.gob";
    if (!std::filesystem::exists(archive))
        return false;
    Lanthorn::GOBManager* manager = Lanthorn::GOBManager::getInstance();
    manager->addGOBFile(new Lanthorn::GOBFile(L"BASEGOB", archive.wstring(), 0));
    manager->sortDefaultOrder(0);
    return true;
}
