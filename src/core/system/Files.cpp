#include "core/system/Files.h"

#include "core/system/IoError.h"
#include "core/system/Seams.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

static std::optional<QString> injectedFault(FileOp op, const QString& fileName)
{
    return seams().fileFault ? seams().fileFault(op, fileName) : std::nullopt;
}

void checkFileFault(FileOp op, const QString& fileName)
{
    if (auto text = injectedFault(op, fileName))
        throw IoError(*text, fileName);
}

static QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

static const QString NotRegular = QStringLiteral("Not a regular file");

bool fileExists(const QString& fileName)
{
    struct stat st;
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool pathExists(const QString& fileName)
{
    struct stat st;
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0;
}

// Opens with O_NONBLOCK (a FIFO without a writer or reader answers at once),
// checks the kind of file on the open descriptor, then switches back to
// blocking I/O and hands the descriptor to QFile. Returns the reason when it
// cannot; `missing` tells whether that is because no file has the name.
static std::optional<QString> tryOpen(QFile& file, int flags, QIODevice::OpenMode mode, bool* missing = nullptr)
{
    const QString name = file.fileName();
    const int fd = ::open(QFile::encodeName(name).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (missing)
            *missing = errno == ENOENT;
        return errno == ENXIO ? NotRegular : systemError(errno);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return NotRegular;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return std::nullopt;
}

static void openChecked(QFile& file, int flags, QIODevice::OpenMode mode)
{
    if (auto error = tryOpen(file, flags, mode))
        throw IoError(*error, file.fileName());
}

void openRegularFile(QFile& file)
{
    checkFileFault(FileOp::Read, file.fileName());
    openChecked(file, O_RDONLY, QIODevice::ReadOnly);
}

void openWorkingFile(QFile& file)
{
    const QString name = file.fileName();
    checkFileFault(FileOp::Write, name);
    const QByteArray path = QFile::encodeName(name);
    struct stat st;
    if (::lstat(path.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            throw IoError(NotRegular, name);
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            throw IoError(systemError(errno), name);
    }
    // Created here or not at all: a link or anything else put under the name
    // meanwhile makes the open fail instead of being followed.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        throw IoError(systemError(errno), name);
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw IoError(file.errorString(), name);
    }
}

static void writeAllTo(int fd, const char* data, qint64 size, const QString& fileName)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw IoError(n < 0 ? systemError(errno) : QStringLiteral("Nothing could be written"), fileName);
        data += n;
        size -= n;
    }
}

void writeAll(QFileDevice& file, const char* data, qint64 size, const QString& fileName)
{
    // Straight to the descriptor: Qt's own error text for a failed write is
    // "Unknown error", and the player should read the real cause.
    writeAllTo(file.handle(), data, size, fileName);
}

QByteArray readFileHead(const QString& fileName, qint64 maxBytes)
{
    QFile file(fileName);
    openRegularFile(file);
    checkFileFault(FileOp::ReadData, fileName);
    // No more than the file holds: QIODevice::read allocates all it is asked
    // for and keeps it, and each freed block of megabytes raises the size
    // below which the allocator keeps freed memory instead of returning it.
    QByteArray bytes = file.read(std::min(maxBytes, file.size()));
    if (file.error() != QFileDevice::NoError)
        throw IoError(file.errorString(), fileName);
    return bytes;
}

std::optional<QByteArray> readFileHeadIfAny(const QString& fileName, qint64 maxBytes)
{
    QFile file(fileName);
    checkFileFault(FileOp::Read, fileName);
    bool missing = false;
    if (auto error = tryOpen(file, O_RDONLY, QIODevice::ReadOnly, &missing)) {
        if (missing)
            return std::nullopt;
        throw IoError(*error, fileName);  // there, but not to be read: never taken for no file
    }
    checkFileFault(FileOp::ReadData, fileName);
    QByteArray bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        throw IoError(file.errorString(), fileName);
    return bytes;
}

QByteArray readWholeFile(const QString& fileName)
{
    QFile file(fileName);
    openRegularFile(file);
    checkFileFault(FileOp::ReadData, fileName);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw IoError(file.errorString(), fileName);
    return bytes;
}

// The file a name stands for: a symbolic link is followed to its target (as
// many links as the system itself would follow), relative targets taken from
// the link's own folder.
static QByteArray linkTarget(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        char target[4096];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        if (n < 0 || n == ssize_t(sizeof target))
            return path;
        const QByteArray link(target, n);
        const qsizetype slash = path.lastIndexOf('/');
        path = link.startsWith('/') || slash < 0 ? link : path.left(slash + 1) + link;
    }
    return path;
}

static QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

bool isOurTemporary(const QByteArray& name)
{
    // "." + the file's name + the marker + six letters or digits, as mkostemp
    // fills them in.
    const qsizetype marker = name.lastIndexOf(TemporaryMarker);
    if (!name.startsWith('.') || marker < 2 || name.size() != marker + qsizetype(sizeof TemporaryMarker - 1) + 6)
        return false;
    for (const char c : name.right(6))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

namespace {

// Changing a file (replacing or deleting it) is the player's leave only for a
// file the player may write: one whose permissions or owner say no, or that
// is write-protected (no write permission for anyone, which root would
// otherwise pass over), is kept, and the change fails as a write into it
// would. A file that is not there may be made.
void checkMayChange(const QByteArray& path, const QString& fileName)
{
    struct stat old = {};
    if (::stat(path.constData(), &old) != 0)
        return;
    if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
        throw IoError(systemError(errno), fileName);
    if ((old.st_mode & 0222) == 0)
        throw IoError(systemError(EACCES), fileName);
}

}  // namespace

void writeFileAtomic(const QString& fileName, const QByteArray& bytes)
{
    checkFileFault(FileOp::Write, fileName);
    const QByteArray target = linkTarget(QFile::encodeName(fileName));
    // Writing a file is the player's leave to replace it, unless it is protected.
    checkMayChange(target, fileName);
    struct stat old = {};
    if (::stat(target.constData(), &old) != 0)
        old = {};
    const QByteArray folder = folderOf(target);
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray temporary =
        (slash < 0 ? QByteArray() : target.left(slash + 1)) + '.' + target.mid(slash + 1) + TemporaryMarker + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw IoError(systemError(errno), fileName);
    auto discard = [&] {
        ::close(fd);
        ::unlink(temporary.constData());
    };
    try {
        // The new file keeps the old one's permissions; a first one gets the
        // usual ones (0666 less the umask), not the temporary's 0600.
        mode_t mode = 0;
        if (old.st_nlink > 0) {
            mode = old.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        if (::fchmod(fd, mode) != 0)
            throw IoError(systemError(errno), fileName);
        writeAllTo(fd, bytes.constData(), bytes.size(), fileName);
        if (::fsync(fd) != 0)
            throw IoError(systemError(errno), fileName);
    } catch (...) {
        discard();
        throw;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        throw IoError(systemError(error), fileName);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        throw IoError(systemError(error), fileName);
    }
    // The rename itself reaches the disk with the folder's entry.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

void removeFile(const QString& fileName)
{
    checkFileFault(FileOp::Remove, fileName);
    checkMayChange(QFile::encodeName(fileName), fileName);
    QFile file(fileName);
    if (!file.remove())
        throw IoError(file.errorString(), fileName);
}

}  // namespace sys
