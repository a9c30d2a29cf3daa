# Makes the Windows installer (cmake -P): makensis runs SCRIPT on the folder
# STAGE the zip was made from, with VERSION, ICON, OUTFILE and DEFINES
# (-DHAVE_PANELCAST, -DHAVE_TALLYBOX for the window programs built), and the
# size the programs list shows, counted here.
file(GLOB files ${STAGE}/*)
set(bytes 0)
foreach(file ${files})
  file(SIZE ${file} size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR kilobytes "(${bytes} + 1023) / 1024")
file(REMOVE ${OUTFILE})
execute_process(COMMAND ${MAKENSIS} -V2 -DVERSION=${VERSION} -DSTAGE=${STAGE} -DICON=${ICON}
    -DOUTFILE=${OUTFILE} -DSIZE_KB=${kilobytes} ${DEFINES} ${SCRIPT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUTFILE})
  file(REMOVE ${OUTFILE})
  message(FATAL_ERROR "makensis could not make ${OUTFILE}")
endif()
