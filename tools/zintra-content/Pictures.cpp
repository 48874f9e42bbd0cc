/*
 * Paints every picture of the game in code. Each public function makes an image of its fixed size,
 * lays down a background and then paints blocks, frames and captions over it with the shared
 * helpers, so later calls cover earlier ones. Block colours come from one palette through
 * blockColour(), and the title picture takes its panel positions from the core's layout constants.
 * The painter's pen, font and antialiasing carry over from one call to the next, which is why they
 * are set again between steps.
 */
#include "Content.h"

#include "core/Version.h"
#include "core/content/Layout.h"
#include "core/content/Members.h"
#include "core/rules/Glass.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>

namespace generator {

namespace {

// Colours chosen to differ in brightness (luma) as well as in hue, so that
// players with red-green colour blindness still tell them apart.
constexpr std::array<QRgb, 8> palette = {
    0xff141a2a,  // 0: the empty well
    0xffa060e0,  // 1: violet (luma 130)
    0xffc83a30,  // 2: red (99)
    0xfff7d23e,  // 3: yellow (204)
    0xff2c58d8,  // 4: blue (90)
    0xffff9f40,  // 5: orange (177)
    0xff4cd268,  // 6: green (158)
    0xffb0e8f0,  // 7: ice (216; also every figure when colours are off)
};

// The same colour as palette entry 0, and accent equals entry 3; change them together.
const QColor wellColour(0x14, 0x1a, 0x2a);
const QColor panelDark(0x1d, 0x26, 0x3d);
const QColor panelLight(0x3a, 0x4d, 0x78);
const QColor accent(0xf7, 0xd2, 0x3e);

QFont font(const QString& family, int pixelSize, bool bold = true, bool italic = false)
{
    QFont f(family);
    // Pixels rather than points, so that text size does not depend on the screen resolution.
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// A bevelled block: light top-left edge, dark bottom-right edge, a soft face.
void drawBlock(QPainter& p, const QRect& r, const QColor& base)
{
    // An 18-pixel block gets an edge of 2, an 8-pixel block 1. The minimum keeps a bevel on the
    // tiny blocks of the icon, where the division gives 0.
    const int edge = std::max(1, r.width() / 7);
    p.fillRect(r, base);
    QLinearGradient face(r.topLeft(), r.bottomRight());
    face.setColorAt(0, base.lighter(118));
    face.setColorAt(1, base.darker(112));
    p.fillRect(r.adjusted(edge, edge, -edge, -edge), face);
    const QColor light = base.lighter(165);
    const QColor dark = base.darker(220);
    // Each pass draws one ring further in. The dark lines start one pixel later than the light
    // ones, so the top-right and bottom-left corners stay light.
    for (int i = 0; i < edge; ++i) {
        p.setPen(light);
        p.drawLine(r.left() + i, r.top() + i, r.right() - i, r.top() + i);
        p.drawLine(r.left() + i, r.top() + i, r.left() + i, r.bottom() - i);
        p.setPen(dark);
        p.drawLine(r.left() + i + 1, r.bottom() - i, r.right() - i, r.bottom() - i);
        p.drawLine(r.right() - i, r.top() + i + 1, r.right() - i, r.bottom() - i);
    }
    // a small highlight near the top-left corner
    p.fillRect(QRect(r.left() + edge + 1, r.top() + edge + 1, std::max(1, edge), std::max(1, edge)), base.lighter(190));
}

// Grid lines fall on the last pixel of each 18-pixel cell, at offsets 17, 35, 53 and so on. An 18
// x 18 empty cell therefore has them on its right and bottom edges and continues the grid when
// placed in a larger well.
void drawWell(QPainter& p, const QRect& r)
{
    p.fillRect(r, wellColour);
    p.setPen(QColor(0x1f, 0x27, 0x3c));
    for (int x = r.left() + 17; x <= r.right(); x += 18)
        p.drawLine(x, r.top(), x, r.bottom());
    for (int y = r.top() + 17; y <= r.bottom(); y += 18)
        p.drawLine(r.left(), y, r.right(), y);
}

// Text with a dark shadow, for captions on the panels.
void shadowText(QPainter& p, const QRect& r, int flags, const QString& text, const QColor& colour)
{
    // The shadow goes first, one pixel down and right, so the text covers it. The pen is left at
    // the text colour.
    p.setPen(QColor(0, 0, 0, 170));
    p.drawText(r.translated(1, 1), flags, text);
    p.setPen(colour);
    p.drawText(r, flags, text);
}

// Dark above and left, light below and right: the reverse of drawBlock(), which makes the area
// look pressed in. The lines lie inside the rectangle, on its outermost pixels.
void sunkenFrame(QPainter& p, const QRect& r)
{
    p.setPen(QColor(0x0a, 0x0e, 0x18));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(0x5d, 0x72, 0xa6));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// A figure of the game in its first orientation and its own colour, for decoration.
void drawShape(QPainter& p, int figure, QPoint origin, int cell)
{
    // The table holds cell offsets, scaled here by the cell size in pixels; figure must be a valid
    // index of both tables.
    for (const TFigCell c : FigureTable[size_t(figure)][0])
        drawBlock(p, QRect(origin + QPoint(c.dx, c.dy) * cell, QSize(cell, cell)),
                  blockColour(FigureColors[size_t(figure)]));
}

QImage canvas(int w, int h)
{
    // A new QImage has undefined contents, so it is filled before anything is painted. The format
    // has no transparency.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

void backgroundGradient(QPainter& p, const QRect& r)
{
    // Start and end share the same x, so the colour changes only from top to bottom.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x2b, 0x3a, 0x62));
    g.setColorAt(1, QColor(0x12, 0x18, 0x2c));
    p.fillRect(r, g);
}

}  // namespace

// Out-of-range numbers are clamped, not refused: -1 gives the empty well and 9 gives colour 7.
QColor blockColour(int colour)
{
    return QColor::fromRgb(palette[size_t(std::clamp(colour, 0, 7))]);
}

QImage cellPicture(int colour)
{
    QImage image = canvas(content::member::CellSize.width(), content::member::CellSize.height());
    QPainter p(&image);
    // The empty cell is a piece of the well with its grid lines, not a bevelled block.
    if (colour == 0)
        drawWell(p, image.rect());
    else
        drawBlock(p, image.rect(), blockColour(colour));
    return image;
}

QImage splashPicture()
{
    QImage image = canvas(content::member::SplashSize.width(), content::member::SplashSize.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    backgroundGradient(p, image.rect());
    // a small glass at the right with figures falling into it
    const QRect glass(186, 14, 8 * 8 + 2, 16 * 6 + 10);
    // The glass is 66 x 106 pixels: eight columns of 8 pixels and a one-pixel border on each side.
    p.fillRect(glass, wellColour);
    p.setPen(QColor(0x5d, 0x72, 0xa6));
    p.drawRect(glass.adjusted(0, 0, -1, -1));
    // Without antialiasing the one-pixel bevel lines fall on whole pixels instead of being smeared
    // over two.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Columns start at left + 1, inside the border, so left + 33 is column 4. The row that starts
    // at bottom - 8 covers y 111 to 118 and leaves the border at 119 visible.
    drawShape(p, 1, QPoint(glass.left() + 1, glass.bottom() - 8), 8);
    drawShape(p, 0, QPoint(glass.left() + 33, glass.bottom() - 16), 8);
    drawShape(p, 5, QPoint(glass.left() + 41, glass.bottom() - 24), 8);
    drawShape(p, 2, QPoint(glass.left() + 1, glass.bottom() - 24), 8);
    drawShape(p, 4, QPoint(glass.left() + 17, glass.top() + 20), 8);
    drawShape(p, 3, QPoint(150, 110), 8);
    drawShape(p, 6, QPoint(116, 110), 8);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font("Liberation Sans", 40, true, true));
    shadowText(p, QRect(12, 18, 190, 50), Qt::AlignLeft | Qt::AlignVCenter, "ZINTRA", accent);
    p.setFont(font("Liberation Sans", 22, true, true));
    shadowText(p, QRect(16, 62, 180, 30), Qt::AlignLeft | Qt::AlignVCenter, "Classic", Qt::white);
    p.setFont(font("Liberation Sans", 11, false));
    // The number comes from the core's version constant, so a new version changes this picture and
    // the archive built from it.
    shadowText(p, QRect(18, 100, 160, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("version %1").arg(version::Number), QColor(0xc8, 0xd4, 0xf0));
    p.setPen(QColor(0x5d, 0x72, 0xa6));
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

QImage titlePicture()
{
    QImage image = canvas(content::member::TitleSize.width(), content::member::TitleSize.height());
    QPainter p(&image);
    backgroundGradient(p, image.rect());
    p.setRenderHint(QPainter::TextAntialiasing);
    // the title at the top left, above the music buttons
    p.setFont(font("Liberation Sans", 24, true, true));
    shadowText(p, QRect(6, 2, 140, 30), Qt::AlignLeft | Qt::AlignVCenter, "ZINTRA", accent);
    p.setFont(font("Liberation Sans", 11, true, true));
    shadowText(p, QRect(118, 14, 70, 18), Qt::AlignLeft | Qt::AlignVCenter, "Classic", Qt::white);

    // the side panel: a raised plate behind the counters and buttons
    const QRect side(150, 44, 98, 290);
    // The plate goes down before the captions and counter wells, which it would otherwise cover.
    p.fillRect(side, panelDark);
    p.setPen(panelLight);
    p.drawRect(side.adjusted(0, 0, -1, -1));

    p.setFont(font("Liberation Sans", 10, true));
    const struct {
        const char* text;
        int top;  // of the counter or preview under the caption
    } captions[] = {{"SCORE", content::layout::ScoreBevel.top()},
                    {"LINES", content::layout::LinesBevel.top()},
                    {"LEVEL", content::layout::LevelBevel.top()},
                    {"NEXT", content::layout::Preview.top()}};
    // All four captions take their left edge and width from the score counter, so they are centred
    // in one column; only the height follows the item below.
    for (const auto& c : captions)
        shadowText(p,
                   QRect(content::layout::ScoreBevel.left(), c.top - content::layout::CaptionHeight,
                         content::layout::ScoreBevel.width(), 15),
                   Qt::AlignHCenter | Qt::AlignVCenter, c.text, QColor(0xc8, 0xd4, 0xf0));
    // wells behind the counters and the preview
    for (const QRect& counter : {content::layout::ScoreBevel, content::layout::LinesBevel, content::layout::LevelBevel,
                                 content::layout::Preview})
        p.fillRect(counter, QColor(0x0c, 0x10, 0x1c));
    // a calm plate behind the six command buttons
    p.fillRect(content::layout::ButtonPlate, QColor(0x26, 0x31, 0x4f));
    sunkenFrame(p, content::layout::ButtonPlate);

    // the playfield area: what shows through when no game runs
    const QRect field = content::layout::Field;
    drawWell(p, field);
    // The frame's dark lines lie one pixel outside the field at the top and left, while its light
    // lines take the field's own last column and row. It has to follow drawWell(), which would
    // paint over those.
    sunkenFrame(p, field.adjusted(-1, -1, 0, 0));
    p.setRenderHint(QPainter::Antialiasing, false);
    // The origins are multiples of 18 pixels apart, the pitch of the well's grid, so the figures
    // line up with one another: x is 4, 22, 40 or 94.
    drawShape(p, 4, QPoint(40, 120), content::layout::CellSize);
    drawShape(p, 1, QPoint(22, 300), content::layout::CellSize);
    drawShape(p, 0, QPoint(94, 282), content::layout::CellSize);
    drawShape(p, 2, QPoint(4, 264), content::layout::CellSize);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font("Liberation Sans", 26, true, true));
    // Painted after the figures so that the text stays on top where they meet.
    shadowText(p, QRect(4, 170, 144, 34), Qt::AlignHCenter | Qt::AlignVCenter, "ZINTRA", accent);
    p.setFont(font("Liberation Sans", 12, true));
    shadowText(p, QRect(4, 206, 144, 20), Qt::AlignHCenter | Qt::AlignVCenter, "F4 - new game", Qt::white);
    p.setFont(font("Liberation Sans", 10, false));
    shadowText(p, QRect(4, 226, 144, 16), Qt::AlignHCenter | Qt::AlignVCenter, "F1 - help", QColor(0xc8, 0xd4, 0xf0));
    // the strip of the music controls
    p.fillRect(content::layout::MusicStrip, QColor(0x0c, 0x10, 0x1c));
    return image;
}

QImage pausePicture()
{
    QImage image = canvas(content::member::PauseSize.width(), content::member::PauseSize.height());
    QPainter p(&image);
    // a dimmed diagonal pattern
    p.fillRect(image.rect(), QColor(0x10, 0x15, 0x24));
    p.setPen(QColor(0x1b, 0x23, 0x38));
    // Each line rises from the bottom edge at d to the top edge at d + 289. Starting at -289
    // reaches the top-left corner, and the last line, at 143, reaches the bottom-right one, so no
    // corner is left without the pattern.
    for (int d = -289; d < 144; d += 9)
        p.drawLine(d, 289, d + 289, 0);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Centred on the 144 x 289 picture: (144 - 120) / 2 = 12 and (289 - 64) / 2 = 112, rounded
    // down.
    QRect plate(12, 112, 120, 64);
    p.setBrush(QColor(0x1d, 0x26, 0x3d));
    p.setPen(QColor(0x5d, 0x72, 0xa6));
    p.drawRoundedRect(plate, 6, 6);
    p.setFont(font("Liberation Sans", 26, true, true));
    // The plate is split between the two captions: 36 pixels of height for the large word and 22
    // for the hint below.
    shadowText(p, plate.adjusted(0, 4, 0, -24), Qt::AlignCenter, "PAUSE", accent);
    p.setFont(font("Liberation Sans", 11, true));
    shadowText(p, plate.adjusted(0, 38, 0, -4), Qt::AlignCenter, "F5 - continue", Qt::white);
    return image;
}

QImage top10Picture()
{
    QImage image = canvas(content::member::Top10Size.width(), content::member::Top10Size.height());
    QPainter p(&image);
    backgroundGradient(p, image.rect());
    p.setRenderHint(QPainter::Antialiasing, false);
    // One figure at each end, painted before the caption, which is centred over the whole picture.
    drawShape(p, 3, QPoint(8, 14), 8);
    drawShape(p, 4, QPoint(170, 14), 8);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font("Liberation Sans", 30, true, true));
    shadowText(p, image.rect(), Qt::AlignCenter, "TOP 10", accent);
    p.setPen(QColor(0x5d, 0x72, 0xa6));
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

QImage flagPicture()
{
    QImage image = canvas(content::member::FlagSize.width(), content::member::FlagSize.height());
    QPainter p(&image);
    // three equal horizontal stripes; the last takes the odd pixel
    p.fillRect(QRect(0, 0, 200, 33), Qt::white);
    p.fillRect(QRect(0, 33, 200, 33), QColor(0x00, 0x39, 0xa6));
    p.fillRect(QRect(0, 66, 200, 34), QColor(0xd5, 0x2b, 0x1e));
    return image;
}

QImage iconPicture(int size)
{
    // Unlike the other pictures this one keeps an alpha channel; icoBytes() turns the pixels left
    // transparent into the icon's mask.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // the glass: two walls and a floor
    const QColor wall(0xc8, 0xd4, 0xf0);
    // At size 16 the wall is 1 pixel thick, at 32 it is 2; the walls start a quarter of the way
    // down, which leaves the upper corners transparent.
    const int wallWidth = std::max(1, size / 16);
    p.fillRect(QRect(0, size / 4, wallWidth, size - size / 4), wall);
    p.fillRect(QRect(size - wallWidth, size / 4, wallWidth, size - size / 4), wall);
    p.fillRect(QRect(0, size - wallWidth, size, wallWidth), wall);
    p.fillRect(QRect(wallWidth, size / 4, size - 2 * wallWidth, size - size / 4 - wallWidth), QColor(0x14, 0x1a, 0x2a));
    // a T falling into it over a filled bottom row
    const int inner = size - 2 * wallWidth;
    // Four cells share the inside width. At size 16 that is 14 / 4 = 3, with 2 pixels left over at
    // the right; at 32 it is exactly 7.
    const int c = inner / 4;
    const int floorTop = size - wallWidth - c;
    for (int i = 0; i < 4; ++i)
        if (i != 2)
            drawBlock(p, QRect(wallWidth + i * c, floorTop, c, c), blockColour(i == 0 ? 4 : 6));
    // Half a cell to the right of the wall, so the figure hangs between the columns: at size 16 it
    // starts at x = 2. One block goes on top and three below it.
    const QPoint t(wallWidth + c / 2, 0);
    drawBlock(p, QRect(t + QPoint(c, 0), QSize(c, c)), blockColour(3));
    for (int i = 0; i < 3; ++i)
        drawBlock(p, QRect(t + QPoint(i * c, c), QSize(c, c)), blockColour(3));
    return image;
}

}  // namespace generator
