#pragma once

// The player's folder as the game keeps it: one copy of the game at a time, and
// no temporary files left over from a run that was killed while writing.

#include <QString>

namespace app {

// Hidden, so that the folder shows the player only the game's own files.
inline const QString LockFileName = QStringLiteral(".zintra.lck");

// Locks the current folder for this run (a lock left by a process that is gone
// is taken over) and removes the temporary files of our own writers that a
// killed run left behind. When another running copy holds the folder, the
// player is told and the program ends without touching a file. The lock
// protects, it never blocks: when no lock can be had for any other reason (a
// network folder whose lock service does not answer, a read-only folder, a
// lock file that is not ours, a folder or a link under its name), the game
// plays without it, says so once on standard error with the reason, and
// leaves the temporaries alone (another copy may be writing them).
void claimFolder();
// Gives the folder free again; the program does it at its end. The lock file
// stays, for the next copy to lock.
void releaseFolder();

// Removes ".zintra.top.zintra-new-AbC123" and the like (exactly our writer's
// temporary names, sys::isOurTemporary); nothing else is touched, a player's
// "zintra.top.backup" or "zintra1.sav.before" least of all.
void removeLeftoverTemporaries();

}  // namespace app
