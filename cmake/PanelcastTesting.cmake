# How the test suites are declared. Every tests folder names its layer once:
#
#   panelcast_test_layer(picture)
#   add_executable(picture_tests ...)
#   panelcast_discover_tests(picture_tests [PROPERTIES LABELS playback] ...)
#
# Its tests are then listed as "picture.Suite.Case" and carry the label
# "picture" besides their own ("gui", "playback", ...), so one layer runs
# with `ctest -L picture` and one suite with `ctest -R '^picture\.Suite\.'`.
# The layers: output, picture, show, convert, cli, app, platform, tallybox;
# and fuzz, the replays of the fuzz targets.
include(GoogleTest)

set(PANELCAST_TEST_LAYERS output picture show convert cli app platform tallybox fuzz)

# Labels every test of the calling folder (and of its subfolders) with layer
# and makes layer the name prefix of panelcast_discover_tests there.
macro(panelcast_test_layer layer)
  if(NOT "${layer}" IN_LIST PANELCAST_TEST_LAYERS)
    message(FATAL_ERROR "unknown test layer \"${layer}\" (one of ${PANELCAST_TEST_LAYERS})")
  endif()
  set_property(DIRECTORY APPEND PROPERTY LABELS ${layer})
  set(PANELCAST_TEST_LAYER ${layer})
endmacro()

# gtest_discover_tests with what every suite shares: the layer's prefix, no
# printed parameter values in the names (every parameterised suite names its
# cases, so the list of tests reads the same from build to build) and a
# discovery timeout of 30 s. Further arguments go to gtest_discover_tests and
# win over these (DISCOVERY_TIMEOUT 60, PROPERTIES ...).
function(panelcast_discover_tests target)
  if(NOT PANELCAST_TEST_LAYER)
    message(FATAL_ERROR "${target}: panelcast_test_layer() first")
  endif()
  gtest_discover_tests(${target} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30
    TEST_PREFIX "${PANELCAST_TEST_LAYER}." ${ARGN})
endfunction()
