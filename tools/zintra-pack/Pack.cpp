/*
 * Turns a folder or a manifest into an ordered list of members, then into the bytes of one
 * archive. The archive is a directory of fixed-size entries, closed by a zero entry, followed by
 * the members' bytes in the same order. Problems are thrown as std::runtime_error, so a caller
 * gets either a whole archive or none. Order matters throughout, because main.bmp has to come
 * first.
 */
#include "Pack.h"

#include "core/codec/AnsiText.h"
#include "core/codec/Archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace pack {

static std::runtime_error fail(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

std::vector<Input> collectInputs(const QString& folderOrManifest)
{
    const QFileInfo info(folderOrManifest);
    std::vector<Input> inputs;
    if (info.isDir()) {
        const QDir dir(folderOrManifest);
        const QStringList names = dir.entryList(QDir::Files, QDir::Name);
        for (const QString& name : names)
            inputs.push_back({name, dir.filePath(name)});
        // The partition is stable, so the other files keep their name order behind main.bmp. A
        // folder without main.bmp passes here and is refused in buildArchive.
        std::stable_partition(inputs.begin(), inputs.end(),
                              [](const Input& in) { return in.name.compare("main.bmp", Qt::CaseInsensitive) == 0; });
        return inputs;
    }
    QFile manifest(folderOrManifest);
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text))
        throw fail(QStringLiteral("cannot read %1: %2").arg(folderOrManifest, manifest.errorString()));
    const QDir base = info.absoluteDir();
    while (!manifest.atEnd()) {
        const QString line = QString::fromUtf8(manifest.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Only the last part of the path becomes the member name: "art/Main.bmp" is stored as
        // "Main.bmp" but read from art beside the manifest. An absolute path is used as it is.
        inputs.push_back({QFileInfo(line).fileName(), base.filePath(line)});
    }
    return inputs;
}

QByteArray buildArchive(const std::vector<Input>& inputs)
{
    if (inputs.empty())
        throw fail(QStringLiteral("no members to pack"));
    std::vector<TArchiveEntry> entries;
    QByteArray data;
    QSet<QByteArray> seen;
    for (const Input& in : inputs) {
        // The limit applies to the encoded bytes, since those are what the entry holds.
        const QByteArray name = codec::AnsiCodec(1252).encode(in.name);
        if (name.isEmpty() || name.size() > codec::archive::NameCapacity)
            throw fail(QStringLiteral("member name \"%1\" must have 1 to 15 characters").arg(in.name));
        const QByteArray key = name.toUpper();
        if (seen.contains(key))
            throw fail(
                QStringLiteral("member name \"%1\" collides with another one when case is ignored").arg(in.name));
        seen.insert(key);
        QFile file(in.path);
        if (!file.open(QIODevice::ReadOnly))
            throw fail(QStringLiteral("cannot read %1: %2").arg(in.path, file.errorString()));
        const QByteArray bytes = file.readAll();
        if (bytes.isEmpty())
            throw fail(QStringLiteral("member \"%1\" is empty; the archive cannot store empty members").arg(in.name));
        // Checked before the casts below, in 64 bits, so that size and offset both fit a signed
        // 32-bit number.
        if (qint64(data.size()) + bytes.size() > std::numeric_limits<std::int32_t>::max())
            throw fail(QStringLiteral("the archive would exceed 2 GiB"));
        // The offset passed here counts from the start of the data, not of the archive: members of
        // 100 and 50 bytes get offsets 0 and 100.
        entries.push_back({name, std::int32_t(bytes.size()), std::int32_t(data.size())});
        data += bytes;
    }
    if (!codec::archive::namesMatch(entries.front().Name, "main.bmp"))
        throw fail(QStringLiteral("the first member must be main.bmp, not \"%1\"").arg(inputs.front().name));

    // One entry more than there are members: three members need four, and the last keeps its zero
    // fill.
    QByteArray directory((entries.size() + 1) * codec::archive::EntrySize, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(directory.data());
    for (size_t i = 0; i < entries.size(); ++i)
        codec::archive::encodeEntry(entries[i], out + i * codec::archive::EntrySize);
    return directory + data;  // the terminator entry is all zero
}

}  // namespace pack
