#pragma once

// The program's file operations on whole small files, behind the file fault
// seam (sys::Seams, core/system/Seams.h) so that tests can make any of them fail.
//
// Every file the program reads must be a regular file: a FIFO or a device named
// like one of ours would otherwise block the game for good. Files are opened
// without blocking and checked before anything is read.
//
// The files the game writes are written here by hand (a temporary beside the
// file, write, fsync, rename over it, fsync of the folder) rather than with
// QSaveFile: the names go to the system as the bytes the folder holds, not
// through text and back, so any folder and file name works; a failure is
// reported with the system's own error text ("No space left on device"),
// where QSaveFile in Qt 6.4 ignores a failed flush at commit and reports
// its own words; and the old file's permissions are kept on the new one.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QFile;
class QFileDevice;

namespace sys {

// Read: opening a file to read it; ReadData: reading the bytes of a file that
// opened (a failing disk).
enum class FileOp { Read, ReadData, Write, Remove, Lock };

// Throws the injected IoError when the file fault seam asks for a failure.
void checkFileFault(FileOp op, const QString& fileName);

// Whether a regular file of that name exists (a folder, FIFO or device does not count).
bool fileExists(const QString& fileName);

// Whether anything of that name exists (a file, a folder, a FIFO): what a
// chosen name is checked with before it is opened, which says more if it fails.
bool pathExists(const QString& fileName);

// Opens a regular file for reading without ever blocking on it; throws IoError
// when it cannot be opened or is not a regular file.
void openRegularFile(QFile& file);

// Makes a working file (one of the game's own scratch files in the current
// folder) anew and opens it for writing, unbuffered, so that every failed
// write is reported with its cause. Whatever stood under the name is replaced,
// never written through: a regular file or a symbolic link is removed first
// (the link's target is left as it is); a folder, FIFO or device under the
// name is an IoError.
void openWorkingFile(QFile& file);

// Writes all bytes to a file opened unbuffered; throws IoError with the
// system's own reason (a full disk, a size limit) when any of them is not written.
void writeAll(QFileDevice& file, const char* data, qint64 size, const QString& fileName);

// Reads at most `maxBytes` from the start of the file. Throws IoError when it
// cannot be opened or read.
QByteArray readFileHead(const QString& fileName, qint64 maxBytes);

// As readFileHead, but no file of that name gives nothing instead of an error.
// A file that is there but cannot be opened (no permission, not a regular
// file) or read is an error all the same: it must not be taken for absent.
std::optional<QByteArray> readFileHeadIfAny(const QString& fileName, qint64 maxBytes);

// Reads the whole file. Throws IoError when it cannot be opened or read.
QByteArray readWholeFile(const QString& fileName);

// Replaces the file as a whole: a temporary file beside it (".NAME.zintra-new-
// XXXXXX"), written, synced and renamed over the old one, the folder synced. A
// symbolic link under the name is the player's choice and is followed: its
// target is the file replaced. A file the player may not write (its
// permissions), or has write-protected, is not replaced: the write fails with
// "Permission denied". On any failure (a full disk, a size limit, a read-only
// folder or file) the old file stays byte-identical, no temporary file is left
// and IoError is thrown. Names are used as the bytes they are, relative to the
// current folder, so any folder name works.
void writeFileAtomic(const QString& fileName, const QByteArray& bytes);

// What marks writeFileAtomic's temporary files: hidden names that no file of
// the player's looks like (".zintra.top.zintra-new-Ab12Cd").
inline constexpr char TemporaryMarker[] = ".zintra-new-";
// Whether a name in a folder is one of those temporaries (left behind by a run
// that was killed while writing), and so safe to remove.
bool isOurTemporary(const QByteArray& name);

// Deletes the file; throws IoError when it exists and cannot be deleted, or
// does not exist. A write-protected file, or one the player may not write,
// is the player's word to keep it: it is not deleted (EACCES), as a
// read-only file cannot be deleted on the desktop the game was made for.
void removeFile(const QString& fileName);

}  // namespace sys
