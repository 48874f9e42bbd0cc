#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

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

}  // namespace platform
