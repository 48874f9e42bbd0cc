#pragma once

// The file-open dialog: a title, a filter list in the "description|pattern|..."
// form and a default extension. A typed name that does not exist is handed back
// like any other: the caller says "File not found". The current directory is
// the same after the dialog as before it, confirmed or cancelled.

#include <QString>
#include <functional>
#include <optional>

namespace desktop {

struct OpenDialog {
    QString title;
    QString filter;  // "MIDI files (*.mid)|*.mid|All files (*.*)|*.*"
    QString defaultExtension;  // added to a typed name without extension

    // The chosen file's full path, or nothing when cancelled.
    std::optional<QString> execute() const;
    // The filter in Qt's form, each description followed by its patterns in
    // parentheses, which the dialog does not show: "MIDI files (*.mid) (*.mid);;
    // All files (*.*) (*)". "*.*" becomes "*", so that it also lists names
    // without a dot, as it does on the system the game comes from.
    QString qtFilter() const;
    // The chosen name with the default extension added where it has none.
    QString withDefaultExtension(const QString& path) const;
};

}  // namespace desktop
