#!/usr/bin/env bash
# Runs Parvolite over many scan outputs with the same template, mode and
# prefix, without anyone at the keyboard. The usage text below says what it
# does; batch.sh --help prints it.
set -euo pipefail

usage_text() {
  cat <<'EOF'
usage: batch.sh [-d DIR] [-j N] TEMPLATE MODE PREFIX SCAN...
       batch.sh -h | --help

Runs Parvolite once per scan output with the same answers, and ends every
pause itself.

  TEMPLATE  the single-point template
  MODE      the answer to the mode question: 1 .wfn, 2 .chk, 3 both, 0 neither
  PREFIX    the prefix of the .wfn and .chk names, written into the files as
            given; %n in it stands for the scan output's NAME (below), so
            that different scan outputs get different names, and %% for a
            percent sign; a relative prefix names files in the directory
            where Gaussian runs the input files
  SCAN...   the Gaussian outputs of the scan jobs
  -d DIR    where the directories of the scan outputs go (default: .)
  -j N      run N scan outputs at once, each in a process of its own
            (default: 1)
  -h        print this text and end

The point files are named after the template and written next to it, so
every scan output gets a directory of its own, DIR/NAME, NAME being the scan
output's file name without its extension, with a copy of the template. The
directory must not exist yet: files left from an earlier run would mix with
the new ones. What Parvolite prints, its notes and diagnostics included, goes
to DIR/NAME/parvolite.log.

The program run is $PARVOLITE, or parvolite from PATH.

Prints one line per scan output, in the order of the arguments:
  SCAN: status N, K files in DIR/NAME
where N is Parvolite's exit status and K the number of files it left there
besides the template and the log, followed by "; " and a line of the log
when there is one: the diagnostic of a run that did not end with status 0,
otherwise the run's first note ("parvolite: note: ..."). Exits with 0 when
every run ended with status 0, 1 when one did not, and 2, before running
anything, when the arguments are wrong.
EOF
}
usage() { # with the reason, if any, before the usage text
  [[ $# == 0 ]] || echo "batch.sh: $*" >&2
  usage_text >&2
  exit 2
}
fail() {
  echo "batch.sh: $*" >&2
  exit 2
}

if [[ ${1-} == --help ]]; then
  usage_text
  exit 0
fi
out=. parallel=1
while getopts :hd:j: option; do
  case $option in
    h)
      usage_text
      exit 0
      ;;
    d) out=$OPTARG ;;
    j) parallel=$OPTARG ;;
    :) usage "-$OPTARG wants a value" ;;
    *) usage "unknown option -$OPTARG" ;;
  esac
done
shift $((OPTIND - 1))
(($# >= 4)) || usage "TEMPLATE, MODE, PREFIX and at least one SCAN are wanted"
template=$1 mode=$2 prefix=$3
shift 3
scans=("$@")

# Everything is checked before the first run, so that a batch either runs
# as a whole or not at all.
[[ $parallel =~ ^[1-9][0-9]{0,3}$ ]] || fail "-j wants a number of runs from 1 to 9999, not '$parallel'"
[[ $mode =~ ^[0-3]$ ]] || fail "the mode is 0, 1, 2 or 3, not '$mode'"
program=${PARVOLITE:-parvolite}
command -v "$program" >/dev/null || fail "cannot run $program (set PARVOLITE to the program's path)"
[[ -f $template ]] || fail "$template: no such file"
template_name=$(basename -- "$template")
[[ $template_name != parvolite.log ]] || fail "the template may not be called parvolite.log"

# The prefix for the scan output NAME: %n becomes NAME, %% a percent sign;
# any other % is refused, as a mistyped placeholder would be written into
# every file unnoticed.
prefix_for() {
  local name=$1 rest=$prefix result=""
  while [[ $rest == *%* ]]; do
    result+=${rest%%\%*}
    rest=${rest#*%}
    case $rest in
      n*) result+=$name ;;
      %*) result+=% ;;
      *) return 1 ;;
    esac
    rest=${rest:1}
  done
  printf '%s' "$result$rest"
}
prefix_for check >/dev/null || fail "the prefix '$prefix' holds a % that is neither %n nor %%"

names=() dirs=()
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
  names+=("$name")
  dirs+=("$dir")
