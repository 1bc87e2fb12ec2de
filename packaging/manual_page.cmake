# Writes the manual page from the program's own --help and --version (help2man) and the extra
# sections in INCLUDE, then a gzip copy for installing.
#   cmake -DHELP2MAN=... -DPROGRAM=... -DINCLUDE=... -DOUTPUT=vilkuset.1 -P manual_page.cmake
# Headings in the help's text after its options ("Keys:") become sections of their own.
execute_process(
  COMMAND ${HELP2MAN} --no-info --section 1 --manual "User Commands" --include ${INCLUDE}
          --output ${OUTPUT}.help2man ${PROGRAM}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "help2man could not make the manual page from ${PROGRAM}")
endif()
file(READ ${OUTPUT}.help2man page)
file(REMOVE ${OUTPUT}.help2man)

string(REGEX MATCHALL "\n\\.SS \"[A-Za-z ]+:\"\n" headings "${page}")
foreach(heading IN LISTS headings)
  string(REGEX REPLACE "\n\\.SS \"([A-Za-z ]+):\"\n" "\\1" name "${heading}")
  string(TOUPPER "${name}" name)
  string(REPLACE "${heading}" "\n.SH ${name}\n" page "${page}")
endforeach()

# The song's positions, as --list-positions prints them, after the keys: where --start and the
# arrow keys go.
execute_process(COMMAND ${PROGRAM} --list-positions OUTPUT_VARIABLE positions RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${PROGRAM} --list-positions failed: the song is not beside it")
endif()
string(REPLACE "\\" "\\e" positions "${positions}")
set(section ".SH POSITIONS\nWhere\n.B \\-\\-start\nand the arrow keys go, with the presentation's song:\n.PP\n.nf\n.ft CR\n${positions}.ft R\n.fi\n")
string(FIND "${page}" "\n.SH \"EXIT STATUS\"" at)
if(at LESS 0)
  message(FATAL_ERROR "no EXIT STATUS section to put the positions before")
endif()
string(SUBSTRING "${page}" 0 ${at} before)
string(SUBSTRING "${page}" ${at} -1 after)
set(page "${before}\n${section}${after}")
file(WRITE ${OUTPUT} "${page}")

execute_process(COMMAND gzip -9 -n -c ${OUTPUT} OUTPUT_FILE ${OUTPUT}.gz RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${OUTPUT}")
endif()
