// The setup dialog through its real widgets: keys and clicks on the offscreen
// platform, the prompts and the folder picker answered by the test, and the
// settings in a scratch folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/run_state.h"
#include "tests/support/gui.h"
#include "tests/support/recording_prompts.h"
#include "tests/support/scratch_volume.h"
#include "ui/frmSetup.h"

using namespace testing_support;
using platform::ControlRef;
namespace fs = std::filesystem;

namespace {

const ControlRef txtFileSize{"txtFileSize"}, txtFolder{"txtFolder"}, cmdBrowse{"cmdBrowse"},
    cmdOk{"cmdOk"}, cmdCancel{"cmdCancel"};

// The form is held by pointer so that a test can drop it and open another, which stands for a new
// start of the program. The folders and the recorded prompts live on through that, so what one
// dialog saves the next can load. Being declared last, the form is also destroyed first.
class FrmSetupTest : public ::testing::Test {
  protected:
    TempFolder config;
    TempFolder work;
    RecordingPrompts prompts;
    std::unique_ptr<ui::FrmSetup> form;

    void SetUp() override {
        // This has to come before open(), because the dialog reads its settings when it starts.
        // The final 1 overwrites a value already in the environment, which keeps the user's own
        // settings out of the test.
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        modMain::glFileSize = 0;
        modMain::gsPath.clear();
        fs::create_directory(work.file("target"));
        // Gives the entry tests a path that exists but is no folder. The temporary stream closes
        // at the end of the statement, so the file is complete before the dialog opens.
        std::ofstream(work.file("plain file")) << "x";
        open();
    }

    void TearDown() override {
        // Destroying the form has to remove its window even when the test left the dialog loaded,
        // as the rejected entries do.
        form.reset();
        QApplication::processEvents();
        EXPECT_EQ(visibleTopLevelWindows(), 0) << "a window leaked";
        modMain::glFileSize = 0;
        modMain::gsPath.clear();
    }

    // A new start of the dialog.
    void open() {
        // The new form is built before the assignment destroys the old one, so a test that needs
        // the old one gone first calls form.reset() itself.
        form = std::make_unique<ui::FrmSetup>();
        form->Show(platform::ShowMode::Modeless);
        // Called from a test body, a failed assertion here leaves only open(); the test is marked
        // as failed but carries on after the call.
        ASSERT_TRUE(QTest::qWaitForWindowActive(windowOf(*form)));
    }

    QLineEdit* box(const ControlRef& ref) { return textBoxOf(*form, ref); }

    // Replaces the whole text through key events, as a user would, rather than by setText. The
    // focus arrives as if by Tab, and selecting everything makes the first key overwrite the old
    // text.
    void type(const ControlRef& ref, const QString& text) {
        QLineEdit* target = box(ref);
        target->setFocus(Qt::TabFocusReason);
        target->selectAll();
        // keyClicks with an empty string sends no key at all, and the old text, such as the
        // default size, would stay. Delete removes the selection instead.
        if (text.isEmpty())
            QTest::keyClick(target, Qt::Key_Delete);
        else
            QTest::keyClicks(target, text);
    }
};

}  // namespace

// The scratch settings folder is still empty here, so the values shown are the dialog's own
// defaults. The selection means that typing replaces the size at once.
TEST_F(FrmSetupTest, FirstStartShowsTheDefaultSizeSelected) {
    EXPECT_EQ(box(txtFileSize)->text(), "10485760");
    EXPECT_EQ(box(txtFolder)->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), box(txtFileSize));
    EXPECT_EQ(box(txtFileSize)->selectedText(), "10485760");
}

