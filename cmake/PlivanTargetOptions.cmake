# Warnings and sanitizers are applied per target through this interface library, never globally.
add_library(plivan_options INTERFACE)
add_library(plivan::options ALIAS plivan_options)

target_compile_options(plivan_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
  $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond -Wlogical-op>)
if(PLIVAN_WERROR)
  target_compile_options(plivan_options INTERFACE -Werror)
endif()
target_compile_definitions(plivan_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_FOREACH)

if(PLIVAN_SANITIZE)
  target_compile_options(plivan_options INTERFACE -fsanitize=${PLIVAN_SANITIZE} -fno-omit-frame-pointer
                         -fno-sanitize-recover=all)
  target_link_options(plivan_options INTERFACE -fsanitize=${PLIVAN_SANITIZE})
endif()

# Code built for the fuzzers gets coverage instrumentation without libFuzzer's main.
add_library(plivan_fuzz_instrumentation INTERFACE)
if(PLIVAN_BUILD_FUZZ)
  # clang 14 cannot emit coroutines under coverage + UBSan's "function" check ("Cannot represent a
  # difference across sections"); that one check is left out so QCoro code builds.
  target_compile_options(plivan_fuzz_instrumentation INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                         -fno-sanitize=function)
  target_link_options(plivan_fuzz_instrumentation INTERFACE -fsanitize=address,undefined)
endif()

function(plivan_configure_target target)
  target_link_libraries(${target} PRIVATE plivan::options)
  if(PLIVAN_BUILD_FUZZ)
    target_link_libraries(${target} PRIVATE plivan_fuzz_instrumentation)
  endif()
endfunction()
