// The Windows build's own parts, under Wine: the support library's Windows
// forms, file writes, deletion by pattern, the registry settings, the drive
// root and the error numbers.
#include "platform/win32/win32.h"

#include <gtest/gtest.h>
#include <windows.h>
// clang-format off
#include <oleacc.h>
// clang-format on

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/drive_root.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/form.h"
#include "platform/held_folder.h"
#include "platform/runtime.h"
#include "platform/settings.h"
#include "platform/system_calls.h"
#include "resources/version.h"
#include "support/file_service.h"
#include "support/support_library.h"
#include "support/win32/volume_root.h"
#include "tests/support/yield_repaint_cases.h"

namespace {

// Removes a folder and everything in it, through the long-path form of its
// name ("\\?\C:\..."), which std::filesystem here cannot take past MAX_PATH.
void removeTree(const std::wstring& folder) {
    // Works bottom up: the entries go first, by recursion for folders, because RemoveDirectoryW
    // takes an empty folder only. The failures of the single calls are not reported, so one entry
    // that stays also keeps the folders above it.
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    // A folder that is missing gives no search handle; the loop is skipped and the last call fails
    // without effect.
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // The listing names the folder itself and its parent too. Following "." would recurse
            // without end, and ".." would climb out of the tree.
            if (name == L"." || name == L"..") continue;
            // A reparse point that looks like a folder is a link or a mount. It is not entered, so
            // the files at the place it leads to are not deleted through it.
            bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                            !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
            if (isFolder)
                removeTree(folder + L"\\" + name);
            else
                DeleteFileW((folder + L"\\" + name).c_str());
        } while (FindNextFileW(search, &found));
        // The search keeps the folder open, so it is closed before the folder itself is removed.
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// A fresh folder under the temporary folder, removed with its files.
class TempFolder {
  public:
    // GetTempPathW's result ends in a backslash, so the name follows without one. In process 1234
    // the first folder is "vestrel-test-1234-0" and the next "vestrel-test-1234-1": the process id
    // separates test programs running side by side, the counter the folders within one.
    TempFolder() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        path_ = platform::win32::fromWide(base) + "vestrel-test-" +
                std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter_++);
        CreateDirectoryW(platform::win32::toWide(path_).c_str(), nullptr);
    }
    // Removed whole, with what a failing test left in it, at any depth.
    ~TempFolder() { removeTree(L"\\\\?\\" + platform::win32::toWide(path_)); }
    const std::string& path() const { return path_; }
    // The name is appended as it stands, so it can reach deeper ("run\\a.EAT") or be a pattern
    // ("*.EAT"). Nothing is created here.
    std::string file(const std::string& name) const { return path_ + "\\" + name; }

  private:
    std::string path_;
    // Shared by all the objects and not reset, so a second TempFolder in the same process gets
    // another name even after the first one has gone.
    static inline int counter_ = 0;
};

// True for a file and for a folder alike. The path goes to Windows unchanged, so one longer than
// MAX_PATH needs the "\\\\?\\" prefix from the caller.
bool exists(const std::string& path) {
    return GetFileAttributesW(platform::win32::toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs body and turns a platform::Failure into its number, so that a test can compare it; 0 means
// that nothing was thrown. An exception of another type passes through and fails the test in the
// framework.
std::int32_t failureOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const platform::Failure& failure) {
        return failure.number();
    }
    return 0;
}

}  // namespace

TEST(Win32, ErrorCodesMapOntoTheTable) {
    // Several Windows codes share one number: both disk-full codes give kDiskFull, and a missing
    // file reads the same as a missing path. Code that handles these numbers cannot tell such
    // pairs apart.
    const std::pair<DWORD, std::int32_t> cases[] = {
        {ERROR_DISK_FULL, platform::kDiskFull},
        {ERROR_HANDLE_DISK_FULL, platform::kDiskFull},
        {ERROR_ACCESS_DENIED, platform::kPermissionDenied},
        {ERROR_PATH_NOT_FOUND, platform::kPathNotFound},
        {ERROR_FILE_NOT_FOUND, platform::kPathNotFound},
        {ERROR_FILE_EXISTS, platform::kFileAlreadyExists},
        {ERROR_ALREADY_EXISTS, platform::kFileAlreadyExists},
        {ERROR_GEN_FAILURE, platform::kPathFileAccessError},
    };
    for (const auto& [code, number] : cases)
        EXPECT_EQ(platform::win32::errorNumberFromWin32(code), number) << code;
}

