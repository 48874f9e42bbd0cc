#include "app/Startup.h"

#include "app/Main_fm.h"
#include "app/WorkingFolder.h"
#include "dialogs/About_fm.h"
#include "dialogs/Boss_fm.h"
#include "dialogs/New_fm.h"
#include "files/Archive.h"
#include "files/Final_fm.h"
#include "files/Name_fm.h"
#include "files/SaveLoad_fm.h"
#include "files/SavedName_fm.h"
#include "files/Table_fm.h"
#include "game/Game_fm.h"
#include "platform/ErrorBox.h"
#include "platform/IoError.h"
#include "platform/MessageBox.h"
#include "platform/ProgramEnd.h"

#include <QFont>
#include <QIcon>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>

namespace app {

void createWindows(platform::Application& application)
{
    // "Impact" would otherwise fall to a symbol font.
    QFont::insertSubstitution(QStringLiteral("Impact"), QStringLiteral("Liberation Sans Narrow"));
    // The dialogs were laid out for narrow sans-serif text; Liberation Sans keeps
    // their labels inside their fixed sizes, where DejaVu Sans would not.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    platform::setProgramEndHandler([](const QString& caption, const QString& text, bool beep) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        platform::messageBox(text, caption, platform::MsgButtons::Ok, beep);
        releaseFolder();
    });
    claimFolder();

    // Each failed step is reported and start-up goes on with what could be
    // loaded; the player sees one box for all of them at the end.
    platform::ErrorCollector startupErrors;
    auto* splash = application.createForm<TfmMain>();
    splash->centreOnScreen();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    application.setTitle(QStringLiteral("Zintra Classic 1.03"));
    // The program's own icon for its task-bar entry, from the data archive. A
    // missing archive is reported by the game window's creation; here the
    // icon simply stays empty.
    try {
        QImageReader reader(ExpandFile(QStringLiteral("zinico.bmp")));
        QIcon icon;
        for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
            reader.jumpToImage(i);
            const QImage image = reader.read();
            if (!image.isNull())
                icon.addPixmap(QPixmap::fromImage(image));
        }
        application.setIcon(icon);
    } catch (const platform::IoError&) {
    }

    fmGame = new TfmGame;
    application.setMainForm(fmGame);
    platform::runCreate(fmGame);
    fmAbout = application.createForm<TfmAbout>();
    fmNew = application.createForm<TfmNew>();
    fmFinal = application.createForm<TfmFinal>();
    fmTable = application.createForm<TfmTable>();
    fmName = application.createForm<TfmName>();
    fmSavedName = application.createForm<TfmSavedName>();
    fmLoadSave = application.createForm<TfmLoadSave>();
    fmBoss = application.createForm<TfmBoss>();

    splash->hide();
    delete splash;
    startupErrors.finish();
}

template <class T>
static void destroy(T*& form)
{
    delete form;
    form = nullptr;
}

void destroyWindows(platform::Application& application)
{
    application.onMinimize = nullptr;
    application.onRestore = nullptr;
    application.onDeactivate = nullptr;
    application.setMainForm(nullptr);
    destroy(fmBoss);
    destroy(fmLoadSave);
    destroy(fmSavedName);
    destroy(fmName);
    destroy(fmTable);
    destroy(fmFinal);
    destroy(fmNew);
    destroy(fmAbout);
    destroy(fmGame);
}

void closeOnSignal()
{
    {
        platform::ErrorCollector errors(platform::ErrorCollector::Report::StandardErrorOnly);
        if (fmGame)
            platform::runHandler([] { fmGame->FormClose(); });
    }
    releaseFolder();
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace app
