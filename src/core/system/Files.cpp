#include "core/system/Files.h"

#include "core/system/IoError.h"
#include "core/system/Seams.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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
    // Emptied only once it is known to be a regular file.
    openChecked(file, O_WRONLY | O_CREAT, QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (!file.resize(0))
        throw IoError(file.errorString(), name);
}

void writeAll(QFileDevice& file, const char* data, qint64 size, const QString& fileName)
{
    // Straight to the descriptor: Qt's own error text for a failed write is
    // "Unknown error", and the player should read the real cause.
    const int fd = file.handle();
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

QByteArray readFileHead(const QString& fileName, qint64 maxBytes)
{
    QFile file(fileName);
    openRegularFile(file);
    checkFileFault(FileOp::ReadData, fileName);
    QByteArray bytes = file.read(maxBytes);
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

void writeFileAtomic(const QString& fileName, const QByteArray& bytes)
{
    checkFileFault(FileOp::Write, fileName);
    QSaveFile file(fileName);
    // Unbuffered, so that a failed write (a full disk, a size limit) is seen
    // here with its cause: QSaveFile::commit() does not report a failure of its
    // own final flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw IoError(file.errorString(), fileName);
    try {
        writeAll(file, bytes.constData(), bytes.size(), fileName);
    } catch (const IoError&) {
        file.cancelWriting();  // the temporary file is removed, the old file stays
        throw;
    }
    if (!file.commit())
        throw IoError(file.errorString(), fileName);
}

void removeFile(const QString& fileName)
{
    checkFileFault(FileOp::Remove, fileName);
    QFile file(fileName);
    if (!file.remove())
        throw IoError(file.errorString(), fileName);
}

}  // namespace platform
