#include "platform/qt/locked_line.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/qt/form_widget.h"

namespace platform::qt {

namespace {

// QLineEdit's own margins around its line, inside the style's contents rect.
constexpr int kHorizontalMargin = 2;

// A menu entry with its shortcut shown, as in QLineEdit's own menu.
QString entryWithShortcut(const char* text, QKeySequence::StandardKey key) {
    QString entry = QCoreApplication::translate("QLineEdit", text);
    QKeySequence sequence(key);
    if (!sequence.isEmpty()) entry += u'\t' + sequence.toString(QKeySequence::NativeText);
    return entry;
}

// The characters by which a new line differs from the old one, [first, end):
// after their common start and, where the line keeps its length (so nothing
// moves), before their common end.
std::pair<int, int> changedCharacters(const QString& old, const QString& text) {
    int first = 0;
    while (first < old.size() && first < text.size() && old[first] == text[first]) ++first;
    auto end = static_cast<int>(std::max(old.size(), text.size()));
    if (old.size() == text.size())
        while (end > first && old[end - 1] == text[end - 1]) --end;
    return {first, end};
}

bool takesItsOwnCell(QChar c) {
    switch (c.script()) {
        case QChar::Script_Common:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
            break;
        default:
            return false;
    }
    return c.isPrint() && !c.isMark() && c.direction() != QChar::DirR &&
           c.direction() != QChar::DirAL;
}

// The line laid out whole, for what is not drawn by character.
QTextLine layOut(QTextLayout& layout) {
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line;
}

}  // namespace

LockedLine::LockedLine(const QString& text, QWidget* parent)
    : QWidget(parent), StraightPainted(this) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setBackgroundRole(QPalette::Base);
    setAttribute(Qt::WA_OpaquePaintEvent);  // the panel covers every pixel
    setAttribute(Qt::WA_InputMethodEnabled, false);
    text_ = text;
    cursor_ = anchor_ = static_cast<int>(text_.size());
    forgetFontCaches();
    measure();
    placeCharacters();
}

void LockedLine::setText(const QString& text) {
    if (text == text_) return;
    const QString old = text_;
    const auto [first, end] = changedCharacters(old, text);
    // Only a line drawn by character, before and after, and without a
    // selection to take away, is repainted in part.
    const bool inPart = byCharacter_ && !hasSelectedText();
    const InkSpan oldInk =
        inPart ? inkOf(first, std::min(end, static_cast<int>(text_.size()))) : InkSpan{};
    text_ = text;
    selectionStart_ = selectionEnd_ = 0;
    cursor_ = anchor_ = static_cast<int>(text_.size());
    placeCharacters();
    if (inPart && byCharacter_)
        updateInk(oldInk.united(inkOf(first, std::min(end, static_cast<int>(text_.size())))));
    else
        update(area_);
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, old, text_);
        QAccessible::updateAccessibility(&event);
    }
}

void LockedLine::setCursorPosition(int position) {
    position = std::clamp(position, 0, static_cast<int>(text_.size()));
    select(position, position);
}

QString LockedLine::selectedText() const {
    return text_.mid(selectionStart_, selectionEnd_ - selectionStart_);
}

void LockedLine::setSelection(int start, int length) {
    const int size = static_cast<int>(text_.size());
    start = std::clamp(start, 0, size);
    select(start, std::clamp(start + length, 0, size));
}

void LockedLine::selectAll() {
    select(0, static_cast<int>(text_.size()));
}

void LockedLine::deselect() {
    select(cursor_, cursor_);
}

void LockedLine::copy() const {
    if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText());
}

