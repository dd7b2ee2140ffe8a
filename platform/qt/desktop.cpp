// PaintDesktop: the desktop background under a window, from the X root
// window's background pixmap where there is one. Only the part under each
// window is kept, so the memory it takes follows the window, not the screen.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QtMath>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/qt/handles.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

// Windows' classic desktop colour, for a desktop without an image.
const QColor kDesktopColour(0x3A, 0x6E, 0xA5);

xcb_connection_t* xConnection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;  // null on the offscreen platform
}

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, strlen(name), name),
                              nullptr),
        &std::free);
    return atom ? atom->atom : XCB_NONE;
}

xcb_pixmap_t readRootPixmapId(xcb_connection_t* connection, xcb_window_t root,
                              const std::array<xcb_atom_t, 2>& atoms) {
    for (xcb_atom_t atom : atoms) {
        if (atom == XCB_NONE) continue;
        XcbReply<xcb_get_property_reply_t> property(
            xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, root, atom, XCB_ATOM_PIXMAP, 0, 1),
                nullptr),
            &std::free);
        if (property && xcb_get_property_value_length(property.get()) >= 4)
            return *static_cast<xcb_pixmap_t*>(xcb_get_property_value(property.get()));
    }
    return XCB_NONE;
}

// The root window's background pixmap, looked up once and again only when a
// wallpaper setter changes one of its two properties: a paint asks the X
// server nothing. Each change counts as a new picture (a setter may draw into
// the same pixmap), and the windows on screen are painted again with it.
class RootPixmapWatch : public QAbstractNativeEventFilter {
  public:
    explicit RootPixmapWatch(xcb_connection_t* connection)
        : connection_(connection),
          root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
          atoms_{internAtom(connection, "_XROOTPMAP_ID"),
                 internAtom(connection, "ESETROOT_PMAP_ID")} {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, root_), nullptr);
        std::uint32_t mask =
            (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        std::free(attributes);
        xcb_change_window_attributes(connection, root_, XCB_CW_EVENT_MASK, &mask);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    xcb_pixmap_t pixmapId() {
        if (stale_) {
            id_ = readRootPixmapId(connection_, root_, atoms_);
            stale_ = false;
        }
        return id_;
    }
    // Counts the desktop's pictures: a new one, a new number.
    unsigned generation() const { return generation_; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        auto* change = static_cast<xcb_property_notify_event_t*>(message);
        if (change->window == root_ && (change->atom == atoms_[0] || change->atom == atoms_[1])) {
            stale_ = true;
            ++generation_;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible()) window->update();
        }
        return false;
    }

  private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::array<xcb_atom_t, 2> atoms_;
    xcb_pixmap_t id_ = XCB_NONE;
    unsigned generation_ = 0;
    bool stale_ = true;
};

RootPixmapWatch* rootPixmapWatch(xcb_connection_t* connection) {
    static RootPixmapWatch* watch = new RootPixmapWatch(connection);  // for the process's life
    return watch;
}

// A pixmap's size, or an empty one where it cannot be read as RGB.
QSize pixmapSize(xcb_connection_t* connection, xcb_pixmap_t pixmap) {
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, pixmap), nullptr),
        &std::free);
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32)) return {};
    return {geometry->width, geometry->height};
}

// The pixels of part of a pixmap, or a null image.
QImage readPixmapPart(xcb_connection_t* connection, xcb_pixmap_t pixmap, const QRect& part) {
    XcbReply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap,
                          static_cast<std::int16_t>(part.x()), static_cast<std::int16_t>(part.y()),
                          static_cast<std::uint16_t>(part.width()),
                          static_cast<std::uint16_t>(part.height()), ~0u),
            nullptr),
        &std::free);
    const qsizetype stride = qsizetype{part.width()} * 4;
    qsizetype bytes = image ? xcb_get_image_data_length(image.get()) : 0;
    if (bytes < stride * part.height()) return {};
    QImage view(xcb_get_image_data(image.get()), part.width(), part.height(), stride,
                QImage::Format_RGB32);
    return view.copy();
}

// v's place within a tile of n, for any v (a window may stand off the screen).
int withinTile(int v, int n) {
    return ((v % n) + n) % n;
}

