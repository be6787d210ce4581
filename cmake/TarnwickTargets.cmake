# Helpers shared by every area's CMakeLists.txt.

set(TARNWICK_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND TARNWICK_WARNINGS -Wshadow=local)  # GCC's spelling; Clang has no such option
endif()
if(TARNWICK_WERROR)
  list(APPEND TARNWICK_WARNINGS -Werror)
endif()

# tarn_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [INCLUDE ...])
# A static library whose sources include each other relative to the repository root.
function(tarn_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TARNWICK_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${ARG_INCLUDE})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# tarn_tests(<name> SOURCES ... LIBS ... [TIMEOUT seconds] [LABELS ...] [RESOURCE_LOCK name])
# A GoogleTest executable whose cases CTest discovers when the tests run, labelled with the executable's name
# (`ctest -L WirepathTests`) and the given labels. Cases that hold the same RESOURCE_LOCK (a fixed port) never run
# at the same time.
function(tarn_tests name)
  cmake_parse_arguments(ARG "" "TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TARNWICK_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TARN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TARN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    TARN_PYTHON="${TARNWICK_PYTHON}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # An instrumented build runs several times slower (ThreadSanitizer most).
  if(TARNWICK_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()
  set(labels ${name} ${ARG_LABELS})
  set(lock)
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  # The tests are listed by running the program as the run starts; an instrumented build on a busy machine can
  # take longer than the default five seconds to start.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${labels}" ${lock})
endfunction()

# tarn_fuzzers(LIBS ... [SOURCES ...] [FOLDER dir])
# Every *Fuzzer.cpp below FOLDER (by default the calling folder) is a libFuzzer target (it defines LLVMFuzzerTestOneInput) whose
# committed seeds lie in corpus/<name> beside it, with an optional <name>.dict beside that folder. Each becomes
#  - <name>Replay, built with the ordinary compiler, which runs every seed once; CTest runs it as the test
#    <name>.corpus, so the seeds (crashes fixed once among them) are checked on every run;
#  - <name>, the fuzzer itself, when TARNWICK_FUZZ is on (`make fuzz`).
# SOURCES are compiled into both, after the target's own source. PENDING names seeds (<name>/<seed>) that still
# crash, awaiting a fix elsewhere: the corpus test leaves them out and the test <name>.pending, disabled (and so
# listed as not run by every test run), replays them; once the fix is in, drop them from PENDING.
function(tarn_fuzzers)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;LIBS;PENDING" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE fuzzers CONFIGURE_DEPENDS ${ARG_FOLDER}/*Fuzzer.cpp)
  foreach(source IN LISTS fuzzers)
    get_filename_component(name ${source} NAME_WE)
    get_filename_component(folder ${source} DIRECTORY)
    set(corpus ${folder}/corpus/${name})
    if(NOT IS_DIRECTORY ${corpus})
      message(FATAL_ERROR "${name} has no seed corpus: ${corpus}")
    endif()
    set(targets ${name}Replay)
    if(TARNWICK_FUZZ)
      list(APPEND targets ${name})
    endif()
    foreach(target IN LISTS targets)
      add_executable(${target} ${source} ${ARG_SOURCES})
      target_compile_options(${target} PRIVATE ${TARNWICK_WARNINGS})
      target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
      target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    endforeach()
    target_sources(${name}Replay PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/FuzzReplay.cpp)
    set(pending "")
    foreach(seed IN LISTS ARG_PENDING)
      if(seed MATCHES "^${name}/(.*)$")
        list(APPEND pending ${corpus}/${CMAKE_MATCH_1})
      endif()
    endforeach()
    set(except "")
    foreach(seed IN LISTS pending)
      list(APPEND except --except ${seed})
    endforeach()
    add_test(NAME ${name}.corpus COMMAND ${name}Replay ${except} ${corpus})
    set_tests_properties(${name}.corpus PROPERTIES TIMEOUT 120 LABELS fuzz-corpus)
    if(pending)
      add_test(NAME ${name}.pending COMMAND ${name}Replay ${pending})
      set_tests_properties(${name}.pending PROPERTIES DISABLED TRUE LABELS fuzz-corpus)
    endif()
    if(TARNWICK_FUZZ)
      target_link_options(${name} PRIVATE -fsanitize=fuzzer)
      set(dictionary "")
      if(EXISTS ${folder}/corpus/${name}.dict)
        set(dictionary ${folder}/corpus/${name}.dict)
      endif()
      # One line per fuzzer for `make fuzz`: name, executable, seed folder, dictionary (may be empty).
      set_property(GLOBAL APPEND PROPERTY TARNWICK_FUZZER_LINES
                   "${name}\t$<TARGET_FILE:${name}>\t${corpus}\t${dictionary}")
    endif()
  endforeach()
endfunction()

# Writes <build>/fuzzers.tsv from the fuzzers the tree declared; called once, at the end of the top level.
function(tarn_write_fuzzer_list)
  get_property(lines GLOBAL PROPERTY TARNWICK_FUZZER_LINES)
  list(JOIN lines "\n" text)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/fuzzers.tsv CONTENT "${text}\n")
endfunction()
