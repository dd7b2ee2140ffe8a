// The locked line: it must look as the read-only line edit it stands in for,
// pixel for pixel, repaint only what a new line changes, and let its text be
// selected and copied, never edited.
#include "platform/qt/locked_line.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <memory>

using platform::qt::LockedLine;

namespace {

const QSize kLineSize(169, 25);

QFont lineFont(const char* face) {
    QFont font(face);
    font.setPointSize(9);
    return font;
}

// The progress window's look: the box on the button face.
QPalette buttonFacePalette(QPalette palette) {
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    return palette;
}

// The widget the locked line stands in for, set up as the progress window
// once set up its boxes.
std::unique_ptr<QLineEdit> referenceBox(const QString& text, const QFont& font) {
    auto box = std::make_unique<QLineEdit>(text);
    box->setReadOnly(true);
    box->setAutoFillBackground(true);
    box->setPalette(buttonFacePalette(box->palette()));
    box->setFont(font);
    box->resize(kLineSize);
    box->setCursorPosition(0);
    return box;
}

std::unique_ptr<LockedLine> lockedLine(const QString& text, const QFont& font,
                                       QWidget* parent = nullptr) {
    auto line = std::make_unique<LockedLine>(text, parent);
    line->setPalette(buttonFacePalette(line->palette()));
    line->setFont(font);
    line->resize(kLineSize);
    return line;
}

QImage pixelsOf(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A window holding one locked line, shown, that records what each paint of
// the line was asked to cover.
class ShownLine : public QObject {
  public:
    explicit ShownLine(const QString& text) {
        window.resize(kLineSize + QSize(20, 20));
        line = lockedLine(text, lineFont("Courier New"), &window).release();
        line->move(10, 10);
        line->installEventFilter(this);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        painted = QRegion();
    }
    // Sets a new line and lets it be painted; returns what was repainted.
    QRegion paintedFor(const QString& text) {
        painted = QRegion();
        line->setText(text);
        QApplication::processEvents();
        return painted;
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

    QWidget window;
    LockedLine* line = nullptr;
    QRegion painted;
};

}  // namespace

struct LookCase {
    const char* face;
    const char* text;
};

class LockedLineLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(LockedLineLook, LooksAsTheReadOnlyLineEditItStandsIn) {
    const QFont font = lineFont(GetParam().face);
    const QString text = QString::fromUtf8(GetParam().text);
    auto box = referenceBox(text, font);
    auto line = lockedLine(text, font);
    EXPECT_EQ(pixelsOf(*line), pixelsOf(*box))
        << GetParam().face << ": \"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    FixedPitchAndNot, LockedLineLook,
    ::testing::Values(LookCase{"Courier New", ""}, LookCase{"Courier New", " Files:   3"},
                      LookCase{"Courier New", " Written: 1.23 MB"},
                      LookCase{"Courier New", " Free:    987.65 GB"},
                      LookCase{"Courier New", " Свободно: 12"},
                      LookCase{"Courier New", " Total:   a line too long for the box to hold"},
                      LookCase{"Tahoma", " Files:   3"}),
    [](const ::testing::TestParamInfo<LookCase>& info) {
        QString face = QString(info.param.face).remove(' ');
        return face.toStdString() + std::to_string(info.index);
    });

TEST(LockedLine, TheFaceOfTheProgressLinesIsDrawnCharacterByCharacter) {
    // What the look cases above compare is the per-character drawing only
    // where the face is fixed-pitch here.
    EXPECT_TRUE(QFontInfo(lineFont("Courier New")).fixedPitch());
}

TEST(LockedLine, ANewLineRepaintsOnlyTheCharactersThatChangedAndNeverTheFrame) {
    ShownLine shown(" Written: 1.23 MB");
    const QRect whole = shown.line->rect();
    const int frame = shown.line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QRect frameInside = whole.adjusted(frame, frame, -frame, -frame);
    // The first and the last character that changed; a line that changes
    // its length moves everything after the change.
    struct Step {
        const char* text;
        int first, last;
    } steps[] = {{" Written: 1.29 MB", 13, 13},  {" Written: 1.30 MB", 12, 13},
                 {" Written: 9.30 MB", 10, 10},  {" Written: 10.30 MB", 10, 17},
                 {" Written: 10.30 GB", 16, 16}, {" Written: 1 GB", 11, 17}};
    for (const Step& step : steps) {
        QRegion painted = shown.paintedFor(step.text);
        SCOPED_TRACE(step.text);
        ASSERT_FALSE(painted.isEmpty());
        const QRect bounds = painted.boundingRect();
        EXPECT_TRUE(frameInside.contains(bounds)) << "the frame was drawn again";
        // Cells of a fixed pitch: the old line's end lies beyond a shorter
        // new one's.
        const qreal cell = QFontMetricsF(shown.line->font()).horizontalAdvance(u'0');
        const auto leftOf = [&](int index) {
            return shown.line->characterRect(0).left() + index * cell;
        };
        EXPECT_GE(bounds.left(), leftOf(step.first) - cell)
            << "characters before the change were drawn";
        EXPECT_LE(bounds.right(), leftOf(step.last + 1) + cell)
            << "characters after the change were drawn";
    }
    EXPECT_TRUE(shown.paintedFor(" Written: 1 GB").isEmpty())
        << "the same line again repaints nothing";
}

TEST(LockedLine, WhatTheScreenHoldsAfterManyNewLinesIsTheLineDrawnWhole) {
    ShownLine shown("");
    const char* lines[] = {
        " Written: 64 KB",   " Written: 128 KB",   " Written: 1.23 MB", " Written: 9", "",
        " Free:    1.00 GB", " Free:    999.99 MB"};
    for (const char* text : lines) {
        shown.paintedFor(text);
        QImage onScreen =
            QGuiApplication::primaryScreen()
                ->grabWindow(shown.window.winId(), 10, 10, kLineSize.width(), kLineSize.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(onScreen, pixelsOf(*shown.line)) << "after \"" << text << "\"";
    }
}

struct KeysCase {
    const char* what;
    std::vector<QKeySequence> keys;
    const char* selected;
};

TEST(LockedLine, KeysSelectButNeverChangeTheText) {
    const KeysCase cases[] = {
        {"select all", {QKeySequence::SelectAll}, " Files:   3"},
        {"home, then shift+end",
         {QKeySequence(Qt::Key_Home), QKeySequence(Qt::SHIFT | Qt::Key_End)},
         " Files:   3"},
        {"end, then two shift+left",
         {QKeySequence(Qt::Key_End), QKeySequence(Qt::SHIFT | Qt::Key_Left),
          QKeySequence(Qt::SHIFT | Qt::Key_Left)},
         " 3"},
        {"a selection collapsed by an arrow",
         {QKeySequence::SelectAll, QKeySequence(Qt::Key_Left)},
         ""},
        {"typing and deleting over a selection",
         {QKeySequence::SelectAll, QKeySequence(Qt::Key_X), QKeySequence(Qt::Key_Backspace),
          QKeySequence(Qt::Key_Delete)},
         " Files:   3"},
    };
    for (const KeysCase& test : cases) {
        auto line = lockedLine(" Files:   3", lineFont("Courier New"));
        for (const QKeySequence& key : test.keys) QTest::keySequence(line.get(), key);
        EXPECT_EQ(line->text(), " Files:   3") << test.what;
        EXPECT_EQ(line->selectedText(), test.selected) << test.what;
    }
}

TEST(LockedLine, CopyPutsTheSelectionOnTheClipboard) {
    auto line = lockedLine(" Total:   7.45 GB", lineFont("Courier New"));
    QGuiApplication::clipboard()->setText("before");
    QTest::keySequence(line.get(), QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before") << "nothing selected, nothing copied";
    line->setSelection(10, 4);
    QTest::keySequence(line.get(), QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "7.45");
}

TEST(LockedLine, TheMouseSelectsByDraggingAndAWordByDoubleClicking) {
    ShownLine shown(" Free:    123.45 MB");
    QPoint from = shown.line->characterRect(1).center(), to = shown.line->characterRect(5).center();
    QTest::mousePress(shown.line, Qt::LeftButton, {}, from - QPoint(2, 0));
    QMouseEvent move(QEvent::MouseMove, to + QPoint(2, 0), shown.line->mapToGlobal(to),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shown.line, &move);
    QTest::mouseRelease(shown.line, Qt::LeftButton, {}, to + QPoint(2, 0));
    EXPECT_EQ(shown.line->selectedText(), "Free:");
    QTest::mouseDClick(shown.line, Qt::LeftButton, {}, shown.line->characterRect(12).center());
    EXPECT_EQ(shown.line->selectedText(), "123.45");
}

TEST(LockedLine, ANewLineDropsTheSelection) {
    auto line = lockedLine(" Files:   3", lineFont("Courier New"));
    line->selectAll();
    line->setText(" Files:   4");
    EXPECT_FALSE(line->hasSelectedText());
}
