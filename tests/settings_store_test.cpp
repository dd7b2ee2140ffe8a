// SettingsStore: values per application identity in the configuration folder.
#include "support/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/application.h"
#include "platform/error.h"
#include "platform/settings.h"
#include "tests/support/qsettings_reference.h"
#include "tests/support/scratch_volume.h"

using namespace support;
using platform::SettingValue;

namespace {

// Drives a SettingsStore against a configuration folder of its own. GoogleTest builds a new
// fixture for each test, so no test meets a file another one left. The tests either save through
// the store and look at the file, or write the file by hand and read it through the store.
// Failures that must reach the caller are expected as platform::Failure. The last tests also hold
// the results to what QSettings reads from the same file.
class SettingsStoreTest : public ::testing::Test {
  protected:
    testing_support::TempFolder config;
    SettingsStore store;
    // Handed to GetValue as its last argument; no test looks at it afterwards.
    std::int32_t reserved = 0;

    // Runs after the members are built, so store exists before the variable points at the scratch
    // folder. The tests hold only while the folder is looked up at the call, not in the store's
    // constructor.
    void SetUp() override { setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); }

    // Fixes the section and the application, leaving key, kind and fallback to the test. A
    // std::monostate fallback lets a test tell "nothing stored" from a stored empty text.
    SettingValue get(const char* key, int kind, SettingValue fallback) {
        return store.GetValue("Default Values", key, kind, platform::App(), fallback,
                              platform::kTrue, reserved);
    }
    // Writes to the same section that get reads. Note the argument order: SaveValue takes the
    // value before the application, GetValue the application before the fallback. A failed save
    // comes out as an exception.
    void save(const char* key, int kind, SettingValue value) {
        store.SaveValue("Default Values", key, kind, value, platform::App(), platform::kTrue);
    }
};

}  // namespace

TEST_F(SettingsStoreTest, AKeyNeverStoredGivesTheDefaultOrNothing) {
    EXPECT_EQ(get("File Size", kValueKindNumber, std::int32_t{10485760}),
              SettingValue(std::int32_t{10485760}));
    EXPECT_EQ(get("Path", kValueKindText, std::monostate{}), SettingValue(std::monostate{}));
    EXPECT_EQ(platform::settingValueToText(get("Path", kValueKindText, std::monostate{})), "");
}

TEST_F(SettingsStoreTest, SavedValuesComeBackAsTheirKind) {
    save("File Size", kValueKindNumber, std::int32_t{7});
    // The blanks at both ends matter: an INI reader trims them from an unquoted value, so they
    // survive only if the save quotes the text.
    save("Path", kValueKindText, std::string(" /tmp/with space/ "));
    SettingsStore later;  // a later handler, as at the next start
    EXPECT_EQ(later.GetValue("Default Values", "File Size", kValueKindNumber, platform::App(),
                             std::int32_t{10485760}, platform::kTrue, reserved),
              SettingValue(std::int32_t{7}));
    EXPECT_EQ(later.GetValue("Default Values", "Path", kValueKindText, platform::App(),
                             std::monostate{}, platform::kTrue, reserved),
              SettingValue(std::string(" /tmp/with space/ ")));
    // Pins the place and name of the file, which later tests rely on when they write it directly.
    EXPECT_TRUE(std::filesystem::exists(config.path() + "/Kestov/Vestrel.conf"));
}

TEST_F(SettingsStoreTest, ADamagedNumberReadsAsTheDefault) {
    // Saved as text on purpose, to get a value under a number's key that no number can be read
    // from.
    save("File Size", kValueKindText, std::string("lots"));
    EXPECT_EQ(get("File Size", kValueKindNumber, std::int32_t{10485760}),
              SettingValue(std::int32_t{10485760}));
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeWrittenFailsAndKeepsTheOldFile) {
    save("File Size", kValueKindNumber, std::int32_t{1});
    std::string folder = config.path() + "/Kestov";
    if (geteuid() == 0) {
        // Root writes anywhere; a file where the folder should be stops it.
        std::filesystem::remove_all(folder);
        // The temporary stream closes at the end of the statement, so the plain file is in place
        // before the save tries to use that name as a folder.
        std::ofstream(folder) << "not a folder";
    } else {
        // Without write permission on the folder no entry can be made or renamed in it, though the
        // existing file itself could still be opened for writing. The expected failure thus
        // depends on the save needing a new entry there.
        chmod(folder.c_str(), 0555);
    }
    EXPECT_THROW(save("File Size", kValueKindNumber, std::int32_t{2}), platform::Failure);
    // Gives the permission back so that the scratch folder's contents can be removed when the
    // fixture goes.
    chmod(folder.c_str(), 0755);
}