// The desktop picture over area, a rectangle of the screen in device pixels:
// the pixmap is tiled from the screen's origin. Only the pixmap's parts that
// fall within the area are read; a pixmap no larger than the area is read
// whole and tiled here.
QImage readDesktopArea(xcb_connection_t* connection, xcb_pixmap_t pixmap, const QRect& area) {
    const QSize tile = pixmapSize(connection, pixmap);
    if (tile.isEmpty() || area.isEmpty()) return {};
    QImage result(area.size(), QImage::Format_RGB32);
    QPainter painter(&result);
    if (qint64{tile.width()} * tile.height() <= qint64{area.width()} * area.height()) {
        QImage whole = readPixmapPart(connection, pixmap, QRect(QPoint(0, 0), tile));
        if (whole.isNull()) return {};
        painter.drawTiledPixmap(
            result.rect(), QPixmap::fromImage(whole),
            QPoint(withinTile(area.x(), tile.width()), withinTile(area.y(), tile.height())));
        return result;
    }
    const int firstX = area.x() - withinTile(area.x(), tile.width());
    const int firstY = area.y() - withinTile(area.y(), tile.height());
    for (int y = firstY; y <= area.bottom(); y += tile.height()) {
        for (int x = firstX; x <= area.right(); x += tile.width()) {
            const QRect piece = QRect(QPoint(x, y), tile) & area;
            QImage part = readPixmapPart(connection, pixmap, piece.translated(-x, -y));
            if (part.isNull()) return {};
            painter.drawImage(piece.topLeft() - area.topLeft(), part);
        }
    }
    return result;
}

// What one window keeps of the desktop: the picture under it, read again
// when the window moves or changes size, or the desktop gets a new picture.
class DesktopUnderWindow {
  public:
    const QPixmap& picture(xcb_connection_t* connection, const QRect& area) {
        RootPixmapWatch* watch = rootPixmapWatch(connection);
        const xcb_pixmap_t id = watch->pixmapId();
        const unsigned generation = watch->generation();
        if (id != id_ || generation != generation_ || area != area_) {
            picture_ = id == XCB_NONE ? QPixmap()
                                      : QPixmap::fromImage(readDesktopArea(connection, id, area));
            id_ = id;
            generation_ = generation;
            area_ = area;
        }
        return picture_;
    }

  private:
    xcb_pixmap_t id_ = XCB_NONE;
    unsigned generation_ = ~0u;
    QRect area_;
    QPixmap picture_;
};

// Each window's own, given up with the window. (Kept apart from the window's
// children: a paint walks that list, and this is made during a paint. Never
// destroyed, as a window may go after the statics at exit.)
DesktopUnderWindow& desktopUnder(QWidget* window) {
    static auto* kept = new std::unordered_map<const QWidget*, DesktopUnderWindow>;
    auto [place, added] = kept->try_emplace(window);
    if (added) QObject::connect(window, &QObject::destroyed, [window] { kept->erase(window); });
    return place->second;
}

// Where the window's top-left corner lies on the screen, in device pixels.
// Unscaled, Qt's own global position is just that. Scaled, it is in whole
// scaled units and loses a device pixel where the window manager put the
// window at an odd one, so the X server is asked (a round trip, paid only
// on a scaled screen).
QPoint deviceOriginOf(QWidget* window) {
    const qreal ratio = window->devicePixelRatioF();
    if (ratio == 1) return window->mapToGlobal(QPoint(0, 0));
    if (xcb_connection_t* connection = xConnection()) {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        XcbReply<xcb_translate_coordinates_reply_t> place(
            xcb_translate_coordinates_reply(
                connection,
                xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window->winId()),
                                          root, 0, 0),
                nullptr),
            &std::free);
        if (place) return {place->dst_x, place->dst_y};
    }
    QPoint origin = window->mapToGlobal(QPoint(0, 0));
    return {qRound(origin.x() * ratio), qRound(origin.y() * ratio)};
}

}  // namespace

std::int32_t PaintDesktop(const DeviceContext& dc) {
    auto* painter = static_cast<QPainter*>(dc.native);
    QWidget* window = qt::widgetOf(dc.window);
    if (!painter || !window) return 0;
    const QRect area = window->rect();
    // The root pixmap is in the screen's device pixels: the picture is read
    // and painted in them too, whatever the scale, aligned to the screen.
    const qreal ratio = window->devicePixelRatioF();
    const QRect deviceArea(deviceOriginOf(window),
                           QSize(qCeil(area.width() * ratio), qCeil(area.height() * ratio)));
    xcb_connection_t* connection = xConnection();
    const QPixmap picture =
        connection ? desktopUnder(window).picture(connection, deviceArea) : QPixmap();
    if (picture.isNull()) {
        painter->fillRect(area, kDesktopColour);
        return 1;
    }
    painter->save();
    painter->scale(1 / ratio, 1 / ratio);
    painter->drawPixmap(QPointF(area.topLeft()) * ratio, picture);
    painter->restore();
    return 1;
}

}  // namespace platform