TEST_F(FrmSetupTest, TheWindowAndItsControlsStandWhereTheyBelong) {
    QWidget* window = windowOf(*form);
    EXPECT_EQ(window->windowTitle(), "Vestrel - подготовка");
    EXPECT_EQ(window->size(), QSize(429, 109));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    // The right edges line up at x 421: 132 + 289 for the size box, 396 + 25 for the browse button
    // and 328 + 93 for Cancel. That leaves 8 of the 429 pixels as a margin.
    const std::pair<ControlRef, QRect> places[] = {
        {txtFileSize, {132, 8, 289, 25}}, {txtFolder, {132, 40, 261, 25}},
        {cmdBrowse, {396, 40, 25, 25}},   {cmdOk, {224, 72, 93, 29}},
        {cmdCancel, {328, 72, 93, 29}},   {{"shpBack"}, {-8, -60, 157, 297}},
    };
    for (const auto& [ref, place] : places)
        EXPECT_EQ(controlOf(*form, ref)->geometry(), place) << ref.name;
    const std::pair<int, const char*> labels[] = {{0, "Размер EAT файла:"}, {1, "Каталог:"}};
    for (const auto& [index, text] : labels) {
        auto* label = qobject_cast<QLabel*>(controlOf(*form, {"lblTag", index}));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), text);
        // Each label stands 4 pixels below the top of its box, 12 beside 8 and 44 beside 40.
        EXPECT_EQ(label->pos(), QPoint(12, index == 0 ? 12 : 44));
        EXPECT_EQ(label->size(), label->sizeHint()) << "labels size themselves to their text";
    }
    EXPECT_EQ(buttonOf(*form, cmdBrowse)->text(), "...");
    EXPECT_EQ(buttonOf(*form, cmdOk)->text(), "Ok");
    EXPECT_EQ(buttonOf(*form, cmdCancel)->text(), "Отмена");
    // The default button is what Return in a text box presses; the tests that send Key_Return rely
    // on it.
    EXPECT_TRUE(buttonOf(*form, cmdOk)->isDefault());
    for (const ControlRef& ref : {txtFileSize, txtFolder, cmdOk, cmdCancel})
        EXPECT_EQ(controlOf(*form, ref)->font().family(), "Tahoma") << ref.name;
}

TEST_F(FrmSetupTest, TabVisitsTheBoxesThenTheButtons) {
    std::vector<QWidget*> visited;
    // The fifth press closes the circle and returns to the size box, where the focus began.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, (std::vector<QWidget*>{box(txtFolder), buttonOf(*form, cmdBrowse),
                                              buttonOf(*form, cmdOk), buttonOf(*form, cmdCancel),
                                              box(txtFileSize)}));
    EXPECT_EQ(box(txtFolder)->selectedText(), box(txtFolder)->text());
}

// What one press of "Ok" gives.
struct EntryCase {
    // Also the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    QString size;
    const char* folder;      // "<target>", "<missing>", "<file>" stand for real paths
    const char* message;     // nullptr: accepted
    // When true, the box holds the message, a blank line and then the failure; when false, the
    // failure field is ignored.
    bool throughShowError;   // shown with the recorded failure
    const char* failure;     // the failure's line in the box
    // "cmdOk" means that the rejection moved nothing: the mouse click had already put the focus on
    // that button.
    const char* focusAfter;  // "txtFileSize", "txtFolder", or "cmdOk" (unchanged)
    // Compared only for accepted entries; after a rejection the test expects 0 whatever stands
    // here.
    std::int32_t acceptedSize;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EntryCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << c.name;
}

class FrmSetupEntries : public FrmSetupTest, public ::testing::WithParamInterface<EntryCase> {
  protected:
    // The scratch folder gets its path only when a fixture is built, so the table holds
    // placeholders that are turned into paths here. Other text, such as "" or three spaces, passes
    // through unchanged.
    std::string folderFor(const char* folder) {
        std::string text = folder;
        if (text == "<target>") return work.file("target");
        if (text == "<missing>") return work.file("missing");
        if (text == "<file>") return work.file("plain file");
        return text;
    }
};

const char* const kNoSize = "Вы не ввели значение размера файла.";
const char* const kBadSize = "Вы ввели неверное значение размера файла.";
const char* const kNoFolder = "Вы не ввели каталог, куда программа будет сохранять EAT файлы.";
const char* const kNoSuchFolder = "Каталог не существует.";

