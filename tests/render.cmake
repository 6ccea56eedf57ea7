# tonra-render driven as users drive it: as a process, with real files.
file(GLOB TONRA_RENDER_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/render/*.cpp")
add_executable(tonra_render_tests ${TONRA_RENDER_TEST_SOURCES} "${CMAKE_CURRENT_SOURCE_DIR}/support/TestMain.cpp")
target_include_directories(tonra_render_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(tonra_render_tests PRIVATE tonra_render_lib tonra_warnings GTest::gtest Threads::Threads)
target_compile_definitions(tonra_render_tests PRIVATE TONRA_RENDER_EXECUTABLE="$<TARGET_FILE:tonra-render>")
add_dependencies(tonra_render_tests tonra-render)
gtest_discover_tests(tonra_render_tests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS render ENVIRONMENT "TONRA_INFO_URL=")
