# Message catalogue: the texts live as JSON under src/l10n/data/<area>/; the host
# program l10n_gen checks them and writes the accessor class AppLocalizations and
# its 21 language classes into ${CMAKE_BINARY_DIR}/generated/l10n/ at build time.
# Callers include "l10n/app_localizations.h".

add_executable(l10n_gen ${CMAKE_CURRENT_LIST_DIR}/../tools/l10n_gen/main.cpp)
set_target_properties(l10n_gen PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_link_libraries(l10n_gen PRIVATE nlohmann_json::nlohmann_json)
target_compile_options(l10n_gen PRIVATE -Wall -Wextra)

set(TARVIK_L10N_DATA_DIR ${CMAKE_SOURCE_DIR}/src/l10n/data)
set(TARVIK_L10N_OUT_DIR ${CMAKE_BINARY_DIR}/generated/l10n)
file(GLOB_RECURSE TARVIK_L10N_DATA_FILES CONFIGURE_DEPENDS ${TARVIK_L10N_DATA_DIR}/*.json)

set(TARVIK_L10N_LANGUAGES az be bg cs en et hu hy ka kk ky lt lv pl ro ru sk sr tg uk uz)
set(_tarvik_l10n_files ${TARVIK_L10N_OUT_DIR}/app_localizations.h ${TARVIK_L10N_OUT_DIR}/app_localizations.cpp)
foreach(_lang IN LISTS TARVIK_L10N_LANGUAGES)
  list(APPEND _tarvik_l10n_files ${TARVIK_L10N_OUT_DIR}/app_localizations_${_lang}.cpp)
endforeach()

# The generator rewrites a file only when its content changes; the files are
# byproducts (restat), so unchanged texts recompile nothing.
add_custom_command(
  OUTPUT ${TARVIK_L10N_OUT_DIR}/l10n_gen.stamp
  BYPRODUCTS ${_tarvik_l10n_files}
  COMMAND l10n_gen ${TARVIK_L10N_DATA_DIR} ${TARVIK_L10N_OUT_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${TARVIK_L10N_OUT_DIR}/l10n_gen.stamp
  DEPENDS l10n_gen ${TARVIK_L10N_DATA_FILES}
  COMMENT "Generating the message catalogue"
  VERBATIM)

set(TARVIK_L10N_GENERATED_SOURCES ${_tarvik_l10n_files} ${TARVIK_L10N_OUT_DIR}/l10n_gen.stamp)
# Generated sources hold no Q_OBJECT; keeping them out of automoc avoids a
# dependency cycle between the generator step and tarvik_core_autogen.
set_source_files_properties(${_tarvik_l10n_files} ${TARVIK_L10N_OUT_DIR}/l10n_gen.stamp PROPERTIES GENERATED ON SKIP_AUTOGEN ON)
# The generated sources need neither Qt's moc nor the core's precompiled headers
# (the language tables include nothing at all).
set_source_files_properties(${_tarvik_l10n_files} PROPERTIES
  GENERATED TRUE SKIP_AUTOMOC ON SKIP_AUTOUIC ON SKIP_PRECOMPILE_HEADERS ON)

# Where the generator is, for the tests of its checks.
file(GENERATE OUTPUT ${TARVIK_L10N_OUT_DIR}/l10n_gen_path.h
  CONTENT "#pragma once\n#define TARVIK_L10N_GEN_PATH \"$<TARGET_FILE:l10n_gen>\"\n")