// A separator is added only where the folder has none at its end: "C:\\fill" gains one,
// "C:\\fill\\" and the root "C:\\" do not. A closing forward slash counts as a separator and is
// kept, not turned round.
TEST(Win32, FileNamesJoinWithOneBackslash) {
    EXPECT_EQ(support::ksBuildFileName("C:\\fill", "a.EAT"), "C:\\fill\\a.EAT");
    EXPECT_EQ(support::ksBuildFileName("C:\\fill\\", "a.EAT"), "C:\\fill\\a.EAT");
    EXPECT_EQ(support::ksBuildFileName("C:\\", "*.EAT"), "C:\\*.EAT");
    EXPECT_EQ(support::ksBuildFileName("C:/fill/", "a.EAT"), "C:/fill/a.EAT");
}

TEST(Win32, WriteTextFileWritesEveryByteIntoANewFile) {
    TempFolder folder;
    // A new number for each text gives each its own file name, since WriteTextFile refuses a name
    // that is already there.
    int serial = 0;
    // The long text is past 65536 bytes, so a single 64 KiB block does not hold it, and it
    // consists of NUL bytes, so code that took the text for a C string would write nothing of it.
    // The empty text is the lower end.
    for (const std::string& text : {std::string(70000, '\0'), std::string("abc"), std::string()}) {
        const std::string path = folder.file(std::to_string(serial++) + ".EAT");
        ASSERT_EQ(
            failureOf([&] { support::fileService().WriteTextFile(path, text, platform::kTrue); }),
            0);
        // Opened as binary so that the bytes compare as they lie on the disk; text mode would turn
        // line ends around and stop at a Ctrl+Z.
        std::ifstream in(std::filesystem::path(platform::win32::toWide(path)), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    }
    // The folder "missing" was not made. The write reports that instead of creating it.
    EXPECT_EQ(failureOf([&] {
                  support::fileService().WriteTextFile(folder.file("missing\\f.EAT"), "x",
                                                       platform::kTrue);
              }),
              platform::kPathNotFound);
}

TEST(Win32, AHeldFolderCannotBeRenamedOrRemovedUntilItIsLetGo) {
    TempFolder parent;
    const std::wstring folder = platform::win32::toWide(parent.file("run")),
                       moved = platform::win32::toWide(parent.file("moved"));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    {
        // The hold lasts for this block: the destructor at its end lets go, and the same MoveFileW
        // that fails inside must succeed after it.
        platform::HeldFolder held(parent.file("run"));
        EXPECT_FALSE(MoveFileW(folder.c_str(), moved.c_str()));
        EXPECT_FALSE(RemoveDirectoryW(folder.c_str()));
        EXPECT_EQ(failureOf([&] {
                      support::fileService().WriteTextFile(parent.file("run\\a.EAT"), "x",
                                                           platform::kTrue);
                  }),
                  0)
            << "the run still writes into it";
        // Deleting a file inside works during the hold as well. It also empties the folder, which
        // the RemoveDirectoryW at the end of the test needs.
        platform::Kill(parent.file("run\\*.EAT"));
    }
    EXPECT_TRUE(MoveFileW(folder.c_str(), moved.c_str()));
    RemoveDirectoryW(moved.c_str());
}

TEST(Win32, KillRemovesMatchingFilesAndLeavesFolders) {
    TempFolder folder;
    // Each stream is a temporary that closes at the end of its statement, so no file is still open
    // when Kill comes to delete it.
    for (const char* name : {"Big File [20261218120000] 00000000.EAT", "foreign.EAT", "keep.txt"})
        std::ofstream(std::filesystem::path(platform::win32::toWide(folder.file(name)))) << "x";
    // The folder's name fits the pattern on purpose: what saves it from Kill must be that it is a
    // folder, not its name.
    CreateDirectoryW(platform::win32::toWide(folder.file("sub.EAT")).c_str(), nullptr);
    platform::Kill(folder.file("*.EAT"));
    EXPECT_FALSE(exists(folder.file("Big File [20261218120000] 00000000.EAT")));
    EXPECT_FALSE(exists(folder.file("foreign.EAT")));
    EXPECT_TRUE(exists(folder.file("keep.txt")));
    EXPECT_TRUE(exists(folder.file("sub.EAT")));
    // With the folder gone as well, nothing in the place fits "*.EAT", so the second Kill meets a
    // search without any match.
    RemoveDirectoryW(platform::win32::toWide(folder.file("sub.EAT")).c_str());
    EXPECT_EQ(failureOf([&] { platform::Kill(folder.file("*.EAT")); }), 0)
        << "no match is no failure";
}

// A folder whose path is longer than MAX_PATH, as a deep folder on a drive
// is: its "*.EAT" files go too (the temporary folder takes the tree away).
TEST(Win32, KillRemovesMatchingFilesInAFolderPastMaxPath) {
    TempFolder base;
    std::string folder = base.path();
    // Each level adds 88 characters: "\\level0-" is 8 and the filling 80. Three levels make 264,
    // which is past MAX_PATH (260) before the temporary folder's own path is counted.
    for (int level = 0; level < 3; ++level) {
        folder += "\\level" + std::to_string(level) + "-" + std::string(80, 'x');
        // The prefix lifts the length limit for the test's own calls. The variable itself stays
        // without it, because Kill is to get the plain path.
        ASSERT_TRUE(CreateDirectoryW(platform::win32::toWide("\\\\?\\" + folder).c_str(), nullptr));
    }
    ASSERT_GT(folder.size(), std::size_t{MAX_PATH});
    // Uses CreateFileW and not a stream, as it takes the prefixed name. The handle is closed at
    // once: the file was opened with no sharing, and Kill could not delete it while it was open.
    // An ASSERT here leaves the lambda, not the test.
    auto make = [&](const std::string& name) {
        HANDLE file = CreateFileW(platform::win32::toWide("\\\\?\\" + folder + "\\" + name).c_str(),
                                  GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        CloseHandle(file);
    };
    for (const char* name : {"run.EAT", "keep.txt"}) make(name);
    // The path goes in without the prefix, as a caller would have it, so coping with the length is
    // Kill's part.
    EXPECT_EQ(failureOf([&] { platform::Kill(folder + "\\*.EAT"); }), 0);
    EXPECT_FALSE(exists("\\\\?\\" + folder + "\\run.EAT"));
    EXPECT_TRUE(exists("\\\\?\\" + folder + "\\keep.txt"));
}

TEST(Win32, KillMatchesLongNamesOnlyNotTheirShortNames) {
    TempFolder folder;
    // Where the file system makes 8.3 names, "budget.eatx" also has one with the extension cut to
    // EAT, and Windows' own search matches a pattern against that name too. "report.EAT.txt" has
    // the extension in the middle, which must not count either.
    for (const char* name : {"budget.eatx", "x.eat", "report.EAT.txt"})
        std::ofstream(std::filesystem::path(platform::win32::toWide(folder.file(name)))) << "x";
    platform::Kill(folder.file("*.EAT"));
    EXPECT_TRUE(exists(folder.file("budget.eatx"))) << "its short name ends in .EAT";
    EXPECT_TRUE(exists(folder.file("report.EAT.txt")));
    EXPECT_FALSE(exists(folder.file("x.eat"))) << "Windows names match without regard to case";
}

TEST(Win32, WriteTextFileRefusesEveryEntryAlreadyUnderTheName) {
    TempFolder folder;
    auto plant = [&](const char* name) {
        std::ofstream(std::filesystem::path(platform::win32::toWide(folder.file(name))))
            << "precious";
    };
    auto contents = [&](const char* name) {
        std::ifstream in(std::filesystem::path(platform::win32::toWide(folder.file(name))));
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Gives back the error number, 0 for a write that went through, so that each case below is one
    // comparison.
    auto write = [](const std::string& path) {
        return failureOf(
            [&] { support::fileService().WriteTextFile(path, "fill", platform::kTrue); });
    };
    // The file the link will point to. Its contents are compared at the end to show that a write
    // to the link's name did not go through to it.
    plant("victim");
    plant("older.EAT");
    CreateDirectoryW(platform::win32::toWide(folder.file("folder.EAT")).c_str(), nullptr);
    EXPECT_EQ(write(folder.file("older.EAT")), platform::kFileAlreadyExists) << "a file";
    // The error number alone would not show whether the file had been emptied before the refusal;
    // the old contents do.
    EXPECT_EQ(contents("older.EAT"), "precious");
    EXPECT_EQ(write(folder.file("folder.EAT")), platform::kFileAlreadyExists) << "a folder";
    // Wine's CreateSymbolicLinkW says yes and makes nothing: a link counts only
    // when it is there, as a reparse point. The Unix links Wine follows are
    // planted by the end-to-end check instead.
    CreateSymbolicLinkW(platform::win32::toWide(folder.file("link.EAT")).c_str(),
                        platform::win32::toWide(folder.file("victim")).c_str(), 0);
    // The attributes are those of the link itself, not of the file it leads to, which is what
    // makes the reparse flag visible here.
    DWORD attributes = GetFileAttributesW(platform::win32::toWide(folder.file("link.EAT")).c_str());
    bool linked =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (linked) {
        EXPECT_EQ(write(folder.file("link.EAT")), platform::kFileAlreadyExists) << "a link";
        DeleteFileW(platform::win32::toWide(folder.file("link.EAT")).c_str());
    }
    EXPECT_EQ(contents("victim"), "precious");
    RemoveDirectoryW(platform::win32::toWide(folder.file("folder.EAT")).c_str());
    // Comes last, because GTEST_SKIP returns from the test: the checks and the clean-up above have
    // run by then, and a check that failed still makes the test fail.
    if (!linked) GTEST_SKIP() << "no symbolic links here (Wine); the file and folder cases ran";
}

namespace {

// The name a screen reader gets for a window (MSAA), or why there is none.
std::string accessibleNameOf(HWND window) {
    IAccessible* object = nullptr;
    // OBJID_CLIENT is a negative constant while the parameter is unsigned, hence the cast. On
    // success the object is owned here and has to be released.
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&object))))
        return "(no accessible object)";
    VARIANT self{};
    // CHILDID_SELF asks for the object's own name; another number would ask for one of its
    // children.
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    HRESULT got = object->get_accName(self, &name);
    // Released before the result is looked at, so that both ways out below have let go of it.
    object->Release();
    // get_accName answers S_FALSE with a null string when there is no name. That is not a failure
    // code, so the pointer needs its own test.
    if (FAILED(got) || !name) return "(no name)";
    std::string text = platform::win32::fromWide(name);
    // The string belongs to the caller. It is freed after its text has been converted into a
    // std::string of its own.
    SysFreeString(name);
    return text;
}

}  // namespace

