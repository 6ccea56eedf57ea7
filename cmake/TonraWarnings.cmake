# Warnings for our own targets (JUCE's module sources are compiled without them).
add_library(tonra_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(tonra_warnings INTERFACE -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor
                                                    -Wno-missing-field-initializers)
    if(TONRA_WARNINGS_AS_ERRORS)
        target_compile_options(tonra_warnings INTERFACE -Werror)
    endif()
endif()