// Every change of the cursor or the selection goes through here: the text
// is repainted only when the selection changes, and screen readers are told.
void LockedLine::select(int anchor, int cursor) {
    const int start = std::min(anchor, cursor), end = std::max(anchor, cursor);
    const bool selectionChanged = start != selectionStart_ || end != selectionEnd_;
    const bool cursorMoved = cursor != cursor_;
    anchor_ = anchor;
    cursor_ = cursor;
    selectionStart_ = start;
    selectionEnd_ = end;
    if (selectionChanged) update(area_);
    if (!QAccessible::isActive()) return;
    if (selectionChanged) {
        QAccessibleTextSelectionEvent event(this, start, end);
        event.setCursorPosition(cursor);
        QAccessible::updateAccessibility(&event);
    } else if (cursorMoved) {
        QAccessibleTextCursorEvent event(this, cursor);
        QAccessible::updateAccessibility(&event);
    }
}

QStyleOptionFrame LockedLine::panelOption() const {
    // As QLineEdit describes itself to the style: a framed, sunken,
    // read-only panel.
    QStyleOptionFrame option;
    option.initFrom(this);
    option.rect = contentsRect();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return option;
}

// What the panel's look depends on: what the style reads of the widget's
// state, as QStyleOption::initFrom takes it, the palette, size, and the
// scale of the device it is painted on.
LockedLine::PanelKey LockedLine::panelKey(qreal ratio) const {
    const bool states[] = {isEnabled(), hasFocus(),
                           window()->testAttribute(Qt::WA_KeyboardFocusChange), underMouse(),
                           isActiveWindow()};
    unsigned bits = 0;
    for (bool state : states) bits = bits << 1 | (state ? 1 : 0);
    return {bits, palette().cacheKey(), size(), ratio};
}

const QPixmap& LockedLine::panel(qreal ratio) {
    const PanelKey key = panelKey(ratio);
    if (key == panelKey_) return panel_;
    const QStyleOptionFrame option = panelOption();
    panel_ = QPixmap(size() * key.ratio);
    panel_.setDevicePixelRatio(key.ratio);
    panel_.fill(palette().color(backgroundRole()));
    QPainter painter(&panel_);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    panelKey_ = key;
    return panel_;
}

// Where the text goes, measured again only when the size, the style or the
// face changes: the style's contents rect, and the line centred in it as
// QLineEdit centres it.
void LockedLine::measure() {
    const QStyleOptionFrame option = panelOption();
    area_ = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    lineHeight_ = fontMetrics().height();
    // In whole pixels, as QLineEdit rounds it.
    const int top = area_.y() + (area_.height() - lineHeight_ + 1) / 2;
    origin_ = QPointF(area_.x() + kHorizontalMargin, top);
}

// A line drawn character by character looks as the laid-out line only when
// every character takes its own cell: a fixed-pitch face, and characters of
// scripts that neither join nor combine nor run right to left.
void LockedLine::placeCharacters() {
    edges_.assign(1, 0);
    byCharacter_ = fixedPitch_;
    if (!byCharacter_) return;
    edges_.reserve(text_.size() + 1);
    for (QChar character : text_) {
        const Glyph& glyph = measured(character);
        if (!glyph.ownCell) {
            edges_.assign(1, 0);
            byCharacter_ = false;
            return;
        }
        edges_.push_back(edges_.back() + glyph.advance);
    }
}

LockedLine::Glyph& LockedLine::measured(QChar character) {
    Glyph& glyph = glyphs_[character];
    if (glyph.advance < 0) {
        const QFontMetricsF metrics(font());
        glyph.advance = metrics.horizontalAdvance(character);
        glyph.ownCell = takesItsOwnCell(character);
        const QRectF ink = metrics.boundingRect(character);
        // Antialiasing and hinting may touch one more pixel on either side.
        if (!ink.isEmpty()) glyph.ink = {ink.left() - 1, ink.right() + 1};
    }
    return glyph;
}

qreal LockedLine::advanceOf(QChar character) {
    return measured(character).advance;
}

// The ink of the characters from first to before end, from the line's origin.
LockedLine::InkSpan LockedLine::inkOf(int first, int end) {
    InkSpan span;
    for (int i = first; i < end; ++i) span = span.united(measured(text_[i]).ink.moved(edges_[i]));
    return span;
}