namespace {

// Takes the bytes unchanged, blanks and line ends included, because stream buffer iterators skip
// nothing. A file that cannot be opened gives an empty text.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A settings file as earlier versions (through Qt) or a hand edit left it,
// and the folder it holds.
struct StoredPath {
    // Ends at the first zero byte, so a row cannot hold one.
    const char* fileText;
    const char* path;
};

// Covers the INI spellings: %20 for a blank in names, quotes around blanks and separators,
// backslash escapes, and a doubled @ for a leading one. In the row with \x1\x62 the file holds two
// hex escapes, giving byte 1 and then "b". The expected literal is split because "\x01b" in one
// piece would be the single byte 0x1b.
const StoredPath kStoredPaths[] = {
    {"[Default%20Values]\nFile%20Size=4096\nPath=/media/usb\n", "/media/usb"},
    {"[Default%20Values]\r\nPath=/media/usb\r\n", "/media/usb"},
    {"[Default%20Values]\nPath=/x/bad\xff\xfe\n", "/x/bad\xff\xfe"},
    {"[Default%20Values]\nPath=\" /with, comma; and=sign \"\n", " /with, comma; and=sign "},
    {"[Default%20Values]\nPath=/back\\\\slash \\\"quote\\\" tab\\tend\n",
     "/back\\slash \"quote\" tab\tend"},
    {"[Default%20Values]\nPath=/a\\x1\\x62\n",
     "/a\x01"
     "b"},
    {"[Default%20Values]\nPath=@@at\n", "@at"},
    {"[Default%20Values]\nPath=/kept ;a comment\n", "/kept"},
    {"[General]\nPath=/elsewhere\n[Default%20Values]\nPath=/here\n", "/here"},
};

}  // namespace

TEST_F(SettingsStoreTest, AStoredFolderReadsAsEarlierVersionsWroteItByteForByte) {
    std::string file = config.path() + "/Kestov/Vestrel.conf";
    std::filesystem::create_directories(config.path() + "/Kestov");
    for (const StoredPath& stored : kStoredPaths) {
        // Replaces the whole file for each row while the same store goes on reading, so a value
        // remembered from the row before would fail the next comparison.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << stored.fileText;
        EXPECT_EQ(get("Path", kValueKindText, std::monostate{}),
                  SettingValue(std::string(stored.path)))
            << stored.fileText;
    }
}

TEST_F(SettingsStoreTest, EveryFolderTextIsSavedAsQtWouldAndComesBackAsItWas) {
    std::string file = config.path() + "/Kestov/Vestrel.conf";
    // Each text has something a plain Path= line could lose or that tests the encoding. With byte
    // 1 before "a", writing \x1a would read back as the single byte 0x1a, so the "a" has to be
    // kept apart from the escape.
    const std::string folders[] = {"/x/bad\xff\xfe",
                                   " lead and trail ",
                                   "a;b,c=d",
                                   "tab\there",
                                   "/semi;colon",
                                   "@at",
                                   "quote\"back\\",
                                   "\x01"
                                   "a",
                                   "Каталог"};
    for (const std::string& folder : folders) {
        save("Path", kValueKindText, folder);
        EXPECT_EQ(get("Path", kValueKindText, std::monostate{}), SettingValue(folder)) << folder;
    }
    // Starts from no file, so the comparison below sees only what the next two saves write: one
    // header, keys in the order saved, and no quotes where the value needs none.
    std::filesystem::remove(file);
    save("File Size", kValueKindNumber, std::int32_t{7});
    save("Path", kValueKindText, std::string("/tmp/a"));
    EXPECT_EQ(fileText(file), "[Default%20Values]\nFile%20Size=7\nPath=/tmp/a\n");
}

TEST_F(SettingsStoreTest, ASaveKeepsEverythingElseInTheFile) {
    std::string file = config.path() + "/Kestov/Vestrel.conf";
    std::filesystem::create_directories(config.path() + "/Kestov");
    std::ofstream(file) << "; mine\n[Other]\nkey=value\n\n[Default%20Values]\nPath=/old\n";
    save("Path", kValueKindText, std::string("/new"));
    save("File Size", kValueKindNumber, std::int32_t{9});
    // Path is replaced on its own line, while File Size, which was not there, goes to the end of
    // its section. The comment, the other section and the blank line stay where they were.
    EXPECT_EQ(fileText(file),
              "; mine\n[Other]\nkey=value\n\n[Default%20Values]\nPath=/new\nFile%20Size=9\n");
}