TEST_P(FrmSetupEntries, OkAcceptsOrRejectsWithTheRightMessageAndFocus) {
    const EntryCase& c = GetParam();
    std::string folder = folderFor(c.folder);
    type(txtFileSize, c.size);
    type(txtFolder, QString::fromStdString(folder));
    QTest::mouseClick(buttonOf(*form, cmdOk), Qt::LeftButton);

    // An accepted entry is checked in full here and returns, so the code below deals with
    // rejections only.
    if (!c.message) {
        EXPECT_TRUE(prompts.boxes.empty());
        EXPECT_FALSE(form->isLoaded()) << "an accepted Ok unloads the dialog";
        EXPECT_EQ(modMain::glFileSize, c.acceptedSize);
        EXPECT_EQ(modMain::gsPath, folder);
        return;
    }
    // BothEmpty shows the order: size and folder are both missing, yet only the size is reported.
    // The assertion is fatal because the next lines index the first box.
    ASSERT_EQ(prompts.boxes.size(), 1u) << "only one message, the first that applies";
    std::string expected = c.message;
    // For "abc" this expects kBadSize, an empty line and then "Ошибка 13: Type mismatch".
    if (c.throughShowError) expected += std::string("\n\n") + c.failure;
    EXPECT_EQ(prompts.boxes[0].text, expected);
    EXPECT_EQ(prompts.boxes[0].style, 16);
    EXPECT_EQ(prompts.boxes[0].caption, "Kestov - Vestrel");
    EXPECT_TRUE(form->isLoaded());
    // Holds also where the size itself was good: with 100 and a missing folder, the size must
    // still read 0 afterwards.
    EXPECT_EQ(modMain::glFileSize, 0);
    EXPECT_EQ(modMain::gsPath, "");
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, controlOf(*form, {c.focusAfter}));
    // The cast gives null when the focus stayed on the Ok button, and then there is no selection
    // to check.
    if (auto* focusedBox = qobject_cast<QLineEdit*>(focus)) {
        EXPECT_EQ(focusedBox->selectedText(), focusedBox->text()) << "ready to be typed over";
    }
}

