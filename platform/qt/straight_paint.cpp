#include "platform/qt/straight_paint.h"

#include <QAbstractEventDispatcher>
#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace platform::qt {

namespace {

// The widgets with an area waiting, in the order they asked.
std::vector<StraightPainted*>& waitingWidgets() {
    static std::vector<StraightPainted*> widgets;
    return widgets;
}

// Every pass of an event loop begins with one of these two signals, whether
// it waits for events or only takes those already there.
void paintAtEveryPass() {
    [[maybe_unused]] static const bool connected = [] {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake,
                         &StraightPainted::paintWaiting);
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                         &StraightPainted::paintWaiting);
        return true;
    }();
}

// The region the areas cover. Areas one above the other, as the lines of a
// window's column stand, are already the bands a region is made of and
// need none of its union's work.
QRegion regionOf(std::vector<QRect> areas) {
    std::sort(areas.begin(), areas.end(),
              [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    const bool banded = std::adjacent_find(areas.begin(), areas.end(), [](auto& a, auto& b) {
                            return b.top() <= a.bottom();
                        }) == areas.end();
    QRegion region;
    if (banded) {
        region.setRects(areas.data(), static_cast<int>(areas.size()));
    } else {
        for (const QRect& area : areas) region += area;
    }
    return region;
}

}  // namespace

StraightPainted::~StraightPainted() {
    std::erase(waitingWidgets(), this);
}

void StraightPainted::paintSoon(const QRect& area) {
    if (area.isEmpty()) return;
    paintAtEveryPass();
    if (waiting_.isEmpty()) waitingWidgets().push_back(this);
    waiting_ |= area;
}

bool StraightPainted::windowTakesStraightPaint() const {
    const QWidget* top = widget_->window();
    QBackingStore* store = top->backingStore();
    return widget_->isVisible() && widget_->updatesEnabled() && store && top->windowHandle() &&
           top->windowHandle()->isExposed() && !store->paintDevice()->paintingActive();
}

void StraightPainted::paintWaiting() {
    std::vector<StraightPainted*> widgets = std::exchange(waitingWidgets(), {});
    // The areas that go to update() instead are taken out first.
    std::erase_if(widgets, [](StraightPainted* each) {
        if (each->windowTakesStraightPaint()) return false;
        each->widget_->update(std::exchange(each->waiting_, QRect()));
        return true;
    });
    while (!widgets.empty()) {
        // The widgets of one window, in the order they asked.
        QWidget* top = widgets.front()->widget_->window();
        const auto others =
            std::stable_partition(widgets.begin(), widgets.end(),
                                  [top](auto* each) { return each->widget_->window() == top; });
        std::vector<QRect> areas;
        for (auto it = widgets.begin(); it != others; ++it)
            areas.push_back((*it)->waiting_.translated((*it)->widget_->mapTo(top, QPoint())));
        const QRegion region = regionOf(std::move(areas));
        QBackingStore* store = top->backingStore();
        store->beginPaint(region);
        QPaintDevice* device = store->paintDevice();
        QImage* image =
            device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
        std::optional<QPainter> painter;  // begun for the first widget that needs one
        for (auto it = widgets.begin(); it != others; ++it) {
            const QRect area = std::exchange((*it)->waiting_, QRect());
            const QPoint offset = (*it)->widget_->mapTo(top, QPoint());
            if (image && (*it)->copyArea(*image, offset, area)) continue;
            if (!painter) painter.emplace(device);
            painter->save();
            painter->translate(offset);
            painter->setClipRect(area);
            (*it)->paintArea(*painter, area);
            painter->restore();
        }
        painter.reset();
        store->endPaint();
        store->flush(region, top->windowHandle());
        widgets.erase(widgets.begin(), others);
    }
}

}  // namespace platform::qt