TEST(Win32, AScreenReaderNamesABoxByItsLabelAndAButtonByItsOwnName) {
    // The button stands between the label and the box, both in the list and by tab index. The box
    // can take its name from the label only through the "labels" entry, not through the order in
    // which the controls are given.
    platform::Form form({.caption = "Names",
                         .clientWidth = 4000,
                         .clientHeight = 1500,
                         .font = {.face = "Tahoma"},
                         .controls = {{.ref = {"lblTag"},
                                       .kind = platform::ControlKind::Label,
                                       .text = "Каталог:",
                                       .place = {100, 100, 900, 210},
                                       .tabIndex = 0,
                                       .labels = {"txtFolder"}},
                                      {.ref = {"cmdBrowse"},
                                       .kind = platform::ControlKind::Button,
                                       .text = "...",
                                       .place = {3000, 100, 375, 375},
                                       .tabIndex = 1,
                                       .accessibleName = "Выбрать каталог"},
                                      {.ref = {"txtFolder"},
                                       .kind = platform::ControlKind::TextBox,
                                       .place = {1000, 100, 1900, 375},
                                       .tabIndex = 2}}});
    form.Show(platform::ShowMode::Modeless);
    HWND box = platform::win32::hwndOf(form.controlHandle({"txtFolder"}));
    HWND button = platform::win32::hwndOf(form.controlHandle({"cmdBrowse"}));
    EXPECT_EQ(accessibleNameOf(box), "Каталог:") << "the label just before its box names it";
    // Read before setAccessibleName is called below. That call sets the very name expected, so
    // reading afterwards would show the test's own work and not the form's.
    std::string buttonName = accessibleNameOf(button);
    // Called for its answer: false means that the service which carries such names is not there,
    // and the button's case cannot be judged.
    bool serviceTaken = platform::win32::setAccessibleName(button, L"Выбрать каталог");
    form.Unload();
    if (!serviceTaken)
        GTEST_SKIP() << "no accessibility property service here (Wine); the button says \""
                     << buttonName << "\"; the label case ran";
    EXPECT_EQ(buttonName, "Выбрать каталог");
}

