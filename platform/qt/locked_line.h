// A locked one-line text box: it shows a line the program sets and the user
// can select and copy, never edit. It looks as a read-only QLineEdit of the
// same style does, at a fraction of its cost per new text: the frame is drawn
// once and kept, a new text repaints only the pixels its changed characters'
// ink reaches, straight into the window's image at the next pass of the event
// loop, and a line in a fixed-pitch face is drawn from one prepared glyph per
// character, not laid out again (locked_line_cells.cpp: copied from glyphs
// drawn once, where it can be).
#pragma once

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QStaticText>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/qt/straight_paint.h"

namespace platform::qt {

// One entry per character: a plain array for Latin-1, where a progress line's
// characters are, a hash for the rest.
template <typename Entry>
class GlyphTable {
  public:
    Entry& operator[](QChar character) {
        const char16_t code = character.unicode();
        return code < latin1_.size() ? latin1_[code] : others_[code];
    }
    void clear() {
        latin1_.fill(Entry{});
        others_.clear();
    }

  private:
    std::array<Entry, 256> latin1_{};
    QHash<char16_t, Entry> others_;
};

class LockedLine : public QWidget, private StraightPainted {
  public:
    explicit LockedLine(const QString& text, QWidget* parent);

    QString text() const { return text_; }
    void setText(const QString& text);
    bool isReadOnly() const { return true; }

    int cursorPosition() const { return cursor_; }
    void setCursorPosition(int position);
    bool hasSelectedText() const { return selectionStart_ != selectionEnd_; }
    int selectionStart() const { return hasSelectedText() ? selectionStart_ : -1; }
    int selectionLength() const { return selectionEnd_ - selectionStart_; }
    QString selectedText() const;
    void setSelection(int start, int length);
    void selectAll();
    void deselect();
    void copy() const;

    // The character offset nearest to a point of the widget.
    int cursorPositionAt(const QPoint& point) const;
    // The cell of the character at offset, in the widget's coordinates.
    QRect characterRect(int offset) const;

    // Runs when the focus moves to the line (not when it comes back with the
    // window's activation).
    std::function<void()> onGotFocus;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Where ink lies along the line, [left, right]; empty for a blank.
    struct InkSpan {
        qreal left = 0, right = -1;
        bool isEmpty() const { return right < left; }
        InkSpan moved(qreal by) const { return isEmpty() ? *this : InkSpan{left + by, right + by}; }
        InkSpan united(const InkSpan& other) const {
            if (isEmpty()) return other;
            if (other.isEmpty()) return *this;
            return {std::min(left, other.left), std::max(right, other.right)};
        }
        bool intersects(const InkSpan& other) const {
            return !isEmpty() && !other.isEmpty() && left <= other.right && other.left <= right;
        }
    };
    struct Glyph;

    struct PanelKey;
    PanelKey panelKey(qreal ratio) const;
    QStyleOptionFrame panelOption() const;
    const QPixmap& panel(qreal ratio);
    void measure();
    void placeCharacters();
    const QStaticText& glyphOf(QChar character);
    qreal advanceOf(QChar character);
    void drawByCharacter(QPainter& painter, const QRect& dirty);
    void drawWhole(QPainter& painter);
    void paintArea(QPainter& painter, const QRect& dirty) override;
    Glyph& measured(QChar character);
    InkSpan inkOf(int first, int end);
    void updateInk(const InkSpan& ink);
    void select(int anchor, int cursor);
    void forgetFontCaches();
    QRect band() const;
    bool copyArea(QImage& window, const QPoint& offset, const QRect& area) override;
    struct Cell;
    const Cell& cellOf(QChar character, qreal start, qreal lineStart);
    void drawCellsOf(QChar character, int step, qreal lineStart);
    void takeCellsFor(const QImage& window);
    std::optional<QRgb> panelColourOver(int from, int to) const;
    void forgetCells();

    QString text_;
    int cursor_ = 0;
    int anchor_ = 0;
    int selectionStart_ = 0;
    int selectionEnd_ = 0;
    // Left edges of the characters from the line's origin, and the line's
    // end after the last one.
    std::vector<qreal> edges_;
    bool fixedPitch_ = false;
    bool byCharacter_ = false;  // drawn from one glyph per character
    QRect area_;                // the style's contents rect, where the text goes
    QPointF origin_;            // the line's top-left
    int lineHeight_ = 0;
    // What the line has measured and prepared of each character in its face.
    struct Glyph {
        qreal advance = -1;
        bool ownCell = false;             // neither joins, combines nor runs right to left
        InkSpan ink;                      // from the cell's left edge
        std::optional<QStaticText> text;  // prepared on first use
    };
    GlyphTable<Glyph> glyphs_;
    // The frame and background, drawn once for what they depend on.
    struct PanelKey {
        unsigned states = 0;
        qint64 palette = -1;
        QSize size;
        qreal ratio = 0;
        bool operator==(const PanelKey&) const = default;
    };
    QPixmap panel_;
    PanelKey panelKey_;
    // Each glyph drawn alone on the panel's colour, for a window image of
    // one format and scale; keyed by the character and where in a device
    // pixel the glyph starts.
    struct Cell {
        QImage pixels;  // shared by the cells of one character
        int x = 0;      // where on it the cell lies
        int width = 0;
        int left = 0;  // the first column, from the pixel the glyph starts in
    };
    struct CellsKey {
        PanelKey panel;
        QImage::Format format = QImage::Format_Invalid;
        bool operator==(const CellsKey&) const = default;
    };
    QHash<quint32, Cell> cells_;
    CellsKey cellsKey_;
    // The panel's colour down each device column of the band, where it has one.
    std::vector<std::optional<QRgb>> bandColumns_;
    std::optional<QRgb> cellsColour_;  // what the cells are drawn on
};

}  // namespace platform::qt
