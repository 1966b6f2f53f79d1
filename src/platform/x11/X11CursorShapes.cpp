#include "platform/x11/X11CursorShapes.h"

#include <QCryptographicHash>
#include <X11/Xcursor/Xcursor.h>
// Xlib's X.h names a query class CursorShape.
#undef CursorShape
#include <cstdlib>
#include <xcb/xfixes.h>

namespace qv::x11 {

namespace {

QByteArray Fingerprint(int width, int height, const quint32* pixels) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const quint32 size[2] = {static_cast<quint32>(width), static_cast<quint32>(height)};
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(size), sizeof size));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(pixels),
                                static_cast<qsizetype>(width) * height * 4));
    return hash.result();
}

void AddFrames(const char* name, const QByteArray& theme, int size, QSet<QByteArray>& into) {
    XcursorImages* images = XcursorLibraryLoadImages(name, theme.constData(), size);
    if (images == nullptr) {
        return;
    }
    for (int i = 0; i < images->nimage; ++i) {
        const XcursorImage* image = images->images[i];
        into.insert(Fingerprint(static_cast<int>(image->width), static_cast<int>(image->height),
                                reinterpret_cast<const quint32*>(image->pixels)));
    }
    XcursorImagesDestroy(images);
}

} // namespace

CursorShapes::CursorShapes(Connection& connection) : conn_(connection) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_.get(), &xcb_xfixes_id);
    if (ext != nullptr && ext->present != 0) {
        xcb_xfixes_query_version_reply_t* version = xcb_xfixes_query_version_reply(
            conn_.get(), xcb_xfixes_query_version(conn_.get(), 4, 0), nullptr);
        xfixes_ = version != nullptr && version->major_version >= 2;
        std::free(version);
    }
}

CursorShape CursorShapes::ShapeOfName(const QByteArray& name) {
    if (name.isEmpty()) {
        return CursorShape::Unknown;
    }
    // The plain hourglass counts; the arrow with an hourglass means the program still takes
    // input and does not.
    static const QByteArray wait[] = {"watch", "wait"};
    static const QByteArray busy[] = {"left_ptr_watch", "progress", "half-busy",
                                      "08e8e1c95fe2fc01f976f1e063a24ccd",
                                      "3ecb610c1bf2410f44200f48c40d3599"};
    for (const QByteArray& n : wait) {
        if (name == n) {
            return CursorShape::Wait;
        }
    }
    for (const QByteArray& n : busy) {
        if (name == n) {
            return CursorShape::Busy;
        }
    }
    return CursorShape::Other;
}

QByteArray CursorShapes::ThemeName() {
    QByteArray theme = qgetenv("XCURSOR_THEME");
    if (!theme.isEmpty()) {
        return theme;
    }
    // The resource database names the theme clients load their cursors from.
    if (const auto resources =
            conn_.Property(conn_.root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING)) {
        for (const QByteArray& line : resources->split('\n')) {
            if (line.startsWith("Xcursor.theme:")) {
                return line.mid(14).trimmed();
            }
        }
    }
    return QByteArrayLiteral("default");
}

const CursorShapes::ThemeImages& CursorShapes::ImagesForSize(int size) {
    auto it = themeImages_.find(size);
    if (it == themeImages_.end()) {
        ThemeImages images;
        const QByteArray theme = ThemeName();
        for (const char* name : {"watch", "wait"}) {
            AddFrames(name, theme, size, images.wait);
        }
        for (const char* name : {"left_ptr_watch", "progress"}) {
            AddFrames(name, theme, size, images.busy);
        }
        it = themeImages_.emplace(size, std::move(images)).first;
    }
    return it->second;
}

CursorShape CursorShapes::Current() {
    if (!xfixes_) {
        return CursorShape::Unknown;
    }
    xcb_xfixes_get_cursor_image_and_name_reply_t* reply =
        xcb_xfixes_get_cursor_image_and_name_reply(
            conn_.get(), xcb_xfixes_get_cursor_image_and_name(conn_.get()), nullptr);
    if (reply == nullptr) {
        return CursorShape::Unknown;
    }
    // An animated cursor keeps its serial across frames; its shape does not change.
    if (reply->cursor_serial == lastSerial_ && lastShape_ != CursorShape::Unknown) {
        std::free(reply);
        return lastShape_;
    }
    const QByteArray name(xcb_xfixes_get_cursor_image_and_name_name(reply),
                          xcb_xfixes_get_cursor_image_and_name_name_length(reply));
    CursorShape shape = ShapeOfName(name);
    if (shape == CursorShape::Unknown) {
        const QByteArray print = Fingerprint(
            reply->width, reply->height, xcb_xfixes_get_cursor_image_and_name_cursor_image(reply));
        const ThemeImages& theme = ImagesForSize(std::max(reply->width, reply->height));
        shape = theme.wait.contains(print)   ? CursorShape::Wait
                : theme.busy.contains(print) ? CursorShape::Busy
                                             : CursorShape::Other;
    }
    lastSerial_ = reply->cursor_serial;
    lastShape_ = shape;
    std::free(reply);
    return shape;
}

} // namespace qv::x11