TEST(Win32, TheProgressLinesGetAFixedPitchFace) {
    // The form's face is proportional and the box names its own, so a fixed pitch in the box shows
    // that the control's face won over the form's.
    platform::Form form({.caption = "Pitch",
                         .clientWidth = 3000,
                         .clientHeight = 1000,
                         .font = {.face = "Tahoma"},
                         .controls = {{.ref = {"txtLine"},
                                       .kind = platform::ControlKind::TextBox,
                                       .place = {100, 100, 2500, 375},
                                       .tabIndex = 0,
                                       .locked = true,
                                       .fontFace = "Courier New"}}});
    // A Failure thrown by Show is reported with its number and description; left to the framework
    // it would show up as an unknown exception.
    try {
        form.Show(platform::ShowMode::Modeless);
    } catch (const platform::Failure& failure) {
        FAIL() << failure.number() << " " << failure.description();
    }
    HWND line = platform::win32::hwndOf(form.controlHandle({"txtLine"}));
    // The control answers null when it draws with the system font, which is why the handle is
    // checked. The font stays the control's own and is not deleted here.
    auto font = reinterpret_cast<HFONT>(SendMessageW(line, WM_GETFONT, 0, 0));
    ASSERT_TRUE(font);
    HDC dc = GetDC(line);
    // The metrics are those of the font selected into the device context, so the control's font is
    // selected first; the former one goes back before the context is released.
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(line, dc);
    form.Unload();
    // The flag is named the other way round: set means variable pitch.
    EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "a proportional face";
}

