#!/usr/bin/env bash
# Where a build spends its time: reads the .ninja_log of one or more build
# folders and prints the costliest targets and the costliest steps
# (translation units, precompiled headers, links), in seconds of step time.
#
#   scripts/build_costs.sh [build-folder-or-.ninja_log ...] [--top N]
#
# Without arguments it reads build-test/ and, when it exists, build-fuzz/.
# Step time is what the compiler or linker took while the build ran beside its
# other steps; for a fair picture measure a clean build with the compiler
# cache off (CCACHE_DISABLE=1). Each output counts once, from its latest
# build; outputs of one step (same start, end and command) count once.
set -euo pipefail
cd "$(dirname "$0")/.."

top=25
logs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --top) top="$2"; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) logs+=("$1"); shift ;;
  esac
done
if [ ${#logs[@]} -eq 0 ]; then
  logs=(build-test)
  [ -f build-fuzz/.ninja_log ] && logs+=(build-fuzz)
fi

args=()
for log in "${logs[@]}"; do
  [ -d "$log" ] && log="$log/.ninja_log"
  if [ ! -f "$log" ]; then
    echo "build_costs: no such log: $log" >&2
    exit 1
  fi
  args+=("$log")
done

awk -v top="$top" -v nlogs="${#args[@]}" '
  FNR == 1 {
    folder = FILENAME; sub(/\/?\.ninja_log$/, "", folder)
    path = folder; if (path == "") path = "."
    sub(/.*\//, "", folder); logdir[folder] = path
  }
  /^#/ { next }
  {
    # v5: start end mtime output hash (milliseconds since that ninja run began)
    key = folder SUBSEP $4
    start[key] = $1; end[key] = $2; hash[key] = $5; out[key] = $4; dir[key] = folder
  }
  END {
    for (key in out) {
      step = dir[key] SUBSEP start[key] SUBSEP end[key] SUBSEP hash[key]
      if (step in seen) continue
      seen[step] = 1
      ms = end[key] - start[key]
      o = out[key]
      t = o
      if (match(t, /CMakeFiles\/[^\/]+\.dir\//)) {
        t = substr(t, RSTART + 11, RLENGTH - 16)
      } else if (match(t, /[^\/]+_autogen\//)) {
        t = substr(t, RSTART, RLENGTH - 9)
      } else {
        sub(/.*\//, "", t); sub(/^lib/, "", t); sub(/\.(a|so)$/, "", t)
      }
      kind = "link"
      if (o ~ /\.gch$/) kind = "pch"
      else if (o ~ /\.o$/) kind = "compile"
      else if (o ~ /_autogen\//) kind = "moc"
      else if (o ~ /\.(cpp|h|qrc)$/ || o ~ /\.rcc\//) kind = "generate"
      if (nlogs > 1) t = dir[key] ":" t
      tsum[t] += ms; tsteps[t]++
      ksum[kind] += ms; ksteps[kind]++
      total += ms; nsteps++
      if (!(dir[key] in wfirst) || start[key] < wfirst[dir[key]]) wfirst[dir[key]] = start[key]
      if (end[key] > wlast[dir[key]]) wlast[dir[key]] = end[key]
      name = stepname(o, logdir[dir[key]])
      if (nlogs > 1) name = dir[key] ":" name
      ssum[name] = ms; skind[name] = kind
    }
    printf "%d steps, %.0f s of step time", nsteps, total / 1000
    sep = " (wall: "
    for (d in wfirst) { printf "%s%s %.0f s", sep, d, (wlast[d] - wfirst[d]) / 1000; sep = ", " }
    printf ")\n"
    sep = "  by kind: "
    for (k in ksum) { printf "%s%s %.0f s (%d)", sep, k, ksum[k] / 1000, ksteps[k]; sep = ", " }
    printf "\n\n"
    print_top(tsum, "target", 1)
    printf "\n"
    print_top(ssum, "step", 0)
  }
  # "target: source" for a compiled file; a unity batch is named by its
  # first source and how many more it holds (read from the batch file).
  function stepname(o, path,    t, src, line, first, n) {
    if (!match(o, /CMakeFiles\/[^\/]+\.dir\//)) return o
    t = substr(o, RSTART + 11, RLENGTH - 16)
    src = substr(o, RSTART + RLENGTH)
    sub(/\.(o|gch)$/, "", src)
    if (src ~ /^Unity\/unity_[0-9]+_cxx\.cxx$/) {
      n = 0; first = ""
      while ((getline line < (path "/" substr(o, 1, length(o) - 2))) > 0) {
        if (line ~ /^#include "/) {
          n++
          if (first == "") { first = line; sub(/^#include "/, "", first); sub(/"$/, "", first); sub(/.*\//, "", first) }
        }
      }
      close(path "/" substr(o, 1, length(o) - 2))
      if (n > 0) src = sprintf("%s (%s%s)", src, first, n > 1 ? " +" (n - 1) : "")
      sub(/_cxx\.cxx/, "", src)
    }
    sub(/^Unity\//, "", src)
    return t ": " src
  }
  function print_top(sums, label, withsteps,    n, i, j, k, tmp, names) {
    n = 0
    for (k in sums) names[++n] = k
    # insertion sort, costliest first
    for (i = 2; i <= n; i++) {
      tmp = names[i]
      for (j = i - 1; j >= 1 && sums[names[j]] < sums[tmp]; j--) names[j + 1] = names[j]
      names[j + 1] = tmp
    }
    if (withsteps) printf "| %-40s | %8s | %6s | %5s |\n|---|---:|---:|---:|\n", label, "seconds", "share", "steps"
    else printf "| %-40s | %8s | %-7s |\n|---|---:|---|\n", label, "seconds", "kind"
    for (i = 1; i <= n && i <= top; i++) {
      k = names[i]
      if (withsteps) printf "| %-40s | %8.1f | %5.1f%% | %5d |\n", k, sums[k] / 1000, 100 * sums[k] / total, tsteps[k]
      else printf "| %-40s | %8.1f | %-7s |\n", k, sums[k] / 1000, skind[k]
    }
  }
' "${args[@]}"
