#include "app/Startup.h"

#include "app/Main_fm.h"
#include "app/WorkingFolder.h"
#include "dialogs/About_fm.h"
#include "dialogs/Boss_fm.h"
#include "dialogs/New_fm.h"
#include "files/Archive.h"
#include "files/Members.h"
#include "files/Final_fm.h"
#include "files/Name_fm.h"
#include "files/SaveLoad_fm.h"
#include "files/SavedName_fm.h"
#include "files/Table_fm.h"
#include "game/Game_fm.h"
#include "platform/Desktop.h"
#include "platform/ErrorBox.h"
#include "platform/IoError.h"
#include "platform/MessageBox.h"
#include "platform/ProgramEnd.h"

#include <QFont>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

namespace app {

Windows::Windows(platform::Application& application)
    : application_(application), game_(fmGame), about_(fmAbout), new_(fmNew), final_(fmFinal), table_(fmTable),
      name_(fmName), savedName_(fmSavedName), loadSave_(fmLoadSave), boss_(fmBoss)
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
    const std::unique_ptr<TfmMain> splash(application.createForm<TfmMain>());
    splash->centreOnScreen();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    application.setTitle(QStringLiteral("Zintra Classic 1.03"));
    // The program's own icon for its task-bar entry, from the data archive. A
    // missing archive is reported by the game window's creation; here the
    // icon simply stays empty.
    try {
        application.setIcon(platform::readIconFile(ExpandFile(member::Icon)));
    } catch (const platform::IoError&) {
    }

    game_.set(new TfmGame(state, sound));
    application.setMainForm(fmGame);
    platform::runCreate(fmGame);
    about_.set(application.createForm<TfmAbout>());
    new_.set(application.createForm<TfmNew>());
    final_.set(application.createForm<TfmFinal>());
    table_.set(application.createForm<TfmTable>(sound));
    name_.set(application.createForm<TfmName>(sound));
    savedName_.set(application.createForm<TfmSavedName>());
    loadSave_.set(application.createForm<TfmLoadSave>(state));
    boss_.set(application.createForm<TfmBoss>());

    splash->hide();
    startupErrors.finish();
}

Windows::~Windows()
{
    application_.onMinimize = nullptr;
    application_.onRestore = nullptr;
    application_.onDeactivate = nullptr;
    application_.setMainForm(nullptr);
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
