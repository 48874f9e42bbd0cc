/*
 * Loads the game's pictures into globals in two steps: a plain placeholder of fixed size, then the
 * file's image over it. A load that throws never reaches the assignment, so the placeholder stays.
 */
#include "files/Pictures.h"

#include "files/Archive.h"
#include "platform/ErrorBox.h"
#include "platform/IoError.h"

#include <QColor>

std::array<QImage, 9> CellPictures;
QImage TitlePicture;
QImage Top10Picture;
QImage FlagPicture;

static QImage loadPicture(const QString& member)
{
    const QString file = ExpandFile(member);
    QImage image;
    if (!image.load(file))
        throw platform::IoError(QStringLiteral("Bitmap image is not valid (%1)").arg(member), file);
    // Gives loaded pictures the same pixel format as the placeholders.
    return image.convertToFormat(QImage::Format_RGB32);
}

void LoadPictures()
{
    auto load = [](QImage& target, const QString& member, QSize size, QColor placeholder) {
        target = QImage(size, QImage::Format_RGB32);
        target.fill(placeholder);
        platform::runHandler([&] { target = loadPicture(member); });
    };
    // Placeholder hues step by 50: cell 7 gets 350, still below 360.
    for (int i = 0; i <= 7; ++i)
        load(CellPictures[size_t(i)], QStringLiteral("ZINRO%1.BMP").arg(i), QSize(18, 18),
             i == 0 ? QColor(Qt::black) : QColor::fromHsv(i * 50, 200, 220));
    load(FlagPicture, QStringLiteral("rus.bmp"), QSize(200, 100), Qt::white);
    load(TitlePicture, QStringLiteral("Zintra.bmp"), QSize(251, 340), Qt::darkBlue);
    load(Top10Picture, QStringLiteral("TOP10.bmp"), QSize(200, 45), Qt::darkBlue);
    // Index 8 shares the array with the 18 by 18 cells.
    load(CellPictures[8], QStringLiteral("Pause.bmp"), QSize(144, 289), Qt::darkGray);
}
