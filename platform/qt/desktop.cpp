// PaintDesktop: the desktop background under a window, from the X root
// window's background pixmap where there is one.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/qt/handles.h"
#include "platform/win_api.h"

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
// server nothing.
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

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        auto* change = static_cast<xcb_property_notify_event_t*>(message);
        if (change->window == root_ && (change->atom == atoms_[0] || change->atom == atoms_[1]))
            stale_ = true;
        return false;
    }

  private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::array<xcb_atom_t, 2> atoms_;
    xcb_pixmap_t id_ = XCB_NONE;
    bool stale_ = true;
};

QImage readPixmap(xcb_connection_t* connection, xcb_pixmap_t pixmap) {
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, pixmap), nullptr),
        &std::free);
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32)) return {};
    XcbReply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0,
                                          geometry->width, geometry->height, ~0u),
                            nullptr),
        &std::free);
    const qsizetype stride = qsizetype{geometry->width} * 4;
    qsizetype bytes = image ? xcb_get_image_data_length(image.get()) : 0;
    if (bytes < stride * geometry->height) return {};
    QImage view(xcb_get_image_data(image.get()), geometry->width, geometry->height, stride,
                QImage::Format_RGB32);
    return view.copy();
}

// The desktop image, read again only when the desktop's pixmap changes.
QPixmap desktopImage() {
    static xcb_pixmap_t cachedId = XCB_NONE;
    static QPixmap cached;
    xcb_connection_t* connection = xConnection();
    if (!connection) return {};
    static RootPixmapWatch* watch = new RootPixmapWatch(connection);
    xcb_pixmap_t id = watch->pixmapId();
    if (id == XCB_NONE) return {};
    if (id != cachedId) {
        cached = QPixmap::fromImage(readPixmap(connection, id));
        cachedId = id;
    }
    return cached;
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
    QRect area = window->rect();
    QPixmap image = desktopImage();
    if (image.isNull()) {
        painter->fillRect(area, kDesktopColour);
        return 1;
    }
    // The root pixmap is in the screen's device pixels: the painting is done
    // in them too, whatever the scale, and aligned to the screen, the
    // window's origin on the desktop picking the tile.
    const qreal ratio = window->devicePixelRatioF();
    const QPoint deviceOrigin = deviceOriginOf(window);
    const QPoint offset(deviceOrigin.x() % image.width(), deviceOrigin.y() % image.height());
    painter->save();
    painter->scale(1 / ratio, 1 / ratio);
    painter->drawTiledPixmap(QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio),
                             image, offset);
    painter->restore();
    return 1;
}

}  // namespace platform
