#!/usr/bin/env bash
# Checks that every source file the unity build batches also compiles on its own, as
# the fuzz build and a build with -DTARVIK_UNITY_BUILD=OFF compile it: in a batch a
# file sees the headers of the files before it, so a missing include passes there and
# breaks those builds. Run after a unity build (scripts/build.sh): each batched file
# is parsed alone (-fsyntax-only) with its batch's own command and precompiled header,
# through the build's compiler cache; nothing is written into the build. Exits
# non-zero and shows the compiler's words for every file that does not compile alone.
#
#   scripts/check-compile-alone.sh [build folder] [source file…]
#
# The build folder defaults to build/ (or $TARVIK_BUILD_DIR); source files limit the
# check to them. TARVIK_JOBS caps the parallel compiler runs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${TARVIK_BUILD_DIR:-$root/build}}"
shift || true
[[ -f $build/compile_commands.json ]] || {
  echo "check-compile-alone: no $build/compile_commands.json; build first (scripts/build.sh)" >&2
  exit 2
}
# The build's compiler cache, as the build runs it (CMakeLists.txt, scripts/build.sh):
# a file parsed before is not parsed again.
launcher=$(sed -n 's/^CCACHE_PROGRAM:FILEPATH=//p' "$build/CMakeCache.txt")
[[ -x $launcher ]] || launcher=""
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
exec python3 - "$build" "${TARVIK_JOBS:-$(nproc)}" "$launcher" "$@" <<'PYTHON'
import json, os, re, shlex, subprocess, sys, time
from concurrent.futures import ThreadPoolExecutor

build, jobs, launcher = sys.argv[1], int(sys.argv[2]), sys.argv[3]
only = {os.path.realpath(path) for path in sys.argv[4:]}
with open(os.path.join(build, "compile_commands.json")) as f:
    entries = json.load(f)

# A batch (cmake/unity_batches.cmake: <build>/.../unity/<target>/batch_N.cxx) includes
# its sources by their paths relative to itself. Its first file sees nothing before it
# but the precompiled header, as alone: the build itself compiles that one alone.
include = re.compile(r'^#include "([^"]+)"$')
checks = []
for entry in entries:
    batch = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if "/unity/" not in batch or not batch.endswith(".cxx"):
        continue
    words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    with open(batch) as f:
        sources = [os.path.realpath(os.path.join(os.path.dirname(batch), m.group(1)))
                   for m in map(include.match, f.read().splitlines()) if m]
    for index, source in enumerate(sources):
        if (only and source not in only) or (not only and index == 0):
            continue
        # The batch's command for this file alone: parsed, not compiled, nothing written.
        command, skip = [launcher] if launcher else [], 0
        for word in words:
            if skip:
                skip -= 1
            elif word in ("-o", "-MT", "-MF"):
                skip = 1
            elif word in ("-MD", "-MMD"):
                pass
            elif os.path.normpath(os.path.join(entry["directory"], word)) == batch:
                command.append(source)
            else:
                command.append(word)
        command.append("-fsyntax-only")
        checks.append((source, entry["directory"], command))

if not checks:
    sys.exit("check-compile-alone: no batched file to check in %s (a build with TARVIK_UNITY_BUILD=OFF "
             "compiles each file alone already)" % build)
missing = only - {source for source, _, _ in checks}
if missing:
    sys.exit("check-compile-alone: not in a batch of %s: %s" % (build, ", ".join(sorted(missing))))

def run(check):
    source, directory, command = check
    result = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return source, result.returncode, result.stdout

started = time.monotonic()
failed = []
with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
    for source, code, output in pool.map(run, checks):
        if code != 0:
            failed.append(source)
            sys.stderr.write("check-compile-alone: %s does not compile on its own:\n%s\n" % (source, output))
seconds = time.monotonic() - started
if failed:
    sys.stderr.write("check-compile-alone: %d of %d files do not compile on their own:\n  %s\n"
                     % (len(failed), len(checks), "\n  ".join(failed)))
    sys.exit(1)
print("check-compile-alone: %d files compile on their own (%.0f s)" % (len(checks), seconds))
PYTHON