const QStaticText& LockedLine::glyphOf(QChar character) {
    Glyph& glyph = glyphs_[character];
    if (!glyph.text) {
        glyph.text.emplace(QString(character));
        glyph.text->setTextFormat(Qt::PlainText);
        glyph.text->prepare(QTransform(), font());
    }
    return *glyph.text;
}

// The rows a new text repaints: the line, and a pixel above and below it.
QRect LockedLine::band() const {
    const int top = static_cast<int>(std::floor(origin_.y())) - 1;
    return QRect(area_.left(), top, area_.width(), lineHeight_ + 2) & area_;
}

// Repaints the pixels that ink, old or new, reaches along the line's band.
void LockedLine::updateInk(const InkSpan& ink) {
    if (ink.isEmpty()) return;
    const QRect band = this->band();
    paintSoon(QRect(QPoint(static_cast<int>(std::floor(origin_.x() + ink.left)), band.top()),
                    QPoint(static_cast<int>(std::ceil(origin_.x() + ink.right)), band.bottom())) &
              area_);
}

void LockedLine::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintArea(painter, event->rect());
}

void LockedLine::paintArea(QPainter& painter, const QRect& dirty) {
    painter.drawPixmap(0, 0, panel(painter.device()->devicePixelRatioF()));
    if (!dirty.intersects(area_)) return;  // only the frame was asked for
    painter.setClipRect(area_ & dirty, Qt::IntersectClip);
    painter.setFont(font());
    if (byCharacter_)
        drawByCharacter(painter, dirty);
    else
        drawWhole(painter);
}

void LockedLine::drawByCharacter(QPainter& painter, const QRect& dirty) {
    const QPointF origin = origin_;
    const QColor text = palette().color(QPalette::Text);
    const QColor highlighted = palette().color(QPalette::HighlightedText);
    const InkSpan wanted{dirty.left() - origin.x(), dirty.right() + 1 - origin.x()};
    std::optional<bool> penSelected;
    for (int i = 0; i < text_.size(); ++i) {
        const qreal left = origin.x() + edges_[i], right = origin.x() + edges_[i + 1];
        const bool selected = i >= selectionStart_ && i < selectionEnd_;
        if (selected && right >= dirty.left() && left <= dirty.right() + 1)
            painter.fillRect(QRectF(left, origin.y(), right - left, lineHeight_),
                             palette().brush(QPalette::Highlight));
        if (!measured(text_[i]).ink.moved(edges_[i]).intersects(wanted)) continue;
        if (penSelected != selected) painter.setPen(selected ? highlighted : text);
        penSelected = selected;
        painter.drawStaticText(QPointF(left, origin.y()), glyphOf(text_[i]));
    }
}

// A line that is not drawn by character: laid out whole, as a QLineEdit
// would, with the selection's characters in the highlight colours.
void LockedLine::drawWhole(QPainter& painter) {
    QTextLayout layout(text_, font());
    if (!layOut(layout).isValid()) return;
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        QTextLayout::FormatRange range;
        range.start = selectionStart_;
        range.length = selectionLength();
        range.format.setBackground(palette().brush(QPalette::Highlight));
        range.format.setForeground(palette().brush(QPalette::HighlightedText));
        selections.append(range);
    }
    painter.setPen(palette().color(QPalette::Text));
    layout.draw(&painter, origin_, selections);
}

int LockedLine::cursorPositionAt(const QPoint& point) const {
    const qreal x = point.x() - origin_.x();
    if (byCharacter_) {
        auto after = std::upper_bound(edges_.begin(), edges_.end(), x);
        int index = static_cast<int>(after - edges_.begin()) - 1;
        if (index < 0) return 0;
        if (index >= text_.size()) return static_cast<int>(text_.size());
        return x - edges_[index] < edges_[index + 1] - x ? index : index + 1;
    }
    QTextLayout layout(text_, font());
    QTextLine line = layOut(layout);
    return line.isValid() ? line.xToCursor(x) : 0;
}