TEST_F(SettingsStoreTest, ASettingsFileThatIsNoFileGivesTheDefaultsAndASaveLeavesIt) {
    std::string folder = config.path() + "/Kestov", file = folder + "/Vestrel.conf";
    std::filesystem::create_directories(folder);
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The
    // reader must therefore notice that this is no regular file instead of just opening it.
    ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    alarm(20);  // a read that waits for a writer ends the test here
    EXPECT_EQ(get("File Size", kValueKindNumber, std::int32_t{10485760}),
              SettingValue(std::int32_t{10485760}));
    EXPECT_THROW(save("File Size", kValueKindNumber, std::int32_t{1}), platform::Failure);
    // Cancels the pending signal, which would otherwise end the whole test program during some
    // later test.
    alarm(0);
    struct stat info {};
    // A save that renamed a new file over this name would leave a regular file here, even if it
    // reported a failure.
    ASSERT_EQ(lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO stays as it was";
}

TEST_F(SettingsStoreTest, ASettingsFileKeptBehindALinkIsSavedThroughIt) {
    std::string folder = config.path() + "/Kestov", file = folder + "/Vestrel.conf";
    std::string dotfile = config.path() + "/dotfiles-Vestrel.conf";
    std::filesystem::create_directories(folder);
    std::ofstream(dotfile) << "[Default%20Values]\nPath=/old\n";
    ASSERT_EQ(symlink(dotfile.c_str(), file.c_str()), 0);
    EXPECT_EQ(get("Path", kValueKindText, std::monostate{}), SettingValue(std::string("/old")));
    save("Path", kValueKindText, std::string("/new"));
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and never report a link. Renaming a new
    // file onto the link's own name would fail this check and leave the target with the old value.
    ASSERT_EQ(lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays";
    EXPECT_EQ(fileText(dotfile), "[Default%20Values]\nPath=/new\n");
}

namespace {

// A settings file as a user may have edited it by hand, and what QSettings
// (every earlier version) reads in it; nullptr for a key it holds no value for.
struct HandWritten {
    // Names the row in failure messages through SCOPED_TRACE.
    const char* form;
    std::string text;
    // Text rather than a number, since the reading compared with it has no kind applied. An empty
    // string differs from nullptr: the key is there, but its value gives no text, as with the list
    // "/a, b".
    const char* fileSize;
    const char* path;
};

std::vector<HandWritten> handWrittenFiles() {
    std::string large = "[Default%20Values]\nFile%20Size=4096\nPath=/media/usb\n[Other]\n";
    // Adds filler until the text reaches 2u << 20, that is 2097152 bytes. The two wanted keys
    // stand in front, in their own section, so the filler must not change them.
    for (int i = 0; large.size() < (2u << 20); ++i) large += "key" + std::to_string(i) + "=value\n";
    // Repeats are merged key by key and the last one wins: File Size 1 and then 8192 gives 8192.
    // Where the section comes twice, File Size stays 1 from the first part while Path becomes
    // /second from the other.
    return {
        {"a byte-order mark", "\xEF\xBB\xBF[Default%20Values]\nFile%20Size=4096\nPath=/media/usb\n",
         "4096", "/media/usb"},
        {"a key twice", "[Default%20Values]\nFile%20Size=1\nPath=/a\nFile%20Size=8192\n", "8192",
         "/a"},
        {"the section twice, another between",
         "[Default%20Values]\nFile%20Size=1\nPath=/first\n[Other]\nk=v\n[Default%20Values]\nPath=/"
         "second\n",
         "1", "/second"},
        {"a comment after the header", "[Default%20Values] ; mine\nPath=/media/usb\n", nullptr,
         "/media/usb"},
        {"blanks inside the header", "[ Default%20Values ]\nPath=/media/usb\n", nullptr,
         "/media/usb"},
        {"names with plain blanks", "[Default Values]\nFile Size=4096\n", "4096", nullptr},
        {"CR line ends", "[Default%20Values]\rFile%20Size=4096\rPath=/media/usb\r", "4096",
         "/media/usb"},
        {"CR LF line ends", "[Default%20Values]\r\nPath=/media/usb\r\n", nullptr, "/media/usb"},
        {"a quoted value over two lines",
         "[Default%20Values]\nPath=\"/mnt/o\nk\"\nFile%20Size=4096\n", "4096", "/mnt/o\nk"},
        {"a backslash joining two lines", "[Default%20Values]\nPath=/mnt/o\\\nk\n", nullptr,
         "/mnt/ok"},
        {"blanks and comments around a value",
         "; mine\n[Default%20Values]\nPath = /kept  ; a comment\n; own line\nFile%20Size=7\n", "7",
         "/kept"},
        {"a value that is a list", "[Default%20Values]\nPath=/a, b\n", nullptr, ""},
        {"a key of the general section spelled like ours",
         "Default%20Values\\File%20Size=9\n[Default%20Values]\nPath=/p\n", nullptr, "/p"},
        {"a folder that is not UTF-8", "[Default%20Values]\nPath=/x/bad\xff\xfe\n", nullptr,
         "/x/bad\xff\xfe"},
        {"another section only", "[Other]\nk=v\n", nullptr, nullptr},
        {"a quote left open at the end", "[Other]\nk=\"open to the end", nullptr, nullptr},
        {"a backslash at the end", "[Other]\nk=v\\", nullptr, nullptr},
        {"an empty file", "", nullptr, nullptr},
        {"a file over 2 MiB", large, "4096", "/media/usb"},
    };
}

// Looks for the text anywhere, so a comment that follows a header or a value on the same line
// counts too.
bool keptLine(const std::string& text, const std::string& line) {
    return text.find(line) != std::string::npos;
}

}  // namespace

TEST_F(SettingsStoreTest, EveryHandWrittenFileReadsAsQSettingsReadsItAndSavesSoItStillDoes) {
    std::string file = config.path() + "/Kestov/Vestrel.conf";
    std::filesystem::create_directories(config.path() + "/Kestov");
    const std::string newPath = "/new;path";  // needs its quotes for the ';' alone
    for (const HandWritten& row : handWrittenFiles()) {
        SCOPED_TRACE(row.form);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << row.text;
        // Read: the program's values are QSettings', and the ones stated.
        for (auto [key, stated] : {std::pair{"File Size", row.fileSize}, {"Path", row.path}}) {
            std::optional<QString> byQt = testing_support::qtText(file, "Default Values", key);
            // Read below the store, without kind or fallback, so a missing key shows as
            // std::monostate and a number still as its text.
            SettingValue ours = platform::readSetting({"Kestov", "Vestrel", "Default Values", key});
            // Checks the table against QSettings itself before the program's reading is judged by
            // it. A mismatch ends the test, leaving out the remaining rows.
            ASSERT_EQ(byQt.has_value(), stated != nullptr) << key;
            if (!stated) {
                EXPECT_EQ(ours, SettingValue(std::monostate{})) << key;
                continue;
            }
            // Must stop here on a wrong type, because std::get below would throw.
            ASSERT_TRUE(std::holds_alternative<std::string>(ours)) << key;
            EXPECT_EQ(std::get<std::string>(ours), stated) << key;
            // QString cannot hold bytes that are not UTF-8, so this compares both sides after
            // conversion. The line above is the one that checks the exact bytes.
            EXPECT_EQ(QString::fromUtf8(std::get<std::string>(ours)), *byQt) << key;
        }
        // Save: QSettings reads the saved values, and the rest as before.
        QMap<QString, QVariant> before = testing_support::qtAllValues(file);
        save("File Size", kValueKindNumber, std::int32_t{8192});
        save("Path", kValueKindText, newPath);
        EXPECT_EQ(testing_support::qtText(file, "Default Values", "File Size"), "8192");
        EXPECT_EQ(testing_support::qtText(file, "Default Values", "Path"),
                  QString::fromStdString(newPath));
        QMap<QString, QVariant> after = testing_support::qtAllValues(file);
        // The two saved keys are meant to change, so they leave both maps before the comparison.
        // Removing a key that a map does not hold does nothing.
        for (const char* ours : {"Default Values/File Size", "Default Values/Path"}) {
            before.remove(ours);
            after.remove(ours);
        }
        EXPECT_EQ(after, before);
        std::string saved = fileText(file);
        for (const char* comment : {"; mine", "; a comment", "; own line"})
            if (keptLine(row.text, comment)) {
                EXPECT_TRUE(keptLine(saved, comment)) << comment;
            }
        // Closes the circle through the store's own reading, after QSettings has confirmed the
        // file.
        EXPECT_EQ(std::get<std::string>(get("Path", kValueKindText, std::monostate{})), newPath);
    }
}

TEST_F(SettingsStoreTest, ASettingsFileReadsThoughNoCopyOfItCanBeWritten) {
    // QSettings reads a copy in the temporary folder; where none can be
    // written (a full disk), the program's own reading gives the values.
    save("File Size", kValueKindNumber, std::int32_t{4096});
    save("Path", kValueKindText, std::string("/x/bad\xff"));
    const char* tmpdir = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the text getenv pointed to. From then on tmpdir
    // only tells whether the variable was set.
    std::string kept = tmpdir ? tmpdir : "";
    std::string notAFolder = config.path() + "/not a folder";
    std::ofstream(notAFolder) << "x";
    // A plain file as the temporary folder makes creating a file in it fail even for root, which
    // taking away permissions would not.
    setenv("TMPDIR", notAFolder.c_str(), 1);
    SettingValue size = get("File Size", kValueKindNumber, std::int32_t{10485760});
    SettingValue path = get("Path", kValueKindText, std::monostate{});
    // An unset variable is removed again rather than left empty, since the two are different
    // states for later tests. The values read above are compared only once this is done.
    if (tmpdir)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(size, SettingValue(std::int32_t{4096}));
    EXPECT_EQ(path, SettingValue(std::string("/x/bad\xff")));
}
