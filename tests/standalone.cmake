# The Standalone opens its editor window under a private Xvfb display, idles
# cheaply and closes cleanly. Built with the host tests, run with them.
set(TONRA_STANDALONE "${CMAKE_BINARY_DIR}/source/QUARVOTonra_artefacts/$<CONFIG>/Standalone/QUARVO Tonra")
add_dependencies(tonra_host_tests QUARVOTonra_Standalone)

find_program(TONRA_XVFB_RUN xvfb-run)
find_program(TONRA_XWININFO xwininfo)
if(TONRA_XVFB_RUN AND TONRA_XWININFO)
    add_test(NAME standalone_window_opens_idles_and_closes
             COMMAND "${TONRA_XVFB_RUN}" -a -s "-screen 0 1920x1080x24"
                     bash "${CMAKE_CURRENT_SOURCE_DIR}/host/standalone-window.sh" "${TONRA_STANDALONE}" 10 2)
    set_tests_properties(standalone_window_opens_idles_and_closes PROPERTIES LABELS host TIMEOUT 120)
endif()
