// The profile manager: its signal sequences, the profile file read and written back as it
// was, damaged profile files kept aside with their backup read instead, and failed saves
// that leave the file and its backup alone.
//
// [SECTION] Support
// [SECTION] The list and the active profile
// [SECTION] The profile file
// [SECTION] Damaged files
// [SECTION] Failed saves

#include "game/progress/ProfilManager.h"

#include "../../engine/core/LogCapture.h"
#include "engine/core/ApplicationInfo.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Solitaire;
namespace fs = std::filesystem;

namespace {

// [SECTION] Support

std::string readBytes(const fs::path& path)
{
    // A file that cannot be opened gives an empty string, just like an empty file. Tests that must
    // tell the two apart look at filesInFolder() as well.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the manager is asked to load it. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A saved file's text: UTF-16LE after the byte-order mark.
std::wstring savedText(const fs::path& path)
{
    const std::string bytes = readBytes(path);
    // The returned words equal no expected text, so a file in the wrong encoding fails the
    // comparison with a readable reason instead of decoded nonsense. The length check also keeps
    // the subtraction below from wrapping around.
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0)
        return L"(not UTF-16LE with a byte-order mark)";
    return Lanthorn::decodeUtf16Le(reinterpret_cast<const unsigned char*>(bytes.data()) + 2, bytes.size() - 2);
}

// The fixture of two profiles, Anna active, with highscores, as the file writer lays it out.
std::string fixture()
{
    // The stored fixture is UTF-8 while saved files are UTF-16LE. Tests therefore compare saved
    // files with it as decoded text, and byte for byte only where the file was merely moved.
    return readBytes(fs::path(QUINDLE_SOURCE_DIR) / "tests/data/profiles/two_profiles.prf");
}

// The profile names of the list in order, joined by blanks.
std::wstring profileNames()
{
    std::wstring names;
    ProfilManager* manager = ProfilManager::getInstance();
    for (unsigned i = 0; i < manager->getProfilCount(); ++i)
        names += (i ? L" " : L"") + manager->getProfil(i)->getName();
    return names;
}

// Writes down every signal of the manager, and hands the active profile's data to the managers
// as the game does: the old profile is deactivated, the new one activated.
class SignalLog : public Lanthorn::has_slots {
public:
    std::vector<std::wstring> events;

    SignalLog()
    {
        // The manager is a singleton and its signals reach every connected log, so a log is made
        // just before the steps a test wants recorded.
        ProfilManager* manager = ProfilManager::getInstance();
        manager->profilesChanged.connect(this, [this] { events.push_back(L"profiles"); });
        // The event is written down before the profiles are switched, so the log shows the order
        // of the signals themselves. The old profile has to be deactivated first, since both hand
        // their data to the same shared managers. Either side can be null, and old and now can be
        // the same profile, which is then deactivated and activated again.
        manager->activeProfilChanged.connect(this, std::function<void(Profil*, Profil*)>([this](Profil* old, Profil* now) {
            events.push_back(L"active " + nameOf(old) + L" -> " + nameOf(now));
            if (old)
                old->deactivate();
            if (now)
                now->activate();
        }));
    }

private:
    static std::wstring nameOf(Profil* profil) { return profil ? profil->getName() : L"none"; }
};

// A fresh user data folder for each test, with no profiles loaded and no write failures.
class ProfilManagerTest : public ::testing::Test {
protected:
    fs::path folder;
    fs::path file;
    // The same instance serves all tests, so SetUp() has to empty it by loading from a folder
    // without a file.
    ProfilManager* manager = ProfilManager::getInstance();