TEST(Win32, SpaceAndFoldersOfTheSystemDrive) {
    EXPECT_GT(support::ksGetDiskSpaceTotal("C:\\"), 0);
    EXPECT_GE(support::ksGetDiskSpaceTotal("C:\\"), support::ksGetDiskSpaceFree("C:\\"));
    // Asks for a failure of any number on a drive that is not expected to exist. The other queries
    // here use C:, which must be present.
    EXPECT_EQ(failureOf([] { support::ksGetDiskSpaceFree("Q:\\no\\such"); }) != 0, true);
    EXPECT_EQ(support::ksIsDirectoryExist("C:\\windows"), platform::kTrue);
    EXPECT_EQ(support::ksIsDirectoryExist("C:\\no-such-folder"), platform::kFalse);
}

TEST(Win32, TheDriveRootIsTheLetterOrTheShare) {
    // A drive's root keeps its closing backslash and a share's root has none. A path with neither
    // a letter nor a share comes back unchanged, the empty one included.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\windows\\system32", "C:\\"},
        {"C:\\", "C:\\"},
        {"D:\\a\\b\\c", "D:\\"},
        {"relative\\path", "relative\\path"},
        {"", ""},
        {"\\\\server\\share\\a\\b", "\\\\server\\share"},
        // Outside the ANSI code page: the root keeps its name whole.
        {"\\\\server\\共享\\a", "\\\\server\\共享"},
        {"C:\\共享\\a", "C:\\"},
    };
    for (const auto& [path, root] : cases) EXPECT_EQ(modMain::GetDriveRoot(path), root) << path;
}

// GetDiskFreeSpaceExW fails for a UNC root without its trailing backslash on
// Windows (Wine takes either, so only the root asked for can show it).
TEST(Win32, TheSpaceQueryGetsARootWithItsTrailingBackslash) {
    // The first case is the form in which GetDriveRoot gives a share, so it is completed here.
    // "E:/" stays as it is: a forward slash at the end already counts as the separator.
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"\\\\server\\share", L"\\\\server\\share\\"},
        {"\\\\server\\share\\", L"\\\\server\\share\\"},
        {"E:", L"E:\\"},
        {"E:\\", L"E:\\"},
        {"E:/", L"E:/"},
    };
    for (const auto& [path, root] : cases)
        EXPECT_EQ(kestovsupport::volumeRootOf(path), root) << path;
}

TEST(Win32, ANameWithAnUnpairedSurrogateCrossesTheCoreAndComesBack) {
    // UTF-16 writes characters past U+FFFF as a high unit (D800 to DBFF) followed by a low one
    // (DC00 to DFFF). Windows accepts either alone in a file name, but strict UTF-8 has no form
    // for it, and a conversion that put a replacement character there would name another file. The
    // last entry has both units in the wrong order, so they are no pair.
    const std::wstring names[] = {L"plain",
                                  L"Папка",
                                  L"pair \xD83D\xDE00",
                                  L"high \xD800 alone",
                                  L"low \xDC00 alone",
                                  L"\xDBFF",
                                  L"two \xDC00\xD800 reversed"};
    for (const std::wstring& name : names) {
        std::string core = platform::win32::fromWide(name);
        EXPECT_EQ(platform::win32::toWide(core), name);
    }
    // A folder under such a name is filled and emptied under its own name,
    // where the file system holds one (Wine's names are Unix UTF-8).
    TempFolder folder;
    // Built from wide strings, so the name on the disk does not depend on the conversion being
    // tested.
    std::wstring lone = platform::win32::toWide(folder.path()) + L"\\lone \xD800";
    // Returning here is enough, as the round trips have been checked and TempFolder's destructor
    // removes what was made.
    if (!CreateDirectoryW(lone.c_str(), nullptr))
        GTEST_SKIP() << "this file system takes no unpaired surrogate in a name";
    // From here on the folder is addressed through the converted name, as the program would do it:
    // writing, finding and deleting must all arrive at the same folder.
    std::string place = platform::win32::fromWide(lone);
    support::fileService().WriteTextFile(place + "\\f.EAT", "x", platform::kTrue);
    EXPECT_TRUE(exists(place + "\\f.EAT"));
    platform::Kill(place + "\\*.EAT");
    EXPECT_FALSE(exists(place + "\\f.EAT"));
    RemoveDirectoryW(lone.c_str());
}

