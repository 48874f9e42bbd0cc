#pragma once

// The file-open dialog: a title, a filter list in the "description|pattern|..."
// form, a default extension, and whether the chosen file must exist. The current
// directory is the same after the dialog as before it, confirmed or cancelled.

#include <QString>
#include <functional>
#include <optional>

namespace platform {

struct OpenDialog {
    QString title;
    QString filter;            // "MIDI files (*.mid)|*.mid|All files (*.*)|*.*"
    QString defaultExtension;  // added to a typed name without extension
    bool mustExist = true;

    // The chosen file's full path, or nothing when cancelled.
    std::optional<QString> execute() const;
    // The filter in Qt's form: "MIDI files (*.mid) (*.mid);;All files (*.*) (*.*)".
    QString qtFilter() const;
    // The chosen name with the default extension added where it has none.
    QString withDefaultExtension(const QString& path) const;
};

}  // namespace platform
