/*
 * Turns character art into cursors and keeps them in one table by number, draws or loads window
 * icons, and wraps two system services: opening an address and looking up the login name. The
 * cursor table and the drawn icon are function-local statics, made at first use and kept until the
 * program ends. Failures do not reach the caller as error codes: an unknown cursor number, an
 * unreadable icon file or a missing login name each gives a fallback value.
 */
#include "desktop/Desktop.h"

#include "core/codec/IconFile.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"

#include <QBitmap>
#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QUrl>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace desktop {

QCursor cursorFromArt(const char* const rows[32], QPoint hotspot)
{
    // Index 1 is black in both images, as a bitmap's "set" colour: the cursor
    // is black where bits and mask are set, white where only the mask is, and
    // transparent elsewhere.
    QImage bits(32, 32, QImage::Format_MonoLSB), mask(32, 32, QImage::Format_MonoLSB);
    const QList<QRgb> colours{qRgb(255, 255, 255), qRgb(0, 0, 0)};
    bits.setColorTable(colours);
    mask.setColorTable(colours);
    bits.fill(0);
    mask.fill(0);
    // A row may be shorter than 32 characters: reading stops at its end, and the rest stays
    // transparent from the fills above. All 32 row pointers must be valid.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32 && rows[y][x]; ++x) {
            const char c = rows[y][x];
            if (c == '#' || c == 'o') {
                mask.setPixel(x, y, 1);
                bits.setPixel(x, y, c == '#' ? 1 : 0);
            }
        }
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), hotspot.x(), hotspot.y());
}

static QHash<int, QCursor>& table()
{
    static QHash<int, QCursor> t;
    return t;
}

void registerCursor(int number, const QCursor& c)
{
    // Registering a number again replaces its earlier cursor.
    table().insert(number, c);
}

QCursor cursor(int number)
{
    return table().value(number, QCursor(Qt::ArrowCursor));
}

QIcon neutralDocumentIcon()
{
    static const QIcon icon = [] {
        QIcon made;
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            QImage page(size, size, QImage::Format_ARGB32_Premultiplied);
            page.fill(Qt::transparent);
            QPainter p(&page);
            p.setRenderHint(QPainter::Antialiasing);
            // The page is laid out on a 16-unit grid and scaled: at size 32 a unit is 2 pixels, so
            // the sheet runs from x 5 to 27 and y 1 to 31.
            const double unit = size / 16.0;
            const double left = 2.5 * unit, right = 13.5 * unit, top = 0.5 * unit, bottom = 15.5 * unit;
            const double fold = 4 * unit;
            QPolygonF sheet;
            sheet << QPointF(left, top) << QPointF(right - fold, top) << QPointF(right, top + fold)
                  << QPointF(right, bottom) << QPointF(left, bottom);
            p.setPen(QPen(QColor(0x70, 0x70, 0x70), std::max(1.0, unit * 0.45)));
            p.setBrush(Qt::white);
            p.drawPolygon(sheet);
            QPolygonF corner;
            corner << QPointF(right - fold, top) << QPointF(right - fold, top + fold) << QPointF(right, top + fold);
            p.setBrush(QColor(0xd8, 0xd8, 0xd8));
            p.drawPolygon(corner);
            // Lines of text.
            p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), std::max(1.0, unit * 0.6)));
            // In units, lines fall at 6.5, 8.7, 10.9 and 13.1; the next, 15.3, is past the limit
            // of 14.
            for (double y = top + 6 * unit; y < bottom - 1.5 * unit; y += 2.2 * unit)
                p.drawLine(QPointF(left + 2 * unit, y), QPointF(right - 2 * unit, y));
            p.end();
            made.addPixmap(QPixmap::fromImage(page));
        }
        return made;
    }();
    return icon;
}

QIcon readIconFile(const QString& fileName)
{
    // Looked at whole before any picture is decoded: a file that is too large,
    // or declares pictures larger than an icon's, is no icon the game uses.
    QByteArray bytes;
    try {
        QFile file(fileName);
        sys::openRegularFile(file);
        // One byte beyond the limit is enough to tell an oversized file from one exactly at it,
        // without loading the rest.
        bytes = file.read(codec::iconfile::MaxFileSize + 1);
    } catch (const sys::IoError&) {
        return QIcon();
    }
    if (!codec::iconfile::acceptable(bytes))
        return QIcon();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The icon plugin alone, not every image plugin asked about it first.
    QImageReader reader(&buffer, "ico");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QIcon icon;
    // A reader that reports no count still gets one attempt.
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        // A failed jump to the first picture is tolerated, since the reader already stands there;
        // a later one ends the loop and keeps the pictures read so far.
        if (!reader.jumpToImage(i) && i > 0)
            break;
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

void openAddress(const QString& address)
{
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

QString loginName()
{
    // The entry lies in storage that a later lookup may overwrite, so the name is copied at once.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return QStringLiteral("Player");
}

}  // namespace desktop