QRect LockedLine::characterRect(int offset) const {
    const QPointF origin = origin_;
    QFontMetricsF metrics(font());
    const qreal left = byCharacter_
                           ? edges_[std::clamp<int>(offset, 0, static_cast<int>(text_.size()))]
                           : metrics.horizontalAdvance(text_.left(offset));
    const qreal width = offset < text_.size() ? metrics.horizontalAdvance(text_[offset]) : 0;
    return QRectF(origin.x() + left, origin.y(), width, metrics.height()).toAlignedRect();
}

void LockedLine::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // As a line edit: the keyboard's way in selects the whole line.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
        selectAll();
    update();  // the frame shows the focus
    if (focusArrivalIsAMove(this, reason) && onGotFocus) onGotFocus();
}

void LockedLine::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        deselect();
    update();
}

void LockedLine::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const int at = cursorPositionAt(event->position().toPoint());
    select(event->modifiers() & Qt::ShiftModifier ? anchor_ : at, at);
}

void LockedLine::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    select(anchor_, cursorPositionAt(event->position().toPoint()));
}

void LockedLine::mouseReleaseEvent(QMouseEvent* event) {
    // On X11 a selection made with the mouse is also the primary selection.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::LeftButton && hasSelectedText() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
    QWidget::mouseReleaseEvent(event);
}

void LockedLine::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // The word under the pointer: the run of characters between spaces.
    int start = cursorPositionAt(event->position().toPoint());
    int end = start;
    while (start > 0 && !text_[start - 1].isSpace()) --start;
    while (end < text_.size() && !text_[end].isSpace()) ++end;
    select(start, end);
}

void LockedLine::keyPressEvent(QKeyEvent* event) {
    const int size = static_cast<int>(text_.size());
    if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::MoveToNextChar || event == QKeySequence::MoveToPreviousChar) {
        // As in a line edit, an arrow first collapses a selection to its side.
        bool next = event == QKeySequence::MoveToNextChar;
        int to = hasSelectedText() ? (next ? selectionEnd_ : selectionStart_)
                                   : std::clamp(cursor_ + (next ? 1 : -1), 0, size);
        select(to, to);
    } else if (event == QKeySequence::SelectNextChar) {
        select(anchor_, std::min(cursor_ + 1, size));
    } else if (event == QKeySequence::SelectPreviousChar) {
        select(anchor_, std::max(cursor_ - 1, 0));
    } else if (event == QKeySequence::MoveToStartOfLine ||
               event == QKeySequence::MoveToStartOfBlock) {
        select(0, 0);
    } else if (event == QKeySequence::MoveToEndOfLine || event == QKeySequence::MoveToEndOfBlock) {
        select(size, size);
    } else if (event == QKeySequence::SelectStartOfLine ||
               event == QKeySequence::SelectStartOfBlock) {
        select(anchor_, 0);
    } else if (event == QKeySequence::SelectEndOfLine || event == QKeySequence::SelectEndOfBlock) {
        select(anchor_, size);
    } else {
        event->ignore();  // Enter, Escape and the rest go on to the window
    }
}

void LockedLine::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copyEntry = menu->addAction(entryWithShortcut("&Copy", QKeySequence::Copy));
    copyEntry->setEnabled(hasSelectedText());
    connect(copyEntry, &QAction::triggered, this, [this] { copy(); });
    menu->addSeparator();
    QAction* selectEntry =
        menu->addAction(entryWithShortcut("Select All", QKeySequence::SelectAll));
    selectEntry->setEnabled(!text_.isEmpty() && selectionLength() != text_.size());
    connect(selectEntry, &QAction::triggered, this, [this] { selectAll(); });
    menu->popup(event->globalPos());
}

void LockedLine::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
            forgetFontCaches();
            measure();
            placeCharacters();
            update();
            break;
        case QEvent::ActivationChange:
        case QEvent::PaletteChange:
        case QEvent::EnabledChange:
            update();
            break;
        default:
            break;
    }
}

void LockedLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    measure();
    update();
}

void LockedLine::forgetFontCaches() {
    glyphs_.clear();
    forgetCells();
    fixedPitch_ = QFontInfo(font()).fixedPitch();
}

}  // namespace platform::qt
