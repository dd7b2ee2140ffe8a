// The locked line's cheapest repaint: a new text's changed characters
// written into the window's image, without a painter, from cells kept of
// each glyph drawn once alone on the panel's colour.
#include <QPainter>
#include <cmath>

#include "platform/qt/locked_line.h"

namespace platform::qt {

namespace {

// A line shows few characters at few places within a pixel: a progress
// line's digits. Past this many cells, the line starts over.
constexpr qsizetype kMostCells = 1024;
// Where in a device pixel a glyph starts, in steps finer than text
// rendering tells apart.
constexpr int kStepsPerPixel = 64;

bool isWholeRatio(qreal ratio) {
    return ratio >= 1 && ratio == std::floor(ratio);
}

const QRgb* rowOf(const QImage& image, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

}  // namespace

void LockedLine::forgetCells() {
    cells_.clear();
    cellsKey_ = {};
    cellsColour_.reset();
}

// The panel in the window's format and scale, the cells' ground. Cells
// are drawn for one panel, format and colour.
void LockedLine::takeCellsFor(const QImage& window) {
    const qreal ratio = window.devicePixelRatio();
    const CellsKey key{panelKey(ratio), window.format()};
    if (key == cellsKey_) return;
    forgetCells();
    panelPixels_ = panel(ratio).toImage().convertToFormat(key.format);
    cellsKey_ = key;
}

// The one colour of the panel over a device rect of the widget, if it has one.
std::optional<QRgb> LockedLine::panelColourOver(const QRect& device) const {
    const QRgb first = rowOf(panelPixels_, device.top())[device.left()];
    for (int y = device.top(); y <= device.bottom(); ++y) {
        const QRgb* row = rowOf(panelPixels_, y);
        if (!std::all_of(row + device.left(), row + device.right() + 1,
                         [first](QRgb pixel) { return pixel == first; }))
            return std::nullopt;
    }
    return first;
}

// The glyph of a character drawn alone on the cells' colour, as
// drawByCharacter draws it, starting at start (in device pixels); the cell
// holds the band's rows and the columns its ink may reach.
const LockedLine::Cell& LockedLine::cellOf(QChar character, qreal start) {
    const qreal whole = std::floor(start);
    const auto step = static_cast<quint32>(std::lround((start - whole) * kStepsPerPixel));
    const quint32 key = step << 16 | character.unicode();
    if (auto found = cells_.constFind(key); found != cells_.constEnd()) return *found;
    if (cells_.size() >= kMostCells) cells_.clear();
    const qreal ratio = cellsKey_.panel.ratio;
    const qreal phase = step / static_cast<qreal>(kStepsPerPixel);
    const InkSpan ink = measured(character).ink;
    const int from = static_cast<int>(std::floor(phase + ink.left * ratio));
    const int to = static_cast<int>(std::ceil(phase + ink.right * ratio));
    const QRect band = this->band();
    Cell cell{QImage(to - from, static_cast<int>(band.height() * ratio), cellsKey_.format), from};
    cell.pixels.fill(*cellsColour_);
    cell.pixels.setDevicePixelRatio(ratio);
    QPainter painter(&cell.pixels);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawStaticText(QPointF((phase - from) / ratio, origin_.y() - band.top()),
                           glyphOf(character));
    painter.end();
    return *cells_.insert(key, std::move(cell));
}

// Writes the area from the glyphs' cells: the panel's colour, and over it each
// glyph's pixels that differ from it. A pixel that two glyphs both reach
// would need both drawn on it: that area is left to the painter, as is a
// selection, a line not drawn by character, a panel of more than one colour
// under the area and a scale that is not a whole number.
bool LockedLine::copyArea(QImage& window, const QPoint& offset, const QRect& area) {
    const qreal ratio = window.devicePixelRatio();
    if (!byCharacter_ || hasSelectedText() || !isWholeRatio(ratio) || window.depth() != 32 ||
        !band().contains(area))
        return false;
    takeCellsFor(window);
    const std::optional<QRgb> ground =
        panelColourOver(QRect(area.topLeft() * ratio, area.size() * ratio));
    if (!ground) return false;
    if (ground != cellsColour_) {
        cells_.clear();
        cellsColour_ = ground;
    }
    const QRgb background = *ground;
    const QRect device((offset + area.topLeft()) * ratio, area.size() * ratio);
    const QRect bandRows((offset + band().topLeft()) * ratio, band().size() * ratio);
    for (int y = device.top(); y <= device.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(window.scanLine(y));
        std::fill(row + device.left(), row + device.right() + 1, background);
    }
    const InkSpan wanted{static_cast<qreal>(area.left()), static_cast<qreal>(area.right() + 1)};
    for (int i = 0; i < text_.size(); ++i) {
        const qreal left = origin_.x() + edges_[i];
        if (!measured(text_[i]).ink.moved(left).intersects(wanted)) continue;
        const qreal start = (offset.x() + left) * ratio;
        const Cell& cell = cellOf(text_[i], start);
        const QRect place(static_cast<int>(std::floor(start)) + cell.left, bandRows.top(),
                          cell.pixels.width(), cell.pixels.height());
        const QRect overlap = device & place;
        for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
            const QRgb* from = rowOf(cell.pixels, y - place.top()) - place.left();
            auto* to = reinterpret_cast<QRgb*>(window.scanLine(y));
            for (int x = overlap.left(); x <= overlap.right(); ++x) {
                if (from[x] == background) continue;
                if (to[x] != background) return false;  // another glyph's ink is there
                to[x] = from[x];
            }
        }
    }
    return true;
}

}  // namespace platform::qt
