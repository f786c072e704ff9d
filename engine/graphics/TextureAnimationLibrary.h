#pragma once
// The animation library: the process-wide registry of prototype texture animations and of
// the textures they are cut from.
//
// Every animation file is merged into it: the cursor file "data\menu\mouse.ani" at start-up,
// the animation files of GUI definitions and of the tutorial, the game's particle and story
// files. An animation file is a property file whose root holds a TEXTURES list, a
// TEXTURE_FILES list of texture-list files and ANIMATION_2D definitions
// (TextureAnimationDefinition.h). Users look a prototype up by name and clone it to get a
// play state of their own; the game's cursor draws the prototypes themselves. The first
// definition of a name wins, across files too, and prototypes are never removed while the
// program runs, so a pointer from `getAnimation` stays valid.

#include "engine/graphics/TextureManager.h"

#include <set>
#include <string>
#include <vector>

namespace Lanthorn {

class Texture2DAnimation;
class XMLNode;

class TextureAnimationLibrary {
public:
    // The library of the process, created empty on the first call.
    static TextureAnimationLibrary* getInstance();

    TextureAnimationLibrary() = default;
    TextureAnimationLibrary(const TextureAnimationLibrary&) = delete;
    TextureAnimationLibrary& operator=(const TextureAnimationLibrary&) = delete;
    // Releases every prototype, then the textures.
    ~TextureAnimationLibrary();

    // Merges the root of an animation file: the first TEXTURES child, the first
    // TEXTURE_FILES child, then every ANIMATION_2D (a name already present is skipped).
    // `fileName` names the source in log lines.
    void load(XMLNode& root, const std::wstring& fileName = std::wstring());
    // Reads an animation file (engine path, loose files before the archive) and merges it;
    // false, with a log line, when the file cannot be read. A file merged before is not read
    // again (its animations are here already, and every one of them would be logged as a
    // second definition): true at once.
    bool loadFile(const std::wstring& fileName);

    // A new prototype built from an ANIMATION_2D element: TYPE "360" gives a
    // Texture2DAnimation360, anything else a Texture2DAnimation. Owned by the caller.
    static Texture2DAnimation* createTextureAnimation(XMLNode& element);

    // The first prototype whose name equals `name` exactly, or null. No reference is added.
    Texture2DAnimation* getAnimation(const std::wstring& name) const;
    // Every prototype, in load order.
    const std::vector<Texture2DAnimation*>& getPrototypes() const { return m_prototypes; }
    // The textures declared by animation files; the second place every animation looks
    // textures up.
    TextureManager& getTextureManager() { return m_textures; }

    // Releases every prototype and texture and forgets the files merged, leaving the library
    // empty (tests, shutdown before the device goes).
    void reset();

private:
    TextureManager m_textures;
    std::vector<Texture2DAnimation*> m_prototypes;
    std::set<std::wstring> m_filesMerged; // the files loadFile merged, by the name given
};

} // namespace Lanthorn
