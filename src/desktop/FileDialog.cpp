/*
 * Asks for a file to open, through a test seam if one answers, otherwise through Qt's own dialog.
 * Both ways add the default extension and return an absolute path. A guard spans the whole call,
 * because browsing may change the current directory.
 */
#include "desktop/FileDialog.h"

#include "core/system/CurrentDir.h"
#include "desktop/Form.h"
#include "desktop/Seams.h"
#include "desktop/X11.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QWindow>

namespace desktop {

QString OpenDialog::qtFilter() const
{
    const QStringList parts = filter.split('|');
    QStringList filters;
    // Parts are taken in pairs, so a last description without patterns is dropped: "A|*.a|B" gives
    // only "A (*.a)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern.trimmed() == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(' '));
    }
    return filters.join(QStringLiteral(";;"));
}

QString OpenDialog::withDefaultExtension(const QString& path) const
{
    // With "mid" as default, "song" becomes "song.mid" while "song.txt" stays as it is.
    if (path.isEmpty() || defaultExtension.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + '.' + defaultExtension;
}

std::optional<QString> OpenDialog::execute() const
{
    sys::CurrentDirGuard guard;
    if (seams().fileDialog)
        if (auto answer = seams().fileDialog(*this)) {
            // An empty outer optional lets the real dialog open; an empty inner one means
            // cancelled.
            if (!*answer)
                return std::nullopt;
            return QFileInfo(withDefaultExtension(**answer)).absoluteFilePath();
        }
    QFileDialog dialog(nullptr, title, QDir::currentPath(), qtFilter());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(defaultExtension);
    // Transient for the window that opened it and off the task bar, as every
    // dialog of the game.
    dialog.winId();
    // The winId() call has created the native window, without which windowHandle() would be null.
    if (QWindow* owner = ownerWindow())
        dialog.windowHandle()->setTransientParent(owner);
    x11::keepOffTaskbar(&dialog);
    // Asked again from the event loop that exec() starts, once the dialog has been shown.
    QTimer::singleShot(0, &dialog, [&dialog] { x11::keepOffTaskbar(&dialog); });
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    guard.restore();  // a folder the game cannot return to is reported
    if (!accepted)
        return std::nullopt;
    return QFileInfo(withDefaultExtension(dialog.selectedFiles().first())).absoluteFilePath();
}

}  // namespace desktop
