#include "app/WorkingFolder.h"

#include "core/system/Files.h"
#include "core/system/ProgramEnd.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

// The lock: the lock file held open with an exclusive flock. The system lets go
// of it when the process ends however it ends, so the lock of a copy that is
// gone is simply taken. Everything by names relative to the current folder,
// whose own name may be any bytes at all.
static int lockHandle = -1;

// Ends the program with the reason the folder cannot be locked, before
// anything in it is touched.
[[noreturn]] static void cannotLock(const QString& reason)
{
    sys::endProgram(QStringLiteral("ZINTRA"),
                    QStringLiteral("Zintra Classic cannot lock its folder (%1: %2).").arg(reason, LockFileName));
}

[[noreturn]] static void cannotLock(int error)
{
    cannotLock(QString::fromLocal8Bit(std::strerror(error)));
}

void claimFolder()
{
    if (lockHandle >= 0)
        return;
    const QByteArray name = QFile::encodeName(LockFileName);
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    // A lock file that is there but not ours to write (another user's, in a
    // shared folder) still takes a lock.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        cannotLock(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        cannotLock(QStringLiteral("Not a regular file"));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            sys::endProgram(QStringLiteral("ZINTRA"),
                            QStringLiteral("Zintra Classic is already running in this folder."));
        cannotLock(error);
    }
    // Who holds it, for a person looking at the folder.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)!::write(fd, pid.constData(), size_t(pid.size()));
    lockHandle = fd;
    removeLeftoverTemporaries();
}

void releaseFolder()
{
    if (lockHandle < 0)
        return;
    // The lock file stays: another copy may be waiting to lock this very file,
    // and one deleted here could be locked by it while a third copy made and
    // locked a new one.
    ::close(lockHandle);
    lockHandle = -1;
}

void removeLeftoverTemporaries()
{
    DIR* folder = ::opendir(".");
    if (!folder)
        return;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (sys::isOurTemporary(name) && entry->d_type != DT_DIR)
            ::unlink(name.constData());
    }
    ::closedir(folder);
}

}  // namespace app
