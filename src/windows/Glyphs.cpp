/*
 * Draws the small button pictures at run time with QPainter instead of loading them from image
 * files. Each function starts from a transparent image made by blank(), paints simple shapes over
 * it from back to front and returns the image by value. The 17 and 11 pixel pictures paint through
 * Pen, which smooths slanted and curved edges, while the two smallest use a plain QPainter and
 * whole pixels. Apart from the constant colours the functions share no state, so they can be
 * called in any order.
 */
#include "windows/Glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace windows::glyphs {

namespace {

// The fill is required: a QImage built from a size alone has uninitialised pixels, which would
// show through wherever a picture paints nothing.
QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Holds only a pointer to the image, so the image must outlive it. The callers declare the image
// first, and locals are destroyed in reverse order, so painting ends before the image goes away.
struct Pen {
    QPainter p;
    explicit Pen(QImage* image) : p(image) { p.setRenderHint(QPainter::Antialiasing); }
};

const QColor ink(0x20, 0x28, 0x40);
const QColor green(0x2e, 0x9e, 0x44);
const QColor red(0xc8, 0x3a, 0x30);
const QColor blue(0x2c, 0x58, 0xd8);
const QColor gold(0xe0, 0xa8, 0x20);

}  // namespace

QImage newGame()
{
    QImage image = blank(17, 17);
    Pen pen(&image);
    QPainterPath triangle;
    triangle.moveTo(4, 2);
    triangle.lineTo(14, 8.5);
    triangle.lineTo(4, 15);
    triangle.closeSubpath();
    // fillPath() paints the inside without an outline. No brush is set on the painter, so the
    // drawPath() below adds only the ink border.
    pen.p.fillPath(triangle, green);
    pen.p.setPen(QPen(ink, 1));
    pen.p.drawPath(triangle);
    return image;
}

QImage pause()
{
    QImage image = blank(17, 17);
    Pen pen(&image);
    pen.p.setPen(QPen(ink, 1));
    pen.p.setBrush(blue);
    // A pen 1 wide centred on x = 3.5 covers 3 to 4, exactly one pixel column, so that edge stays
    // sharp. The bars span 3.5 to 7 and 10 to 13.5, which leaves 3.5 free on both sides of the 17
    // pixels.
    pen.p.drawRect(QRectF(3.5, 2.5, 3.5, 12));
    pen.p.drawRect(QRectF(10, 2.5, 3.5, 12));
    return image;
}

QImage table()
{
    // a cup
    QImage image = blank(17, 17);
    Pen pen(&image);
    QPainterPath cup;
    cup.moveTo(4, 2);
    cup.lineTo(13, 2);
    cup.cubicTo(13, 9, 10, 10, 8.5, 10);
    cup.cubicTo(7, 10, 4, 9, 4, 2);
    pen.p.setPen(QPen(ink, 1));
    pen.p.setBrush(gold);
    pen.p.drawPath(cup);
    pen.p.drawLine(QPointF(8.5, 10), QPointF(8.5, 13));
    pen.p.drawRect(QRectF(5, 13, 7, 2));
    pen.p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. From 90
    // over 180 degrees gives the left half of a circle, and from -90 the right half, so both
    // handles bulge outwards.
    pen.p.drawArc(QRectF(1, 3, 4, 4), 90 * 16, 180 * 16);
    pen.p.drawArc(QRectF(12, 3, 4, 4), -90 * 16, 180 * 16);
    return image;
}

QImage save()
{
    // a diskette
    QImage image = blank(17, 17);
    Pen pen(&image);
    pen.p.setPen(QPen(ink, 1));
    pen.p.setBrush(blue);
    pen.p.drawRect(QRectF(2.5, 2.5, 12, 12));
    pen.p.setBrush(Qt::white);
    pen.p.drawRect(QRectF(5, 2.5, 7, 4.5));
    pen.p.setBrush(QColor(0xd0, 0xd0, 0xd0));
    pen.p.drawRect(QRectF(4.5, 9.5, 8, 5));
    return image;
}

