#pragma once
// Solitaire::ProfilManager: the list of player profiles, the active one, and the profile file.
//
// The manager owns the profiles (one reference each), announces every change of the list and
// of the active profile by its signals, sets up the campaign records of every profile, and
// reads and writes "profile.prf" in the user data folder. It never activates a profile
// itself: the listener of activeProfilChanged deactivates the old profile and activates the
// new one. A profile file that does not read cleanly is kept aside under a name of its own,
// never written over; the backup the last save left is read in its place (so too when the file
// is missing), and the player is told in a "Fehler!" box. Saving goes through the atomic
// writer, which keeps the previous file as the backup unless that file was made from nothing
// (no profiles); a failed save is logged and returned with its reason.
//
// [SECTION] The list and the active profile
// [SECTION] The profile file
// [SECTION] Campaign

#include "engine/core/Signals.h"
#include "game/progress/Profil.h"
#include "platform/AtomicFile.h"

#include <string>
#include <vector>

namespace Solitaire {

// The process-wide keeper of the player profiles.
class ProfilManager {
public:
    // Emitted whenever the list of profiles changes.
    Lanthorn::signal0 profilesChanged;
    // Emitted with the old and the new active profile (either may be null) whenever the
    // active profile is set, also when it stays the same.
    Lanthorn::signal2<Profil*, Profil*> activeProfilChanged;

    // The most profiles the profile screens show and the game lets a player create; a profile
    // file holding more was not written by the game and does not read cleanly.
    static constexpr unsigned MAX_PROFILES = 20;
    // The largest profile file read: twenty well-played profiles fill well under a megabyte.
    static constexpr long long MAX_FILE_BYTES = 8ll << 20;

    // The process-wide manager, made on first use with no profiles.
    static ProfilManager* getInstance();

    ProfilManager() = default;
    ProfilManager(const ProfilManager&) = delete;
    ProfilManager& operator=(const ProfilManager&) = delete;
    // Releases every profile without a signal.
    ~ProfilManager();

    // [SECTION] The list and the active profile

    // The active profile, null when none is.
    Profil* getActiveProfil() const { return m_activeProfil; }
    unsigned getProfilCount() const { return unsigned(m_profiles.size()); }
    // The profile at that place in the list, null past the end.
    Profil* getProfil(const unsigned& index) const;
    // The first profile named exactly so, null when none is.
    Profil* findProfil(const std::wstring& name) const;
    // Appends a profile, taking over the caller's reference; the first profile added while
    // none is active becomes the active one. A listed profile is not added twice.
    void addProfil(Profil* profil);
    // Takes a profile off the list and releases the list's reference; a profile that is not
    // listed is left alone.
    void removeProfil(Profil* profil);
    // Makes a listed profile (or none, with null) the active one.
    void setActiveProfil(Profil* profil);

    // [SECTION] The profile file

    // Replaces the list by the profiles of the profile file and activates the one it names.
    // A file that is missing or does not read cleanly (kept aside) gives way to its backup,
    // and the player is told; with neither there are no profiles.
    void load();
    // Writes every profile and the highscores to the profile file; false, with a log line and
    // the reason in `error` when given, when it could not be written (the previous file and
    // its backup then stay as they were).
    bool save(Platform::WriteError* error = nullptr);
    // The profile file: the user data folder followed by "\profile.prf" (an engine path).
    static std::wstring getFilePath();

    // [SECTION] Campaign

    // Sets up the campaign records of every profile (see Profil::initKampagne).
    void initKampagne(const std::vector<std::vector<std::wstring>>& chapters);

private:
    // Releases every profile and empties the list; no signal.
    void releaseProfiles();
    // Reads the profile file or, when it does not read cleanly, keeps it aside and reads the
    // backup; true with the tree in `root` when one of them could be used.
    bool readProfileFile(Lanthorn::XMLNode& root);

    std::vector<Profil*> m_profiles;
    Profil* m_activeProfil = nullptr;
    // Why saving is refused: a damaged profile file that could not be moved aside stays
    // where it is until a load finds a sound one; empty when saving may go ahead.
    std::wstring m_saveRefusal;
    // Whether the profile file on disk (if any) was made from nothing: it held no profiles.
    // Such a file never replaces the backup.
    bool m_fileFromNothing = true;
};

} // namespace Solitaire
