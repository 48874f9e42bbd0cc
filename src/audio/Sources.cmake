# The audio library's sources, relative to src/audio: the library of the
# program and the fuzz targets' own build of it use this one list.
set(ZINTRA_AUDIO_SOURCES
  AudioEngine.cpp
  BackgroundJobs.cpp
  DeviceLife.cpp
  FluidSynth.cpp
  MidiSequencer.cpp
  MidiVoice.cpp
  MediaPlayer.cpp
  Voices.cpp
  WavVoice.cpp
)
