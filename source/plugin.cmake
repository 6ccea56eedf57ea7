# The plug-in: JUCE modules and everything built on them (processor, presets,
# editor, header, browser) are compiled once into the shared-code target that
# juce_add_plugin creates; the formats, the renderer and the tests link it.

if(APPLE)
    set(TONRA_FORMATS AU VST3 Standalone)
else()
    set(TONRA_FORMATS LV2 VST3 Standalone)
endif()

juce_add_plugin(QUARVOTonra
    PRODUCT_NAME "QUARVO Tonra"
    VERSION "${PROJECT_VERSION}"
    COMPANY_NAME "QUARVO"
    COMPANY_WEBSITE "https://quarvo.audio"
    BUNDLE_ID "audio.quarvo.tonra"
    DESCRIPTION "Real-time pitch correction for the voice"
    PLUGIN_MANUFACTURER_CODE Qrvo
    PLUGIN_CODE Tnra
    FORMATS ${TONRA_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    NEEDS_CURL TRUE
    LV2URI "${TONRA_LV2_URI}"
    AU_EXPORT_PREFIX QUARVOTonraAU
    AU_MAIN_TYPE kAudioUnitType_Effect
    VST3_CATEGORIES Fx Pitch Shift
    COPY_PLUGIN_AFTER_BUILD FALSE)

# A plug-in is a guest in a host's process: our code and the JUCE code built
# into it are compiled with hidden visibility, and each format's module
# exports its entry points alone (the lists in cmake/exports), so two builds
# loaded side by side never bind to each other's code.
set_target_properties(QUARVOTonra PROPERTIES CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
if(NOT APPLE)
    foreach(_format VST3 LV2)
        if(TARGET QUARVOTonra_${_format})
            string(TOLOWER "${_format}" _list)
            set(_map "${CMAKE_SOURCE_DIR}/cmake/exports/${_list}.map")
            set_target_properties(QUARVOTonra_${_format} PROPERTIES
                CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                LINK_DEPENDS "${_map}")
            target_link_options(QUARVOTonra_${_format} PRIVATE "LINKER:--version-script=${_map}")
        endif()
    endforeach()
endif()

# After JUCE's helper has written the LV2 bundle's Turtle, correct what it gets
# wrong (see the script) so the bundle validates against the LV2 specifications.
if(TARGET QUARVOTonra_LV2)
    add_custom_command(TARGET QUARVOTonra_LV2 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DBUNDLE=$<TARGET_FILE_DIR:QUARVOTonra_LV2>" "-DURI=${TONRA_LV2_URI}"
                -P "${CMAKE_SOURCE_DIR}/cmake/TonraFixLV2Turtle.cmake"
        VERBATIM)
endif()

file(GLOB_RECURSE TONRA_PLUGIN_SOURCES CONFIGURE_DEPENDS
     "${CMAKE_CURRENT_SOURCE_DIR}/files/*.cpp"
     "${CMAKE_CURRENT_SOURCE_DIR}/processor/*.cpp"
     "${CMAKE_CURRENT_SOURCE_DIR}/presets/*.cpp"
     "${CMAKE_CURRENT_SOURCE_DIR}/editor/*.cpp"
     "${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp")
target_sources(QUARVOTonra PRIVATE ${TONRA_PLUGIN_SOURCES})
tonra_warn_sources(${TONRA_PLUGIN_SOURCES})

target_compile_definitions(QUARVOTonra
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        JucePlugin_LV2URI="${TONRA_LV2_URI}"
        TONRA_PRODUCT_ID="${TONRA_PRODUCT_ID}"
        TONRA_INFO_URL="${TONRA_INFO_URL}")

find_package(PkgConfig REQUIRED)
# Without LTO JUCE's audio format readers need the system codecs.
pkg_check_modules(TONRA_CODECS REQUIRED IMPORTED_TARGET GLOBAL vorbisenc vorbisfile vorbis ogg flac)

target_link_libraries(QUARVOTonra
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_gui_extra
    PUBLIC
        tonra_core
        PkgConfig::TONRA_CODECS
        juce::juce_recommended_config_flags)

include(TonraFactoryPresets OPTIONAL)
if(TARGET tonra_factory_presets)
    target_link_libraries(QUARVOTonra PRIVATE tonra_factory_presets)
endif()
include(TonraResources OPTIONAL)
if(TARGET tonra_resources)
    target_link_libraries(QUARVOTonra PRIVATE tonra_resources)
endif()

# What the renderer and the JUCE-based tests link: the shared code with the
# include paths and definitions its headers need.
add_library(tonra_plugin_code INTERFACE)
target_link_libraries(tonra_plugin_code INTERFACE QUARVOTonra)
target_include_directories(tonra_plugin_code INTERFACE
    "${CMAKE_CURRENT_SOURCE_DIR}"
    $<TARGET_PROPERTY:QUARVOTonra,INCLUDE_DIRECTORIES>)
target_compile_definitions(tonra_plugin_code INTERFACE
    $<TARGET_PROPERTY:QUARVOTonra,COMPILE_DEFINITIONS>)
