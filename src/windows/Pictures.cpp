#include "windows/Pictures.h"

#include "core/codec/Archive.h"
#include "core/content/Members.h"
#include "core/system/IoError.h"
#include "desktop/EventBoundary.h"

#include <QColor>
#include <QImageReader>

std::array<QImage, 9> CellPictures;
QImage TitlePicture;
QImage Top10Picture;
QImage FlagPicture;

QImage windows::pictures::readBitmap(const QString& file)
{
    // Read by Qt's own bitmap reader alone: left to find the format itself,
    // Qt first loads every image plugin installed (JPEG and GIF here, a dozen
    // more on many desktops) to ask each whether it reads the file.
    QImageReader reader(file, "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

static QImage loadPicture(const QString& member)
{
    const QString file = ExpandFile(member);
    const QImage image = windows::pictures::readBitmap(file);
    if (image.isNull())
        throw sys::IoError(QStringLiteral("Bitmap image is not valid (%1)").arg(member), file);
    return image.convertToFormat(QImage::Format_RGB32);
}

void windows::pictures::loadAll()
{
    auto load = [](QImage& target, const QString& member, QSize size, QColor placeholder) {
        target = QImage(size, QImage::Format_RGB32);
        target.fill(placeholder);
        // The assignment happens only after loadPicture() returns, so an exception leaves the
        // placeholder in target.
        desktop::runHandler([&] { target = loadPicture(member); });
    };
    // The placeholder hues are 50 degrees apart, from 50 for cell 1 to 350 for cell 7, which stays
    // below the limit of 360.
    for (int i = 0; i <= 7; ++i)
        load(CellPictures[size_t(i)], content::member::cell(i), content::member::CellSize,
             i == 0 ? QColor(Qt::black) : QColor::fromHsv(i * 50, 200, 220));
    load(FlagPicture, content::member::Flag, content::member::FlagSize, Qt::white);
    load(TitlePicture, content::member::Title, content::member::TitleSize, Qt::darkBlue);
    load(Top10Picture, content::member::Top10, content::member::Top10Size, Qt::darkBlue);
    load(CellPictures[PausePicture], content::member::Pause, content::member::PauseSize, Qt::darkGray);
}
