# The editor's embedded resources: our drawings and picture from
# source/resources/images and the Oswald typeface that scripts/fetch-fonts
# puts into third_party/fonts. They become the binary-data target
# tonra_resources:
#   #include "FontData.h"
#   tonra::FontData::OswaldLight_ttf, tonra::FontData::OswaldLight_ttfSize, ...
# juce_add_binary_data ends every array with a zero byte, so the SVG texts
# can be read as zero-terminated strings.

set(_tonra_font_dir "${PROJECT_SOURCE_DIR}/third_party/fonts")
set(_tonra_fonts
    "${_tonra_font_dir}/Oswald-Bold.ttf"
    "${_tonra_font_dir}/Oswald-ExtraLight.ttf"
    "${_tonra_font_dir}/Oswald-Light.ttf"
    "${_tonra_font_dir}/Oswald-Regular.ttf")

set(_tonra_fonts_missing FALSE)
foreach(_font IN LISTS _tonra_fonts)
    if(NOT EXISTS "${_font}")
        set(_tonra_fonts_missing TRUE)
    endif()
endforeach()
if(_tonra_fonts_missing)
    message(STATUS "Oswald fonts missing: running scripts/fetch-fonts")
    execute_process(COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/fetch-fonts" RESULT_VARIABLE _tonra_fetch_result)
    foreach(_font IN LISTS _tonra_fonts)
        if(NOT EXISTS "${_font}")
            message(FATAL_ERROR "${_font} is missing and scripts/fetch-fonts could not fetch it (${_tonra_fetch_result}). "
                                "Run scripts/fetch-fonts with access to the npm registry.")
        endif()
    endforeach()
endif()

# The typeface's licence travels with the programs that embed it.
configure_file("${_tonra_font_dir}/OFL.txt" "${CMAKE_BINARY_DIR}/licences/Oswald-OFL.txt" COPYONLY)

set(_tonra_images "${PROJECT_SOURCE_DIR}/source/resources/images")
juce_add_binary_data(tonra_resources
    HEADER_NAME FontData.h
    NAMESPACE tonra::FontData
    SOURCES
        "${_tonra_images}/QUARVO.svg"
        "${_tonra_images}/HELP.svg"
        "${_tonra_images}/TONRA.svg"
        "${_tonra_images}/USER.png"
        ${_tonra_fonts})
set_target_properties(tonra_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)

# JUCE regenerates binary data only when the list of inputs changes, not
# their content: make the generated sources depend on the inputs themselves.
add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_tonra_resources/JuceLibraryCode/BinaryData1.cpp"
    APPEND DEPENDS
        "${_tonra_images}/QUARVO.svg" "${_tonra_images}/HELP.svg" "${_tonra_images}/TONRA.svg"
        "${_tonra_images}/USER.png" ${_tonra_fonts})

# The plug-in's consumers (renderer, tests, picture tool) include FontData.h
# through the shared code's include directories.
if(TARGET QUARVOTonra)
    target_include_directories(QUARVOTonra PUBLIC
        "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_tonra_resources/JuceLibraryCode")
endif()
