#include "core/system/CurrentDir.h"

#include "core/system/IoError.h"

#include <QDir>

namespace platform {

CurrentDirGuard::CurrentDirGuard() : saved_(QDir::currentPath())
{
}

CurrentDirGuard::~CurrentDirGuard()
{
    if (!restored_)
        QDir::setCurrent(saved_);
}

void CurrentDirGuard::restore()
{
    restored_ = true;
    if (!QDir::setCurrent(saved_))
        throw IoError(QStringLiteral("Cannot change to the directory"), saved_);
}

}  // namespace platform
