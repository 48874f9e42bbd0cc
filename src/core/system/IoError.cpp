/*
 * Stores the joined text as UTF-8 in the exception's base, from which message() decodes it again.
 */
#include "core/system/IoError.h"

namespace sys {

static std::string joined(const QString& text, const QString& fileName)
{
    // Without a file name the text stands alone, with no trailing colon.
    return (fileName.isEmpty() ? text : text + QStringLiteral(": ") + fileName).toStdString();
}

IoError::IoError(const QString& text, const QString& fileName)
    : std::runtime_error(joined(text, fileName)), text_(text), fileName_(fileName)
{
}

QString IoError::message() const
{
    return QString::fromStdString(what());
}

void ignoringErrors(const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
    }
}

}  // namespace sys