    static void SetUpTestSuite()
    {
        // With this set, messages to the player go to the error stream, where a test can read
        // them, and no window waits for an answer.
        setenv("QUINDLE_NO_DIALOGS", "1", 1);
        // The process id keeps test runs that go on at the same time out of each other's folders.
        const fs::path home = fs::temp_directory_path() / ("profil_manager_test_" + std::to_string(getpid()));
        fs::remove_all(home);
        // The variable has to be set before ApplicationInfo is made anew, so that the new instance
        // takes its save path from the test's folder and not from the user's own data.
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        Lanthorn::ApplicationInfo::resetInstance();
        Lanthorn::ApplicationInfo::getInstance()->setSavePathBase(Lanthorn::ApplicationInfo::BASE_USER_DATA);
    }

    static void TearDownTestSuite() { fs::remove_all(fs::path(std::getenv("XDG_DATA_HOME"))); }

    void SetUp() override
    {
        folder = Platform::toOsPath(Lanthorn::ApplicationInfo::getInstance()->getSavePath());
        fs::remove_all(folder);
        ASSERT_TRUE(Lanthorn::ApplicationInfo::getInstance()->createSaveFolder());
        file = folder / "profile.prf";
        // The tests write and read this path themselves. If the manager used another one, they
        // would look at files it never touches, so the setup stops here.
        ASSERT_EQ(Platform::toOsPath(ProfilManager::getFilePath()), file.string());
        // A catalogue of the one variant the fixture file has data for: data of variants the
        // catalogue does not hold is not written back ...
        SolitaireManager::destroyInstance();
        Lanthorn::XMLNode catalogue;
        bool recovered = false;
        ASSERT_TRUE(Lanthorn::readXML(catalogue,
                                      L"<C><KATEGORIE NAME=\"KLASSIK\"><GAME NAME=\"KLONDIKE\">"
                                      L"<VARIANTE NAME=\"DRAW1\" FILE=\"k.sol\" PREVIEW_FILE=\"\"/></GAME></KATEGORIE></C>",
                                      1, recovered));
        SolitaireManager::getInstance()->load(catalogue);
        // ... and the one achievement it has a state of.
        AchivementManager::getInstance()->clear();
        AchivementManager::getInstance()->addAchivement(new Achivement(L"KARTEN_MOVED", 10, 100, 1000, false));
        // The statistics are reset after the load, because the load may still let go of an active
        // profile left by an earlier test.
        manager->load(); // no file: no profiles
        StatistikManager::getInstance()->reset();
    }

    void TearDown() override
    {
        // The hook is global. A test that stops at a failed ASSERT leaves it set, so it is taken
        // out first, before it can make later saves fail.
        Platform::setAtomicWriteHook(nullptr);
        manager->load();
        SolitaireManager::destroyInstance();
        AchivementManager::getInstance()->clear();
    }

    // The files of the user data folder, sorted, joined by blanks.
    std::string filesInFolder() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory iterator promises no order; sorting makes the joined names comparable with a
        // fixed string.
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& name : names)
            joined += (joined.empty() ? "" : " ") + name;
        return joined;
    }
};

// [SECTION] The list and the active profile

