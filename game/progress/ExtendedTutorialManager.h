#pragma once
// Solitaire::ExtendedTutorialManager: the guided lessons that restrict the player's moves on a
// simple variant until the expected card is played.
//
// What it does not do yet: it reads nothing of the lesson file and runs no lesson, so a lesson
// asked for does not start.

#include <string>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

// See the file comment. One process-wide instance.
class ExtendedTutorialManager {
public:
    // The process-wide manager.
    static ExtendedTutorialManager* getInstance();

    // Appends the lessons of the lesson file's root (nothing yet).
    void load(Lanthorn::XMLNode& root);
    // Hands the name of a clicked window to the running lesson, which may move on with it;
    // true when the lesson took it. False while no lesson runs (always, for now).
    bool onGUIClick(const std::wstring& windowName);
    // Starts the first lesson of that name; false when there is none or it does not start
    // (always, as no lesson is read yet).
    bool start(const std::wstring& name);
};

} // namespace Solitaire
