# Makes the Windows zip (cmake -P): PROGRAMS and PAGES are lists of the
# .exe files and their man page sources, VERSION fills the pages in, README
# is the page on Windows (docs/windows.md) that becomes README-Windows.txt, GROFF
# renders the pages, STRIP (when given) takes the debugging symbols out of
# the copies, WORK is a scratch folder and ZIP the zip to write.
# Texts get Windows line ends, so that any editor there shows them.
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

set(PROJECT_VERSION ${VERSION})
foreach(page ${PAGES})
  get_filename_component(name ${page} NAME_WE)
  configure_file(${page} ${WORK}/${name}.1 @ONLY)
  # Plain text: no bold or underline by overstriking, no colour.
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou ${WORK}/${name}.1
    OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR text STREQUAL "")
    message(FATAL_ERROR "cannot render the man page ${page}: ${errors}")
  endif()
  file(REMOVE ${WORK}/${name}.1)
  write_windows_text(${WORK}/${name}.txt "${text}")
  list(APPEND entries ${name}.txt)
endforeach()

file(READ ${README} part)
write_windows_text(${WORK}/README-Windows.txt "Panelcast ${VERSION} for Windows\n\n${part}")
list(APPEND entries README-Windows.txt)

file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${entries}
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot write ${ZIP}")
endif()
