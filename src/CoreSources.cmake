# The sources of the rules that need no window: the core library of the program
# and the fuzz targets' own build of it use this one list. Paths are relative
# to src/.
set(ZINTRA_CORE_SOURCES
  platform/IoError.cpp
  platform/Records.cpp
  platform/AnsiText.cpp
  platform/Files.cpp
  platform/Seams.cpp
  platform/CurrentDir.cpp
  platform/ProgramEnd.cpp
  platform/Timer.cpp
  platform/MidiFile.cpp
  platform/SoundFont.cpp
  files/Archive.cpp
  files/Settings.cpp
  files/Top10.cpp
  files/SavedGame.cpp
  game/Glass.cpp
  game/Cycle.cpp
)
