// The yardstick for the start-up time: a bare Qt program that shows an empty
// dialog.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle("bare dialog");
    dialog.resize(429, 109);
    return dialog.exec();
}
