#include "windows/Main_fm.h"

#include "core/codec/Archive.h"
#include "core/content/Members.h"
#include "core/system/IoError.h"

#include <QPainter>

QImage SplashPicture;

TfmMain::TfmMain() : Form({platform::Frame::Bare, false, false})
{
    pbMain = new platform::PaintBox(client());
    pbMain->onPaint = [this] { pbMainPaint(); };
}

void TfmMain::FormCreate()
{
    setClientSize(263, 134);
    platform::place(pbMain, 0, 0, 263, 134);
    SplashPicture = QImage();
    pbMain->invalidate();
    const QString file = ExpandFile(member::Splash);
    if (!SplashPicture.load(file))
        throw platform::IoError(QStringLiteral("Bitmap image is not valid (%1)").arg(member::Splash), file);
}

void TfmMain::pbMainPaint()
{
    pbMain->draw([](QPainter& p) { p.drawImage(0, 0, SplashPicture); });
}
