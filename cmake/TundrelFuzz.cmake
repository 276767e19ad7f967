# Fuzz targets: built only in the fuzz build (TUNDREL_FUZZ, clang), where
# every library is instrumented for libFuzzer and AddressSanitizer. Each
# target is one source of a fuzz/ folder beside the code it feeds; the
# executables land in <build>/fuzz/ for scripts/fuzz to run.
#
#   tundrel_fuzz_target(NAME <target> SOURCE <file> DEPS <libraries>)
function(tundrel_fuzz_target)
  cmake_parse_arguments(F "" "NAME;SOURCE" "DEPS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCE})
  target_link_libraries(${F_NAME} PRIVATE ${F_DEPS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endfunction()
