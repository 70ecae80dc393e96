# orbitest_manual_page(NAME SECTION): NAME.SECTION.in in the current source folder, with
# @PROJECT_VERSION@ filled in and compressed as Debian keeps manual pages, installed to
# share/man/manSECTION. Built with the program it belongs to.
function(orbitest_manual_page name section)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${name}.${section})
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${name}.${section}.in ${page} @ONLY)
  # -n: no name and time stamp inside, so the same page always compresses to the same bytes.
  add_custom_command(OUTPUT ${page}.gz
    COMMAND gzip -9nc ${page} > ${page}.gz
    DEPENDS ${page}
    COMMENT "Compressing manual page ${name}.${section}")
  add_custom_target(${name}-manual-page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
