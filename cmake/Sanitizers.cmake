# Instrumented builds. Both options instrument everything the tree compiles, third-party sources included
# (llhttp, the grammars, Boost.Asio's implementation); the Debian libraries stay as they are.

# -DTARNWICK_SANITIZE=address,undefined (or thread) for the test suite under the sanitizers: `make sanitize`.
set(TARNWICK_SANITIZE "" CACHE STRING "Sanitizers to build with: address, undefined, thread or a list; empty for none")
if(TARNWICK_SANITIZE)
  add_compile_options(-fsanitize=${TARNWICK_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TARNWICK_SANITIZE})
  if(TARNWICK_SANITIZE MATCHES "undefined")
    # Undefined behaviour fails the test that meets it instead of printing a line and going on.
    add_compile_options(-fno-sanitize-recover=undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # GCC 12's dynamic-type check miscompiles a call through a member-function pointer on a reference member
      # (`(this->settings.*setter)(on)` inside a lambda): it checks a wrong address and reports, or crashes, on
      # sound code. Clang's check (the fuzz build) stays on.
      add_compile_options(-fno-sanitize=vptr)
    endif()
  endif()
  if(TARNWICK_SANITIZE MATCHES "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # ThreadSanitizer does not model the fences Boost.Asio uses and warns at each; this silences the warning only.
    add_compile_options(-Wno-tsan)
  endif()
endif()

# -DTARNWICK_FUZZ=ON with Clang: the libFuzzer targets, with every library instrumented for coverage and
# under AddressSanitizer and UndefinedBehaviorSanitizer: `make fuzz`.
option(TARNWICK_FUZZ "Build the libFuzzer targets (Clang only)" OFF)
if(TARNWICK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TARNWICK_FUZZ needs Clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
