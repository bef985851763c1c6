# One static library per source folder; files are picked up by pattern so that
# adding a file needs no edit here.
#
# Build time: most of a file's compile time is spent in the Qt and GoogleTest headers, so every
# target precompiles the ones nearly all of its files include. Tests and benchmarks are built
# without debug information, and tests without optimisation: their code is thin and run once,
# while the libraries they call keep the build type's flags.

set(ZEPH_PCH_QT <QString> <QStringList> <QByteArray> <QList> <QMap> <QHash> <QVector>
    <QFile> <QDir> <QFileInfo> <QDate> <QDateTime> <QObject> <QWidget> <QPainter> <QImage>
    <QFont> <QFontMetrics> <QColor> <QPixmap> <QEvent> <QKeyEvent> <QMouseEvent>
    <functional> <memory> <vector> <map> <optional> <algorithm>)

function(zeph_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
                                   ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.h)
  list(FILTER srcs EXCLUDE REGEX ".*/main\\.cpp$")
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  # The libraries share one precompiled header: they are compiled with the same flags.
  get_property(owner GLOBAL PROPERTY ZEPH_LIBRARY_PCH)
  if(owner)
    target_precompile_headers(${name} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${name} PRIVATE ${ZEPH_PCH_QT})
    set_property(GLOBAL PROPERTY ZEPH_LIBRARY_PCH ${name})
  endif()
endfunction()

# The headers every test file includes; zeph_testsupport precompiles them for all test programs.
set(ZEPH_PCH_TESTS <gtest/gtest.h> <QTest> <QApplication> <QLineEdit> <QComboBox> <QCheckBox> <QLabel>
    <QSignalSpy> <QTemporaryDir> ${ZEPH_PCH_QT})

# One test binary per test folder, run by ctest. All are defined in tests/ itself, so that they
# share one directory and with it the same compile definitions, which lets them all reuse the
# support library's precompiled header. Tests hold no Q_OBJECT classes: no moc pass.
function(zeph_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.h)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zeph_testsupport GTest::gtest)
  target_compile_options(${name} PRIVATE -O0 -g0)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_precompile_headers(${name} REUSE_FROM zeph_testsupport)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZEPH_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 600)
endfunction()

# A timing program of its own; built with everything, run by hand.
function(zeph_benchmark src)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE zeph_app)
  target_compile_options(${name} PRIVATE -g0)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  if(TARGET bench_startup AND NOT name STREQUAL "bench_startup")
    target_precompile_headers(${name} REUSE_FROM bench_startup)
  else()
    target_precompile_headers(${name} PRIVATE <QApplication> <QTemporaryDir> <QElapsedTimer>
                              ${ZEPH_PCH_QT})
  endif()
endfunction()