TEST_F(ProfilManagerTest, LoadingAnnouncesTheEmptyListThenTheProfilesRead)
{
    // With no file the load still emits both signals of the emptying, and nothing after them.
    SignalLog log;
    manager->load();
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"active none -> none", L"profiles"})) << "no file";

    writeBytes(file, fixture());
    log.events.clear();
    manager->load();
    // The first two events empty the list, the last two belong to the file. The active profile is
    // announced after the list, so a listener that hears of Anna already finds all profiles in
    // place.
    EXPECT_EQ(log.events,
              (std::vector<std::wstring>{L"active none -> none", L"profiles", L"profiles", L"active none -> Anna"}));
    EXPECT_EQ(profileNames(), L"Anna Ben");
    EXPECT_EQ(manager->getActiveProfil(), manager->findProfil(L"Anna"));

    log.events.clear();
    manager->load();
    EXPECT_EQ(log.events.front(), L"active Anna -> none") << "a second load first lets the active profile go";

    std::string noActive = fixture();
    // 21 is the length of the attribute with its leading blank. If the fixture no longer contained
    // it, find() would give npos and replace() would throw, so the test cannot pass on an
    // unchanged file.
    noActive.replace(noActive.find(" ACTIVE_PROFIL=\"Anna\""), 21, "");
    writeBytes(file, noActive);
    log.events.clear();
    manager->load();
    // Three events and not four: without the attribute setActiveProfil() has no part in the
    // reading.
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"active Anna -> none", L"profiles", L"profiles"}))
        << "without ACTIVE_PROFIL no profile becomes active";
    EXPECT_EQ(manager->getProfilCount(), 2u);

    std::string unknownActive = fixture();
    // Here the blank is left out of the search, hence 20 characters instead of 21.
    unknownActive.replace(unknownActive.find("ACTIVE_PROFIL=\"Anna\""), 20, "ACTIVE_PROFIL=\"Cleo\"");
    writeBytes(file, unknownActive);
    log.events.clear();
    manager->load();
    // This differs from the case above: the attribute is there, so the signal is sent even though
    // no profile is found for it.
    EXPECT_EQ(log.events.back(), L"active none -> none") << "a name no profile has still emits, with none";
    EXPECT_EQ(manager->getActiveProfil(), nullptr);
}

TEST_F(ProfilManagerTest, AddingRemovingAndActivatingEmitInOrder)
{
    SignalLog log;
    Profil* anna = new Profil(L"Anna");
    Profil* ben = new Profil(L"Ben");
    manager->addProfil(anna);
    manager->addProfil(ben);
    manager->addProfil(anna);
    // Three calls give three events: Anna brings two, Ben only the list signal, and adding Anna
    // again brings none.
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"profiles", L"active none -> Anna", L"profiles"}))
        << "the first profile becomes active; a listed one is not added twice";
    EXPECT_EQ(manager->getProfilCount(), 2u);
    EXPECT_EQ(manager->getProfil(2), nullptr);

    log.events.clear();
    // Choosing the profile that is already active is not filtered out; listeners get Anna on both
    // sides.
    manager->setActiveProfil(anna);
    manager->setActiveProfil(ben);
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"active Anna -> Anna", L"active Anna -> Ben"}));

    log.events.clear();
    // Without this reference the removal would give back the last one and destroy Ben, and the
    // checks below would read a deleted object.
    ben->addRef(); // kept by the test past its removal
    manager->removeProfil(ben);
    // The active profile is let go before the list changes, and nobody moves up: Anna is still
    // listed but does not become active.
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"active Ben -> none", L"profiles"}));
    EXPECT_EQ(ben->getRefCount(), 1) << "the list let go of its reference";

    log.events.clear();
    // If removing did not check the list first, this call would give back the reference that
    // belongs to the test. The count of 1 below proves that it does not.
    manager->removeProfil(ben);
    EXPECT_TRUE(log.events.empty()) << "a profile that is not listed is left alone";
    EXPECT_EQ(ben->getRefCount(), 1);
    ben->release();
    EXPECT_EQ(profileNames(), L"Anna");
}

TEST_F(ProfilManagerTest, InitKampagneSetsUpEveryProfile)
{
    manager->addProfil(new Profil(L"Anna"));
    manager->addProfil(new Profil(L"Ben"));
    // One inner list for each chapter, holding its level names. Names may repeat between chapters,
    // as LEVEL_0 does.
    manager->initKampagne({{L"LEVEL_0", L"LEVEL_1"}, {L"LEVEL_0"}});
    for (unsigned i = 0; i < 2; ++i) {
        Profil* profil = manager->getProfil(i);
        // ASSERT, because the checks below go straight to chapters 0 and 1.
        ASSERT_EQ(profil->kapitel.size(), 2u);
        // The first chapter starts open, which is the result 1.
        EXPECT_EQ(profil->getKapitel(0)->result, 1);
        EXPECT_EQ(profil->getKapitel(1)->levels.size(), 1u);
    }
}

