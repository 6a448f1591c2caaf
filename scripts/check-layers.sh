#!/usr/bin/env bash
# Keeps the shape of the source tree: which floor may include which, where SQL and
# the preference names live, and that nothing process-wide hides in a static. Each
# rule is one function that prints the offending lines; the script lists every
# broken rule and exits non-zero when any is broken.
#
# The floors, from the bottom: the ground (src/ground), entities (src/domain),
# storage (src/data), the application floor (src/core), state holders
# (src/state_holder, src/bloc, src/cubit), and the interface (src/ui). A floor never
# includes one above it. Beside them: the message catalogue (src/l10n) stands on the
# ground, the reference lists (src/constants) on the catalogue, and the container
# (src/injection) and the program's start compose everything.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# grep over C++ sources; prints "file:line:text".
cxx_grep() {
  local pattern="$1"
  shift
  grep -rnE --include='*.cpp' --include='*.h' -- "$pattern" "$@" || true
}

# Drops the lines that match (a pipeline step that never fails).
drop() {
  grep -vE -- "$1" || true
}

# Drops lines whose text is a comment only ("// ...", " * ...").
code_only() {
  drop '^[^:]+:[0-9]+:[[:space:]]*(//|\*|/\*)'
}

# Entities include only the ground: nothing from storage.
rule_entities_include_no_storage() {
  cxx_grep '#include "data/' src/domain | code_only
}

# The ground (src/ground): what entities and storage stand on (uuid, dates, JSON
# keys, the reading rule for outside JSON, log, strings, rounding, plane geometry,
# photo names, the async mutex). It includes only itself (and Qt, the standard
# library, JSON).
rule_ground_includes_nothing_above() {
  cxx_grep '#include "' src/ground | drop '#include "ground/' | code_only
}

# Entities include only the ground and one another.
rule_entities_include_only_ground() {
  cxx_grep '#include "' src/domain | drop '#include "(domain|ground)/' | code_only
}

# Storage stands on entities, the ground and its own platform stores (preferences,
# credentials, the device facts): nothing of the application floor (documents,
# exchange, outline engine, totals, room geometry, start-up), the state holders or
# the interface.
rule_storage_below_application_floor() {
  cxx_grep '#include "(core|bloc|cubit|state_holder|ui|injection|l10n)/' src/data | code_only
}

# The application floor (documents, exchange, outline engine, totals, room geometry,
# start-up) is handed what it works on: it includes no state holder, no screen and
# not the container that composes them.
rule_application_floor_below_holders() {
  cxx_grep '#include "(bloc|cubit|state_holder|ui|injection)/' src/core | code_only
}

# The interface includes no storage: a screen asks its holder (or an application
# service the container hands it) and renders what it gets.
rule_interface_includes_no_storage() {
  cxx_grep '#include "data/' src/ui | code_only
}

# The message catalogue stands on the ground only, and the reference lists stand on
# the catalogue, the entities and the ground: the two never include each other.
rule_catalogue_below_reference_lists() {
  { cxx_grep '#include "' src/l10n | drop '#include "(l10n|ground)/'
    cxx_grep '#include "' src/constants | drop '#include "(constants|l10n|domain|ground)/'
  } | code_only
}

# The state-holder bases live in src/state_holder; the holders of one kind (bloc,
# cubit) never include those of the other.
rule_bloc_and_cubit_apart() {
  { cxx_grep '#include "cubit/' src/bloc
    cxx_grep '#include "bloc/' src/cubit
  } | code_only
}

# The interface is included by the interface and the program's start only.
rule_ui_included_only_by_ui() {
  cxx_grep '#include "ui/' src | drop '^src/(ui/|main\.cpp:)' | code_only
}

# Process-wide objects belong to the container: no singletons, no static provider.
# Qt's own application instance and a plugin loader's root object (the
# web-view module's, named "loader") are the exceptions.
rule_no_instance_or_global_provider() {
  cxx_grep '(\binstance\(\)|\bdbProvider\(\))' src \
    | drop '\bQ(Core|Gui|)Application::instance\(\)|\bloader\.instance\(\)' \
    | code_only
}

# No timing knob is a process-wide static: the timings value of the container holds them.
rule_no_static_timing_knobs() {
  { cxx_grep '^[[:space:]]*(static[[:space:]]+)?(inline[[:space:]]+)?(int|qint64|std::chrono::[a-z]+)[[:space:]]+[gs]_[A-Za-z]*(Ms|Delay|Interval|Period)[A-Za-z]*[[:space:]]*[=;{]' src
    cxx_grep '\bvoid[[:space:]]+set[A-Za-z]*(Delay|Interval|Period)[A-Za-z]*[[:space:]]*\(int' src
  } | code_only
}

# A preference is named by its row of the preference table; only the preference
# storage turns the row into its stored name.
rule_preference_names_in_storage_only() {
  cxx_grep '\.storedName\(\)' src \
    | drop '^src/(data/repository/preference_storage/|domain/repositories/preference_storage/preference_keys\.h:)' \
    | code_only
}

