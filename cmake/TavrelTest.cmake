# One GoogleTest binary per test folder, every test registered with CTest under the label of its group
# (LABEL, e.g. test_app for the widget tests, which scripts/test runs a second time offscreen).
find_package(GTest REQUIRED)
include(GoogleTest)

# The widget test binaries run on a private accessibility bus (scripts/atspi-bus), and those of them that
# listen to the screen reader.
set(TAVREL_BUS_TEST_BINARIES test_app_assistive_bus test_app_screen_reader_walk test_app_shell test_app_dialogs
    test_app_people)
set(TAVREL_SCREEN_READER_TEST_BINARIES test_app_assistive_bus test_app_screen_reader_walk)

function(tavrel_add_test_binary name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${name})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(TAVREL_TEST_OWN_DISPLAY AND ARG_LABEL STREQUAL "test_app")
    # Each widget test, and the listing of its tests, on a display of its own; the tests that read the
    # application as assistive technology does, and the window's (whose accessibility checks then check the
    # events too), on a private accessibility bus as well.
    # Every binary with a check written for the bus is named here: on CTest's display such a check fails
    # where it finds no bus (tests/app/accessible_events.h), so a binary missing here is seen at once.
    set(display ${PROJECT_SOURCE_DIR}/scripts/own-display)
    if(name IN_LIST TAVREL_BUS_TEST_BINARIES)
      set(display ${PROJECT_SOURCE_DIR}/scripts/atspi-bus)
    endif()
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${display})
  endif()
  target_link_libraries(${name} PRIVATE tavrel_test_support ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main tavrel_settings)
  target_compile_definitions(${name} PRIVATE TAVREL_SCREENSHOT_DIR="${PROJECT_BINARY_DIR}/screenshots")
  target_compile_definitions(${name} PRIVATE TAVREL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  # The PDF tests' largest printouts take minutes to render under the sanitizers or on a loaded machine (the
  # printer itself gives a job up only on no progress); the walk with the screen reader over every page takes
  # minutes and bounds itself below this.
  set(timeout 120)
  if(name STREQUAL "test_app_pdf")
    set(timeout 1800)
  elseif(name STREQUAL "test_app_screen_reader_walk")
    set(timeout 900)
  endif()
  # Orca runs once per user: the tests that listen to it take turns.
  set(lock "")
  if(name IN_LIST TAVREL_SCREEN_READER_TEST_BINARIES)
    set(lock RESOURCE_LOCK screen_reader)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "LANG=C.UTF-8" LABELS ${ARG_LABEL} ${lock})
endfunction()

# Every sub-folder of `dir` that holds .cpp files becomes a binary named <prefix>_<folder>.
function(tavrel_add_test_folders prefix dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB children RELATIVE ${dir} ${dir}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${dir}/${child})
      file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/${child}/*.cpp)
      if(sources)
        tavrel_add_test_binary(${prefix}_${child} SOURCES ${sources} LIBS ${ARG_LIBS} LABEL ${prefix})
      endif()
    endif()
  endforeach()
endfunction()
