# TONRA_SANITIZE=address,undefined or thread instruments every target of the build.
if(TONRA_SANITIZE)
    string(REPLACE ";" "," _tonra_sanitizers "${TONRA_SANITIZE}")
    add_compile_options(-fsanitize=${_tonra_sanitizers} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${_tonra_sanitizers})
    if(_tonra_sanitizers MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()
