#include "app/WorkingFolder.h"

#include "core/system/ProgramEnd.h"

#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace app {

// The lock: the lock file held open with an exclusive flock. The system lets go
// of it when the process ends however it ends, so the lock of a copy that is
// gone is simply taken. Everything by names relative to the current folder,
// whose own name may be any bytes at all.
static int lockHandle = -1;

void claimFolder()
{
    if (lockHandle >= 0)
        return;
    const QByteArray name = QFile::encodeName(LockFileName);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                sys::endProgram(QStringLiteral("ZINTRA"),
                                QStringLiteral("Zintra Classic is already running in this folder."));
        } else {
            // Who holds it, for a person looking at the folder.
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            if (::ftruncate(fd, 0) == 0)
                (void)!::write(fd, pid.constData(), size_t(pid.size()));
            lockHandle = fd;
        }
    }
    // A lock that cannot be made at all (a read-only folder) does not keep the
    // game from starting.
    removeLeftoverTemporaries();
}

void releaseFolder()
{
    if (lockHandle < 0)
        return;
    ::unlink(QFile::encodeName(LockFileName).constData());
    ::close(lockHandle);
    lockHandle = -1;
}

void removeLeftoverTemporaries()
{
    static const QRegularExpression ours(
        QStringLiteral("^(zintra\\.top|zintra\\.zin|zintra[1-5]\\.sav)\\.[A-Za-z0-9]{6}$"));
    DIR* folder = ::opendir(".");
    if (!folder)
        return;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (ours.match(QString::fromLatin1(name)).hasMatch() && entry->d_type != DT_DIR)
            ::unlink(name.constData());
    }
    ::closedir(folder);
}

}  // namespace app