# SQL is written in storage only.
rule_sql_in_storage_only() {
  cxx_grep '"[^"]*\b(SELECT|INSERT INTO|INSERT OR|REPLACE INTO|DELETE FROM|UPDATE [A-Za-z_"\\%1]+ SET|CREATE (TABLE|INDEX|UNIQUE)|ALTER TABLE|DROP TABLE|PRAGMA|BEGIN TRANSACTION)\b' src \
    | drop '^src/data/' | code_only
}

# Screens take their colours from the theme.
rule_no_colour_literals_in_screens() {
  cxx_grep '#[0-9a-fA-F]{6}([0-9a-fA-F]{2})?\b|"#[0-9a-fA-F]{3}\b|QColor\([[:space:]]*[0-9]|QColor\([[:space:]]*(QStringLiteral\()?"|Qt::(white|black|red|darkRed|green|darkGreen|blue|darkBlue|gray|darkGray|lightGray|yellow|cyan|magenta)\b|rgba?\(' \
    src/ui/screens | code_only
  # Nor a colour by number or by name: QColor::fromRgb(…), 0xAARRGGBB, "color: grey".
  cxx_grep 'QColor::fromRgba?\(|\b0x[fF]{2}[0-9a-fA-F]{6}\b|(color|background|border)[^;"]*:[^;"]*\b(white|black|grey|gray|red|green|blue|yellow|orange)\b' \
    src/ui/screens | code_only
}

# Screens build their scrolling parts with the kit (ui/widgets/scroll_column.h, the
# page frame, the list page), never a scroll area of their own.
rule_no_scroll_areas_in_screens() {
  cxx_grep '\bQScrollArea\b' src/ui/screens | code_only
}

# A test folder includes its own files and those of tests/common only.
rule_test_folders_include_their_own() {
  cxx_grep '#include "(\.\./|tests/)' tests | code_only
}

# The sync engine's event names are written once, in the table of
# core/services/sync_engine.h; screens and the engine use its constants.
rule_sync_event_names_in_one_table() {
  cxx_grep '"Sync[A-Za-z]*Event"' src | drop '^src/core/services/sync_engine\.h:' | code_only
}

# A screen's constructor stays short (80 lines at most): it builds its parts in
# named functions or small widgets. Prints the constructors that run longer.
rule_screen_constructors_short() {
  find src/ui/screens -name '*.cpp' -print0 | sort -z | xargs -0 awk '
    FNR == 1 { start = 0 }
    !start && match($0, /^[A-Za-z_][A-Za-z0-9_]*::[A-Za-z_][A-Za-z0-9_]*\(/) {
      split(substr($0, 1, RLENGTH - 1), part, "::")
      if (part[1] == part[2]) { start = FNR; name = part[1]; text = $0 }
      next
    }
    start && /^}/ {
      if (FNR - start + 1 > 80)
        printf "%s:%d:%s (%d lines)\n", FILENAME, start, text, FNR - start + 1
      start = 0
    }'
}

