# Fuzz targets: built only in the fuzz build (TUNDREL_FUZZ, clang), where
# every library is instrumented for libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer. Each target is built from the sources of a
# fuzz/ folder beside the code it feeds (and what they share there); the
# executables land in <build>/fuzz/ for scripts/fuzz to run.
#
#   tundrel_fuzz_target(NAME <target> SOURCE <files> DEPS <libraries>)
function(tundrel_fuzz_target)
  cmake_parse_arguments(F "" "NAME" "SOURCE;DEPS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCE})
  target_link_libraries(${F_NAME} PRIVATE ${F_DEPS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endfunction()
