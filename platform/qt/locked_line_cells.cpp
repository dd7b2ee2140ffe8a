// The locked line's cheapest repaint: a new text's changed characters
// written into the window's image, without a painter, from cells kept of
// each glyph drawn once alone on the panel's colour.
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/qt/locked_line.h"

namespace platform::qt {

namespace {

// A line shows few characters at few places within a pixel: a progress
// line's digits. Past this many cells, the line starts over.
constexpr qsizetype kMostCells = 1024;
// Text rendering places a glyph in steps of a 64th of a device pixel.
constexpr int kStepsPerPixel = 64;

// Cells of one character lie side by side on one image, this many columns
// apart.
constexpr int kCellGap = 2;

// Where in a device pixel a glyph starts, in the steps text rendering uses.
int stepOf(qreal start) {
    return static_cast<int>(std::lround((start - std::floor(start)) * kStepsPerPixel)) %
           kStepsPerPixel;
}

quint32 cellKey(QChar character, int step) {
    return static_cast<quint32>(step) << 16 | character.unicode();
}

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

// The panel in the window's format and scale, the cells' ground: the colour
// of each column of the band that has one. Cells are drawn for one panel,
// format and colour.
void LockedLine::takeCellsFor(const QImage& window) {
    const qreal ratio = window.devicePixelRatio();
    const CellsKey key{panelKey(ratio), window.format()};
    if (key == cellsKey_) return;
    forgetCells();
    const QImage panelPixels = panel(ratio).toImage().convertToFormat(key.format);
    const QRect band(this->band().topLeft() * ratio, this->band().size() * ratio);
    bandColumns_.assign(panelPixels.width(), std::nullopt);
    for (int x = band.left(); x <= band.right(); ++x) {
        const QRgb top = rowOf(panelPixels, band.top())[x];
        bool oneColour = true;
        for (int y = band.top() + 1; y <= band.bottom() && oneColour; ++y)
            oneColour = rowOf(panelPixels, y)[x] == top;
        if (oneColour) bandColumns_[x] = top;
    }
    cellsKey_ = key;
}

// The one colour of the panel over columns of the band, if it has one.
std::optional<QRgb> LockedLine::panelColourOver(int from, int to) const {
    const std::optional<QRgb> first = bandColumns_[from];
    for (int x = from + 1; x < to && first; ++x)
        if (bandColumns_[x] != first) return std::nullopt;
    return first;
}

// The cell of a character's glyph starting at start (in device pixels of
// the window); the line's start there tells where else it may stand.
const LockedLine::Cell& LockedLine::cellOf(QChar character, qreal start, qreal lineStart) {
    const int step = stepOf(start);
    if (auto found = cells_.constFind(cellKey(character, step)); found != cells_.constEnd())
        return *found;
    if (cells_.size() >= kMostCells) cells_.clear();
    drawCellsOf(character, step, lineStart);
    return *cells_.constFind(cellKey(character, step));
}

// Draws a character's glyph at the step asked for and at the steps of every
// place the box has for it, with one painter, side by side on one image:
// each glyph alone on the cells' colour, as drawByCharacter draws it. Each
// cell holds the band's rows and the columns the glyph's ink may reach.
void LockedLine::drawCellsOf(QChar character, int step, qreal lineStart) {
    const qreal ratio = cellsKey_.panel.ratio;
    const qreal advance = advanceOf(character);
    std::vector<int> steps{step};
    for (qreal x = 0; advance > 0 && x < area_.width(); x += advance) {
        const int other = stepOf(lineStart + x * ratio);
        if (std::find(steps.begin(), steps.end(), other) == steps.end()) steps.push_back(other);
    }
    const InkSpan ink = measured(character).ink;
    const auto columnsOf = [&](int each) {
        const qreal phase = each / static_cast<qreal>(kStepsPerPixel);
        return std::pair(static_cast<int>(std::floor(phase + ink.left * ratio)),
                         static_cast<int>(std::ceil(phase + ink.right * ratio)));
    };
    int width = 0;
    for (int each : steps) width += columnsOf(each).second - columnsOf(each).first + kCellGap;
    const QRect band = this->band();
    QImage pixels(width, static_cast<int>(band.height() * ratio), cellsKey_.format);
    pixels.fill(*cellsColour_);
    pixels.setDevicePixelRatio(ratio);
    QPainter painter(&pixels);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    std::vector<Cell> cells;
    int x = 0;
    for (int each : steps) {
        const auto [from, to] = columnsOf(each);
        const qreal phase = each / static_cast<qreal>(kStepsPerPixel);
        painter.drawStaticText(QPointF((x + phase - from) / ratio, origin_.y() - band.top()),
                               glyphOf(character));
        cells.push_back({QImage(), x, to - from, from});
        x += to - from + kCellGap;
    }
    painter.end();
    for (size_t i = 0; i < steps.size(); ++i) {
        cells[i].pixels = pixels;  // shared, not copied
        cells_.insert(cellKey(character, steps[i]), cells[i]);
    }
}

// Writes the area from the glyphs' cells: the panel's colour, and over it each
// glyph's pixels that differ from it. A pixel that two glyphs both reach
// would need both drawn on it: that area is left to the painter, as is a
// selection, a line not drawn by character, a panel of more than one colour
// under the area and a scale that is not a whole number.
bool LockedLine::copyArea(QImage& window, const QPoint& offset, const QRect& area) {
    const qreal ratio = window.devicePixelRatio();
    // A shared image would be copied on the first write, and the window's
    // own image left as it was.
    if (!byCharacter_ || hasSelectedText() || !isWholeRatio(ratio) || window.depth() != 32 ||
        !window.isDetached() || !band().contains(area))
        return false;
    takeCellsFor(window);
    const std::optional<QRgb> ground = panelColourOver(
        static_cast<int>(area.left() * ratio), static_cast<int>((area.right() + 1) * ratio));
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
        const Cell& cell = cellOf(text_[i], start, (offset.x() + origin_.x()) * ratio);
        const QRect place(
            static_cast<int>(std::lround(start - stepOf(start) / qreal(kStepsPerPixel))) +
                cell.left,
            bandRows.top(), cell.width, cell.pixels.height());
        const QRect overlap = device & place;
        for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
            const QRgb* from = rowOf(cell.pixels, y - place.top()) + cell.x - place.left();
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
