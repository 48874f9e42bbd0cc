#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

namespace sys {

// The error of a file shorter than the record or directory read from it.
inline const QString ReadBeyondEndOfFile = QStringLiteral("Read beyond end of file");

// The one error type of file operations: the system's error text and the file
// it concerns. It ends the current command and is shown in the standard error box.
class IoError : public std::runtime_error {
public:
    IoError(const QString& text, const QString& fileName);

    const QString& text() const { return text_; }
    const QString& fileName() const { return fileName_; }
    // "Text: file name", as the error box shows it.
    QString message() const;

private:
    QString text_;
    QString fileName_;
};

// Runs a step whose failure the caller can do nothing about and need not report
// (a working file already gone at the close): any error it throws is dropped.
void ignoringErrors(const std::function<void()>& step);

}  // namespace sys
