#pragma once

// The player's own folder of an installed copy. The launcher names it (in
// ZINTRA_FOLDER, from XDG_DATA_HOME or HOME) together with the installed data
// archive (ZINTRA_ARCHIVE); the program makes the folder, checks it, enters it
// and links the archive into it, so that a failure can be shown to a player
// who started the game from the desktop's menu and would never see a terminal.

#include <QString>
#include <optional>

namespace app {

// Without ZINTRA_ARCHIVE (a copy started in its own folder, the build's)
// nothing is done. Otherwise the folder is made as needed (with its parents),
// made current and given the archive link; the result is nothing on success,
// or the text that tells the player which folder failed and why.
std::optional<QString> enterPlayerFolder();

}  // namespace app
