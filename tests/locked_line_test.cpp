// The locked line: it must look as the read-only line edit it stands in for,
// pixel for pixel, repaint only what a new line changes, and let its text be
// selected and copied, never edited.
#include "platform/qt/locked_line.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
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

// A window holding one locked line, shown. What a new line repaints shows
// as what has lost a mark put over the whole line, unseen, in the window's
// backing store just before.
class ShownLine {
  public:
    explicit ShownLine(const QString& text, const QFont& font = lineFont("Courier New")) {
        window.resize(kLineSize + QSize(20, 20));
        line = lockedLine(text, font, &window).release();
        line->move(10, 10);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
    }
    // Sets a new line and lets it be painted; returns the bounds of what
    // was repainted, in the line's coordinates.
    QRect repaintedFor(const QString& text) {
        mark();
        show(text);
        const QImage now = onScreen();
        QRect repainted;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                if (now.pixel(x, y) != kMark.rgb()) repainted |= QRect(x, y, 1, 1);
        return repainted;
    }
    // Sets a new line and lets it be painted.
    void show(const QString& text) {
        line->setText(text);
        QApplication::processEvents();
    }
    QImage onScreen() const {
        return QGuiApplication::primaryScreen()
            ->grabWindow(window.winId(), 10, 10, kLineSize.width(), kLineSize.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    QWidget window;
    LockedLine* line = nullptr;

  private:
    static constexpr QColor kMark{255, 0, 255};
    void mark() {
        QBackingStore* store = window.backingStore();
        const QRect whole(line->mapTo(&window, QPoint()), line->size());
        store->beginPaint(whole);
        QPainter painter(store->paintDevice());
        painter.fillRect(whole, kMark);
        painter.end();
        store->endPaint();
    }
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
        const QRect bounds = shown.repaintedFor(step.text);
        SCOPED_TRACE(step.text);
        ASSERT_FALSE(bounds.isEmpty());
        EXPECT_TRUE(frameInside.contains(bounds)) << "the frame was drawn again";
        // Cells of a fixed pitch: the old line's end lies beyond a shorter
        // new one's. The characters' ink keeps to their cells, give or take
        // the pixel that antialiasing may touch.
        const qreal cell = QFontMetricsF(shown.line->font()).horizontalAdvance(u'0');
        const auto leftOf = [&](int index) {
            return shown.line->characterRect(0).left() + index * cell;
        };
        EXPECT_GE(bounds.left(), leftOf(step.first) - 2)
            << "characters before the change were repainted";
        EXPECT_LE(bounds.right(), leftOf(step.last + 1) + 2)
            << "characters after the change were repainted";
    }
    EXPECT_TRUE(shown.repaintedFor(" Written: 1 GB").isEmpty())
        << "the same line again repaints nothing";
}

TEST(LockedLine, WhatTheScreenHoldsAfterManyNewLinesIsTheLineDrawnWhole) {
    // The progress lines' own changes, then wide glyphs beside and in
    // place of changed ones, whose ink reaches furthest; in italics the ink
    // of neighbours meets in the same pixels.
    QStringList lines;
    for (int files = 8; files <= 12; ++files) lines << QString(" Files:   %1").arg(files);
    lines << " Written: 64 KB"
          << " Written: 128 KB"
          << " Written: 1.23 MB"
          << " Written: 9"
          << ""
          << " Free:    1.00 GB"
          << " Free:    999.99 MB"
          << " Free:    W99.9@ MB"
          << " Free:    WM9.M@ MB"
          << " Free:    W%M.Ж@ MB"
          << " Свободно: Ж"
          << " Свободно: Щ";
    QFont italic = lineFont("Courier New");
    italic.setItalic(true);
    for (const QFont& font : {lineFont("Courier New"), italic}) {
        ShownLine shown("", font);
        for (const QString& text : lines) {
            shown.show(text);
            EXPECT_EQ(shown.onScreen(), pixelsOf(*shown.line))
                << (font.italic() ? "italic, " : "") << "after \"" << text.toStdString() << '"';
        }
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
