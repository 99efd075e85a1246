#!/usr/bin/env bash
# The cold figure of README.md's build section: the whole ./test.sh in a fresh
# clone of the current commit, with no compiler cache, on two cores; then the
# costliest targets and steps of that build (scripts/build_costs.sh).
#
#   scripts/cold_test_time.sh [folder]
#
# The clone, its build folders and the log stay in the folder (a new one under
# /tmp unless given). HC_COLD_CORES names the cores (0,1 unless set); other
# work on the machine should keep off them while it runs.
set -euo pipefail
cd "$(dirname "$0")/.."

cores="${HC_COLD_CORES:-0,1}"
dir="${1:-$(mktemp -d /tmp/hc-cold.XXXXXX)}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
commit="$(git rev-parse --short HEAD)"
git clone --quiet . "$dir/clone"
git -C "$dir/clone" checkout --quiet "$commit"
mkdir -p "$dir/ccache"
echo "Cold ./test.sh of $commit on cores $cores in $dir/clone (log: $dir/test.log)"

cd "$dir/clone"
status=0
start=$(date +%s)
# An empty cache folder with the cache switched off: no cached objects, and
# none of the settings of a cache that this machine may have.
CCACHE_DIR="$dir/ccache" CCACHE_DISABLE=1 taskset -c "$cores" ./test.sh > "$dir/test.log" 2>&1 ||
  status=$?
end=$(date +%s)
# times reports this shell's finished children; inside $(...) it would report the
# subshell's own, which are none.
times > "$dir/times"
cpu="$(tail -1 "$dir/times")"

secs=$((end - start))
tests="$(grep -o 'Total Test time (real) = *[0-9.]* sec' "$dir/test.log" | grep -o '[0-9.]* sec' || true)"
echo
echo "whole ./test.sh: ${secs} s ($((secs / 60)) min $((secs % 60)) s), exit status ${status}"
echo "of which the tests: ${tests:-unknown}"
echo "compiler and test time (user, system): ${cpu}"
echo "processor: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), cores used: $(taskset -c "$cores" nproc)"
echo
scripts/build_costs.sh build-test build-fuzz --top 15
exit "$status"
