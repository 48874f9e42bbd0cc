/*
 * Holds the starting folder open as a descriptor, so that going back needs no path lookup.
 */
#include "core/system/CurrentDir.h"

#include "core/system/IoError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sys {

CurrentDirGuard::CurrentDirGuard() : folder_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

CurrentDirGuard::~CurrentDirGuard()
{
    if (!restored_ && folder_ >= 0)
        (void)::fchdir(folder_);
    if (folder_ >= 0)
        ::close(folder_);
}

void CurrentDirGuard::restore()
{
    // Set before the attempt, so that after a failed restore() the destructor does not try again
    // but only closes the descriptor.
    restored_ = true;
    if (folder_ < 0 || ::fchdir(folder_) != 0)
        throw IoError(QStringLiteral("Cannot change to the directory"),
                      QString::fromLocal8Bit(std::strerror(folder_ < 0 ? EACCES : errno)));
}

}  // namespace sys