TEST(Win32, SettingsLiveInTheRegistryPerApplication) {
    platform::SettingsKey size{"Kestov", "Vestrel Test", "Default Values", "File Size"};
    platform::SettingsKey path{"Kestov", "Vestrel Test", "Default Values", "Path"};
    platform::writeSetting(size, std::int32_t{7});
    platform::writeSetting(path, std::string("C:\\Папка с пробелом\\"));
    // The number was written as an integer and comes back as the text "7", so a reader has to
    // convert it.
    EXPECT_EQ(platform::readSetting(size), platform::SettingValue(std::string("7")));
    EXPECT_EQ(platform::readSetting(path),
              platform::SettingValue(std::string("C:\\Папка с пробелом\\")));
    // A name that was not written gives std::monostate, which a caller can tell from a stored
    // empty string.
    platform::SettingsKey never{"Kestov", "Vestrel Test", "Default Values", "Never"};
    EXPECT_EQ(platform::readSetting(never), platform::SettingValue(std::monostate{}));
    // Takes away the test application's own branch with its values and leaves the rest of the
    // company's key alone.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kestov\\Vestrel Test");
}

namespace {

// Vestrel.exe as Windows names it, from the VESTREL_EXE the test run sets.
std::wstring vestrelExe() {
    const char* unixPath = std::getenv("VESTREL_EXE");
    if (!unixPath) return {};
    std::string path = unixPath;
    // For example "/build/Vestrel.exe" becomes "Z:\\build\\Vestrel.exe". A path that does not
    // begin with a slash is taken as a Windows path already and left alone.
    if (!path.empty() && path[0] == '/') {  // Wine's Z: drive holds the Unix root
        for (char& c : path)
            if (c == '/') c = '\\';
        path = "Z:" + path;
    }
    return platform::win32::toWide(path);
}

// Looks up one string of the version block. The digits in the query are the table's language, 0419
// for Russian, and its code page, 04e3, which is 1251 in hexadecimal; a table stored under another
// pair is not found, and the result is then empty.
std::string versionString(const std::vector<char>& block, const wchar_t* name) {
    std::wstring query = std::wstring(L"\\StringFileInfo\\041904e3\\") + name;
    // Will point into the block, so the block must outlive it; the caller gets a converted copy.
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        return "";
    return platform::win32::fromWide(value);
}

}  // namespace

TEST(Win32, TheExecutableCarriesTheVersionBlockAndBothIconGroups) {
    std::wstring exe = vestrelExe();
    if (exe.empty()) GTEST_SKIP() << "VESTREL_EXE is not set";
    // The size is 0 when the file is missing or carries no version block.
    DWORD size = GetFileVersionInfoSizeW(exe.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));
    const std::pair<const wchar_t*, const char*> strings[] = {
        {L"ProductName", VESTREL_COMPANY_NAME},    {L"FileDescription", VESTREL_DESCRIPTION},
        {L"Comments", VESTREL_DESCRIPTION},        {L"FileVersion", VESTREL_VERSION_TEXT},
        {L"ProductVersion", VESTREL_VERSION_TEXT}, {L"InternalName", VESTREL_INTERNAL_NAME},
        {L"OriginalFilename", VESTREL_FILE_NAME},
    };
    for (const auto& [name, value] : strings)
        EXPECT_EQ(versionString(block, name), value) << platform::win32::fromWide(name);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG takes the low word first, so the minor number goes before the major: version 2.5
    // would be 0x00020005.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(VESTREL_VERSION_MINOR, VESTREL_VERSION_MAJOR));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(VESTREL_VERSION_REVISION, 0));

    // Loaded as data: the program's code is not run and its imports are not resolved, only its
    // resources can be read.
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module);
    EXPECT_TRUE(FindResourceW(module, L"A_MAIN", MAKEINTRESOURCEW(14)));  // RT_GROUP_ICON
    EXPECT_TRUE(FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)));
    // The resources' language is the version block's translation, Russian.
    const WORD russian = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);
    // FindResourceW would accept another language, so the check for Russian needs the Ex form. Its
    // arguments come as type and then name, the reverse of FindResourceW above.
    EXPECT_TRUE(FindResourceExW(module, MAKEINTRESOURCEW(14), L"A_MAIN", russian));
    EXPECT_TRUE(FindResourceExW(module, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), russian));
    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_TRUE(manifest);
    // A resource has no closing NUL, so its size bounds the text. The copy is made while the
    // module is still loaded.
    std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                     SizeofResource(module, manifest));
    // With "asInvoker" the program starts with the rights of whoever starts it and asks for no
    // elevation.
    EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(text.find("supportedOS"), std::string::npos);
    FreeLibrary(module);
}

