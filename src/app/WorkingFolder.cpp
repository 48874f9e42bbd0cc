#include "app/WorkingFolder.h"

#include "core/system/ProgramEnd.h"

#include <QDir>
#include <QLockFile>
#include <QRegularExpression>
#include <memory>

namespace app {

static std::unique_ptr<QLockFile>& folderLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

void claimFolder()
{
    const QString path = QDir::current().absoluteFilePath(LockFileName);
    auto& lock = folderLock();
    if (lock && lock->isLocked() && lock->fileName() == path)
        return;
    lock = std::make_unique<QLockFile>(path);
    // Stale only when its process is gone, never for its age: a game runs for hours.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError) {
        lock.reset();
        platform::endProgram(QStringLiteral("ZINTRA"), QStringLiteral("Zintra Classic is already running in this folder."));
    }
    removeLeftoverTemporaries();
}

void releaseFolder()
{
    folderLock().reset();
}

void removeLeftoverTemporaries()
{
    static const QRegularExpression ours(
        QStringLiteral("^(zintra\\.top|zintra\\.zin|zintra[1-5]\\.sav)\\.[A-Za-z0-9]{6}$"));
    QDir folder;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        if (ours.match(name).hasMatch())
            folder.remove(name);
}

}  // namespace app
