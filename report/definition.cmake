# The settlement report's definition, compiled in as ":/report/frxRptFasquel.json".
#   include(${CMAKE_CURRENT_SOURCE_DIR}/definition.cmake)   # from report/
#   vx_add_frxrptfasquel(<target>)
# qt_add_resources links the resource into static libraries too, so a consumer of the
# library finds it without calling Q_INIT_RESOURCE.
set(VX_FRXRPTFASQUEL_DIR ${CMAKE_CURRENT_LIST_DIR})

function(vx_add_frxrptfasquel target)
    qt_add_resources(${target} "frxRptFasquel"
        PREFIX "/report"
        BASE ${VX_FRXRPTFASQUEL_DIR}
        FILES ${VX_FRXRPTFASQUEL_DIR}/frxRptFasquel.json)
endfunction()
