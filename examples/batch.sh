#!/usr/bin/env bash
# Runs Parvolite over many scan outputs with the same template, mode and
# prefix, without anyone at the keyboard. The usage text below says what it
# does; batch.sh --help prints it.
set -euo pipefail

usage_text() {
  cat <<'EOF'
usage: batch.sh [-i] [-d DIR] [-j N] TEMPLATE MODE PREFIX SCAN...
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
  -i        Cartesian scans: a scan output without a "Z-Matrix orientation:"
            table but with "Input orientation:" tables is read through a
            copy, DIR/NAME/NAME-z.log, whose headings say
            "Z-Matrix orientation:" (see "Cartesian scans" in the README);
            the copy is removed after the run
  -h        print this text and end

The point files are named after the template and written next to it, so
every scan output gets a directory of its own, DIR/NAME, NAME being the scan
output's file name without its extension, with a copy of the template. The
directory must not exist yet: files left from an earlier run would mix with
the new ones. Each one is created before anything runs, and a batch that
finds one taken (by an earlier run, or by another batch started at the same
time) removes the ones it created and ends with status 2. Parvolite runs in
DIR/NAME, is given the copy as ./TEMPLATE and the scan output by its
absolute path, and so reads and writes nothing outside DIR/NAME but the scan
output. What it prints, its notes and diagnostics included, goes to
DIR/NAME/parvolite.log.

Names the program could not take as typed are refused before anything
runs: a scan output or template whose name begins or ends with a blank, a
typed name that ends in a carriage return or holds a line feed, a scan
output path over 200 bytes once made absolute, a template name over 194
bytes (typed as ./TEMPLATE, it needs room for the point number), and a
prefix whose expansion begins or ends with a blank, holds a carriage return
or a line feed, or is over 200 bytes.

The program run is $PARVOLITE, or parvolite from PATH.

Prints one line per scan output, in the order of the arguments:
  SCAN: status N, K files in DIR/NAME
where N is Parvolite's exit status and K the number of point files it left
there. ", I of them incomplete" follows K where a diagnostic left a point
file incomplete, ", C converged" and ", S stopped" where Parvolite named point
files whose optimisations Gaussian called converged or stopped (the names
are in the log), ", from a copy with "Input orientation:" renamed" where -i
made one, and ", try -i" where a scan output with "Input orientation:"
tables only gave no file. Then "; " and a line of the log when there is
one: the diagnostic of a run that did not end with status 0, the note on
the missing tables of a run that wrote no point file, otherwise the run's
first note ("parvolite: note: ...") other than those on converged and
stopped optimisations. Names are shown with \xHH in place of control bytes,
invalid UTF-8 and the bidirectional controls, as in Parvolite's notes.

A run whose copy of the template or of the scan output could not be made
gets "SCAN: not finished, K files in DIR/NAME" (the reason is on standard
error). Exits with 0 when every run ended with status 0 and wrote a point
file, 1 when one did not, and 2, before running anything, when the
arguments are wrong. Stopped by SIGHUP, SIGINT or SIGTERM, it stops the
runs under way, prints a line for every run it started, "SCAN: stopped, K
files in DIR/NAME" for those it stopped, and ends with status 129, 130 or
143.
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

# A name as Parvolite's notes show it: control bytes, DEL, the C1 controls,
# the bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E,
# U+2066 to U+2069) and bytes that are not valid UTF-8 become \xHH, one per
# byte. Perl works on the bytes (-C0: whatever PERL_UNICODE says).
shown() {
  perl -C0 -e '
    my ($s, $out) = ($ARGV[0], "");
    my $escape = sub { join "", map { sprintf "\\x%02X", ord } split //, $_[0] };
    while (length $s) {
      if ($s =~ s/^([\x20-\x7E]+)//) { $out .= $1 }
      elsif ($s =~ s/^(\xC2[\x80-\x9F]|\xD8\x9C|\xE2\x80[\x8E\x8F\xAA-\xAE]|\xE2\x81[\xA6-\xA9])//) {
        $out .= $escape->($1);
      } elsif ($s =~ s/^([\xC2-\xDF][\x80-\xBF]|\xE0[\xA0-\xBF][\x80-\xBF]|[\xE1-\xEC\xEE\xEF][\x80-\xBF]{2}
                         |\xED[\x80-\x9F][\x80-\xBF]|\xF0[\x90-\xBF][\x80-\xBF]{2}|[\xF1-\xF3][\x80-\xBF]{3}
                         |\xF4[\x80-\x8F][\x80-\xBF]{2})//x) {
        $out .= $1;
      } else {
        $s =~ s/^(.)//s;
        $out .= $escape->($1);
      }
    }
    print $out;' -- "$1"
}

if [[ ${1-} == --help ]]; then
  usage_text
  exit 0
fi
out=. parallel=1 cartesian=false
while getopts :hid:j: option; do
  case $option in
    h)
      usage_text
      exit 0
      ;;
    i) cartesian=true ;;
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
[[ $parallel =~ ^[1-9][0-9]{0,3}$ ]] || fail "-j wants a number of runs from 1 to 9999, not '$(shown "$parallel")'"
[[ $mode =~ ^[0-3]$ ]] || fail "the mode is 0, 1, 2 or 3, not '$(shown "$mode")'"
# By its full path, as the runs start in directories of their own.
program=$(type -P -- "${PARVOLITE:-parvolite}") ||
  fail "cannot run $(shown "${PARVOLITE:-parvolite}") (set PARVOLITE to the program's path)"
[[ $program == /* ]] || program=$PWD/$program
type -P setsid >/dev/null || fail "cannot run setsid, which starts each run"

# Why the program could not take TEXT as typed, or nothing. Parvolite reads
# each answer as a whole line of at most LIMIT bytes and drops the blanks at
# either end of a path and one carriage return before the line end.
unfit_typed() {
  local text=$1 limit=$2 LC_ALL=C
  if [[ $text == *$'\n'* ]]; then
    echo "holds a line feed"
  elif [[ $text == *$'\r' ]]; then
    echo "ends in a carriage return"
  elif [[ $text == ' '* || $text == *' ' ]]; then
    echo "begins or ends with a blank"
  elif ((${#text} > limit)); then
    echo "would be typed as ${#text} bytes, over $limit"
  fi
}
# Fails unless the file ARGUMENT, by its own name and typed as TYPED, can be
# typed within LIMIT bytes.
check_typed_path() {
  local what=$1 argument=$2 typed=$3 limit=$4 why
  why=$(unfit_typed "${argument##*/}" "$limit")
  [[ -n $why ]] || why=$(unfit_typed "$typed" "$limit")
  [[ -z $why ]] || fail "the $what $(shown "$argument") $why"
}

[[ -f $template ]] || fail "$(shown "$template"): no such file"
template_name=${template##*/}
[[ $template_name != parvolite.log ]] || fail "the template may not be called parvolite.log"
# The point numbers take four bytes more than the template's name.
check_typed_path template "$template" "./$template_name" 196

# The prefix for the scan output NAME, left in `expanded`: %n becomes NAME,
# %% a percent sign; any other % is refused, as a mistyped placeholder would
# be written into every file unnoticed. (A variable, not a command's output,
# keeps a line feed at its end.)
prefix_for() {
  local name=$1 rest=$prefix
  expanded=""
  while [[ $rest == *%* ]]; do
    expanded+=${rest%%\%*}
    rest=${rest#*%}
    case $rest in
      n*) expanded+=$name ;;
      %*) expanded+=% ;;
      *) return 1 ;;
    esac
    rest=${rest:1}
  done
  expanded+=$rest
}
prefix_for check || fail "the prefix '$(shown "$prefix")' holds a % that is neither %n nor %%"

