#include "app/PlayerFolder.h"

#include "core/codec/Archive.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

QString failure(const QByteArray& folder, const QString& reason)
{
    return QStringLiteral("Zintra Classic cannot keep its files in the folder %1: %2")
        .arg(QString::fromLocal8Bit(folder), reason);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// mkdir -p: every missing folder of the path made, private to the player.
bool makeFolders(const QByteArray& path, int& error)
{
    for (qsizetype slash = path.indexOf('/', 1);; slash = path.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? path : path.left(slash);
        if (!part.isEmpty() && ::mkdir(part.constData(), 0700) != 0 && errno != EEXIST) {
            error = errno;
            return false;
        }
        if (slash < 0)
            break;
    }
    struct stat st;
    if (::stat(path.constData(), &st) != 0) {
        error = errno;  // a dangling link, for one
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = ENOTDIR;
        return false;
    }
    return true;
}

}  // namespace

std::optional<QString> enterPlayerFolder()
{
    if (!qEnvironmentVariableIsSet("ZINTRA_ARCHIVE"))
        return std::nullopt;
    const QByteArray archive = qgetenv("ZINTRA_ARCHIVE");
    const QByteArray folder = qgetenv("ZINTRA_FOLDER");
    if (folder.isEmpty())
        return QStringLiteral(
            "Zintra Classic cannot find a folder for its files: neither XDG_DATA_HOME nor HOME is set");
    int error = 0;
    if (!makeFolders(folder, error))
        return failure(folder, systemReason(error));
    if (::chdir(folder.constData()) != 0)
        return failure(folder, systemReason(errno));
    if (::access(".", W_OK | X_OK) != 0)
        return failure(folder, systemReason(errno));
    // The archive is read-only data: the installed one, through a link made
    // anew when it is missing or points elsewhere. A regular file the player
    // put there is the player's own archive, played as it is and never
    // replaced.
    const QByteArray name = QFile::encodeName(codec::archive::FileName);
    struct stat st;
    const bool there = ::lstat(name.constData(), &st) == 0;
    if (there && S_ISREG(st.st_mode))
        return std::nullopt;
    char target[4096];
    const ssize_t n = ::readlink(name.constData(), target, sizeof target);
    if (n < 0 || QByteArray(target, n) != archive) {
        if (there && ::unlink(name.constData()) != 0)
            return failure(folder, systemReason(errno));
        if (::symlink(archive.constData(), name.constData()) != 0)
            return failure(folder, systemReason(errno));
    }
    return std::nullopt;
}

}  // namespace app
