# The interface's catalogues: translations/orvik_<language>.ts in the tree, kept up to date
# with the sources by `cmake --build build --target update_translations` (lupdate), built
# into bin/translations/orvik_<language>.qm (lrelease) beside the programs and installed
# with them. Russian is the sources' own text and has no catalogue.
find_package(Qt6 REQUIRED COMPONENTS Core LinguistTools)

# Plain layers name a text as text_id("context", "source") or tr_text("context", "source");
# the Qt side as tr(), QT_TRANSLATE_NOOP or qt_text("context", "source"); a command's caption
# that needs telling apart as ORVIK_COMMAND_TEXT("context", "source", "CommandName").
set(ORVIK_LUPDATE_OPTIONS
    -locations none -no-obsolete -silent
    -tr-function-alias QT_TRANSLATE_NOOP+=text_id,QT_TRANSLATE_NOOP+=tr_text,QT_TRANSLATE_NOOP+=qt_text,QT_TRANSLATE_NOOP+=ORVIK_TEXT,QT_TRANSLATE_NOOP3+=ORVIK_COMMAND_TEXT)
file(GLOB_RECURSE orvik_text_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h)
list(FILTER orvik_text_sources EXCLUDE REGEX "\\.fuzz\\.cpp$")
file(GLOB orvik_ts_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/translations/orvik_*.ts)

add_library(orvik_catalogue_qt STATIC ${PROJECT_SOURCE_DIR}/src/platform/qt/catalogue/qt_catalogue.cpp)
target_include_directories(orvik_catalogue_qt PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvik_catalogue_qt PUBLIC orvik_content orvik_core Qt6::Core)

add_custom_target(orvik_translations ALL)
set_source_files_properties(${orvik_ts_files} PROPERTIES
                            OUTPUT_LOCATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations)
qt_add_lupdate(orvik_translations TS_FILES ${orvik_ts_files} SOURCES ${orvik_text_sources}
               INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/src OPTIONS ${ORVIK_LUPDATE_OPTIONS})
qt_add_lrelease(orvik_translations TS_FILES ${orvik_ts_files} QM_FILES_OUTPUT_VARIABLE orvik_qm_files
                OPTIONS -silent)
add_dependencies(orvik_catalogue_qt orvik_translations)