QImage load()
{
    // an open folder
    QImage image = blank(17, 17);
    Pen pen(&image);
    pen.p.setPen(QPen(ink, 1));
    // The back of the folder is darker and drawn first, so the slanted front covers its lower
    // part.
    pen.p.setBrush(gold.darker(115));
    pen.p.drawRect(QRectF(1.5, 4.5, 12, 9));
    QPainterPath front;
    front.moveTo(3.5, 7.5);
    front.lineTo(15.5, 7.5);
    front.lineTo(13.5, 13.5);
    front.lineTo(1.5, 13.5);
    front.closeSubpath();
    pen.p.setBrush(gold);
    pen.p.drawPath(front);
    return image;
}

QImage quit()
{
    // a door with an arrow leaving it
    QImage image = blank(17, 17);
    Pen pen(&image);
    pen.p.setPen(QPen(ink, 1));
    pen.p.setBrush(QColor(0xa0, 0x70, 0x40));
    pen.p.drawRect(QRectF(2.5, 1.5, 7, 14));
    pen.p.setPen(QPen(red, 2));
    // The three lines meet at (15, 8.5) to form the arrow. They come after the door because the
    // shaft starts at x = 8, inside the door's right edge at 9.5.
    pen.p.drawLine(QPointF(8, 8.5), QPointF(15, 8.5));
    pen.p.drawLine(QPointF(12, 5.5), QPointF(15, 8.5));
    pen.p.drawLine(QPointF(12, 11.5), QPointF(15, 8.5));
    return image;
}

QImage reset()
{
    // a circular arrow
    QImage image = blank(11, 11);
    Pen pen(&image);
    pen.p.setPen(QPen(red, 1.6));
    // Starts at 100 degrees and runs 280 counterclockwise to 380, which is 20, leaving a gap of 80
    // degrees at the upper right. The head drawn below covers the end at 100 degrees, near (4.8,
    // 1.6).
    pen.p.drawArc(QRectF(1.5, 1.5, 8, 8), 100 * 16, 280 * 16);
    pen.p.setBrush(red);
    pen.p.setPen(Qt::NoPen);
    QPainterPath head;
    head.moveTo(4.5, 0);
    head.lineTo(7.5, 2);
    head.lineTo(4.5, 4.5);
    head.closeSubpath();
    pen.p.drawPath(head);
    return image;
}

QImage soundOff()
{
    // a speaker with a cross
    QImage image = blank(11, 11);
    Pen pen(&image);
    pen.p.setPen(Qt::NoPen);
    pen.p.setBrush(ink);
    QPainterPath speaker;
    speaker.moveTo(0.5, 3.5);
    speaker.lineTo(2.5, 3.5);
    speaker.lineTo(5.5, 0.5);
    speaker.lineTo(5.5, 10.5);
    speaker.lineTo(2.5, 7.5);
    speaker.lineTo(0.5, 7.5);
    speaker.closeSubpath();
    pen.p.drawPath(speaker);
    pen.p.setPen(QPen(red, 1.4));
    pen.p.drawLine(QPointF(7, 3.5), QPointF(10.5, 7.5));
    pen.p.drawLine(QPointF(10.5, 3.5), QPointF(7, 7.5));
    return image;
}

QImage musicSelect()
{
    // a note
    QImage image = blank(7, 7);
    QPainter p(&image);
    p.setPen(ink);
    p.drawLine(4, 0, 4, 5);
    p.drawLine(4, 0, 6, 1);
    p.fillRect(QRect(1, 4, 3, 3), ink);
    return image;
}

QImage musicPlay()
{
    // play and pause at once
    QImage image = blank(9, 7);
    QPainter p(&image);
    // Column i starts at row i and is 7 - 2 * i high, so the heights 7, 5, 3 and 1 form a triangle
    // pointing right.
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRect(i, i, 1, 7 - 2 * i), green.darker(120));
    p.fillRect(QRect(5, 0, 1, 7), ink);
    p.fillRect(QRect(7, 0, 1, 7), ink);
    return image;
}

}  // namespace windows::glyphs
