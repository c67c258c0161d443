# The report wiring and the report functions of the data module, with the queries they read
# and the report engine they drive. Included by this folder's CMakeLists.txt.
target_sources(vx_report_module PRIVATE
    DFasquelReporte.cpp
    DFasquelCesantias.cpp
    DFasquelConceptos.cpp
    DFasquelEncabezado.cpp
    DFasquelPrestaciones.cpp
    DFasquelBasePrima.cpp
    DFasquelTextos.h DFasquelTextos.cpp
)
qt_add_resources(vx_report_module "dfasquel_reporte"
    PREFIX "/report"
    FILES DFasquelReporte.json
)
# The employee header, the benefits detail and the bonus base, with their queries.
qt_add_resources(vx_report_module "dfasquel_prestaciones"
    PREFIX "/report"
    FILES DFasquelEncabezado.json DFasquelPrestaciones.json DFasquelBasePrima.json
)
# The report definition (frxRptFasquel) is compiled in as ":/report/frxRptFasquel.json".
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/definition.cmake)
    include(${CMAKE_CURRENT_SOURCE_DIR}/definition.cmake)
    vx_add_frxrptfasquel(vx_report_module)
elseif(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/frxRptFasquel.qrc)
    target_sources(vx_report_module PRIVATE frxRptFasquel.qrc)
elseif(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/frxRptFasquel.json)
    qt_add_resources(vx_report_module "frxrptfasquel"
        PREFIX "/report"
        FILES frxRptFasquel.json
    )
endif()
target_link_libraries(vx_report_module PUBLIC vx_report)
