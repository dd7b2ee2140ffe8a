// The second yardstick for the start-up time: a plain Qt dialog with the same
// widgets, texts and fonts as the setup dialog (two labels on a panel, two
// boxes, three buttons, Tahoma 9 pt from the same font file), and nothing of
// the program around it.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

template <typename Widget>
Widget* place(Widget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, width, height);
    return widget;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const char* wineTahoma = "/usr/share/wine/fonts/tahoma.ttf";
    if (!QFile::exists(wineTahoma) || QFontDatabase::addApplicationFont(wineTahoma) < 0)
        QFont::insertSubstitution("Tahoma", "DejaVu Sans");
    QDialog dialog;
    dialog.setWindowTitle("same widgets");
    dialog.setFixedSize(429, 109);
    QFont font("Tahoma");
    font.setPointSize(9);
    dialog.setFont(font);
    auto* panel = place(new QWidget(&dialog), -8, -60, 157, 297);
    panel->setAutoFillBackground(true);
    place(new QLabel("Размер EAT файла:", &dialog), 12, 12, 111, 14)->adjustSize();
    place(new QLabel("Каталог:", &dialog), 12, 44, 48, 14)->adjustSize();
    place(new QLineEdit("10485760", &dialog), 132, 8, 289, 25);
    place(new QLineEdit(&dialog), 132, 40, 261, 25);
    place(new QPushButton("...", &dialog), 396, 40, 25, 25);
    place(new QPushButton("Ok", &dialog), 224, 72, 93, 29)->setDefault(true);
    place(new QPushButton("Отмена", &dialog), 328, 72, 93, 29);
    return dialog.exec();
}
