# Warnings for our own code. JUCE's module sources are compiled inside some of
# our targets (the plug-in's shared code, the host tests); they get none, so
# those targets take the warnings per source file instead.
set(TONRA_WARNING_FLAGS "")
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(TONRA_WARNING_FLAGS -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor -Wno-missing-field-initializers)
    if(TONRA_WARNINGS_AS_ERRORS)
        list(APPEND TONRA_WARNING_FLAGS -Werror)
    endif()
endif()

add_library(tonra_warnings INTERFACE)
target_compile_options(tonra_warnings INTERFACE ${TONRA_WARNING_FLAGS})

function(tonra_warn_sources)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS ${TONRA_WARNING_FLAGS})
endfunction()
