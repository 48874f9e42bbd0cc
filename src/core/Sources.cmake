# The core's sources, relative to src/core: the core library of the program and
# the fuzz targets' own build of it use this one list.
set(ZINTRA_CORE_SOURCES
  system/IoError.cpp
  system/Files.cpp
  system/CurrentDir.cpp
  system/ProgramEnd.cpp
  system/Report.cpp
  codec/Coding.cpp
  codec/IconFile.cpp
  codec/AnsiText.cpp
  codec/MidiFile.cpp
  codec/SoundFont.cpp
  codec/Archive.cpp
  codec/Settings.cpp
  codec/Top10.cpp
  codec/SavedGame.cpp
  rules/Glass.cpp
  rules/Cycle.cpp
)
