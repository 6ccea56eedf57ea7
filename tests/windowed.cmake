# Tests that need windows, each under its own private Xvfb display: the
# Standalone opens its editor, idles cheaply and closes cleanly; the built
# VST3 and LV2 open their editors in a host, are automated while open, and
# close and reopen; the editor follows the host on the display's refresh.
set(TONRA_STANDALONE "${CMAKE_BINARY_DIR}/source/QUARVOTonra_artefacts/$<CONFIG>/Standalone/QUARVO Tonra")
add_dependencies(tonra_host_tests QUARVOTonra_Standalone)

find_program(TONRA_XVFB_RUN xvfb-run)
find_program(TONRA_XWININFO xwininfo)
if(TONRA_XVFB_RUN AND TONRA_XWININFO)
    add_test(NAME standalone_window_opens_idles_and_closes
             COMMAND "${TONRA_XVFB_RUN}" -a -s "-screen 0 1920x1080x24"
                     bash "${CMAKE_CURRENT_SOURCE_DIR}/host/standalone-window.sh" "${TONRA_STANDALONE}" 10 2)
    set_tests_properties(standalone_window_opens_idles_and_closes PROPERTIES
        LABELS host ENVIRONMENT "TONRA_INFO_URL=" TIMEOUT 120)
endif()
if(TONRA_XVFB_RUN)
    add_test(NAME hosted_editors_open_automate_and_reopen
             COMMAND "${TONRA_XVFB_RUN}" -a -s "-screen 0 1920x1080x24"
                     $<TARGET_FILE:tonra_host_tests> --gtest_filter=*HostedEditor*)
    set_tests_properties(hosted_editors_open_automate_and_reopen PROPERTIES
        LABELS host ENVIRONMENT "TONRA_INFO_URL=" TIMEOUT 300)
    add_test(NAME editor_on_screen_ticks_on_the_display_refresh
             COMMAND "${TONRA_XVFB_RUN}" -a -s "-screen 0 1920x1080x24"
                     $<TARGET_FILE:tonra_plugin_tests> --gtest_filter=EditorOnScreen*)
    set_tests_properties(editor_on_screen_ticks_on_the_display_refresh PROPERTIES
        LABELS plugin ENVIRONMENT "TONRA_INFO_URL=" TIMEOUT 120)
endif()