namespace {

// A shown window that counts its paints and the posted messages it gets.
struct PaintCounts {
    int paints = 0;
    int posted = 0;
};
// Global, because Windows calls the window procedure as a plain function without any object of the
// test. The test clears it before each case.
PaintCounts counts;

LRESULT CALLBACK countingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        // BeginPaint marks the window as painted. Without it Windows would go on producing
        // WM_PAINT for the same area, and one invalidation would be counted many times.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        ++counts.paints;
        return 0;
    }
    if (message == WM_APP) {
        ++counts.posted;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// The run's yield takes in every pending message but the paints, which the
// pause right after it makes; every other yield makes them itself.
TEST(Win32, AYieldMakesItsPaintsItselfOrLeavesThemToThePause) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = countingProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VestrelPaintCounter";
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Paints", WS_OVERLAPPEDWINDOW, 0,
                                  0, 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_TRUE(window);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    // Takes in the messages of the creation and the first showing, so that their paint is not
    // counted in the first case.
    platform::DoEvents();
    for (const testing_support::YieldRepaintCase& c : testing_support::kYieldRepaintCases) {
        SCOPED_TRACE(c.name);
        counts = {};
        // Leaves a paint pending and sends nothing yet. The message posted next to it shows that
        // the yield did look at the queue, even where no paint is expected of it.
        InvalidateRect(window, nullptr, FALSE);
        PostMessageW(window, WM_APP, 0, 0);
        platform::DoEvents(c.repaints);
        EXPECT_EQ(counts.posted, 1) << "the other messages are taken in at the yield";
        EXPECT_EQ(counts.paints, c.paintsInTheYield);
        // The run's own pause, not a wait: the paint is pending before it
        // starts, so it makes the paint however slow this machine is.
        platform::Sleep(100);
        // The counters are not cleared between the two checks, so this is the total of yield and
        // pause: a paint made twice would show here.
        EXPECT_EQ(counts.paints, c.paintsInTheYield + c.paintsInThePause);
    }
    DestroyWindow(window);
}

