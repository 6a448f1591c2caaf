# Message catalogue: the texts live as JSON under src/l10n/data/<area>/ and the
# languages in src/l10n/languages.txt; the host program l10n_gen checks them and
# writes the accessor class AppLocalizations, its language classes and the table of
# languages into ${CMAKE_BINARY_DIR}/generated/l10n/ at build time.
# Callers include "l10n/app_localizations.h".

set(_tarvik_l10n_gen_dir ${CMAKE_CURRENT_LIST_DIR}/../tools/l10n_gen)
add_executable(l10n_gen ${_tarvik_l10n_gen_dir}/main.cpp ${_tarvik_l10n_gen_dir}/catalogue.cpp
  ${_tarvik_l10n_gen_dir}/read.cpp ${_tarvik_l10n_gen_dir}/check.cpp ${_tarvik_l10n_gen_dir}/write.cpp
  ${CMAKE_SOURCE_DIR}/src/l10n/plural_rules.cpp)
set_target_properties(l10n_gen PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
# The plural rules are the program's own (src/l10n/plural_rules.cpp), plain C++.
target_include_directories(l10n_gen PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(l10n_gen PRIVATE nlohmann_json::nlohmann_json)
target_compile_options(l10n_gen PRIVATE -Wall -Wextra)

set(TARVIK_L10N_DATA_DIR ${CMAKE_SOURCE_DIR}/src/l10n/data)
set(TARVIK_L10N_OUT_DIR ${CMAKE_BINARY_DIR}/generated/l10n)
# What the other languages may leave to English or write as English does.
set(TARVIK_L10N_COMPLETENESS_FILE ${CMAKE_SOURCE_DIR}/src/l10n/completeness.json)
file(GLOB_RECURSE TARVIK_L10N_DATA_FILES CONFIGURE_DEPENDS ${TARVIK_L10N_DATA_DIR}/*.json)

# The language codes: the first word of every line of the languages file that is
# not a comment.
set(TARVIK_L10N_LANGUAGES_FILE ${CMAKE_SOURCE_DIR}/src/l10n/languages.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TARVIK_L10N_LANGUAGES_FILE})
file(STRINGS ${TARVIK_L10N_LANGUAGES_FILE} _tarvik_l10n_lines REGEX "^[a-z]")
set(TARVIK_L10N_LANGUAGES "")
foreach(_line IN LISTS _tarvik_l10n_lines)
  string(REGEX MATCH "^[a-z]+" _lang "${_line}")
  list(APPEND TARVIK_L10N_LANGUAGES ${_lang})
endforeach()
set(_tarvik_l10n_files ${TARVIK_L10N_OUT_DIR}/app_localizations.h ${TARVIK_L10N_OUT_DIR}/app_localizations.cpp)
foreach(_lang IN LISTS TARVIK_L10N_LANGUAGES)
  list(APPEND _tarvik_l10n_files ${TARVIK_L10N_OUT_DIR}/app_localizations_${_lang}.cpp)
endforeach()

# The generator rewrites a file only when its content changes; the files are
# byproducts (restat), so unchanged texts recompile nothing.
add_custom_command(
  OUTPUT ${TARVIK_L10N_OUT_DIR}/l10n_gen.stamp
  BYPRODUCTS ${_tarvik_l10n_files}
  COMMAND l10n_gen ${TARVIK_L10N_DATA_DIR} ${TARVIK_L10N_OUT_DIR} ${TARVIK_L10N_LANGUAGES_FILE}
    ${TARVIK_L10N_COMPLETENESS_FILE}
  COMMAND ${CMAKE_COMMAND} -E touch ${TARVIK_L10N_OUT_DIR}/l10n_gen.stamp
  DEPENDS l10n_gen ${TARVIK_L10N_DATA_FILES} ${TARVIK_L10N_LANGUAGES_FILE} ${TARVIK_L10N_COMPLETENESS_FILE}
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
  CONTENT "#pragma once\n#define TARVIK_L10N_GEN_PATH \"$<TARGET_FILE:l10n_gen>\"\n#define TARVIK_L10N_LANGUAGES_FILE \"${TARVIK_L10N_LANGUAGES_FILE}\"\n")
