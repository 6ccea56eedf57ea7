# A host's view of the built plug-ins: JUCE's own plug-in hosting loads the
# VST3 and LV2 bundles from the build tree. Its JUCE modules are compiled with
# hosting switched on, so this is a separate program from the plug-in code.
set(TONRA_ARTEFACTS "${CMAKE_BINARY_DIR}/source/QUARVOTonra_artefacts/$<CONFIG>")

juce_add_console_app(tonra_host_tests PRODUCT_NAME "tonra_host_tests")
file(GLOB TONRA_HOST_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/host/*.cpp")
target_sources(tonra_host_tests PRIVATE ${TONRA_HOST_TEST_SOURCES} "${CMAKE_CURRENT_SOURCE_DIR}/support/TestMain.cpp")
tonra_warn_sources(${TONRA_HOST_TEST_SOURCES})
target_include_directories(tonra_host_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(tonra_host_tests PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    TONRA_VST3_BUNDLE="${TONRA_ARTEFACTS}/VST3/QUARVO Tonra.vst3"
    TONRA_LV2_DIRECTORY="${TONRA_ARTEFACTS}/LV2"
    TONRA_LV2_URI="${TONRA_LV2_URI}"
    TONRA_RENDER_EXECUTABLE="$<TARGET_FILE:tonra-render>"
    TONRA_FACTORY_PRESETS_DIR="${CMAKE_SOURCE_DIR}/source/resources/presets/Factory")
target_link_libraries(tonra_host_tests PRIVATE
    juce::juce_audio_processors
    juce::juce_audio_formats
    juce::juce_recommended_config_flags
    tonra_core
    PkgConfig::TONRA_CODECS
    GTest::gtest
    Threads::Threads)
add_dependencies(tonra_host_tests QUARVOTonra_VST3 QUARVOTonra_LV2 tonra-render)

gtest_discover_tests(tonra_host_tests
    DISCOVERY_TIMEOUT 120
    # The editors need a display; windowed.cmake runs them under Xvfb.
    TEST_FILTER "-*HostedEditor*"
    PROPERTIES LABELS host ENVIRONMENT "TONRA_INFO_URL=")

add_test(NAME lv2_bundle_is_valid_turtle
         COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/host/check-lv2-bundle.sh"
                 "${TONRA_ARTEFACTS}/LV2/QUARVO Tonra.lv2" "${TONRA_LV2_URI}")
set_tests_properties(lv2_bundle_is_valid_turtle PROPERTIES LABELS host)

add_test(NAME lv2_bundle_passes_lv2_validate
         COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/host/check-lv2-validate.sh" "${TONRA_ARTEFACTS}/LV2/QUARVO Tonra.lv2")
set_tests_properties(lv2_bundle_passes_lv2_validate PROPERTIES LABELS host)

# The modules export their format's entry points alone (cmake/exports).
add_test(NAME vst3_exports_only_its_entry_points
         COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/host/check-exported-symbols.sh"
                 "$<TARGET_FILE:QUARVOTonra_VST3>"
                 "${CMAKE_SOURCE_DIR}/cmake/exports/vst3.symbols")
add_test(NAME lv2_exports_only_its_entry_points
         COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/host/check-exported-symbols.sh"
                 "$<TARGET_FILE:QUARVOTonra_LV2>"
                 "${CMAKE_SOURCE_DIR}/cmake/exports/lv2.symbols")
set_tests_properties(vst3_exports_only_its_entry_points lv2_exports_only_its_entry_points PROPERTIES LABELS host)

# Everything of ours is compiled into the namespace tonra: the core, the
# plug-in's shared code (JUCE's modules in it aside), its binary data and the
# tools. The check is tested itself on a fixture of code outside the namespace.
add_test(NAME project_code_is_in_its_namespace
         COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/host/check-project-namespace.sh"
                 "$<TARGET_FILE:tonra_core>"
                 "$<TARGET_FILE:QUARVOTonra>"
                 "$<TARGET_FILE:tonra_resources>"
                 "$<TARGET_FILE:tonra_factory_presets>"
                 "$<TARGET_FILE:tonra_render_lib>"
                 "$<TARGET_OBJECTS:tonra-render>"
                 "$<TARGET_OBJECTS:tonra-quality>"
                 "$<TARGET_OBJECTS:tonra-pictures>"
                 "$<TARGET_OBJECTS:tonra-editor-load>")
add_library(tonra_namespace_check_fixture OBJECT "${CMAKE_CURRENT_SOURCE_DIR}/host/namespace-fixture/OutsideTheNamespace.cpp")
add_test(NAME namespace_check_refuses_code_outside_it
         COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/host/check-project-namespace-refuses.sh"
                 "${CMAKE_CURRENT_SOURCE_DIR}/host/check-project-namespace.sh"
                 "$<TARGET_OBJECTS:tonra_namespace_check_fixture>")
set_tests_properties(project_code_is_in_its_namespace namespace_check_refuses_code_outside_it PROPERTIES LABELS host)
