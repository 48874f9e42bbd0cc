#include "app/Session.h"

#include "app/WorkingFolder.h"
#include "core/Version.h"
#include "core/codec/Archive.h"
#include "core/content/Members.h"
#include "core/system/Files.h"
#include "core/system/FirstFrameStamp.h"
#include "core/system/IoError.h"
#include "core/system/ProgramEnd.h"
#include "core/system/Report.h"
#include "desktop/Desktop.h"
#include "desktop/EventBoundary.h"
#include "desktop/MessageBox.h"
#include "windows/About_fm.h"
#include "windows/Boss_fm.h"
#include "windows/Final_fm.h"
#include "windows/Game_fm.h"
#include "windows/Main_fm.h"
#include "windows/Name_fm.h"
#include "windows/New_fm.h"
#include "windows/SaveLoad_fm.h"
#include "windows/SavedName_fm.h"
#include "windows/Table_fm.h"

#include <QFont>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

namespace app {

Session::Session(desktop::Application& application)
    : application_(application), game_(fmGame), about_(fmAbout), new_(fmNew), final_(fmFinal), table_(fmTable),
      name_(fmName), savedName_(fmSavedName), loadSave_(fmLoadSave), boss_(fmBoss)
{
    // "Impact" would otherwise fall to a symbol font.
    QFont::insertSubstitution(QStringLiteral("Impact"), QStringLiteral("Liberation Sans Narrow"));
    // The dialogs were laid out for narrow sans-serif text; Liberation Sans keeps
    // their labels inside their fixed sizes, where DejaVu Sans would not.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    sys::setProgramEndHandler([](const QString& caption, const QString& text, bool beep) {
        sys::reportError(caption + QStringLiteral(": ") + text);
        desktop::messageBox(text, caption, desktop::MsgButtons::Ok, beep);
        releaseFolder();
    });
    claimFolder();

    // Each failed step is reported and start-up goes on with what could be
    // loaded; the player sees one box for all of them at the end.
    desktop::ErrorCollector startupErrors;
    const std::unique_ptr<TfmMain> splash(application.createForm<TfmMain>());
    splash->centreOnScreen();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();
    sys::stampFirstFrame("splash");

    application.setTitle(version::ProgramTitle);
    // The program's own icon for its task-bar entry, from the data archive. A
    // missing archive is reported by the game window's creation; here the
    // icon simply stays empty. Any other failure (the icon's working file
    // cannot be written, the archive cannot be read) is reported with the
    // other failures of start-up.
    try {
        application.setIcon(desktop::readIconFile(ExpandFile(content::member::Icon)));
    } catch (const sys::IoError&) {
        if (sys::pathExists(codec::archive::FileName))
            desktop::showCurrentException();
    }

    game_.set(new TfmGame(state, sound));
    application.setMainForm(fmGame);
    desktop::runCreate(fmGame);
    about_.set(application.createForm<TfmAbout>());
    new_.set(application.createForm<TfmNew>());
    final_.set(application.createForm<TfmFinal>());
    table_.set(application.createForm<TfmTable>(sound));
    name_.set(application.createForm<TfmName>(sound));
    savedName_.set(application.createForm<TfmSavedName>());
    loadSave_.set(application.createForm<TfmLoadSave>(state));
    boss_.set(application.createForm<TfmBoss>(fmGame->storedBossOptions()));

    splash->hide();
    startupErrors.finish();
}

Session::~Session()
{
    application_.onMinimize = nullptr;
    application_.onRestore = nullptr;
    application_.onDeactivate = nullptr;
    application_.setMainForm(nullptr);
}

void closeOnSignal()
{
    // A start-up that is ending with its message (a missing or damaged data
    // archive) writes and deletes nothing: the program ends as that message
    // would have ended it.
    if (sys::programEnding()) {
        releaseFolder();
        sys::exitNow(1);
    }
    {
        // The close runs as F10's would at this moment: during start-up with
        // what is there so far; once a close runs, it is not run again.
        desktop::ErrorCollector errors(desktop::ErrorCollector::Report::StandardErrorOnly);
        if (fmGame && !fmGame->closing())
            desktop::runHandler([] { fmGame->FormClose(); });
        else if (!fmGame)  // before the game window: the splash's picture alone
            sys::ignoringErrors([] { sys::removeFile(codec::archive::PictureWorkingFile); });
    }
    releaseFolder();
    sys::exitNow(0);
}

}  // namespace app
