#!/usr/bin/env bash
# Runs Parvolite over many scan outputs with the same template, mode and
# prefix, without anyone at the keyboard.
#
# usage: batch.sh [-d DIR] TEMPLATE MODE PREFIX SCAN...
#
#   TEMPLATE  the single-point template
#   MODE      the answer to the mode question (1 .wfn, 2 .chk, 3 both)
#   PREFIX    the prefix of the .wfn and .chk names, written into the files
#             as given; a relative one names files in the directory where
#             Gaussian runs the input files
#   SCAN...   the Gaussian outputs of the scan jobs
#   -d DIR    where the directories of the scan outputs go (default: .)
#
# The point files are named after the template and written next to it, so
# every scan output gets a directory of its own, DIR/NAME, NAME being the
# scan output's file name without its extension, with a copy of the
# template. The directory must not exist yet: files left from an earlier
# run would mix with the new ones. What Parvolite prints, its diagnostics
# included, goes to DIR/NAME/parvolite.log.
#
# The program run is $PARVOLITE, or parvolite from PATH.
#
# Prints one line per scan output, "SCAN: status N, K files in DIR/NAME",
# where N is Parvolite's exit status and K the number of files it left
# there besides the template and the log. Status 0 with no file means the scan output holds no "Z-Matrix
# orientation:" table (see NOTES in the manual). Exits with 0 when every
# run ended with status 0, 1 when one did not, and 2, before running
# anything, when the arguments are wrong.
set -euo pipefail

usage() {
  echo "usage: batch.sh [-d DIR] TEMPLATE MODE PREFIX SCAN..." >&2
  exit 2
}
fail() {
  echo "batch.sh: $*" >&2
  exit 2
}

out=.
while getopts d: option; do
  case $option in
    d) out=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
(($# >= 4)) || usage
template=$1 mode=$2 prefix=$3
shift 3
scans=("$@")

program=${PARVOLITE:-parvolite}
command -v "$program" >/dev/null || fail "cannot run $program (set PARVOLITE to the program's path)"
[[ -f $template ]] || fail "$template: no such file"
template_name=$(basename -- "$template")
[[ $template_name != parvolite.log ]] || fail "the template may not be called parvolite.log"

# Everything is checked before the first run, so that a batch either runs
# as a whole or not at all.
dirs=()
declare -A taken=()
for scan in "${scans[@]}"; do
  [[ -f $scan ]] || fail "$scan: no such file"
  name=$(basename -- "$scan")
  [[ $name == ?*.* ]] && name=${name%.*}
  [[ -z ${taken[$name]+x} ]] || fail "$scan and ${taken[$name]} would share the directory $name"
  taken[$name]=$scan
  dir=$out/$name
  [[ $out != . ]] || dir=$name
  [[ ! -e $dir ]] || fail "$dir exists; remove it or choose another -d"
  dirs+=("$dir")
done

# One run, answers from a here-document. Standard input is then no terminal,
# so the pause prints "To continue from background, execute 'kill -15 PID'"
# and waits for that signal. A run that stops with a diagnostic never prints
# it, so the watch ends as soon as the process has ended. Prints the status.
run() {
  local scan=$1 copy=$2 log=$3
  # The log exists before the watch looks into it: the background process
  # opens it only once it has started.
  : >"$log"
  "$program" >>"$log" 2>&1 <<EOF &
$scan
$copy
$mode
$prefix
EOF
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    if grep -q "execute 'kill -15 $pid'" "$log"; then
      kill -15 "$pid" 2>/dev/null || true
      break
    fi
    sleep 0.1
  done
  local status=0
  wait "$pid" || status=$?
  echo "$status"
}

all_zero=true
for i in "${!scans[@]}"; do
  scan=${scans[i]} dir=${dirs[i]}
  mkdir -p -- "$dir"
  copy=$dir/$template_name log=$dir/parvolite.log
  cp -- "$template" "$copy"
  status=$(run "$scan" "$copy" "$log")
  [[ $status == 0 ]] || all_zero=false
  files=0
  for f in "$dir"/* "$dir"/.*; do
    [[ -f $f && $f != "$copy" && $f != "$log" ]] && files=$((files + 1))
  done
  noun=files
  [[ $files != 1 ]] || noun="file"
  echo "$scan: status $status, $files $noun in $dir"
done
$all_zero
