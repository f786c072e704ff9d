// Stand-in for the options screen's reactions. What the program needs already is here: the
// table is laid out for the window's size after every device reset, the user tutorials stop
// game time while they run, and the story's music requests play. The display-mode questions
// have no screens yet.

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "engine/devices/MusicManager.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/SolitaireRenderer.h"

namespace Solitaire {

void SolitaireGame2::onSoundSlider(Lanthorn::GUISlider&, const float&)
{
}

void SolitaireGame2::onMusicSlider(Lanthorn::GUISlider&, const float&)
{
}

void SolitaireGame2::onScaleSlider(Lanthorn::GUISlider&, const float&)
{
}

void SolitaireGame2::onRandomSlider(Lanthorn::GUISlider&, const float&)
{
}

void SolitaireGame2::onFullscreenSlider(Lanthorn::GUISlider&, const float&)
{
}

void SolitaireGame2::onFullscreenToggled(Lanthorn::GUICheckboxButton&)
{
}

void SolitaireGame2::onTutorialCheckbox(Lanthorn::GUICheckboxButton&)
{
}

void SolitaireGame2::showPartikelAmount(float)
{
}

void SolitaireGame2::onDisplayModeConfirmRequested()
{
}

void SolitaireGame2::onConfirmSecondsLeft(const float& seconds)
{
}

void SolitaireGame2::onDisplayModeAnswered(const bool& keep)
{
}

void SolitaireGame2::onResolutionChanged(const unsigned& width, const unsigned& height)
{
    const Lanthorn::RectF area = renderer->getScreenRect();
    const RECT rect{LONG(area.left), LONG(area.top), LONG(area.right), LONG(area.bottom)};
    renderer->setRect(rect, false);
    camera->setScreenRect(rect);
    camera->setViewport(rect);
}

void SolitaireGame2::onTutorialStarted()
{
    engine->getPerfTimer()->setPause(7, true);
}

void SolitaireGame2::onStartStandardMusic()
{
    playMusic(false);
}

void SolitaireGame2::onStopStandardMusic()
{
}

void SolitaireGame2::onStartMusic(const std::wstring& track)
{
    Lanthorn::MusicManager::getInstance()->play(track, false);
}

} // namespace Solitaire
