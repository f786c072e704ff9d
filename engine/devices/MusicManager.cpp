/*
 * Plays named music one track at a time, with fades, through players that are shared by file name.
 * Loading fills the entries and opens the players; play and pause record what is wanted and switch
 * at once only where no fade-out is needed, while update, called regularly, moves the fade, keeps
 * the player in step with the state and starts the next track. The members state, requested,
 * nextName and fade carry a request from play to the update that completes it. When a track ends
 * with no next name set, its name is played again.
 */
#include "engine/devices/MusicManager.h"

#include "engine/core/CRandom.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/SoundManager.h"
#include "platform/AudioDevice.h"

#include <cmath>

// [SECTION] Building and loading
// [SECTION] Volume
// [SECTION] Starting, playing, pausing
// [SECTION] Update

namespace Lanthorn {

namespace {
const wchar_t* const SOUND_LIST_NAME = L"data\\Sounds\\sounds.snd";
}

// [SECTION] Building and loading

MusicManager* MusicManager::getInstance()
{
    static MusicManager manager;
    return &manager;
}

MusicManager::MusicManager()
{
    // The audio output must outlive the manager's players at program exit.
    Platform::AudioDevice::getInstance();
}

MusicManager::~MusicManager()
{
    clear();
}

// The entries are owned by the entries list and the players by the players map; tracksByName and
// current only point into them, so they must be reset here too.
void MusicManager::clear()
{
    for (MusicEntry* entry : entries)
        delete entry;
    entries.clear();
    tracksByName.clear();
    for (auto& [fileName, player] : players) {
        player->stop();
        delete player;
    }
    players.clear();
    current = nullptr;
}

// Adds to what is already loaded, since nothing is cleared. Elements with the same NAME become
// alternatives for startTrack to choose from, and elements with the same FILENAME share one
// player. The music folder must be set beforehand, because the files are opened here.
void MusicManager::loadMusic(XMLNode& root)
{
    for (XMLNode* child : root.children()) {
        if (child->getName() != L"MUSIC")
            continue;
        XMLAttribute* name = child->getAttribute(L"NAME");
        XMLAttribute* fileName = child->getAttribute(L"FILENAME");
        if (!name || !fileName) {
            logDataError(SOUND_LIST_NAME, child->getLine(), L"MUSIC element without NAME or FILENAME skipped");
            continue;
        }
        MusicEntry* entry = new MusicEntry{name->getValue(), fileName->getValue()};
        entries.push_back(entry);
        tracksByName[entry->name].push_back(entry);
        if (players.find(entry->fileName) == players.end()) {
            MusicPlayer* player = new MusicPlayer();
            player->open(entry->fileName, m_musicFolder);
            players[entry->fileName] = player;
        }
    }
}

MusicPlayer* MusicManager::getPlayer(const std::wstring& fileName) const
{
    auto it = players.find(fileName);
    return it == players.end() ? nullptr : it->second;
}

// [SECTION] Volume

long MusicManager::volumeFor(double fade, double masterVolume)
{
    double v = fade * masterVolume;
    double level = 1000.0 * std::log2(1.0 / 1024.0 + (1.0 - 1.0 / 1024.0) * v);
    if (!(level > -10000.0)) // also catches NaN
        return -10000;
    if (level > 0.0)
        return 0;
    return long(level);
}

double MusicManager::masterVolume() const
{
    return SoundManager::getInstance()->getMusicVolume();
}

void MusicManager::applyVolume()
{
    if (!current)
        return;
    current->setVolume(volumeFor(fade, masterVolume()));
}

void MusicManager::setMusicVolume(double volume)
{
    SoundManager::getInstance()->setMusicVolume(volume);
    applyVolume();
}

// [SECTION] Starting, playing, pausing

// Picks an entry of the name (at random among several, with the C library generator), stops
// the present player and starts the picked one from its beginning.
bool MusicManager::startTrack(const std::wstring& name)
{
    auto it = tracksByName.find(name);
    if (it == tracksByName.end() || it->second.empty())
        return false;
    const std::vector<MusicEntry*>& tracks = it->second;
    // A single entry is taken without drawing a random number, so the generator does not advance.
    MusicEntry* entry = tracks.size() == 1 ? tracks[0] : tracks[size_t(crtRand()) % tracks.size()];

    // Stopped before the new player is looked up, so the old track is silent even if the start
    // then fails; an unknown name has already returned and leaves it alone.
    if (current)
        current->stop();
    MusicPlayer* player = getPlayer(entry->fileName);
    if (!player)
        return false;
    current = player;
    // On this failure current already points to the new player, but currentName still holds the
    // previous name.
    if (current->getState() == MusicPlayer::STATE_NONE)
        return false;
    current->rewind();
    current->run();
    currentName = name;
    return true;
}

void MusicManager::play(const std::wstring& name, bool restart)
{
    requested = REQUEST_PLAY;
    switch (state) {
    case STATE_STOPPED:
    case STATE_PAUSED:
        // Playing from the paused state does not resume: startTrack rewinds, so the track fades in
        // from its beginning. If the start fails, the state stays as it was.
        fade = 0.0;
        applyVolume();
        if (startTrack(name)) {
            state = STATE_FADING_IN;
            // Needed a second time because startTrack may have changed current to another player.
            applyVolume();
        }
        break;
    case STATE_FADING_IN:
    case STATE_PLAYING:
        if (currentName == name && !restart)
            break;
        // The fade goes down from its present value, so a track interrupted at 0.4 of its fade-in
        // fades out from 0.4.
        state = STATE_FADING_OUT;
        nextName = name;
        break;
    case STATE_FADING_OUT:
        // The latest request replaces an earlier one; the fade under way is not restarted.
        nextName = name;
        break;
    }
}

void MusicManager::pause()
{
    if (state == STATE_STOPPED)
        return;
    requested = REQUEST_PAUSE;
    if (state == STATE_PAUSED)
        return;
    // Takes effect without a fade, and a fade-out under way is broken off.
    state = STATE_PAUSED;
    if (current) {
        int playerState = current->getState();
        if (playerState == MusicPlayer::STATE_OPEN || playerState == MusicPlayer::STATE_RUNNING)
            current->pause();
    }
}

// [SECTION] Update

void MusicManager::update(double dt)
{
    LanthornEngine* engine = LanthornEngine::getInstance();
    update(dt, engine ? engine->isActive() : true);
}

void MusicManager::update(double dt, bool active)
{
    int playerState = current ? current->getState() : MusicPlayer::STATE_NONE;
    if (!active) {
        // Only the player is paused; state and fade stay as they are, so the next active update
        // picks up where this left off.
        if (playerState == MusicPlayer::STATE_RUNNING)
            current->pause();
        return;
    }

    // Fading and playing states keep the player going (it resumes after an inactive spell).
    bool resume = playerState == MusicPlayer::STATE_OPEN || playerState == MusicPlayer::STATE_PAUSED;
    bool fadeOutEnded = false;
    switch (state) {
    case STATE_STOPPED:
        if (playerState == MusicPlayer::STATE_PAUSED || playerState == MusicPlayer::STATE_RUNNING) {
            current->stop();
            current->rewind();
        }
        break;
    case STATE_PAUSED:
        if (playerState == MusicPlayer::STATE_OPEN || playerState == MusicPlayer::STATE_RUNNING)
            current->pause();
        break;
    case STATE_FADING_IN:
        if (resume)
            current->run();
        fade += fadeSpeed * dt;
        if (fade >= 1.0) {
            fade = 1.0;
            state = STATE_PLAYING;
        }
        applyVolume();
        break;
    case STATE_FADING_OUT:
        if (resume)
            current->run();
        fade -= fadeSpeed * dt;
        // A fade of exactly 0 does not end it yet; the following update takes it below 0 and
        // stops.
        if (fade < 0.0) {
            fade = 0.0;
            state = STATE_STOPPED;
            fadeOutEnded = true;
        }
        applyVolume();
        break;
    case STATE_PLAYING:
        if (resume)
            current->run();
        break;
    }

    bool sounding = state == STATE_FADING_IN || state == STATE_FADING_OUT || state == STATE_PLAYING;
    if (!(sounding || fadeOutEnded) || !current || current->getState() == MusicPlayer::STATE_NONE)
        return;
    // A track that ends by itself during its fade-out also gets past this test, so the next one
    // starts without waiting for the fade.
    if (!(current->isFinished() || current->getState() == MusicPlayer::STATE_OPEN || fadeOutEnded))
        return;
    // Must come before play, which would otherwise take a sounding state and begin another
    // fade-out instead of starting the track.
    state = STATE_STOPPED;
    if (requested != REQUEST_PLAY)
        return;
    if (!nextName.empty()) {
        // Copied because play receives a reference and nextName is emptied first; left filled, it
        // would be chosen again when the new track ends.
        std::wstring name = nextName;
        nextName.clear();
        play(name, true);
    } else {
        // Goes through startTrack again, so a name with several files may continue with a
        // different one.
        play(currentName, true);
    }
}

} // namespace Lanthorn
