# Corrects the Turtle that JUCE's LV2 helper writes into the bundle, so that
# the bundle validates against the LV2 specifications (lv2_validate) and
# strict hosts and lint tools read it as meant. Run after the helper:
#   cmake -DBUNDLE=<path to the .lv2 folder> -P TonraFixLV2Turtle.cmake
# Each correction is idempotent.
if(NOT BUNDLE OR NOT IS_DIRECTORY "${BUNDLE}")
    message(FATAL_ERROR "TonraFixLV2Turtle: no bundle at '${BUNDLE}'")
endif()

function(tonra_rewrite file)
    file(READ "${BUNDLE}/${file}" text)
    set(original "${text}")
    foreach(step IN LISTS ARGN)
        cmake_language(CALL ${step})
    endforeach()
    if(NOT text STREQUAL original)
        file(WRITE "${BUNDLE}/${file}" "${text}")
    endif()
endfunction()

# The plug-in carries a maintainer and a release, which belong to a project.
macro(tonra_plugin_is_a_project)
    string(REPLACE "\ta lv2:Plugin ;" "\ta lv2:Plugin , doap:Project ;" text "${text}")
    # An empty mailbox is no address: the maintainer has a name and a homepage.
    string(REGEX REPLACE "\n[ \t]*foaf:mbox <> ;" "" text "${text}")
endmacro()

# Port properties describe ports; our parameters are patch properties, whose
# choices the scale points already name.
macro(tonra_no_port_properties_on_parameters)
    string(REGEX REPLACE "\n[ \t]*lv2:portProperty lv2:enumeration , lv2:toggled ;" "" text "${text}")
endmacro()

# noUserResize is a feature, not extension data, and would wrongly tell hosts
# that the window cannot be resized; the options interface is extension data,
# not a feature.
macro(tonra_ui_features)
    string(REGEX REPLACE "\n[ \t]*ui:noUserResize ,[^\n]*" "" text "${text}")
    string(REGEX REPLACE "(lv2:optionalFeature[^;]*)\n[ \t]*opts:interface ,([^;]*;)" "\\1\\2" text "${text}")
endmacro()

# The preset's state names the program by a property of the plug-in's own,
# which is defined here so hosts know what it is.
macro(tonra_define_program_property)
    if(NOT text MATCHES "rdf:Property")
        string(REPLACE "@prefix xsd:" "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n@prefix xsd:" text "${text}")
        string(REGEX REPLACE "(@prefix xsd:[^\n]*\n)"
               "\\1\n<${URI}:Program>\n\ta rdf:Property ;\n\trdfs:label \"Program\" ;\n\trdfs:comment \"The plug-in's program number.\" ;\n\trdfs:range xsd:int .\n"
               text "${text}")
    endif()
endmacro()

if(NOT URI)
    message(FATAL_ERROR "TonraFixLV2Turtle: the plug-in URI is missing (-DURI=...)")
endif()
tonra_rewrite(dsp.ttl tonra_plugin_is_a_project tonra_no_port_properties_on_parameters)
tonra_rewrite(ui.ttl tonra_ui_features)
tonra_rewrite(manifest.ttl tonra_define_program_property)
