#include "app/WorkingFolder.h"

#include "core/system/Files.h"
#include "core/system/IoError.h"
#include "core/system/ProgramEnd.h"
#include "core/system/Report.h"
#include "desktop/MessageBox.h"
#include "desktop/X11.h"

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

// The folder could not be locked for a reason other than another copy
// holding it: the game plays on without the lock.
static void playUnlocked(const QString& reason)
{
    sys::reportError(QStringLiteral("the folder is not locked against a second copy of the game (%1: %2); "
                                    "playing without the lock")
                         .arg(reason, LockFileName));
}

void claimFolder()
{
    if (lockHandle >= 0)
        return;
    const QByteArray name = QFile::encodeName(LockFileName);
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    // A lock file that is there but not ours to write (another user's, in a
    // shared folder) still takes a lock. When there is none to open either,
    // the first reason is the true one (a read-only folder).
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        const int first = errno;
        fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT)
            errno = first;
    }
    if (fd < 0) {
        playUnlocked(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        playUnlocked(QStringLiteral("Not a regular file"));
        return;
    }
    int error = 0;
    try {
        sys::checkFileFault(sys::FileOp::Lock, LockFileName);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            error = errno;
    } catch (const sys::IoError& e) {
        ::close(fd);
        playUnlocked(e.text());
        return;
    }
    if (error != 0) {
        if (error == EWOULDBLOCK) {
            // Another copy plays in this folder (the desktop's menu or a
            // "New Window" started the game again): it is brought to the
            // front, and this one ends without a word. Where its window
            // cannot be asked for, the player is told.
            char holder[32] = {};
            const ssize_t got = ::pread(fd, holder, sizeof holder - 1, 0);
            ::close(fd);
            if (got > 0 && desktop::x11::activateWindowOfProcess(QByteArray(holder).trimmed().toLongLong()))
                sys::endProgramQuietly();
            sys::endProgram(desktop::BoxCaption, QStringLiteral("Zintra Classic is already running in this folder."));
        }
        ::close(fd);
        playUnlocked(QString::fromLocal8Bit(std::strerror(error)));
        return;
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
