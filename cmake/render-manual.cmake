# Renders the manual page as plain ASCII text with CR LF line ends, for the
# Windows download (a Windows user has no man, and older Notepad shows UTF-8
# as garbage). groff's ascii device writes hyphens and minus signs as "-";
# manual-ascii.tr gives the characters it has no form for. Run with cmake -P:
#   -DGROFF=... -DMANUAL=doc/parvolite.1 -DOUTPUT=parvolite-manual.txt
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${CMAKE_CURRENT_LIST_DIR}/manual-ascii.tr ${MANUAL}
                OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE failed)
if(failed OR warnings)
  message(FATAL_ERROR "groff could not render ${MANUAL}: ${warnings}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
