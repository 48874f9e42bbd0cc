/*
 * Wraps Qt file calls so that a failure comes out as an IoError carrying the error text and file
 * name. Reading, writing and removing ask the shared fault hook before touching the disk; the
 * existence test does not.
 */
#include "platform/Files.h"

#include "platform/IoError.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

static FileFaultHook& faultHook()
{
    static FileFaultHook hook;
    return hook;
}

void setFileFaultHook(FileFaultHook hook)
{
    faultHook() = std::move(hook);
}

void checkFileFault(FileOp op, const QString& fileName)
{
    if (faultHook())
        if (auto text = faultHook()(op, fileName))
            throw IoError(*text, fileName);
}

bool fileExists(const QString& fileName)
{
    return QFile::exists(fileName);
}

QByteArray readFileHead(const QString& fileName, qint64 maxBytes)
{
    checkFileFault(FileOp::Read, fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(file.errorString(), fileName);
    QByteArray bytes = file.read(maxBytes);
    // Fewer than maxBytes, even none, is normal for a short file, so only error() tells a failed
    // read apart.
    if (file.error() != QFileDevice::NoError)
        throw IoError(file.errorString(), fileName);
    return bytes;
}

void writeFileAtomic(const QString& fileName, const QByteArray& bytes)
{
    checkFileFault(FileOp::Write, fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw IoError(file.errorString(), fileName);
    if (file.write(bytes) != bytes.size()) {
        // Saved first because cancelWriting() replaces the error string with its own message,
        // which would hide the real cause.
        const QString text = file.errorString();
        file.cancelWriting();
        throw IoError(text, fileName);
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
