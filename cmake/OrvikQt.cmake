# The Qt side: the platform layer's Qt implementation and the program's windows.
file(GLOB orvik_qt_app_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/app/qt/*.cpp)
if(NOT orvik_qt_app_sources)
    return()
endif()
