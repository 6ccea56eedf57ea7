# The factory presets live in the repository as readable preset files. At
# build time they are packed into the ZIP archive that the plug-in carries in
# memory ("Presets/", "Presets/Factory/", then the presets), and the archive
# becomes the binary-data target tonra_factory_presets:
#   #include "TonraFactoryData.h"
#   tonra::TonraFactoryData::FactoryPresets_zip, tonra::TonraFactoryData::FactoryPresets_zipSize
#
# Included from the build, this file defines the target; run with
# `cmake -DTONRA_FACTORY_SOURCE=... -DTONRA_FACTORY_STAGE=... -P` it packs the
# archive. The archive is packed once while configuring, because
# juce_add_binary_data wants its input to exist, and again by the build
# whenever a preset file changes. A fixed time stamp keeps it byte-identical
# from build to build.

if(CMAKE_SCRIPT_MODE_FILE)
    file(GLOB _files "${TONRA_FACTORY_SOURCE}/*.tnprs")
    list(LENGTH _files _count)
    if(_count EQUAL 0)
        message(FATAL_ERROR "No factory presets in ${TONRA_FACTORY_SOURCE}")
    endif()
    file(REMOVE_RECURSE "${TONRA_FACTORY_STAGE}/Presets")
    file(MAKE_DIRECTORY "${TONRA_FACTORY_STAGE}/Presets/Factory")
    file(COPY ${_files} DESTINATION "${TONRA_FACTORY_STAGE}/Presets/Factory")
    # Relative paths keep the entries rooted at "Presets/".
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E tar cf FactoryPresets.zip.part --format=zip "--mtime=2000-01-01 00:00:00Z" Presets
        WORKING_DIRECTORY "${TONRA_FACTORY_STAGE}"
        RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "Packing the factory presets failed: ${_result}")
    endif()
    file(RENAME "${TONRA_FACTORY_STAGE}/FactoryPresets.zip.part" "${TONRA_FACTORY_STAGE}/FactoryPresets.zip")
    return()
endif()

set(_tonra_factory_source "${PROJECT_SOURCE_DIR}/source/resources/presets/Factory")
set(_tonra_factory_stage "${CMAKE_CURRENT_BINARY_DIR}/factory-presets")
set(TONRA_FACTORY_PRESETS_ZIP "${_tonra_factory_stage}/FactoryPresets.zip")
file(GLOB TONRA_FACTORY_PRESET_FILES CONFIGURE_DEPENDS "${_tonra_factory_source}/*.tnprs")

set(_tonra_pack_command
    "${CMAKE_COMMAND}" "-DTONRA_FACTORY_SOURCE=${_tonra_factory_source}"
    "-DTONRA_FACTORY_STAGE=${_tonra_factory_stage}" -P "${CMAKE_CURRENT_LIST_FILE}")

if(NOT EXISTS "${TONRA_FACTORY_PRESETS_ZIP}")
    file(MAKE_DIRECTORY "${_tonra_factory_stage}")
    execute_process(COMMAND ${_tonra_pack_command} RESULT_VARIABLE _tonra_pack_result)
    if(NOT _tonra_pack_result EQUAL 0)
        message(FATAL_ERROR "Packing the factory presets failed")
    endif()
endif()

add_custom_command(
    OUTPUT "${TONRA_FACTORY_PRESETS_ZIP}"
    COMMAND ${_tonra_pack_command}
    DEPENDS ${TONRA_FACTORY_PRESET_FILES} "${CMAKE_CURRENT_LIST_FILE}"
    COMMENT "Packing the factory presets"
    VERBATIM)

juce_add_binary_data(tonra_factory_presets
    HEADER_NAME TonraFactoryData.h
    NAMESPACE tonra::TonraFactoryData
    SOURCES "${TONRA_FACTORY_PRESETS_ZIP}")

# JUCE regenerates its binary data only when the list of input files changes,
# not when their content does: hang the encoding step on the archive itself.
set(_tonra_factory_data_first_output
    "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_tonra_factory_presets/JuceLibraryCode/BinaryData1.cpp")
if(NOT IS_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_tonra_factory_presets/JuceLibraryCode")
    message(FATAL_ERROR "juce_add_binary_data no longer writes where TonraFactoryPresets.cmake expects")
endif()
add_custom_command(OUTPUT "${_tonra_factory_data_first_output}" APPEND DEPENDS "${TONRA_FACTORY_PRESETS_ZIP}")
