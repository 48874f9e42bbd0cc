#pragma once

// The data archive "zintra.dat": a directory of 24-byte entries ending with an
// entry of size 0, then the members' bytes. A member is never loaded into
// memory; ExpandFile copies it into a working file in the current directory and
// the caller loads that file.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct TArchiveEntry {
    QByteArray Name;  // Windows ANSI bytes, at most 15
    std::int32_t Size = 0;
    std::int32_t Offset = 0;  // from the first byte after the terminator entry
};

namespace codec::archive {

constexpr int EntrySize = 24;
constexpr int NameCapacity = 15;
constexpr int NameOffset = 0;
constexpr int SizeOffset = 16;
constexpr int OffsetOffset = 20;
static_assert(OffsetOffset + 4 == EntrySize);

constexpr int CopyBlockSize = 57344;  // 0xE000
inline const QString FileName = QStringLiteral("zintra.dat");

TArchiveEntry decodeEntry(const std::uint8_t* bytes);
void encodeEntry(const TArchiveEntry& entry, std::uint8_t* bytes);

// Compares two member names with only the letters a..z folded to upper case.
bool namesMatch(const QByteArray& a, const QByteArray& b);

// The working files members are extracted to, all in the current directory:
// every picture goes to one file, loaded before the next extraction; the icon
// and the music to one each; each sound to a numbered file of its own.
inline const QString PictureWorkingFile = QStringLiteral("zinazin.bmp");
inline const QString IconWorkingFile = QStringLiteral("zintra.ico");
inline const QString MusicWorkingFile = QStringLiteral("mid1.mid");
constexpr int SoundWorkingFiles = 5;  // wav0.wav .. wav4.wav, one per effect
QString soundWorkingFile(int number);

// The working file a member name is extracted to; advances WavCounter for names
// that are neither pictures nor MIDI.
QString workingFileName(const QString& memberName);

// ExpandFile on an archive of another name (the packing tool's extract command).
QString expandFrom(const QString& archiveName, const QString& memberName);

struct Member {
    TArchiveEntry entry;
    qint64 fileOffset = 0;  // where its bytes begin in the archive file
};
// The directory of a valid archive, for listing. Throws sys::IoError on a damaged one.
std::vector<Member> readDirectory(const QString& archiveName);

}  // namespace codec::archive

// Counter of the numbered WAV working files (wav0.wav, wav1.wav, ...); an 8-bit
// signed number that lives for the whole run.
extern std::int8_t WavCounter;

// Extracts the named member of "zintra.dat" into its working file and returns the
// working file's name. An archive whose first member is not "main.bmp" ends the
// program with "ZINTRA can't start. Error in data file...". Other failures throw
// sys::IoError.
QString ExpandFile(const QString& memberName);
