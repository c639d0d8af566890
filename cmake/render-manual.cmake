# Renders the manual page as plain UTF-8 text with CR LF line ends, for the
# Windows download (a Windows user has no man). Run with cmake -P:
#   -DGROFF=... -DMANUAL=doc/parvolite.1 -DOUTPUT=parvolite-manual.txt
execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou ${MANUAL}
                OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE failed)
if(failed OR warnings)
  message(FATAL_ERROR "groff could not render ${MANUAL}: ${warnings}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
