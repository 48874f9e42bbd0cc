/*
 * Converts the finished line to the locale's encoding before a single fwrite hands it over.
 */
#include "core/system/Report.h"

#include <cstdio>

namespace sys {

void reportError(const QString& text)
{
    const QByteArray line = QStringLiteral("Zintra Classic: %1\n").arg(text).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace sys
