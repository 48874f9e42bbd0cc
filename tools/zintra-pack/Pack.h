#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace pack {

struct Input {
    QString name;  // member name in the archive
    QString path;  // where its bytes come from
};

// The members of a folder ("Main.bmp" first, the rest by name) or of a manifest
// (one path a line, in that order; blank lines and lines starting with # are
// skipped, relative paths are taken from the manifest's folder).
std::vector<Input> collectInputs(const QString& folderOrManifest);

// Builds the archive bytes. Throws std::runtime_error with a clear message for a
// name longer than 15 characters, names that differ only in case, an empty
// member, or a first member other than main.bmp.
QByteArray buildArchive(const std::vector<Input>& inputs);

}  // namespace pack
