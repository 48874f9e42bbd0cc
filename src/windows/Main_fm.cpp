/*
 * Extracts the splash bitmap when the form is created and keeps it in the global SplashPicture,
 * which the paint handler draws from.
 */
#include "windows/Main_fm.h"

#include "core/codec/Archive.h"
#include "core/content/Members.h"
#include "core/system/IoError.h"
#include "windows/Pictures.h"

#include <QPainter>

QImage SplashPicture;

TfmMain::TfmMain() : Form({desktop::Frame::Bare, false, false})
{
    pbMain = new desktop::PaintBox(client());
    pbMain->onPaint = [this] { pbMainPaint(); };
}

// The picture is the splash's alone: it goes with the splash.
TfmMain::~TfmMain()
{
    SplashPicture = QImage();
}

void TfmMain::FormCreate()
{
    setClientSize(263, 134);
    desktop::place(pbMain, 0, 0, 263, 134);
    // Emptied first, so that a failed extraction cannot leave an earlier picture showing.
    SplashPicture = QImage();
    pbMain->invalidate();
    const QString file = ExpandFile(content::member::Splash);
    SplashPicture = windows::pictures::readBitmap(file);
    // readBitmap answers an unreadable bitmap with a null image, turned into an exception here.
    if (SplashPicture.isNull())
        throw sys::IoError(QStringLiteral("Bitmap image is not valid (%1)").arg(content::member::Splash), file);
}

void TfmMain::pbMainPaint()
{
    // Drawing a null image paints nothing.
    pbMain->draw([](QPainter& p) { p.drawImage(0, 0, SplashPicture); });
}