# g++ 12 destroys some temporaries made inside a co_await expression twice (a
# capturing lambda's captures freed twice crashed an export): arguments that are
# capturing lambdas or braced temporaries are named before the co_await.
rule_no_temporaries_in_co_await() {
  find src -name '*.cpp' -o -name '*.h' | sort | xargs perl -0777 -ne '
    s{//[^\n]*}{}g;
    while (/co_await\b([^;]*);/g) {
      my ($stmt, $pos) = ($1, $-[0]);
      next unless $stmt =~ /\[[^\]\[]+\]\s*\(/ or $stmt =~ /[(,]\s*(?:[\w:]+\s*)?\{/;
      my $line = (substr($_, 0, $pos) =~ tr/\n//) + 1;
      (my $text = $stmt) =~ s/\s+/ /g;
      print "$ARGV:$line: co_await$text\n";
    }'
}

# g++ 12 also miscompiles a conditional whose branches each co_await
# ("x = cond ? co_await a() : co_await b();" freed a list twice): write if/else.
rule_no_co_await_in_both_branches() {
  find src -name '*.cpp' -o -name '*.h' | sort | xargs perl -0777 -ne '
    s{//[^\n]*}{}g;
    while (/\?\s*co_await\b[^;?]*:\s*co_await\b/g) {
      my $line = (substr($_, 0, $-[0]) =~ tr/\n//) + 1;
      print "$ARGV:$line: a conditional with co_await in both branches\n";
    }'
}

# A private signal (QTimer::timeout) cannot be awaited soundly: its hidden argument
# reaches the awaiting code as a null reference. Await a signal of our own instead.
rule_no_awaited_private_signals() {
  grep -rnE 'qCoro\([^;]*&QTimer::timeout' src || true
}

# A page is made inside the navigator that shows it (a named route, or
# Navigator::makePage): a page made on its own and then pushed is styled twice over
# under the application's style sheet, which doubled the cost of opening a screen.
rule_pages_made_inside_the_navigator() {
  cxx_grep '(push|pushReplacement|pushForResult|pushAndRemoveUntil)\(new ' src | code_only
}

# Every benchmark program runs its benchmarks through BenchCompare::run: each prints its
# load and its figures beside an earlier run's, in the program's own memory set-up.
rule_benchmarks_run_through_compare() {
  cxx_grep 'RunSpecifiedBenchmarks|(^|[^_A-Z])BENCHMARK_MAIN\(' bench | drop '^bench/bench_compare\.h:' | code_only
}

# libxlsxwriter prints a workbook's numbers through the C library as it writes the
# workbook out, in the numeric locale the application object took from the system (a
# decimal comma under ru_RU, which makes a broken file): every file that writes one out
# (workbook_close) holds the C numeric locale there (ground/c_numeric_locale.h).
rule_workbooks_written_in_the_c_numeric_locale() {
  local file
  for file in $(grep -rlE --include='*.cpp' --include='*.h' 'workbook_close\(' src || true); do
    grep -q 'CNumericLocale' "$file" || echo "$file: writes a workbook out without CNumericLocale"
  done
}

# A catalogue work or material is written by one home (src/data/dao/catalogue_writes),
# which gives it a uuid, marks it edited and raises its version: a write that skipped
# it (the estimate's price refresh, the room editor's new material) never reached the
# server, and a later save on another device replaced it without a copy. Besides the
# home, only the sync's merge of the server's records and the schema upgrades write
# the two tables; clearing the edit mark after an upload is no change of the record.
rule_catalogue_writes_in_one_home() {
  {
    cxx_grep '(INSERT( OR [A-Z]+)? INTO|UPDATE|REPLACE INTO)[[:space:]]+[`"\\]*(SettingWork|SettingMaterial)\b' src \
      | drop 'SET isEdited = 0[ "]'
    cxx_grep '(insertFields|updateFields|insertRow|updateRow)[[:space:]]*(<[[:space:]]*Setting(Work|Material)Fields|\([^;]*Setting(Work|Material)(Fields|Entity)\()' src
    cxx_grep 'Setting(Work|Material)Fields::definition\(\)\.table\(\)|updateById\([[:space:]]*Setting(Work|Material)Fields' src
    cxx_grep '\b(insertEntity|updateEntity|updateSql)\b' src/data/dao/setting_work_dao.* src/data/dao/setting_material_dao.*
  } | drop '^src/data/(dao/catalogue_writes\.cpp|internet_storage_impl/helpers_sync/sync_setting_works\.cpp|sqlite/database_upgrade\.cpp):' \
    | code_only
}

# The rules that run. A rule joins this list once the tree keeps it.
# The web engine lives in the web-view module only (src/ui/web_view_module), which the
# program opens on first use: anything else that includes it, or a target other than
# the module that links it, would load the engine's libraries at start-up again. The
# OpenGL context the engine shares is made just before the module loads: asking Qt for
# it at start-up (AA_ShareOpenGLContexts) loads the OpenGL driver on every start.
rule_web_engine_in_its_module_only() {
  cxx_grep '#include <QtWebEngine|#include <QWebEngine' src tests | drop '^src/ui/web_view_module/' | code_only
  cxx_grep 'AA_ShareOpenGLContexts' src tests bench | code_only
  grep -nE 'WebEngine' CMakeLists.txt tests/CMakeLists.txt | drop 'find_package|tarvik_webview' || true
}

rules=(
  rule_entities_include_no_storage
  rule_entities_include_only_ground
  rule_ground_includes_nothing_above
  rule_storage_below_application_floor
  rule_application_floor_below_holders
  rule_interface_includes_no_storage
  rule_catalogue_below_reference_lists
  rule_bloc_and_cubit_apart
  rule_sql_in_storage_only
  rule_ui_included_only_by_ui
  rule_no_instance_or_global_provider
  rule_no_static_timing_knobs
  rule_preference_names_in_storage_only
  rule_no_colour_literals_in_screens
  rule_no_scroll_areas_in_screens
  rule_test_folders_include_their_own
  rule_screen_constructors_short
  rule_no_temporaries_in_co_await
  rule_no_co_await_in_both_branches
  rule_no_awaited_private_signals
  rule_sync_event_names_in_one_table
  rule_web_engine_in_its_module_only
  rule_pages_made_inside_the_navigator
  rule_benchmarks_run_through_compare
  rule_workbooks_written_in_the_c_numeric_locale
  rule_catalogue_writes_in_one_home
)

failed=0
for rule in "${rules[@]}"; do
  out="$("$rule")"
  if [ -n "$out" ]; then
    echo "check-layers: ${rule#rule_} is broken by:" >&2
    printf '%s\n' "$out" | sed 's/^/  /' >&2
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "check-layers: ${#rules[@]} rules kept"
exit "$failed"
