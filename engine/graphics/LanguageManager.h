#pragma once
// Localised player texts.
//
// `LanguageManager` is minimal for now: the engine object holds one, built and destroyed
// with it, and hands out its address (`LanthornEngine::getLanguageManager`). The text table,
// the language files and the fallback text "Default_Error" come with the graphics and text
// work and replace its insides, not its place.

namespace Lanthorn {

class LanguageManager {
public:
    LanguageManager() = default;
    LanguageManager(const LanguageManager&) = delete;
    LanguageManager& operator=(const LanguageManager&) = delete;
};

} // namespace Lanthorn
