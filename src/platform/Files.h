#pragma once

// The program's file operations on whole small files, behind one seam so that
// tests can make any of them fail (the tests run as root, where permissions
// cannot be used to provoke failures).

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

enum class FileOp { Read, Write, Remove };

// Returns an error text to make the operation on that file fail, or nothing to
// let it run. Tests install one; the program never does.
using FileFaultHook = std::function<std::optional<QString>(FileOp, const QString& fileName)>;
void setFileFaultHook(FileFaultHook hook);
// Throws the injected IoError when the hook asks for a failure.
void checkFileFault(FileOp op, const QString& fileName);

bool fileExists(const QString& fileName);

// Reads at most `maxBytes` from the start of the file. Throws IoError when it
// cannot be opened or read.
QByteArray readFileHead(const QString& fileName, qint64 maxBytes);

// Replaces the file as a whole: a temporary file in the same folder, written,
// synced and renamed over the old one. On any failure the old file stays as it
// was and IoError is thrown.
void writeFileAtomic(const QString& fileName, const QByteArray& bytes);

// Deletes the file; throws IoError when it exists and cannot be deleted, or
// does not exist.
void removeFile(const QString& fileName);

}  // namespace platform
