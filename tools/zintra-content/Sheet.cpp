/*
 * Renders every generator picture at twice its size onto one dark sheet, each with its name
 * beneath. It works in two passes: the first gives each picture a place and finds how big the
 * sheet must be, the second paints into those places. Both passes use the same index into entries
 * and places, so the two lists must keep equal order and length.
 */
#include "Content.h"

#include "core/content/Members.h"

#include <QFont>
#include <QPainter>
#include <algorithm>

namespace generator {

QImage contactSheet()
{
    struct Entry {
        QString name;
        QImage image;
    };
    std::vector<Entry> entries = {
        {content::member::Splash, splashPicture()},      {content::member::Title, titlePicture()},
        {content::member::Pause, pausePicture()},        {content::member::Top10, top10Picture()},
        {content::member::Flag, flagPicture()},          {content::member::Icon + " 32", iconPicture(32)},
        {content::member::Icon + " 16", iconPicture(16)}};
    for (int i = 0; i < content::member::CellPictureCount; ++i)
        entries.push_back({content::member::cell(i), cellPicture(i)});

    const int margin = 16, labelHeight = 18;
    // Lay the pictures out in rows no wider than 1200 pixels.
    std::vector<QRect> places;
    int x = margin, y = margin, rowHeight = 0, width = 0;
    for (const Entry& e : entries) {
        const QSize s = e.image.size() * 2;
        // Narrow pictures still get 110 pixels, to leave room for the caption: a 16-pixel icon
        // doubles to 32, yet the next picture starts 126 further on.
        const int w = std::max(s.width(), 110);
        if (x + w > 1200 - margin) {
            x = margin;
            y += rowHeight + labelHeight + margin;
            rowHeight = 0;
        }
        places.push_back(QRect(QPoint(x, y), s));
        x += w + margin;
        rowHeight = std::max(rowHeight, s.height());
        // x already includes the gap after the picture, so the widest row brings its own right
        // margin.
        width = std::max(width, x);
    }
    QImage sheet(width, y + rowHeight + labelHeight + margin, QImage::Format_RGB32);
    sheet.fill(QColor(0x30, 0x30, 0x30));
    QPainter p(&sheet);
    QFont label(QStringLiteral("Liberation Sans"));
    label.setPixelSize(12);
    label.setBold(false);
    label.setStyleStrategy(QFont::PreferAntialias);
    label.setHintingPreference(QFont::PreferFullHinting);
    p.setFont(label);
    p.setPen(Qt::white);
    for (size_t i = 0; i < entries.size(); ++i) {
        // a checkerboard shows the icon's transparency
        p.setClipRect(places[i]);
        // The 8-pixel squares can run past a picture whose size is no multiple of 8; the clip cuts
        // them off.
        for (int cy = 0; cy < places[i].height(); cy += 8)
            for (int cx = 0; cx < places[i].width(); cx += 8)
                p.fillRect(QRect(places[i].topLeft() + QPoint(cx, cy), QSize(8, 8)),
                           ((cx + cy) / 8) % 2 ? QColor(0x80, 0x80, 0x80) : QColor(0xa0, 0xa0, 0xa0));
        p.drawImage(places[i], entries[i].image);  // pixel doubling, no smoothing
        // The caption lies below the picture, outside the clip, so clipping must end first.
        p.setClipping(false);
        p.drawText(QRect(places[i].left(), places[i].bottom() + 2, 200, labelHeight), Qt::AlignLeft, entries[i].name);
    }
    return sheet;
}

}  // namespace generator
