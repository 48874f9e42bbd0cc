/*
 * Builds cursors from character art, keeps them by number in one shared table, and opens addresses
 * through the desktop. A number looked up before it is registered gives the arrow.
 */
#include "platform/Desktop.h"

#include <QBitmap>
#include <QDesktopServices>
#include <QHash>
#include <QImage>
#include <QUrl>

namespace platform {

QCursor cursorFromArt(const char* const rows[32], QPoint hotspot)
{
    QImage bits(32, 32, QImage::Format_MonoLSB), mask(32, 32, QImage::Format_MonoLSB);
    bits.fill(0);
    mask.fill(0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32 && rows[y][x]; ++x) {
            const char c = rows[y][x];
            // '#' becomes black and 'o' white; other characters, and whatever follows a row's
            // early end, stay transparent.
            if (c == '#' || c == 'o') {
                mask.setPixel(x, y, 1);
                bits.setPixel(x, y, c == '#' ? 1 : 0);
            }
        }
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), hotspot.x(), hotspot.y());
}

static QHash<int, QCursor>& table()
{
    // Built on first use, so registering works even during static initialisation.
    static QHash<int, QCursor> t;
    return t;
}

void registerCursor(int number, const QCursor& c)
{
    table().insert(number, c);
}

QCursor cursor(int number)
{
    return table().value(number, QCursor(Qt::ArrowCursor));
}

void openAddress(const QString& address)
{
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

}  // namespace platform
