# Every third-party library the tree uses, found once and exposed as a target.
include(GoogleTest)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Test peers written in Python run with Debian's interpreter, which sees Debian's Python packages.
set(TARNWICK_PYTHON /usr/bin/python3 CACHE FILEPATH "Python interpreter for test peers")

find_package(GTest REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlidec)
pkg_check_modules(TREESITTER REQUIRED IMPORTED_TARGET tree-sitter)
find_package(benchmark QUIET)

# Boost.Asio with separate compilation: its implementation is compiled once, in tarn_asio.
find_path(BOOST_ASIO_INCLUDE_DIR boost/asio.hpp PATHS /usr/include NO_DEFAULT_PATH)
if(NOT BOOST_ASIO_INCLUDE_DIR)
  message(FATAL_ERROR "Boost.Asio headers not found: install libboost1.81-dev (make setup)")
endif()
file(STRINGS ${BOOST_ASIO_INCLUDE_DIR}/boost/version.hpp _boost_version REGEX "#define BOOST_LIB_VERSION")
message(STATUS "Boost: ${_boost_version}")
add_library(tarn_asio STATIC ${CMAKE_CURRENT_LIST_DIR}/asio_impl.cpp)
target_compile_definitions(tarn_asio PUBLIC BOOST_ASIO_SEPARATE_COMPILATION BOOST_ASIO_NO_DEPRECATED)
target_include_directories(tarn_asio SYSTEM PUBLIC ${BOOST_ASIO_INCLUDE_DIR})
target_link_libraries(tarn_asio PUBLIC OpenSSL::SSL OpenSSL::Crypto Threads::Threads)

# llhttp, compiled from the C sources Debian's node-llhttp ships.
find_path(LLHTTP_INCLUDE_DIR llhttp.h PATHS /usr/share/include/llhttp /usr/include/llhttp NO_DEFAULT_PATH)
file(GLOB LLHTTP_SOURCES /usr/share/llhttp/*.c)
if(NOT LLHTTP_INCLUDE_DIR OR NOT LLHTTP_SOURCES)
  message(FATAL_ERROR "llhttp sources not found under /usr/share/llhttp: install node-llhttp (make setup)")
endif()
add_library(tarn_llhttp STATIC ${LLHTTP_SOURCES})
target_include_directories(tarn_llhttp SYSTEM PUBLIC ${LLHTTP_INCLUDE_DIR})
set_target_properties(tarn_llhttp PROPERTIES C_STANDARD 99)
target_compile_options(tarn_llhttp PRIVATE -w)
