#pragma once

#include <QString>

namespace sys {

// Every line the program writes to standard error goes through here, with the
// program's name in front ("Zintra Classic: ..."): errors the player was also
// shown, errors of a close nobody may be there to see, and what went wrong on a
// background thread. One write per line, flushed, so that lines from two
// threads never mix and a line is there even when the program ends right after.
void reportError(const QString& text);

}  // namespace sys