// The size cases mark the borders. 2147483647 is the largest 32-bit signed value, and one more
// fails in the conversion, so its failure is shown. -1 converts but is refused, hence the message
// without a failure line, while 0 is accepted. Spaces do not count as empty in either box: as a
// size they fail to convert, and as a folder they name one that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Entries, FrmSetupEntries,
    ::testing::Values(
        EntryCase{"BothEmpty", "", "", kNoSize, false, "", "cmdOk", 0},
        EntryCase{"Letters", "abc", "<target>", kBadSize, true, "Ошибка 13: Type mismatch",
                  "txtFileSize", 0},
        EntryCase{"Negative", "-1", "<target>", kBadSize, false, "", "txtFileSize", 0},
        EntryCase{"Zero", "0", "<target>", nullptr, false, "", "", 0},
        EntryCase{"Largest", "2147483647", "<target>", nullptr, false, "", "", 2147483647},
        EntryCase{"OneTooLarge", "2147483648", "<target>", kBadSize, true, "Ошибка 6: Overflow",
                  "txtFileSize", 0},
        EntryCase{"SpacesOnlySize", "   ", "<target>", kBadSize, true, "Ошибка 13: Type mismatch",
                  "txtFileSize", 0},
        EntryCase{"LeadingZeros", "007", "<target>", nullptr, false, "", "", 7},
        EntryCase{"EmptyFolder", "100", "", kNoFolder, false, "", "txtFolder", 0},
        EntryCase{"SpacesOnlyFolder", "100", "   ", kNoSuchFolder, false, "", "txtFolder", 0},
        EntryCase{"MissingFolder", "100", "<missing>", kNoSuchFolder, false, "", "txtFolder", 0},
        EntryCase{"AFileNotAFolder", "100", "<file>", kNoSuchFolder, false, "", "txtFolder", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Return is used instead of a click because a click would move the focus to Ok. The message for an
// empty size does not move the focus, not even to the size box that caused it.
TEST_F(FrmSetupTest, EnterInABoxWithAnEmptySizeLeavesTheFocusInThatBox) {
    type(txtFileSize, "");
    type(txtFolder, "somewhere");
    QTest::keyClick(box(txtFolder), Qt::Key_Return);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, kNoSize);
    EXPECT_EQ(QApplication::focusWidget(), box(txtFolder));
}

// 4096 is a valid size and only the folder is refused, so a size stored before the folder check
// would show here as 4096 instead of 0.
TEST_F(FrmSetupTest, ARejectionResetsWhatAnEarlierStepAlreadySet) {
    type(txtFileSize, "4096");
    type(txtFolder, QString::fromStdString(work.file("missing")));
    QTest::mouseClick(buttonOf(*form, cmdOk), Qt::LeftButton);
    EXPECT_EQ(modMain::glFileSize, 0);
    EXPECT_EQ(modMain::gsPath, "");
}

// The two boxes are kept differently. The size passes through a number, so "007" comes back as
// "7", while the folder stays text and keeps its trailing slash.
TEST_F(FrmSetupTest, AnAcceptedOkIsRememberedForTheNextStart) {
    std::string typedFolder = work.file("target") + "/";
    type(txtFileSize, "007");
    type(txtFolder, QString::fromStdString(typedFolder));
    QTest::keyClick(box(txtFolder), Qt::Key_Return);
    ASSERT_FALSE(form->isLoaded());
    open();
    EXPECT_EQ(box(txtFileSize)->text(), "7") << "the size is stored as a number";
    EXPECT_EQ(box(txtFolder)->text().toStdString(), typedFolder) << "the folder exactly as typed";
}

TEST_F(FrmSetupTest, SettingsThatCannotBeSavedStillCloseTheDialogForTheRun) {
    // A plain file takes the path where the settings folder has to be, so nothing can be created
    // beneath it. Unlike removed write permission, this also stops a process running as root. It
    // is done after SetUp has opened the dialog, so only the save is affected.
    std::string blocked = config.path() + "/Kestov";
    fs::remove_all(blocked);
    std::ofstream(blocked) << "a file where the settings folder belongs";
    type(txtFileSize, "1234");
    type(txtFolder, QString::fromStdString(work.file("target")));
    QTest::mouseClick(buttonOf(*form, cmdOk), Qt::LeftButton);
    EXPECT_TRUE(prompts.boxes.empty()) << "a failing save is passed over";
    EXPECT_FALSE(form->isLoaded());
    EXPECT_EQ(modMain::glFileSize, 1234);
    EXPECT_EQ(modMain::gsPath, work.file("target"));
}

// Each control gets three near misses, F1 alone and with Ctrl+Shift or Alt+Shift, and then the
// right key. Of 20 presses just 5 may open the box; a near miss that worked would raise the count.
TEST_F(FrmSetupTest, ShiftF1OpensTheAboutBoxFromEveryControlAndNothingElseDoes) {
    for (const ControlRef& ref : {txtFileSize, txtFolder, cmdBrowse, cmdOk, cmdCancel}) {
        QWidget* control = controlOf(*form, ref);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_F1);
        QTest::keyClick(control, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(control, Qt::Key_F1, Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(control, Qt::Key_F1, Qt::ShiftModifier);
    }
    ASSERT_EQ(prompts.abouts.size(), 5u);
    const ShownAbout& about = prompts.abouts[0];
    EXPECT_EQ(about.owner, form->hWnd());
    EXPECT_NE(about.text.find("Kestov - Vestrel"), std::string::npos);
    EXPECT_NE(about.text.find("1.00"), std::string::npos);
    EXPECT_NE(about.text.find("13"), std::string::npos);
    EXPECT_TRUE(form->isLoaded());
}

TEST_F(FrmSetupTest, ThePickerStartsAtTheTypedFolderAndOnlyAChoiceReplacesIt) {
    type(txtFolder, "/typed/start");
    // The answers are used in order, one for each click: the empty one is a cancelled picker, the
    // second a choice. Both clicks start from the typed folder because the cancel left the box
    // alone.
    prompts.pickerAnswers = {std::nullopt, work.file("target")};
    QTest::mouseClick(buttonOf(*form, cmdBrowse), Qt::LeftButton);
    EXPECT_EQ(box(txtFolder)->text(), "/typed/start") << "a cancelled picker changes nothing";
    QTest::mouseClick(buttonOf(*form, cmdBrowse), Qt::LeftButton);
    EXPECT_EQ(box(txtFolder)->text().toStdString(), work.file("target"));
    EXPECT_EQ(prompts.pickerStarts, (std::vector<std::string>{"/typed/start", "/typed/start"}));
    EXPECT_EQ(prompts.lastPickerTitle,
              "Выберите каталог, в который будет записано много-много файлов.");
    EXPECT_EQ(prompts.lastPickerOwner, form->hWnd());
    EXPECT_EQ(modMain::gsPath, "") << "picking a folder sets no run state";
}

TEST_F(FrmSetupTest, CancelAndEscapeUnloadWithoutTouchingTheRunState) {
    // 55 differs both from the 0 that a rejection leaves and from the default size in the box, so
    // a reset or a store on the way out would be noticed.
    modMain::glFileSize = 55;  // as a previous rejection would never leave it; untouched here
    QTest::keyClick(box(txtFileSize), Qt::Key_Escape);
    EXPECT_FALSE(form->isLoaded());
    EXPECT_EQ(modMain::glFileSize, 55);
    open();
    QTest::mouseClick(buttonOf(*form, cmdCancel), Qt::LeftButton);
    EXPECT_FALSE(form->isLoaded());
    open();
    windowOf(*form)->close();  // the close box: no question, no handler
    EXPECT_FALSE(form->isLoaded());
    EXPECT_TRUE(prompts.boxes.empty());
}

// Linux allows any byte in a file name except the slash and NUL, so a folder name need not be
// valid UTF-8. The same name is taken through three routes: the settings file, a save followed by
// a new start, and the picker.
TEST_F(FrmSetupTest, AFolderWhoseNameIsNotUtf8IsAcceptedAndStoredByteForByte) {
    // Each name beside a sibling spelled as a lossy reading of it would
    // spell it: only the named folder may be taken.
    const char* const names[] = {"bad\xff\xfe", "\xcf\xf0\xe8\xe2\xe5\xf2", "cut\xe2\x82",
                                 "sur\xed\xa0\x80"};
    // An output stream creates a file but not its parent folder, so the folder has to exist before
    // the settings are written.
    fs::create_directories(config.path() + "/Kestov");
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string folder = work.file(name);
        fs::create_directory(folder);
        // fromUtf8 puts replacement characters where the bytes are invalid, so this creates a
        // second folder under another name. Because it exists, a dialog that lost the bytes would
        // still accept the entry without a message; only the comparison with gsPath tells the two
        // apart.
        fs::create_directory(work.file(QString::fromUtf8(name).toStdString()));
        // The old dialog is gone before the settings file is rewritten, and the following open()
        // then loads the new content.
        form.reset();
        // The folder's bytes go into the file raw, without escapes, and %20 stands for the space
        // in the group and key names. Truncating drops the entry of the previous round.
        std::ofstream(config.path() + "/Kestov/Vestrel.conf", std::ios::binary | std::ios::trunc)
            << "[Default%20Values]\nFile%20Size=4096\nPath=" << folder << "\n";
        open();
        QTest::mouseClick(buttonOf(*form, cmdOk), Qt::LeftButton);
        // The streamed text is evaluated only when the check fails, so back() is not called on an
        // empty list.
        EXPECT_TRUE(prompts.boxes.empty()) << prompts.boxes.back().text;
        EXPECT_EQ(modMain::gsPath, folder);
        open();  // the next start shows what was stored
        QTest::mouseClick(buttonOf(*form, cmdOk), Qt::LeftButton);
        EXPECT_EQ(modMain::gsPath, folder);

        prompts.pickerAnswers = {folder};  // and as the picker hands it over
        open();
        // The box is emptied first, so the path accepted below can only have come from the picker.
        // The size is still the 4096 loaded from the settings.
        type(txtFolder, "");
        QTest::mouseClick(buttonOf(*form, cmdBrowse), Qt::LeftButton);
        QTest::mouseClick(buttonOf(*form, cmdOk), Qt::LeftButton);
        EXPECT_EQ(modMain::gsPath, folder);
    }
}
