# Run by CPack after the install into its staging folder: Debian keeps the
# programs of games in /usr/games, so the launcher moves there in the package
# (a copy installed with `cmake --install` keeps it in bin).
file(GLOB_RECURSE launchers "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/zintra-classic")
foreach(launcher IN LISTS launchers)
  get_filename_component(bin "${launcher}" DIRECTORY)
  get_filename_component(prefix "${bin}" DIRECTORY)
  file(MAKE_DIRECTORY "${prefix}/games")
  file(RENAME "${launcher}" "${prefix}/games/zintra-classic")
  file(GLOB left "${bin}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${bin}")
  endif()
endforeach()