// [SECTION] The profile file

TEST_F(ProfilManagerTest, TheFileIsWrittenBackAsItWasRead)
{
    writeBytes(file, fixture());
    {
        SignalLog log; // Anna is activated as the game would
        manager->load();
        ASSERT_TRUE(manager->getActiveProfil() && manager->getActiveProfil()->isActive());
        ASSERT_TRUE(manager->save());
        // The file is compared as text because the save turns the fixture's UTF-8 into UTF-16LE.
        EXPECT_EQ(savedText(file), Lanthorn::fromUtf8(fixture()))
            << "profiles, the active one's live data, highscores and the data of later features come back";
        // The backup is the previous file byte for byte, so it is still in the fixture's UTF-8.
        EXPECT_EQ(readBytes(folder / "profile.prf.bak"), fixture()) << "the previous file is the backup";

        // One click more than the fixture holds for Anna gives 41. The count lives in the
        // statistics manager while she is active, so the save has to fetch it from there.
        StatistikManager::getInstance()->incClick();
        ASSERT_TRUE(manager->save());
        EXPECT_NE(savedText(file).find(L"CLICK=\"41\""), std::wstring::npos)
            << "saving writes the active profile's current statistics";
        // Done while the log still listens: it is the log that deactivates Anna, and after this
        // block nobody would take her data out of the shared managers.
        manager->setActiveProfil(nullptr);
    }

    // With no active profile the attribute is left out entirely rather than written empty.
    ASSERT_TRUE(manager->save());
    const std::wstring withoutActive = savedText(file);
    EXPECT_EQ(withoutActive.find(L"ACTIVE_PROFIL"), std::wstring::npos);
    EXPECT_NE(withoutActive.find(L"<HIGHSCORES SAVED_KS=\"Classic\">"), std::wstring::npos)
        << "highscores are written without an active profile too";

    // Loading twice in a row would show profiles or highscores that pile up instead of being
    // replaced.
    manager->load();
    manager->load();
    ASSERT_TRUE(manager->save());
    EXPECT_EQ(savedText(file), withoutActive) << "reading and writing again changes nothing";
}

// [SECTION] Damaged files

// A file of two profiles whose profile Anna owns one lot of 1 MB in one value.
std::string withHugeValue()
{
    // 1 shifted by 20 is 1048576 characters. The markup around them is complete, so the size of
    // the value is the only thing that can be refused.
    return "<PROFILE> <PROFIL NAME=\"Anna\"> <UNLOCKS> \"|" + std::string(1 << 20, 'x') +
           "|\" </UNLOCKS> </PROFIL> <PROFIL NAME=\"Ben\"/> </PROFILE>";
}

// A well-formed file with one profile more than the game keeps.
std::string tooManyProfiles()
{
    std::string text = "<PROFILE>";
    // The loop runs up to and including the limit, which makes one profile more than MAX_PROFILES.
    for (unsigned i = 0; i <= ProfilManager::MAX_PROFILES; ++i)
        text += "<PROFIL NAME=\"P" + std::to_string(i) + "\"/>";
    return text + "</PROFILE>";
}

// A PROFILE root with 300 levels of elements below it.
std::string deeplyNested()
{
    // Every opened element is closed again, so the text is well-formed and only its depth is
    // unusual.
    std::string text = "<PROFILE> <PROFIL NAME=\"Anna\">";
    for (int i = 0; i < 300; ++i)
        text += "<A>";
    for (int i = 0; i < 300; ++i)
        text += "</A>";
    return text + "</PROFIL> </PROFILE>";
}

// The fixture as the game writes it: UTF-16LE with the byte-order mark.
std::string fixtureInUtf16()
{
    // appendUtf16Le() adds to what is there, so the mark has to be in the string first.
    std::string bytes = "\xFF\xFE";
    Lanthorn::appendUtf16Le(bytes, Lanthorn::fromUtf8(fixture()));
    return bytes;
}

