#pragma once
// Music: the named music tracks and the process-wide music manager.
//
// The sound list ("data\Sounds\sounds.snd") names music tracks as MUSIC elements; several
// elements may share a name, which then is a small playlist from which a track is picked at
// random each time it starts. `MusicManager` plays one name at a time: changing to another
// name fades the current track out and the new one in, a track that ends starts again (or
// another of its name), and the music holds while the application is inactive. The game's
// screens play "MENU" and "INGAME"; the main loop advances the fades once per update with
// the game clock's real delta.
//
// [SECTION] MusicEntry
// [SECTION] MusicManager

#include "engine/devices/MusicPlayer.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Lanthorn {

class XMLNode;

// [SECTION] MusicEntry

// One MUSIC element of the sound list: the track name and its music file.
class MusicEntry {
public:
    std::wstring name;
    std::wstring fileName;
};

// [SECTION] MusicManager

// The process-wide music manager: owns the entries of the sound list and one player per
// distinct music file, and fades between the names the game asks for. States: 0 stopped,
// 1 paused, 2 fading in, 3 fading out, 4 playing. Used from the main thread only.
class MusicManager {
public:
    // Manager states.
    enum State : int {
        STATE_STOPPED = 0,
        STATE_PAUSED = 1,
        STATE_FADING_IN = 2,
        STATE_FADING_OUT = 3,
        STATE_PLAYING = 4,
    };
    // What the owner asked for last.
    enum Request : int { REQUEST_PAUSE = 1, REQUEST_PLAY = 2 };

    // The one music manager, built on first use.
    static MusicManager* getInstance();

    // An empty manager (the process uses getInstance; tests make their own).
    MusicManager();
    // Deletes the entries and stops and deletes every player.
    ~MusicManager();
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    // Adds every child "MUSIC" of the sound list's root that has "NAME" and "FILENAME" (others
    // are skipped with a log line) and opens one player per distinct file at once, below the
    // music folder. A file that fails to open keeps its player, which never plays.
    void loadMusic(XMLNode& root);
    // Asks for the named track: starts it with a fade-in when stopped or paused; fades the
    // present track out first when another name is asked for (or the same with `restart`);
    // during a fade-out only the name to follow changes. A name not listed starts nothing.
    void play(const std::wstring& name, bool restart);
    // Holds the music; a later play starts its track from the beginning with a fade-in.
    void pause();
    // Sets the music master volume (0 to 1, kept in the sound settings) and applies it.
    void setMusicVolume(double volume);
    // One step of the fades, `dt` seconds after the previous one, as the main loop calls it:
    // holds the music while the engine is inactive.
    void update(double dt);
    // The same step with the application's activity given (tests pass it directly).
    void update(double dt, bool active);

    // The OS folder that music file names are relative to (empty: the working folder, which
    // the program makes its data folder). Takes effect for later loadMusic calls.
    void setMusicFolder(const std::string& osFolder) { m_musicFolder = osFolder; }

    int getState() const { return state; }
    int getRequested() const { return requested; }
    double getFade() const { return fade; }
    double getFadeSpeed() const { return fadeSpeed; }
    void setFadeSpeed(double speed) { fadeSpeed = speed; }
    const std::wstring& getCurrentName() const { return currentName; }
    const std::wstring& getNextName() const { return nextName; }
    // The player of the track being played (null before the first start).
    MusicPlayer* getCurrent() const { return current; }
    // The player of a music file name as listed (null when not listed).
    MusicPlayer* getPlayer(const std::wstring& fileName) const;
    // The entries, in file order.
    const std::vector<MusicEntry*>& getEntries() const { return entries; }
    // The volume the current player gets for a fade level and master volume, in hundredths
    // of a decibel: 1000 * log2(1/1024 + (1 - 1/1024) * fade * master), clamped to
    // [-10000, 0] and truncated.
    static long volumeFor(double fade, double masterVolume);

private:
    bool startTrack(const std::wstring& name);
    void applyVolume();
    double masterVolume() const;
    void clear();

    std::vector<MusicEntry*> entries;
    std::unordered_map<std::wstring, std::vector<MusicEntry*>> tracksByName;
    std::unordered_map<std::wstring, MusicPlayer*> players;
    std::wstring currentName;
    std::wstring nextName;
    MusicPlayer* current = nullptr;
    int state = STATE_STOPPED;
    int requested = REQUEST_PLAY;
    double fade = 0.0;
    double fadeSpeed = 1.0;
    std::string m_musicFolder;
};

} // namespace Lanthorn
