# Tests of the JUCE side: processor, presets (and later the editor). They run
# against temporary user and settings folders, never the real home.
file(GLOB TONRA_PLUGIN_TEST_SOURCES CONFIGURE_DEPENDS
     "${CMAKE_CURRENT_SOURCE_DIR}/files/*.cpp"
     "${CMAKE_CURRENT_SOURCE_DIR}/processor/*.cpp"
     "${CMAKE_CURRENT_SOURCE_DIR}/presets/*.cpp"
     "${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/editor/*.cpp"
     "${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp")

add_executable(tonra_plugin_tests ${TONRA_PLUGIN_TEST_SOURCES})
target_include_directories(tonra_plugin_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(tonra_plugin_tests PRIVATE tonra_plugin_code tonra_warnings GTest::gtest Threads::Threads)
# States and presets saved by earlier versions.
target_compile_definitions(tonra_plugin_tests PRIVATE TONRA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")

gtest_discover_tests(tonra_plugin_tests
    DISCOVERY_TIMEOUT 120
    # The editor on screen needs a display; windowed.cmake runs it under Xvfb.
    TEST_FILTER "-EditorOnScreen*"
    PROPERTIES
        LABELS plugin
        ENVIRONMENT "TONRA_INFO_URL=")
include(host.cmake)
include(render.cmake)

# processBlock under the allocation counter: its own executable, since the
# counter replaces the program's allocation functions.
add_executable(tonra_processor_alloc_tests
    "${CMAKE_CURRENT_SOURCE_DIR}/processor/alloc/ProcessorAllocationTest.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/dsp/alloc/CountingAllocator.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/support/TestMain.cpp")
target_include_directories(tonra_processor_alloc_tests PRIVATE
    "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/dsp/alloc")
target_link_libraries(tonra_processor_alloc_tests PRIVATE tonra_plugin_code tonra_warnings GTest::gtest Threads::Threads)
gtest_discover_tests(tonra_processor_alloc_tests
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS plugin ENVIRONMENT "TONRA_INFO_URL=")
