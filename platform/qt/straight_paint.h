// Small, frequent changes of a widget painted straight into its window's
// backing store: at the start of the next pass of any event loop, all the
// areas of one window in one paint and one flush. A QWidget::update() would
// take the same pixels through the repaint manager, whose fixed cost per
// repaint (the posted request, the dirty-region bookkeeping, a paint event
// and a painter per widget) is many times that of a few changed characters.
// A widget may also write its pixels into the window's image without a
// painter. Where the window cannot take it (hidden, not exposed, or already
// in a paint), the area goes to update() instead. The widget's own painting
// is all that lands there, so it is for a widget no sibling covers, as the
// lines of a form's column stand.
#pragma once

#include <QRect>

class QImage;
class QPainter;
class QWidget;

namespace platform::qt {

class StraightPainted {
  public:
    explicit StraightPainted(QWidget* widget) : widget_(widget) {}
    virtual ~StraightPainted();
    StraightPainted(const StraightPainted&) = delete;
    StraightPainted& operator=(const StraightPainted&) = delete;

    // Paints every area asked for so far, now.
    static void paintWaiting();

  protected:
    // Asks for an area of the widget, in its own coordinates, to be painted
    // at the next pass.
    void paintSoon(const QRect& area);
    // Paints the area as the widget's paint event would; the painter is set
    // to the widget's coordinates and clipped to the area.
    virtual void paintArea(QPainter& painter, const QRect& area) = 0;
    // May write the area's pixels into the window's image itself, where
    // that is cheaper than a painter, at offset (the widget's place in the
    // window); false leaves the area to paintArea.
    virtual bool copyArea(QImage& /*window*/, const QPoint& /*offset*/, const QRect& /*area*/) {
        return false;
    }

  private:
    bool windowTakesStraightPaint() const;

    QWidget* widget_;
    QRect waiting_;  // what waits for the next pass
};

}  // namespace platform::qt