namespace {

// A form that counts its close queries and refuses them, as the progress
// window does during a run.
class RefusingForm : public platform::Form {
  public:
    RefusingForm() : Form({.caption = "Refuses", .clientWidth = 3000, .clientHeight = 1500}) {}
    void QueryUnload(platform::Bool16& cancel, std::int16_t unloadMode) override {
        // Returns before recording and refusing, so Unload from the test's code goes through and
        // the list holds requests from outside only.
        if (unloadMode == platform::kFormCode) return;  // the test's own unload
        reasons.push_back(unloadMode);
        cancel = platform::kTrue;
    }
    std::vector<std::int16_t> reasons;
};

// What another program sends to a window of Vestrel's during the run's pause,
// and the close query's reason it must come to at the next yield.
struct SentRequest {
    const char* name;
    // Picks the receiver: the hidden application window when true, the form when false. The same
    // WM_CLOSE has to arrive as a different reason depending on it.
    bool toTheApplicationWindow;
    UINT message;
    std::int16_t reason;
};

const SentRequest kSentRequests[] = {
    {"a close", false, WM_CLOSE, platform::kFormControlMenu},
    {"a session's end", false, WM_QUERYENDSESSION, platform::kAppWindows},
    {"a close of the application window (end task)", true, WM_CLOSE, platform::kAppTaskManager},
};

struct Sending {
    HWND window;
    UINT message;
};

// Sends from a thread of its own because a message sent within the window's own thread calls the
// window procedure directly, without going through the pause. The answer itself is not passed on;
// what the test watches is that the thread ends.
DWORD WINAPI sendFromAnotherThread(void* parameter) {
    const auto* sending = static_cast<const Sending*>(parameter);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(sending->window, sending->message, 0, 0, SMTO_NORMAL, 10000, &answer);
    return 0;
}

void sendEachRequestDuringThePause() {
    RefusingForm form;
    form.Show(platform::ShowMode::Modeless);
    platform::DoEvents();
    for (const SentRequest& request : kSentRequests) {
        SCOPED_TRACE(request.name);
        form.reasons.clear();
        // Lives on this stack while the other thread reads it through a pointer, so the thread has
        // to be done before the loop's round ends.
        Sending sending{platform::win32::hwndOf(request.toTheApplicationWindow
                                                    ? platform::applicationWindowHandle()
                                                    : form.hWnd()),
                        request.message};
        // The message waits for the window thread's next look at its queue:
        // the pause, which runs until the sender has its answer.
        HANDLE sender = CreateThread(nullptr, 0, sendFromAnotherThread, &sending, 0, nullptr);
        ASSERT_TRUE(sender);
        int pauses = 0;
        // Waits with a time of 0, a mere look, since a blocking wait would keep this thread from
        // answering the sender. 100 pauses of 100 ms make 10 seconds, the same limit as the
        // sender's timeout, so a message without an answer cannot hang the test.
        while (WaitForSingleObject(sender, 0) == WAIT_TIMEOUT && pauses++ < 100)
            platform::Sleep(100);
        EXPECT_EQ(WaitForSingleObject(sender, 0), WAIT_OBJECT_0) << "the sender was answered";
        CloseHandle(sender);
        EXPECT_TRUE(form.reasons.empty()) << "the close query ran in the pause";
        platform::DoEvents(platform::Repaints::inThePause);
        // Exactly one entry: the request was kept from the pause, neither lost nor delivered
        // twice.
        EXPECT_EQ(form.reasons, std::vector<std::int16_t>{request.reason});
    }
    form.Unload();
}

}  // namespace

// A close or a session's end another program sends during the pause is
// answered there, without waiting, and reaches the close query only at the
// next yield, as a posted one does. Run from the toolkit's start-up, which
// makes the hidden application window a task manager closes.
TEST(Win32, ARequestSentDuringThePauseIsAnsweredAndTakenInAtTheNextYield) {
    platform::runApplication(0, nullptr, sendEachRequestDuringThePause);
}

namespace {

// A form that notes the keys it is shown.
class KeyForm : public platform::Form {
  public:
    KeyForm()
        : Form({.caption = "Keys", .clientWidth = 3000, .clientHeight = 1500, .keyPreview = true}) {
    }
    // The code is noted and left unchanged, so the key goes on as it came.
    void KeyDown(std::int16_t& keyCode, std::int16_t) override { keys.push_back(keyCode); }
    std::vector<std::int16_t> keys;
};

void typeDuringThePause() {
    KeyForm form;
    form.Show(platform::ShowMode::Modeless);
    HWND window = platform::win32::hwndOf(form.hWnd());
    // SendInput names no window: the key goes to whichever has the keyboard, so the form must be
    // in front and hold the focus first.
    SetForegroundWindow(window);
    SetFocus(window);
    platform::DoEvents();
    ASSERT_EQ(GetForegroundWindow(), window) << "the form must have the keyboard for the key";
    // A key as the keyboard gives it: into the input queue, before the pause.
    INPUT key[2] = {};
    // Two events, the press and the release, so that the key does not stay down for what runs
    // afterwards. KeyDown is expected to note the press alone.
    key[0].type = key[1].type = INPUT_KEYBOARD;
    key[0].ki.wVk = key[1].ki.wVk = 'A';
    key[1].ki.dwFlags = KEYEVENTF_KEYUP;
    // The result is the number of events inserted; fewer than 2 means that the input was blocked,
    // and the checks below would say nothing about the pause.
    ASSERT_EQ(SendInput(2, key, sizeof(INPUT)), 2u);
    platform::Sleep(100);
    EXPECT_TRUE(form.keys.empty()) << "a key was taken in the pause";
    platform::DoEvents(platform::Repaints::inThePause);
    EXPECT_EQ(form.keys, std::vector<std::int16_t>{'A'});
    form.Unload();
}

}  // namespace

// The pause takes in no user input: a key typed meanwhile reaches the form
// at the next yield.
TEST(Win32, ThePauseTakesNoUserInputWhichTheNextYieldTakesIn) {
    platform::runApplication(0, nullptr, typeDuringThePause);
}