done

# One run, answers from a here-document, its status left in `status`.
# Standard input is then no terminal, so the pause prints "To continue from
# background, execute 'kill -15 PID'" and waits for that signal. A run that
# stops with a diagnostic never prints it, so the watch ends as soon as the
# process has ended.
run() {
  local scan=$1 copy=$2 log=$3 run_prefix=$4 pid=""
  # A batch that is stopped stops its runs too, rather than leaving them
  # waiting at the pause.
  trap '[[ -z ${pid-} ]] || { kill -15 "$pid" 2>/dev/null; wait "$pid"; }; exit 143' TERM HUP
  # The log exists before the watch looks into it: the background process
  # opens it only once it has started.
  : >"$log"
  "$program" >>"$log" 2>&1 <<EOF &
$scan
$copy
$mode
$run_prefix
EOF
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    if grep -q "execute 'kill -15 $pid'" "$log"; then
      kill -15 "$pid" 2>/dev/null || true
      break
    fi
    sleep 0.1
  done
  status=0
  wait "$pid" || status=$?
}

# The line of the log that explains a run. The program's own lines there
# begin "parvolite: ", its notes "parvolite: note: ": a run that did not end
# with status 0 is explained by the first line that is no note (its
# diagnostic), any other run by its first note; nothing when there is none.
# The note on files written outside the current folder is passed over: the
# summary line names their folder.
reason() {
  local status=$1 log=$2
  awk -v failed=$((status != 0)) '
    /^parvolite: note: the generated files are in the folder / { next }
    /^parvolite: note: / { if (note == "") note = $0; next }
    /^parvolite: / { if (diagnostic == "") diagnostic = $0 }
    END { print (failed && diagnostic != "") ? diagnostic : note }' "$log"
}

# Runs scan output I, in a process of its own, and leaves its summary line
# in $results/I and its status in $results/I.status; the status file comes
# last, so that its presence says the run is over.
run_one() {
  local i=$1 scan=${scans[$1]} dir=${dirs[$1]}
  mkdir -p -- "$dir"
  local copy=$dir/$template_name log=$dir/parvolite.log files=0 noun=files why line
  cp -- "$template" "$copy"
  run "$scan" "$copy" "$log" "$(prefix_for "${names[i]}")"
  for f in "$dir"/* "$dir"/.*; do
    [[ -f $f && $f != "$copy" && $f != "$log" ]] && files=$((files + 1))
  done
  [[ $files != 1 ]] || noun="file"
  line="$scan: status $status, $files $noun in $dir"
  why=$(reason "$status" "$log")
  [[ -z $why ]] || line+="; $why"
  printf '%s\n' "$line" >"$results/$i"
  echo "$status" >"$results/$i.tmp"
  mv -- "$results/$i.tmp" "$results/$i.status"
}

results=$(mktemp -d)
trap 'rm -rf -- "$results"' EXIT
# Stopped by a signal, the batch stops the runs under way and ends.
stop() {
  # shellcheck disable=SC2046 # one process number a word
  kill -15 $(jobs -p) 2>/dev/null || true
  wait || true
  exit "$1"
}
trap 'stop 129' HUP
trap 'stop 130' INT
trap 'stop 143' TERM

# Prints the summary lines that are ready, in the order of the arguments.
printed=0 all_zero=true
print_ready() {
  while ((printed < ${#scans[@]})) && [[ -e $results/$printed.status ]]; do
    cat -- "$results/$printed"
    [[ $(cat -- "$results/$printed.status") == 0 ]] || all_zero=false
    printed=$((printed + 1))
  done
}

# Starts a run while fewer than N are under way, and prints each summary
# line once the runs before it have ended. (Ended runs are told by their
# status files rather than by wait -n, which passes over a job that ended
# before it was called.)
started=0
while ((printed < ${#scans[@]})); do
  ended=0
  for f in "$results"/*.status; do
    [[ -e $f ]] && ended=$((ended + 1))
  done
  while ((started < ${#scans[@]} && started - ended < parallel)); do
    run_one "$started" &
    started=$((started + 1))
  done
  print_ready
  ((printed == ${#scans[@]})) || sleep 0.1
done
wait
$all_zero