names=() dirs=() typed_scans=()
declare -A taken=()
for scan in "${scans[@]}"; do
  [[ -f $scan ]] || fail "$(shown "$scan"): no such file"
  name=${scan##*/}
  [[ $name == ?*.* ]] && name=${name%.*}
  [[ -z ${taken[$name]+x} ]] || fail "$(shown "$scan") and $(shown "${taken[$name]}") would share the directory $(shown "$name")"
  taken[$name]=$scan
  typed=$scan
  [[ $typed == /* ]] || typed=$PWD/$scan
  check_typed_path "scan output" "$scan" "$typed" 200
  ! $cartesian || check_typed_path "copy of the scan output" "$name-z.log" "./$name-z.log" 200
  [[ $template_name != "$name-z.log" ]] || ! $cartesian ||
    fail "the template's name is that of the copy of $(shown "$scan")"
  prefix_for "$name"
  why=$(unfit_typed "$expanded" 200)
  [[ -z $why ]] || fail "the prefix for $(shown "$scan"), '$(shown "$expanded")', $why"
  dir=$out/$name
  [[ $out != . ]] || dir=$name
  names+=("$name")
  dirs+=("$dir")
  typed_scans+=("$typed")
done

results=$(mktemp -d)
trap 'rm -rf -- "$results"' EXIT

# The directories are claimed one by one with mkdir, which fails where one
# exists, so that two batches given the same DIR never share one. The
# directories above them may be shared, and are made as needed.
claimed=0 made_out=()
release_claims() { # removes the claimed directories from FIRST on, where empty
  local i
  for ((i = $1; i < claimed; i++)); do rmdir -- "${dirs[i]}" 2>/dev/null || true; done
  for ((i = 0; i < ${#made_out[@]}; i++)); do rmdir -- "${made_out[i]}" 2>/dev/null || true; done
}

# The lines of the program's output the runs rely on. Standard input is no
# terminal, so the pause prints its kill hint after its prompt and waits
# for that signal.
kill_hint="^(PAUSE prompt> )?To continue from background, execute 'kill -15 [1-9][0-9]*'\$"

# Whether FILE holds a line with TEXT.
holds() { LC_ALL=C grep -a -q -F -- "$2" "$1"; }
# Whether a scan output is one -i reads through a copy.
cartesian_only() { ! holds "$1" "Z-Matrix orientation:" && holds "$1" "Input orientation:"; }

# One run in DIR, answers from a here-document, its status left in `status`.
# A run that stops with a diagnostic never prints the kill hint, so the
# watch ends as soon as the process has ended. The hint's number is the
# process that waits at the pause: the program, or the program started by
# a wrapper named in PARVOLITE; it is sent the signal, and the process the
# batch started then, unless it has ended with it.
run() {
  local dir=$1 typed_scan=$2 run_prefix=$3 log=$1/parvolite.log hint n
  # The log exists before the watch looks into it: the background process
  # opens it only once it has started.
  : >"$log"
  # In a process group of its own (setsid, which keeps the process number
  # as the subshell is no group leader), so that a stop reaches the
  # processes a wrapper started too.
  (cd -- "$dir" && exec setsid -- "$program") >>"$log" 2>&1 <<EOF &
$typed_scan
./$template_name
$mode
$run_prefix
EOF
  pid=$!
  # The log is looked at without a command substitution until the hint is
  # there: a stop signal that arrives while bash reads one makes it fail to
  # read the trap's commands (bash 5.2), and the run would not be stopped.
  while kill -0 "$pid" 2>/dev/null; do
    if LC_ALL=C grep -a -q -E -- "$kill_hint" "$log"; then
      hint=$(LC_ALL=C grep -a -m 1 -E -- "$kill_hint" "$log")
      n=${hint##*kill -15 } n=${n%\'}
      # (1 would be init.)
      [[ $n == 1 ]] || kill -15 "$n" 2>/dev/null || true
      if [[ $n != "$pid" ]]; then
        for _ in {1..20}; do
          kill -0 "$pid" 2>/dev/null || break
          sleep 0.1
        done
        ! kill -0 "$pid" 2>/dev/null || kill -15 "$pid" 2>/dev/null || true
      fi
      break
    fi
    sleep 0.1
  done
  status=0
  wait "$pid" || status=$?
}

# The files a run left in DIR besides the template's copy, the log and the
# copy of the scan output: the point files.
point_files() {
  local dir=$1 f count=0
  for f in "$dir"/* "$dir"/.*; do
    [[ -f $f && $f != "$dir/$template_name" && $f != "$dir/parvolite.log" && $f != "$dir/$2-z.log" ]] &&
      count=$((count + 1))
  done
  echo "$count"
}
files_text() {
  if (($1 == 1)); then echo "1 file"; else echo "$1 files"; fi
}

# What a run's log says, one item a line: its diagnostic (the first line
# "parvolite: " that is no note), its note on the missing tables, its first
# other note, and the numbers of point files named as converged, as stopped
# and as incomplete. The notes it looks for are Parvolite's:
#   parvolite: note: Gaussian called the geometries of K of the N point files converged (...): A, B
#   parvolite: note: Gaussian called the geometries of all N point files converged (...): A, B
#   parvolite: note: Gaussian stopped the optimisations of K of the N point files before they converged (...): A, B
#   parvolite: note: the scan output X holds no "Z-Matrix orientation:" table, so no file was written...
#   parvolite: note: X is incomplete[; ...]
# where X, a point file, is typed as ./TEMPLATE and so shows as .../NAME/./POINT.
log_facts() {
  perl -C0 -ne '
    chomp;
    my $files = qr/of (?:all (\d+)|(\d+) of the \d+) point files/;
    if (/^parvolite: note: Gaussian called the geometries $files converged /) {
      $converged = $1 // $2;
    } elsif (/^parvolite: note: Gaussian stopped the optimisations $files before they converged /) {
      $stopped = $1 // $2;
    } elsif (m{^parvolite: note: /.*/\./[^/]* is incomplete(?:; |$)}) {
      $incomplete++;
      $note //= $_;
    } elsif (/^parvolite: note: the scan output .* holds no "Z-Matrix orientation:" table, so no file was written/) {
      $no_tables //= $_;
      $note //= $_;
    } elsif (/^parvolite: note: /) {
      $note //= $_;
    } elsif (/^parvolite: /) {
      $diagnostic //= $_;
    }
    END { print map { ($_ // "") . "\n" } $diagnostic, $no_tables, $note, $converged, $stopped, $incomplete }' "$1"
}

# Stops the process PID, with its process group where it has one, and
# waits until they have ended (a few seconds at most for those it did not
# start itself).
stop_process() {
  kill -15 -- "-$1" 2>/dev/null || kill -15 "$1" 2>/dev/null || true
  wait "$1" || true
  for _ in {1..30}; do
    kill -0 -- "-$1" 2>/dev/null || break
    sleep 0.1
  done
}

# Runs scan output I, in a process of its own, and leaves its summary line
# in $results/I and its status in $results/I.status; the status file comes
# last, so that its presence says the run is over. Stopped, it stops the
# program (or the copying) and ends: the batch then writes the line.
run_one() {
  local i=$1 pid=""
  trap '[[ -z $pid ]] || stop_process "$pid"; exit 143' TERM HUP
  local scan=${scans[i]} dir=${dirs[i]} name=${names[i]} typed=${typed_scans[i]} copied=false
  local files diagnostic no_tables note converged stopped incomplete line why
  cp -- "$template" "$dir/$template_name" || return 1
  if $cartesian && cartesian_only "$scan"; then
    # The heading renamed as the README's "Cartesian scans" shows.
    sed 's/Input orientation:/Z-Matrix orientation:/' "$scan" >"$dir/$name-z.log" &
    pid=$!
    wait "$pid" || return 1
    pid=""
    typed=./$name-z.log copied=true
  fi
  prefix_for "$name"
  run "$dir" "$typed" "$expanded"
  pid=""
  rm -f -- "$dir/$name-z.log"
  files=$(point_files "$dir" "$name")
  { IFS= read -r diagnostic && IFS= read -r no_tables && IFS= read -r note &&
    IFS= read -r converged && IFS= read -r stopped && IFS= read -r incomplete; } < <(log_facts "$dir/parvolite.log")
  line="$(shown "$scan"): status $status, $(files_text "$files")"
  [[ -z $incomplete ]] || line+=", $incomplete of them incomplete"
  [[ -z $converged ]] || line+=", $converged converged"
  [[ -z $stopped ]] || line+=", $stopped stopped"
  line+=" in $(shown "$dir")"
  ! $copied || line+=', from a copy with "Input orientation:" renamed'
  if ((status != 0)) && [[ -n $diagnostic ]]; then
    why=$diagnostic
  elif ((status == 0 && files == 0)); then
    ! $cartesian && cartesian_only "$scan" && line+=", try -i"
    why=${no_tables:-$note}
  else
    why=$note
  fi
  [[ -z $why ]] || line+="; $why"
  printf '%s\n' "$line" >"$results/$i"
  # Done: a status of 0 with a point file.
  echo $((status == 0 && files > 0 ? 0 : 1)) >"$results/$i.tmp"
  mv -- "$results/$i.tmp" "$results/$i.status"
}

# The line of a run that ended without its own (stopped, or failed to copy
# a file), with the point files it left; WHY is "stopped" or "not finished".
unfinished_line() { # I, WHY
  rm -f -- "${dirs[$1]}/${names[$1]}-z.log"
  printf '%s: %s, %s in %s\n' "$(shown "${scans[$1]}")" "$2" \
    "$(files_text "$(point_files "${dirs[$1]}" "${names[$1]}")")" "$(shown "${dirs[$1]}")"
}

# Gives every run whose process ended without a status file (a copy that
# failed: the reason is on standard error) the line of a run not finished.
settle_broken_runs() {
  local i
  for ((i = printed; i < started; i++)); do
    [[ -e $results/$i.status ]] || kill -0 "${run_pids[i]}" 2>/dev/null || [[ -e $results/$i.status ]] ||
      { unfinished_line "$i" "not finished" >"$results/$i" && echo 1 >"$results/$i.status"; }
  done
}

# Prints the summary lines that are ready, in the order of the arguments.
printed=0 all_done=true started=0 run_pids=()
print_ready() {
  while ((printed < ${#scans[@]})) && [[ -e $results/$printed.status ]]; do
    cat -- "$results/$printed"
    [[ $(cat -- "$results/$printed.status") == 0 ]] || all_done=false
    printed=$((printed + 1))
  done
}

# Stopped by a signal, the batch stops the runs under way, prints a line for
# each run it started, and removes the directories of the others.
stop() {
  local i
  # shellcheck disable=SC2046 # one process number a word
  kill -15 $(jobs -p) 2>/dev/null || true
  wait || true
  for ((i = printed; i < started; i++)); do
    if [[ -e $results/$i.status ]]; then
      cat -- "$results/$i"
    else
      unfinished_line "$i" stopped
    fi
  done
  release_claims "$started"
  exit "$1"
}
trap 'stop 129' HUP
trap 'stop 130' INT
trap 'stop 143' TERM

# DIR and the directories above it that are missing are made (and removed
# again, where empty, when a claim fails); then every DIR/NAME is claimed
# before the first run.
if [[ ! -d $out ]]; then
  parent=$out
  while [[ ! -e $parent && ! -L $parent ]]; do
    made_out+=("$parent")
    [[ $parent == */* ]] || break
    parent=${parent%/*}
  done
  mkdir -p -- "$out" 2>/dev/null || {
    release_claims 0
    fail "cannot create the directory $(shown "$out")"
  }
fi
for dir in "${dirs[@]}"; do
  if ! mkdir -- "$dir" 2>/dev/null; then
    release_claims 0
    [[ ! -e $dir && ! -L $dir ]] || fail "$(shown "$dir") exists; remove it or choose another -d"
    fail "cannot create the directory $(shown "$dir")"
  fi
  claimed=$((claimed + 1))
done

# Starts a run while fewer than N are under way, and prints each summary
# line once the runs before it have ended. (Ended runs are told by their
# status files rather than by wait -n, which passes over a job that ended
# before it was called.)
while ((printed < ${#scans[@]})); do
  ended=0
  for f in "$results"/*.status; do
    [[ -e $f ]] && ended=$((ended + 1))
  done
  while ((started < ${#scans[@]} && started - ended < parallel)); do
    run_one "$started" &
    run_pids+=($!)
    started=$((started + 1))
  done
  settle_broken_runs
  print_ready
  ((printed == ${#scans[@]})) || sleep 0.1
done
wait
$all_done
