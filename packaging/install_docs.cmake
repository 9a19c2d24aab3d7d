# Installs the two documents whose text depends on where the door is
# installed (run by `cmake --install`, so CMAKE_INSTALL_PREFIX is the prefix
# given there and DESTDIR is honoured):
#  - the manual page, with the paths of the guide and the sample library
#    under the prefix (the source names them under /usr, as the package
#    installs them, and says how make install differs);
#  - the sample library's README, with the text meant for the source tree
#    (between <!-- source --> and <!-- /source -->) left out and the text
#    meant for the installed copy (inside <!-- installed ... -->) shown.
# Expects TAVLIN_SOURCE_DIR, TAVLIN_BINARY_DIR (where the two are staged) and
# TAVLIN_DOC_DIR.
cmake_minimum_required(VERSION 3.20)

set(staging "${TAVLIN_BINARY_DIR}/install-docs")
file(MAKE_DIRECTORY "${staging}")

file(READ "${TAVLIN_SOURCE_DIR}/docs/tavlin.1" page)
string(REPLACE "Under\n.B make install\nthe prefix is\n.I /usr/local\ninstead of\n.IR /usr .\n" ""
       page "${page}")
string(REPLACE "/usr/share/doc/tavlin" "${CMAKE_INSTALL_PREFIX}/share/doc/tavlin" page "${page}")
file(WRITE "${staging}/tavlin.1" "${page}")
file(INSTALL "${staging}/tavlin.1" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/man/man1")

file(READ "${TAVLIN_SOURCE_DIR}/examples/README.md" readme)
set(out "")
while(TRUE)
  string(FIND "${readme}" "<!-- source -->\n" source_at)
  string(FIND "${readme}" "<!-- installed\n" installed_at)
  if(source_at EQUAL -1 AND installed_at EQUAL -1)
    break()
  endif()
  if(installed_at EQUAL -1 OR (NOT source_at EQUAL -1 AND source_at LESS installed_at))
    string(SUBSTRING "${readme}" 0 ${source_at} before)
    string(APPEND out "${before}")
    string(SUBSTRING "${readme}" ${source_at} -1 readme)
    string(FIND "${readme}" "<!-- /source -->\n" end_at)
    math(EXPR end_at "${end_at} + 17")
    string(SUBSTRING "${readme}" ${end_at} -1 readme)
    # The blank line after a block that goes would double the one before it.
    string(SUBSTRING "${readme}" 0 1 next)
    if(next STREQUAL "\n")
      string(SUBSTRING "${readme}" 1 -1 readme)
    endif()
  else()
    string(SUBSTRING "${readme}" 0 ${installed_at} before)
    string(APPEND out "${before}")
    math(EXPR text_at "${installed_at} + 15")
    string(SUBSTRING "${readme}" ${text_at} -1 readme)
    string(FIND "${readme}" "-->\n" end_at)
    string(SUBSTRING "${readme}" 0 ${end_at} text)
    string(APPEND out "${text}")
    math(EXPR end_at "${end_at} + 4")
    string(SUBSTRING "${readme}" ${end_at} -1 readme)
  endif()
endwhile()
string(APPEND out "${readme}")
file(WRITE "${staging}/README.md" "${out}")
file(INSTALL "${staging}/README.md" DESTINATION "${CMAKE_INSTALL_PREFIX}/${TAVLIN_DOC_DIR}/examples")
