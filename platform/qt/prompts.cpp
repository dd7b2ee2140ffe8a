// The toolkit's own message boxes, folder picker and About box.
#include "platform/prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>

#include "platform/qt/handles.h"
#include "platform/qt/sub_windows.h"
#include "platform/qt/text.h"

namespace platform {

namespace {

// Only bits 4 to 6 of the style choose the icon, so 0x31 gives 0x30 and the warning icon, while
// its low 1 is left for messageBox to choose the buttons. Values outside the four cases, such as
// 0x50, show no icon.
QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
        case 0x10:
            return QMessageBox::Critical;
        case 0x20:
            return QMessageBox::Question;
        case 0x30:
            return QMessageBox::Warning;
        case 0x40:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// A message box that copies its caption, text and buttons with Ctrl+C, as
// message boxes do on Windows.
class MessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            QStringList buttonTexts;
            // text() returns a copy, so taking out the mnemonic markers leaves the labels on the
            // buttons as they are.
            for (QAbstractButton* button : buttons()) buttonTexts << button->text().remove('&');
            QGuiApplication::clipboard()->setText(windowTitle() + "\n\n" + text() + "\n\n" +
                                                  buttonTexts.join("   ") + "\n");
            return;
        }
        // Other keys must still reach the base class, which handles Escape for the box.
        QMessageBox::keyPressEvent(event);
    }
};

// A screen reader shows a box on a braille display by its name and role, and
// says its text only in speech: naming the box by its caption and text puts
// the text on the display too, on one line, as a display shows it. Orca
// leaves a label out of speech when the box's name already holds the label's,
// so the label is named by the same one line and the text is said once.
void nameForScreenReaders(QMessageBox& box) {
    QString oneLine = box.text().simplified();
    box.setAccessibleName(box.windowTitle() + ": " + oneLine);
    if (auto* label = box.findChild<QLabel*>("qt_msgbox_label")) label->setAccessibleName(oneLine);
}

class QtPrompts : public Prompts {
  public:
    std::int32_t messageBox(const std::string& text, int style,
                            const std::string& caption) override {
        qt::SubWindowScope scope;
        MessageBox box(iconOf(style), toQt(caption), toQt(text));
        bool okCancel = (style & 0x0F) == 1;
        box.setStandardButtons(okCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(okCancel ? QMessageBox::Cancel : QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        nameForScreenReaders(box);
        return box.exec() == QMessageBox::Ok ? kButtonOk : kButtonCancel;
    }

    std::optional<std::string> pickFolder(Handle owner, const std::string& title,
                                          const std::string& startFolder) override {
        qt::SubWindowScope scope;
        QString start = toQtFileName(startFolder);
        // A missing folder or the path of a plain file is dropped, and the dialog then picks its
        // own starting place.
        if (start.isEmpty() || !QFileInfo(start).isDir()) start.clear();
        QString chosen = QFileDialog::getExistingDirectory(qt::widgetOf(owner), toQt(title), start,
                                                           QFileDialog::ShowDirsOnly);
        // The dialog returns a null string when the user cancels.
        if (chosen.isEmpty()) return std::nullopt;
        // The folder's own bytes, which Qt's spelling may have lost; a choice
        // that cannot be told from a sibling's counts as none.
        return fromQtFileName(QFileInfo(chosen).absoluteFilePath());
    }

    void about(Handle owner, const std::string& caption, const std::string& text) override {
        qt::SubWindowScope scope;
        // QMessageBox::about's box, named for screen readers as every box is.
        QMessageBox box(QMessageBox::Information, toQt(caption), toQt(text), QMessageBox::Ok,
                        qt::widgetOf(owner));
        QIcon icon = box.windowIcon();
        box.setIconPixmap(icon.pixmap(icon.actualSize(QSize(64, 64))));
        nameForScreenReaders(box);
        box.exec();
    }
};

}  // namespace

Prompts& toolkitPrompts() {
    // Built on the first call and kept until the program exits; callers get a reference and must
    // not delete it.
    static QtPrompts prompts;
    return prompts;
}

}  // namespace platform
