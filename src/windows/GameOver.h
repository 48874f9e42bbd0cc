#pragma once

#include <optional>

namespace windows::gameover {

// A game ended with these counters: the result box, then the TOP10 file (made
// anew when there is none), the name asked when the score makes the table, and
// the file replaced with the new row. Returns the row entered (1..10, or 0 when
// the score did not make it), or nothing when the file is damaged, which the
// player was told. Throws sys::IoError when the table cannot be read or written.
std::optional<int> enterResult(int score, int lines, int level);

}  // namespace windows::gameover
