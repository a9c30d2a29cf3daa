# Makes the folder both Windows packages are made of, and the zip (cmake
# -P): PROGRAMS and PAGES are lists of the .exe files and their man page
# sources, VERSION fills them in, SOURCE is this folder (README-Windows.txt.in,
# adv.bat), MAN the man pages' (man_page.cmake), GROFF renders the pages,
# STRIP (when given) takes the debugging symbols out of the copies, WORK is
# the folder and ZIP the zip to write. Texts get Windows line ends, so that
# any editor there shows them.
include(${MAN}/man_page.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(entries)

function(write_windows_text path text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${path} "${text}")
endfunction()

foreach(program ${PROGRAMS})
  get_filename_component(name ${program} NAME)
  file(COPY ${program} DESTINATION ${WORK})
  if(STRIP)
    execute_process(COMMAND ${STRIP} ${WORK}/${name} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot strip ${WORK}/${name}")
    endif()
  endif()
  list(APPEND entries ${name})
endforeach()

# The manuals: the pages' Windows lines, as plain text (no bold or
# underline by overstriking, no colour). A warning of groff's (a request it
# does not know, a line too long) stops the build, so that what a Windows
# block adds is checked as the Linux page is.
foreach(page ${PAGES})
  get_filename_component(name ${page} NAME_WE)
  panelcast_man_page(${page} ${WORK}/${name}.1 windows ${VERSION})
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou -ww ${WORK}/${name}.1
    OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR text STREQUAL "" OR NOT errors STREQUAL "")
    message(FATAL_ERROR "cannot render the man page ${page} for Windows: ${errors}")
  endif()
  file(REMOVE ${WORK}/${name}.1)
  write_windows_text(${WORK}/${name}.txt "${text}")
  list(APPEND entries ${name}.txt)
endforeach()

file(READ ${SOURCE}/README-Windows.txt.in readme)
set(PROJECT_VERSION ${VERSION})
string(CONFIGURE "${readme}" readme @ONLY)
write_windows_text(${WORK}/README-Windows.txt "${readme}")
list(APPEND entries README-Windows.txt)
file(READ ${SOURCE}/adv.bat script)
write_windows_text(${WORK}/adv.bat "${script}")
list(APPEND entries adv.bat)

file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${entries}
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot write ${ZIP}")
endif()