TEST_F(ProfilManagerTest, ADamagedFileIsKeptAsideAndTheBackupRead)
{
    const std::string utf16 = fixtureInUtf16();
    // Each case has one kind of damage. The cut clears the lowest bit of the half length, so a
    // half of 501 becomes 500 and the text ends between two characters; the case after it adds a
    // single byte, which leaves half a character. The oversized file is the readable fixture
    // followed by blanks, so that nothing but its length speaks against it.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut inside an element", utf16.substr(0, utf16.size() / 2 & ~size_t(1))},
        {"half a UTF-16 character at the end", utf16 + "\n"},
        {"no PROFILE root", "<PROFILES> <PROFIL NAME=\"Anna\"/> </PROFILES>"},
        {"no element at all", "profiles"},
        {"a syntax error the reader recovered from", "<PROFILE> <PROFIL NAME=\"Anna\"> \"|oops </PROFIL> </PROFILE>"},
        {"300 nested levels", deeplyNested()},
        {"a 1 MB value", withHugeValue()},
        {"more profiles than the game keeps", tooManyProfiles()},
        {"larger than any profile file", fixture() + std::string(ProfilManager::MAX_FILE_BYTES, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty folder; files kept aside by the case before would
        // otherwise change the names found below.
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeBytes(folder / "profile.prf.bak", utf16);
        writeBytes(file, c.bytes);

        LogCapture capture;
        // The log is needed for more than its events: it activates Anna, as the game would, so
        // that the save below writes her data from the managers.
        SignalLog log;
        manager->load();
        EXPECT_EQ(profileNames(), L"Anna Ben") << "the backup's profiles come back";
        EXPECT_EQ(manager->getActiveProfil(), manager->findProfil(L"Anna"));
        // The damaged file has been moved and not copied, and loading writes no new profile.prf by
        // itself. That happens with the next save.
        EXPECT_EQ(filesInFolder(), "profile.prf.bak profile.prf.broken");
        // EXPECT_TRUE on the comparison, because EXPECT_EQ would print both strings, and some
        // cases are a megabyte or more. The log text below is cut to 500 characters for a similar
        // reason.
        EXPECT_TRUE(readBytes(folder / "profile.prf.broken") == c.bytes) << "kept aside byte for byte";
        EXPECT_NE(capture.text.find("profile file " + file.string() + " cannot be used"), std::string::npos)
            << capture.text.substr(0, 500);
        EXPECT_NE(capture.text.find("kept aside as " + file.string() + ".broken"), std::string::npos);

        ASSERT_TRUE(manager->save());
        // At this save there is no profile.prf to turn into a backup, as it was moved aside, so
        // the good backup must not be touched.
        EXPECT_EQ(readBytes(folder / "profile.prf.bak"), utf16) << "the backup stays until a sound file replaces it";
        EXPECT_TRUE(readBytes(folder / "profile.prf.broken") == c.bytes) << "a save never writes over the kept file";
        EXPECT_EQ(savedText(file), Lanthorn::fromUtf8(fixture()));
        // Anna is deactivated while this round's log still exists, so the next round starts with
        // shared managers that hold nobody's data.
        manager->setActiveProfil(nullptr);
    }
}

TEST_F(ProfilManagerTest, WithoutAUsableBackupTheGameStartsWithoutProfiles)
{
    // The file ends inside a tag, and there is no backup to fall back on.
    writeBytes(file, "<PROFILE> <PROFIL NAME=\"Anna\"");
    manager->load();
    EXPECT_EQ(manager->getProfilCount(), 0u) << "no backup";
    EXPECT_EQ(filesInFolder(), "profile.prf.broken");

    // The file kept aside a moment ago is still in the folder, so this second damaged file needs a
    // name of its own.
    writeBytes(file, "<PROFILE> <PROFIL NAME=\"Ben\"");
    writeBytes(folder / "profile.prf.bak", "");
    LogCapture capture;
    manager->load();
    EXPECT_EQ(manager->getProfilCount(), 0u) << "a damaged backup";
    // The file finds .broken taken and becomes .broken.1, while the backup gets its own
    // .bak.broken. The first kept file still holds Anna, as the bytes below show.
    EXPECT_EQ(filesInFolder(), "profile.prf.bak.broken profile.prf.broken profile.prf.broken.1")
        << "both kept aside, the earlier kept file untouched";
    EXPECT_EQ(readBytes(folder / "profile.prf.broken"), "<PROFILE> <PROFIL NAME=\"Anna\"");
    EXPECT_NE(capture.text.find("no backup of the profile file could be read"), std::string::npos);

    // After both readings failed the manager has to be usable: a new profile can be added, saved
    // and read back.
    manager->addProfil(new Profil(L"Cleo"));
    ASSERT_TRUE(manager->save());
    manager->load();
    EXPECT_EQ(profileNames(), L"Cleo");
}

// A profile file that is gone (deleted, or a link to nothing) while its backup holds every
// profile: the backup is read and the player told, and the profiles survive the next starts.
TEST_F(ProfilManagerTest, AMissingFileGivesWayToAGoodBackupAndThePlayerIsTold)
{
    const std::string utf16 = fixtureInUtf16();
    for (bool danglingLink : {false, true}) {
        SCOPED_TRACE(danglingLink ? "a link to nothing" : "missing");
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeBytes(folder / "profile.prf.bak", utf16);
        // The link is an entry of the folder but leads nowhere, so the file cannot be opened. It
        // has to be treated like a missing one and not like a damaged one.
        if (danglingLink)
            fs::create_symlink(folder / "gone.prf", file);

        LogCapture capture;
        SignalLog log;
        ::testing::internal::CaptureStderr();
        manager->load();
        // This ends the capture, so it has to come before the checks, whose own output would
        // otherwise be swallowed as well.
        const std::string box = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(profileNames(), L"Anna Ben");
        EXPECT_EQ(manager->getActiveProfil(), manager->findProfil(L"Anna"));
        EXPECT_NE(capture.text.find("profile file " + file.string() + " is missing; profiles read from the backup"),
                  std::string::npos)
            << capture.text;
        EXPECT_NE(box.find("The file " + file.string() + " is missing."), std::string::npos) << box;
        EXPECT_NE(box.find("The profiles were read from the backup " + file.string() + ".bak."), std::string::npos);

        // The next start reads the saved file, and what it saves keeps the profiles in the backup.
        ASSERT_TRUE(manager->save());
        // The first save had no file to replace, so the backup stays as it was, byte for byte.
        EXPECT_EQ(readBytes(folder / "profile.prf.bak"), utf16);
        EXPECT_FALSE(fs::is_symlink(file)) << "the link is replaced by the saved file";
        // This round finds a sound profile.prf. Its save makes that file the backup, so from here
        // on the backup comes from the game's own writing and must still hold both profiles.
        manager->load();
        ASSERT_TRUE(manager->save());
        manager->load();
        EXPECT_EQ(profileNames(), L"Anna Ben");
        EXPECT_EQ(savedText(folder / "profile.prf.bak"), Lanthorn::fromUtf8(fixture()));
        manager->setActiveProfil(nullptr);
    }
}

// A file with no profiles (a start from nothing) never becomes the backup: the backup it would
// replace may hold every profile.
TEST_F(ProfilManagerTest, AFileMadeFromNothingNeverReplacesTheBackup)
{
    const std::string utf16 = fixtureInUtf16();
    writeBytes(folder / "profile.prf.bak", utf16);
    // An empty root is well-formed, so it is read as a valid file, and the backup with two
    // profiles is not used in its place.
    writeBytes(file, "<PROFILE/>");
    manager->load();
    EXPECT_EQ(manager->getProfilCount(), 0u) << "a sound file without profiles is no damage";
    ASSERT_TRUE(manager->save());
    // The second save replaces the file written by the first one. That file holds no profile
    // either, so a rule that looked only at the file found at the start would fail here.
    ASSERT_TRUE(manager->save());
    EXPECT_EQ(readBytes(folder / "profile.prf.bak"), utf16) << "two saves from nothing";

    manager->addProfil(new Profil(L"Cleo"));
    ASSERT_TRUE(manager->save());
    // What counts is the file being replaced and not the one being written: Cleo is in the new
    // file, but the old one was still without profiles.
    EXPECT_EQ(readBytes(folder / "profile.prf.bak"), utf16) << "the file it replaced held nothing";
    // Taken before the next save, which is expected to turn exactly these bytes into the backup.
    const std::string withCleo = readBytes(file);
    ASSERT_TRUE(manager->save());
    EXPECT_EQ(readBytes(folder / "profile.prf.bak"), withCleo) << "a file with a profile is a backup worth keeping";
}

// The text in UTF-16BE after its byte-order mark.
std::string inUtf16Be(const std::wstring& text)
{
    // The text is built as UTF-16LE and then each pair of bytes is swapped. The mark is swapped
    // with it, so FF FE becomes FE FF.
    std::string bytes = "\xFF\xFE";
    Lanthorn::appendUtf16Le(bytes, text);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

TEST_F(ProfilManagerTest, ProfilesAreReadInEveryEncodingAFileMayHave)
{
    // The names hold characters on which the encodings differ. In Windows-1252 the u with two dots
    // is the single byte FC, which is not valid UTF-8, so that file can be told from UTF-8 without
    // a mark. The euro sign needs three bytes in UTF-8 and is missing from Latin-1.
    const std::wstring text = L"<PROFILE ACTIVE_PROFIL=\"J\u00FCrgen\"> <PROFIL NAME=\"J\u00FCrgen\"/> "
                              L"<PROFIL NAME=\"Zo\u00EB \u20AC\"/> </PROFILE>";
    std::string utf16Le = "\xFF\xFE";
    Lanthorn::appendUtf16Le(utf16Le, text);
    const struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8 without a byte-order mark", Lanthorn::toUtf8(text)},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + Lanthorn::toUtf8(text)},
        {"UTF-16LE", utf16Le},
        {"UTF-16BE", inUtf16Be(text)},
        {"Windows-1252", Lanthorn::toNarrow(text)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeBytes(file, c.bytes);
        manager->load();
        EXPECT_EQ(profileNames(), L"J\u00FCrgen Zo\u00EB \u20AC");
        // An encoding that was misread could also end in a file kept aside, so the folder is
        // checked as well as the names.
        EXPECT_EQ(filesInFolder(), "profile.prf") << "nothing kept aside";
        ASSERT_TRUE(manager->save());
        // savedText() accepts only UTF-16LE with its mark, so this also shows that the save uses
        // that encoding whatever was read.
        EXPECT_NE(savedText(file).find(L"<PROFIL NAME=\"Zo\u00EB \u20AC\""), std::wstring::npos)
            << "saved back as it was read";
    }
}

TEST_F(ProfilManagerTest, KeysTheProfilesDoNotKnowAreNoDamage)
{
    // Unknown attributes and unknown elements, both at the root and inside a profile. The text is
    // well-formed, so the file must be read in place and not kept aside.
    writeBytes(file, "<PROFILE VERSION=\"2\"> <PROFIL NAME=\"Anna\" MOOD=\"good\"> <PETS> \"|cat|\" </PETS> </PROFIL> "
                     "<EXTRA/> </PROFILE>");
    manager->load();
    EXPECT_EQ(profileNames(), L"Anna");
    EXPECT_EQ(filesInFolder(), "profile.prf");
}

// [SECTION] Failed saves

Platform::AtomicWriteStep g_failingStep;

// The hook is asked before a step and answers whether it may go on; false makes that step fail. It
// receives only the current step, so the one that should fail is passed through the global.
bool failAtStep(Platform::AtomicWriteStep step)
{
    return step != g_failingStep;
}

TEST_F(ProfilManagerTest, AFailedSaveLeavesFileAndBackupAsTheyWere)
{
    writeBytes(file, fixture());
    // These words are no profile file at all. That does no harm, because the main file is sound,
    // and any replacement of the backup is easy to see.
    writeBytes(folder / "profile.prf.bak", "the save before");
    manager->load();
    // The list now differs from the file, so a save that got through in spite of the failure would
    // change the bytes compared below.
    manager->addProfil(new Profil(L"Cleo"));
    for (Platform::AtomicWriteStep step : {Platform::AtomicWriteStep::CreateTemporary,
                                           Platform::AtomicWriteStep::Write, Platform::AtomicWriteStep::SyncFile}) {
        SCOPED_TRACE(int(step));
        // Set before the hook is installed, so the hook never compares with the step of the round
        // before.
        g_failingStep = step;
        Platform::setAtomicWriteHook(failAtStep);
        LogCapture capture;
        Platform::WriteError error;
        EXPECT_FALSE(manager->save(&error)) << "the failure is returned";
        // A step stopped by the hook is reported as EIO, the general input and output error.
        EXPECT_EQ(error.code, EIO) << "with its reason";
        EXPECT_NE(capture.text.find("the profiles could not be saved to " + file.string() + ": cannot"),
                  std::string::npos)
            << capture.text;
        EXPECT_EQ(readBytes(file), fixture());
        EXPECT_EQ(readBytes(folder / "profile.prf.bak"), "the save before");
        EXPECT_EQ(filesInFolder(), "profile.prf profile.prf.bak") << "no temporary file is left";
    }
    // With the hook gone the same manager saves without trouble: the failed attempts left nothing
    // behind that blocks the next one.
    Platform::setAtomicWriteHook(nullptr);
    EXPECT_TRUE(manager->save());
}

// The save runs in a child process that, where the tests run as the superuser (who writes into
// read-only folders), takes an ordinary user's rights first.
TEST_F(ProfilManagerTest, ASaveIntoAReadOnlyFolderFailsWithItsReason)
{
    writeBytes(file, fixture());
    manager->load();
    // Reading and entering the folder stay allowed, but no entry can be created or renamed in it.
    // A save needs a temporary file there and is refused.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Only the child gives up its rights, since a process that has done so cannot take them back
    // and the tests after this one would run without them.
    if (child == 0) {
        // The group has to be changed first: once the user is no longer the superuser, setgid()
        // would be refused.
        const bool ordinary = ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0);
        Platform::WriteError error;
        // A failed expectation in the child would not reach the parent's results, so everything is
        // folded into the exit code. The chain stops early: if the rights could not be dropped, no
        // save is tried and the child reports failure. _exit() leaves without running exit
        // handlers, so the copy does not tidy up what the parent still uses.
        const bool refused = ordinary && !manager->save(&error) && error.code == EACCES &&
                             error.message.find(file.string()) != std::string::npos;
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Given back before the checks below, any of which may end the test; an ordinary user could
    // not empty the folder for the next test otherwise.
    fs::permissions(folder, fs::perms::owner_all);
    // A child ended by a signal has no exit code, so this has to hold before WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must fail with \"Permission denied\" and name the file";
    // The refused save happened in the child, but the folder is shared, so the parent can check
    // that the file is unchanged and nothing was left beside it.
    EXPECT_EQ(readBytes(file), fixture());
    EXPECT_EQ(filesInFolder(), "profile.prf");
}

} // namespace
