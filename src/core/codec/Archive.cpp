/*
 * Finds members through the directory at the head of the archive and copies them out one at a
 * time. expandFrom opens the archive twice: once to walk the entries and work out where the member
 * begins, once to copy its bytes in blocks. workingFileName picks the target and advances the
 * global WavCounter for sounds, so the order of extraction decides which numbered file a sound
 * gets. readDirectory walks the same entries without writing anything.
 */
#include "core/codec/Archive.h"

#include "core/codec/AnsiText.h"
#include "core/codec/Coding.h"
#include "core/content/Members.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"
#include "core/system/ProgramEnd.h"

#include <QFile>
#include <array>

std::int8_t WavCounter = 0;

namespace codec::archive {

using sys::IoError;

TArchiveEntry decodeEntry(const std::uint8_t* bytes)
{
    TArchiveEntry entry;
    // The length byte and 15 characters fill bytes 0 to 15, right up to the size at 16.
    entry.Name = codec::readPStr(bytes + NameOffset, NameCapacity);
    entry.Size = codec::readI32(bytes + SizeOffset);
    entry.Offset = codec::readI32(bytes + OffsetOffset);
    return entry;
}

void encodeEntry(const TArchiveEntry& entry, std::uint8_t* bytes)
{
    codec::writePStr(bytes + NameOffset, NameCapacity, entry.Name);
    codec::writeI32(bytes + SizeOffset, entry.Size);
    codec::writeI32(bytes + OffsetOffset, entry.Offset);
}

static QByteArray foldCase(QByteArray name)
{
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return name;
}

bool namesMatch(const QByteArray& a, const QByteArray& b)
{
    return foldCase(a) == foldCase(b);
}

QString soundWorkingFile(int number)
{
    return QStringLiteral("wav%1.wav").arg(number);
}

QString workingFileName(const QString& memberName)
{
    const QByteArray name = codec::toAnsi(memberName);
    // Only the last three bytes count, with or without a dot before them. A shorter name has no
    // suffix and is treated as a sound.
    const QByteArray suffix = name.size() >= 3 ? foldCase(name.right(3)) : QByteArray();
    if (suffix == "BMP")
        return namesMatch(name, codec::toAnsi(content::member::Icon)) ? IconWorkingFile : PictureWorkingFile;
    if (suffix == "MID")
        return MusicWorkingFile;
    const QString wav = soundWorkingFile(WavCounter);
    // The number is used up here, before anything is extracted, so a failure later on does not
    // give it back.
    WavCounter = std::int8_t(WavCounter + 1);
    return wav;
}

namespace {

class ArchiveFile {
public:
    explicit ArchiveFile(const QString& name) : file_(name), name_(name) { sys::openRegularFile(file_); }

    TArchiveEntry readEntry()
    {
        std::array<std::uint8_t, EntrySize> bytes;
        // A directory without its terminator ends here at the latest, when the file runs out, so
        // the loops over the entries cannot run forever.
        if (file_.read(reinterpret_cast<char*>(bytes.data()), EntrySize) != EntrySize)
            throw sys::IoError(sys::ReadBeyondEndOfFile, name_);
        return decodeEntry(bytes.data());
    }

    QFile& file() { return file_; }

private:
    QFile file_;
    QString name_;  // QFile forgets it when handed an open descriptor
};

void checkFirstEntry(const TArchiveEntry& first)
{
    // Looks at the name before any size is tested, so an archive that begins with the terminator
    // must pass this too. readDirectory does not make this check.
    if (!namesMatch(first.Name, "main.bmp"))
        sys::endProgram(QStringLiteral("ZINTRA ERROR"), QStringLiteral("ZINTRA can't start. Error in data file..."));
}

}  // namespace

QString expandFrom(const QString& archiveName, const QString& memberName)
{
    const QString workName = workingFileName(memberName);
    const QByteArray wanted = codec::toAnsi(memberName);

    // The directory walk: the position ends at 24 x (entries + terminator) plus
    // the matching entry's offset.
    qint64 position = 0;
    qint64 foundSize = 0;
    {
        ArchiveFile directory(archiveName);
        TArchiveEntry entry = directory.readEntry();
        checkFirstEntry(entry);
        // With two members, the second at offset 100, looking for the second gives 24, then 48 +
        // 100, then 172 after the terminator, which is 3 x 24 + 100. A name that is not found
        // leaves foundSize at 0, and no bytes are copied.
        while (entry.Size != 0) {
            position += EntrySize;
            if (namesMatch(entry.Name, wanted)) {
                foundSize = entry.Size;
                position += entry.Offset;
            }
            entry = directory.readEntry();
        }
        position += EntrySize;
    }

    ArchiveFile data(archiveName);
    // Done before the working file is opened, so a bad entry leaves the previous one as it was.
    // The sums are 64-bit and cannot overflow from the entry's 32-bit numbers.
    if (foundSize < 0 || position < 0 || position + foundSize > data.file().size())
        throw sys::IoError(QStringLiteral("Member \"%1\" lies outside the archive").arg(memberName), archiveName);
    if (!data.file().seek(position))
        throw sys::IoError(data.file().errorString(), archiveName);

    QFile out(workName);
    sys::openWorkingFile(out);

    // Static to keep 56 KB off the stack. All calls share it, as they do WavCounter, so
    // extractions must not overlap.
    static std::array<char, CopyBlockSize> buffer;
    auto copy = [&](qint64 count) {
        if (data.file().read(buffer.data(), count) != count)
            throw sys::IoError(sys::ReadBeyondEndOfFile, archiveName);
        sys::writeAll(out, buffer.data(), count, workName);
    };
    // A member of 120000 bytes goes out as two blocks of 57344 and a rest of 5312.
    for (qint64 block = 0; block < foundSize / CopyBlockSize; ++block)
        copy(CopyBlockSize);
    copy(foundSize % CopyBlockSize);
    return workName;
}

std::vector<Member> readDirectory(const QString& archiveName)
{
    ArchiveFile file(archiveName);
    std::vector<TArchiveEntry> entries;
    for (TArchiveEntry entry = file.readEntry(); entry.Size != 0; entry = file.readEntry())
        entries.push_back(entry);
    // The terminator takes up an entry as well: three members put the data at 4 x 24 = 96.
    const qint64 dataStart = qint64(EntrySize) * qint64(entries.size() + 1);
    std::vector<Member> members;
    for (const auto& entry : entries)
        members.push_back({entry, dataStart + entry.Offset});
    return members;
}

}  // namespace codec::archive

QString ExpandFile(const QString& memberName)
{
    return codec::archive::expandFrom(codec::archive::FileName, memberName);
}
