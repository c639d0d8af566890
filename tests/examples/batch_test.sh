#!/usr/bin/env bash
# examples/batch.sh on the built program: a batch of a passing, a failing
# and an empty scan output ends and reports each with its status, the number
# of files and the line that explains it, in the order of the arguments with
# one run at a time or several; the example's files come out byte for byte;
# %n and %% in the prefix; a stand-in program shows that -j runs at once
# and in order, and that a stopped batch stops its runs and reports each run
# it started; wrong arguments and names the program could not take as typed
# are refused before anything runs; -h prints the usage. A table of cases
# on the program itself: files stay inside the batch's folders (a scan
# output named ~.out, -d '~/runs', a -d over 200 bytes), two batches started
# at once on one -d, a wrapper that does not exec the program, names shown
# with the program's escapes, outputs without tables with and without -i, a
# cut output, converged and stopped counts.
#
# usage: batch_test.sh SOURCE_DIR PROGRAM
set -uo pipefail
source_dir=$1
export PARVOLITE=$2
batch=$source_dir/examples/batch.sh
fixtures=$source_dir/tests/examples/fixtures

failures=0
check() { # description, then a command that must succeed
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}

# By its physical path, which is the one the program shows.
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
here=$work
cp "$source_dir/examples/scan.out" "$source_dir/examples/sp.gjf" .
cp "$fixtures/no_atom_count.out" "$fixtures/no_tables.out" .

# Runs the batch with a time limit of its own, so that a hang is reported as
# such; leaves its output in out, err and status.
run_batch() {
  timeout 20 "$batch" "$@" >out 2>err
  status=$?
  [[ $status != 124 ]] || echo "FAILED: batch.sh $* did not end within 20 s" >&2
}

# Names of the files in a directory, one a line.
listing() { (cd "$1" && ls -A); }

# The program's note on a scan output without tables, from a run's log.
no_table_note() { grep -m 1 '^parvolite: note: .* holds no "Z-Matrix orientation:" table, so no file was written' "$1/parvolite.log"; }

# --- A batch with a passing, a failing and an empty scan output, one run at
# a time and three at once: the same summary, in the order of the arguments.
# The failing run is explained by its diagnostic, the empty one by its note
# (whose wording is the program's: it is taken from the log and only checked
# to be about the missing tables), with a hint at -i for its "Input
# orientation:" table; the passing one by the number of point files the
# program calls converged.
for jobs in 1 3; do
  run_batch -j "$jobs" -d "runs$jobs" sp.gjf 3 ch3cl_ scan.out no_atom_count.out no_tables.out
  check "-j $jobs: exit status 1 when one run failed (got $status)" test "$status" = 1
  check "-j $jobs: the empty run's note is about the tables" \
    grep -qF 'holds no "Z-Matrix orientation:" table' "runs$jobs/no_tables/parvolite.log"
  check "-j $jobs: one line per scan output, with its reason" diff - out <<EOF
scan.out: status 0, 5 files, 2 converged in runs$jobs/scan
no_atom_count.out: status 24, 0 files in runs$jobs/no_atom_count; parvolite: severe (24): end-of-file during read, unit 10, file $here/no_atom_count.out
no_tables.out: status 0, 0 files in runs$jobs/no_tables, try -i; $(no_table_note "runs$jobs/no_tables")
EOF
  check "-j $jobs: nothing on standard error" diff /dev/null err

  check "-j $jobs: the passing run's directory" diff - <(listing "runs$jobs/scan") <<'EOF'
parvolite.log
sp.gjf
sp0001.gjf
sp0002.gjf
sp0003.gjf
sp0004.gjf
sp0005.gjf
EOF
  for expected in "$source_dir"/examples/expected/*; do
    check "-j $jobs: runs$jobs/scan/${expected##*/} as in examples/expected" \
      cmp "$expected" "runs$jobs/scan/${expected##*/}"
  done
  check "-j $jobs: the template copied unchanged" cmp sp.gjf "runs$jobs/scan/sp.gjf"
  check "-j $jobs: the passing run reached the pause" grep -q "execute 'kill -15 [0-9]*'" "runs$jobs/scan/parvolite.log"
  for name in no_atom_count no_tables; do
    check "-j $jobs: runs$jobs/$name holds the template and the log only" diff - <(listing "runs$jobs/$name") <<'EOF'
parvolite.log
sp.gjf
EOF
  done
done

# --- Every run ending with status 0 gives exit status 0; the directories
# go to the current one without -d. %n in the prefix is each scan output's
# name and %% a percent sign.
mkdir alone && cp scan.out sp.gjf alone/ && cp scan.out alone/second.out
(cd alone && run_batch sp.gjf 3 'w/%n_%%_' scan.out second.out && echo "$status" >status)
check "exit status 0 when every run ended with 0" test "$(cat alone/status)" = 0
check "the summary without -d" diff - alone/out <<'EOF'
scan.out: status 0, 5 files, 2 converged in scan
second.out: status 0, 5 files, 2 converged in second
EOF
for name in scan second; do
  check "%n and %%: the checkpoint line of $name" diff - <(head -n 1 "alone/$name/sp0005.gjf") <<<"%chk=w/${name}_%_0005.chk"
  check "%n and %%: the .wfn name of $name" diff - <(tail -n 2 "alone/$name/sp0005.gjf") <<<"w/${name}_%_0005.wfn
"
done
mkdir mode0 && cp scan.out sp.gjf mode0/
(cd mode0 && run_batch sp.gjf 0 pt_ scan.out)
check "mode 0: neither a checkpoint line nor a .wfn name" \
  test "$(grep -c 'chk\|wfn' mode0/scan/sp0001.gjf)" = 0

# --- A stand-in for the program: answers as the program does at the pause,
# records how many runs are under way at once, and for slow.out waits until
# two other runs have ended, so that with -j 2 it ends last. Without runs at
# once it would wait in vain and end with status 99; hang*.out never end by
# themselves (they wait at the pause without a hint), each after writing a
# point file. Like the program it runs in its run's directory and is given
# the scan output's absolute path; it keeps its records in $STAND_IN.
mkdir stand-in && cd stand-in || exit 1
export STAND_IN=$PWD/records
mkdir -p "$STAND_IN/under-way" "$STAND_IN/ended"
cat >program <<'EOF'
#!/usr/bin/env bash
read -r scan && read -r template && read -r mode && read -r prefix || exit 24
scan=${scan##*/}
: >"$STAND_IN/under-way/$$"
ls "$STAND_IN/under-way" | wc -l >>"$STAND_IN/counts"
trap 'rm -f "$STAND_IN/under-way/$$"; exit 0' TERM
case $scan in
  slow.out)
    for _ in $(seq 200); do
      (($(ls "$STAND_IN/ended" | wc -l) >= 2)) && break
      sleep 0.05
    done
    (($(ls "$STAND_IN/ended" | wc -l) >= 2)) || { echo "parvolite: slow.out: no other run ended" >&2; rm -f "$STAND_IN/under-way/$$"; exit 99; }
    ;;
  bad.out)
    echo "parvolite: note: a note before the end"
    echo "parvolite: severe (59): list-directed read error, unit 10, file bad.out" >&2
    rm -f "$STAND_IN/under-way/$$"
    touch "$STAND_IN/ended/$$"
    exit 59
    ;;
  hang*.out)
    : >sp0001.gjf
    echo $$ >"$STAND_IN/${scan%.out}.pid"
    while :; do sleep 0.05; done
    ;;
esac
echo "parvolite: note: first note of $scan" >&2
echo "parvolite: note: second note" >&2
touch "$STAND_IN/ended/$$"
echo "To continue from background, execute 'kill -15 $$'"
while :; do sleep 0.05; done
EOF
chmod +x program
touch sp.gjf slow.out fast.out bad.out hang.out hang2.out never.out
PARVOLITE=$PWD/program run_batch -j 2 sp.gjf 1 p_ slow.out fast.out bad.out
check "-j 2: exit status 1 (got $status)" test "$status" = 1
check "-j 2: the summary in the order of the arguments though slow.out ended last" diff - out <<'EOF'
slow.out: status 0, 0 files in slow; parvolite: note: first note of slow.out
fast.out: status 0, 0 files in fast; parvolite: note: first note of fast.out
bad.out: status 59, 0 files in bad; parvolite: severe (59): list-directed read error, unit 10, file bad.out
EOF
check "-j 2: never more than two runs at once, and two at a time" test "$(sort -n "$STAND_IN/counts" | tail -n 1)" = 2

# A batch stopped by a signal stops the runs under way instead of leaving
# them at the pause, and ends with 128 and the signal's number, also where
# the program is started by a wrapper that does not exec it. Every run it
# started has its line, those it stopped with the files they left; the one
# it never started has none, nor a directory. (SIGINT is ignored by a
# process started in the background here, and so cannot be tried.)
printf '#!/usr/bin/env bash\n"%s" "$@"\n' "$PWD/program" >wrapper && chmod +x wrapper
for stop in TERM:143:program HUP:129:wrapper; do
  signal=${stop%%:*} run=${stop##*:} stop=${stop%:*}
  rm -f "$STAND_IN"/hang*.pid
  # (--foreground: the signal goes to the batch alone, as from kill.)
  PARVOLITE=$PWD/$run timeout --foreground 20 "$batch" -j 2 -d "stopped-$signal" sp.gjf 1 p_ fast.out hang.out hang2.out never.out \
    >out 2>err &
  batch_pid=$!
  for _ in $(seq 200); do
    [[ -s $STAND_IN/hang.pid && -s $STAND_IN/hang2.pid ]] && break
    sleep 0.05
  done
  kill -s "$signal" "$batch_pid"
  wait "$batch_pid"
  status=$?
  check "SIG$signal: a stopped batch ends with status ${stop#*:} (got $status)" test "$status" = "${stop#*:}"
  for hang in hang hang2; do
    check "SIG$signal: a stopped batch stops its run of $hang.out" \
      bash -c "! kill -0 $(cat "$STAND_IN/$hang.pid") 2>/dev/null"
  done
  check "SIG$signal: a line for every run started" diff - out <<EOF
fast.out: status 0, 0 files in stopped-$signal/fast; parvolite: note: first note of fast.out
hang.out: stopped, 1 file in stopped-$signal/hang
hang2.out: stopped, 1 file in stopped-$signal/hang2
EOF
  check "SIG$signal: nothing on standard error" diff /dev/null err
  check "SIG$signal: no directory for the run never started" diff - <(listing "stopped-$signal") <<'EOF'
fast
hang
hang2
EOF
done
cd "$work" || exit 1

# --- -h and --help print the usage on standard output; wrong arguments print
# it on standard error with status 2.
for help in -h --help; do
  run_batch "$help"
  check "$help: status 0 (got $status)" test "$status" = 0
  check "$help: the usage first" grep -q '^usage: batch.sh ' <(head -n 1 out)
  check "$help: the placeholders explained" grep -q '%n.*%%\|%%.*%n' <(tr '\n' ' ' <out)
  check "$help: -i explained" grep -q '^  -i  *Cartesian scans' out
  check "$help: nothing on standard error" diff /dev/null err
done
usage_text=$(cat out)

# --- Wrong arguments: status 2, a reason, and nothing run or created.
before=$(ls -A)
refusals=(
  "usage:|sp.gjf 3 ch3cl_"
  "unknown option -x|-x sp.gjf 3 ch3cl_ scan.out"
  "-j wants a value|-d fresh -j"
  "-j wants a number|-j 0 sp.gjf 3 ch3cl_ scan.out"
  "-j wants a number|-j two sp.gjf 3 ch3cl_ scan.out"
  "the mode is 0, 1, 2 or 3, not '4'|-d fresh sp.gjf 4 ch3cl_ scan.out"
  "the mode is 0, 1, 2 or 3, not '-1'|-d fresh sp.gjf -1 ch3cl_ scan.out"
  "the mode is 0, 1, 2 or 3, not 'x'|-d fresh sp.gjf x ch3cl_ scan.out"
  "the mode is 0, 1, 2 or 3, not '2.9'|-d fresh sp.gjf 2.9 ch3cl_ scan.out"
  "neither %n nor %%|-d fresh sp.gjf 3 a%d scan.out"
  "neither %n nor %%|-d fresh sp.gjf 3 a% scan.out"
  "runs1/scan exists|-d runs1 sp.gjf 3 ch3cl_ scan.out"
  "would share the directory scan|-d fresh sp.gjf 3 ch3cl_ scan.out alone/scan.out"
  "missing.out: no such file|-d fresh sp.gjf 3 ch3cl_ scan.out missing.out"
  "missing.gjf: no such file|-d fresh missing.gjf 3 ch3cl_ scan.out"
)
for refusal in "${refusals[@]}"; do
  reason=${refusal%%|*}
  read -ra args <<<"${refusal#*|}"
  run_batch "${args[@]}"
  check "batch.sh ${args[*]}: status 2 (got $status)" test "$status" = 2
  check "batch.sh ${args[*]}: says '$reason'" grep -qF -- "$reason" err
  check "batch.sh ${args[*]}: prints no summary" diff /dev/null out
  check "batch.sh ${args[*]}: creates nothing" test "$(ls -A)" = "$before"
done
run_batch -x
check "a wrong option prints its reason and the usage on standard error" \
  diff <(printf 'batch.sh: unknown option -x\n%s\n' "$usage_text") err
PARVOLITE=$work/no-such-program run_batch -d fresh sp.gjf 3 ch3cl_ scan.out
check "a program that cannot be run: status 2 (got $status)" test "$status" = 2
check "a program that cannot be run: says so" grep -q "cannot run $work/no-such-program" err
check "a program that cannot be run: creates nothing" test ! -e fresh

# --- Cases on the program itself, each in a directory of its own holding the
# template, the fixtures and rigid.out: the example without its
# "Optimization completed" line, whose point files are those of
# examples/expected with no note on converged geometries.
grep -v 'Optimization completed' scan.out >rigid.out
# cut.out ends inside the third table's fourth row.
head -n 396 scan.out >cut.out
printf '      4          1           0       -0.517841' >>cut.out
# stopped.out: the first optimisation gave up, the second converged.
sed '0,/Optimization completed\./s//Optimization stopped./' scan.out >stopped.out
# cartesian.out: the example as a Cartesian scan prints it.
sed 's/Z-Matrix orientation:/Input orientation:/' rigid.out >cartesian.out
# bare.out: an atom count, and no table of any kind.
grep -v 'orientation:' no_tables.out >bare.out
# long.gjf: a template whose title is longer than 79 characters, so that its
# first note is the program's note on cut lines.
sed 's/^CH3Cl single point.*/CH3Cl single point, a title longer than the seventy-nine columns of a template line/' \
  sp.gjf >long.gjf
mkdir cases

in_case() { # a fresh directory for case NAME, made current
  mkdir "$work/cases/$1" && cd "$work/cases/$1" &&
    cp "$work"/{sp.gjf,long.gjf,scan.out,rigid.out,cut.out,stopped.out,cartesian.out,bare.out,no_tables.out} .
}
# The point files of the example, in DIR, as in examples/expected.
example_files_in() {
  local expected
  for expected in "$source_dir"/examples/expected/*; do
    cmp -s "$expected" "$1/${expected##*/}" || return 1
  done
}
# The listing of a run's directory that wrote the example's five files.
example_listing='parvolite.log
sp.gjf
sp0001.gjf
sp0002.gjf
sp0003.gjf
sp0004.gjf
sp0005.gjf'
# A case: the batch's status, its lines and an empty standard error.
expect_batch() { # description, status; the lines on standard input
  check "$1: status $2 (got $status)" test "$status" = "$2"
  check "$1: the lines" diff - out
  check "$1: nothing on standard error" diff /dev/null err
}

# Nothing outside the batch's folders: a scan output named ~.out gives the
# directory ~, and -d '~/runs' the directory ~/runs, both in the current
# one; the home folder, with a template and a point file of its own, stays
# as it was. A -d longer than the program's 200 columns changes nothing.
in_case home
mkdir home && cp sp.gjf home/ && echo "the user's own" >home/sp0001.gjf
home_before=$(cd home && sha1sum -- *)
cp rigid.out '~.out'
HOME=$PWD/home run_batch sp.gjf 3 ch3cl_ '~.out'
expect_batch "~.out" 0 <<<'~.out: status 0, 5 files in ~'
check "~.out: the run's files in ./~" diff <(echo "$example_listing") <(listing '~')
check "~.out: the example's files in ./~" example_files_in '~'
# shellcheck disable=SC2088 # a directory named ~, as typed in quotes
HOME=$PWD/home run_batch -d '~/runs' sp.gjf 3 ch3cl_ rigid.out
expect_batch "-d '~/runs'" 0 <<<'rigid.out: status 0, 5 files in ~/runs/rigid'
# shellcheck disable=SC2088
check "-d '~/runs': the example's files in ./~/runs/rigid" example_files_in '~/runs/rigid'
check "the home folder untouched" test "$(cd home && sha1sum -- *)" = "$home_before"
long_dir=$(printf 'a-directory-name-of-fifty-bytes-for-a-long-path-%02d/' {1..5})
run_batch -d "$long_dir" sp.gjf 3 ch3cl_ rigid.out
expect_batch "a -d of ${#long_dir} bytes" 0 <<<"rigid.out: status 0, 5 files in $long_dir/rigid"
check "a -d of ${#long_dir} bytes: the example's files" example_files_in "$long_dir/rigid"
cd "$work" || exit 1

# Two batches started at once on one -d: one claims every directory and
# runs, the other finds the first taken, runs nothing and ends with 2.
in_case twice
for name in a b c d; do cp rigid.out "$name.out"; done
timeout 20 "$batch" -j 2 -d runs sp.gjf 3 ch3cl_ a.out b.out c.out d.out >out1 2>err1 &
first=$!
timeout 20 "$batch" -j 2 -d runs sp.gjf 3 ch3cl_ a.out b.out c.out d.out >out2 2>err2 &
second=$!
wait "$first"
status1=$?
wait "$second"
status2=$?
check "two batches at once: one runs, one ends with 2 (got $status1 and $status2)" \
  test "$(printf '%s\n' "$status1" "$status2" | sort | tr '\n' ' ')" = "0 2 "
winner=1 loser=2
[[ $status1 == 0 ]] || winner=2 loser=1
check "two batches at once: the lines of the one that ran" diff - "out$winner" <<'EOF'
a.out: status 0, 5 files in runs/a
b.out: status 0, 5 files in runs/b
c.out: status 0, 5 files in runs/c
d.out: status 0, 5 files in runs/d
EOF
check "two batches at once: the other prints no line" diff /dev/null "out$loser"
check "two batches at once: the other says why" diff - "err$loser" <<<'batch.sh: runs/a exists; remove it or choose another -d'
for name in a b c d; do
  check "two batches at once: runs/$name holds one run's files" diff <(echo "$example_listing") <(listing "runs/$name")
  check "two batches at once: runs/$name holds the example's files" example_files_in "runs/$name"
done
# A batch that finds a later directory taken removes those it had claimed.
mkdir -p again/c
run_batch -d again sp.gjf 3 ch3cl_ a.out b.out c.out
check "a later directory taken: status 2 (got $status)" test "$status" = 2
check "a later directory taken: says which" grep -qxF 'batch.sh: again/c exists; remove it or choose another -d' err
check "a later directory taken: the claimed ones removed" diff - <(listing again) <<<'c'
cd "$work" || exit 1

# A wrapper that does not exec the program: the kill hint names the
# wrapper's child, and the batch still ends every pause.
in_case wrapper
printf '#!/usr/bin/env bash\n"%s" "$@"\n' "$PARVOLITE" >wrapper && chmod +x wrapper
# (Named by a relative path, which the batch makes absolute.)
PARVOLITE=./wrapper run_batch -d runs sp.gjf 3 ch3cl_ rigid.out
expect_batch "a wrapper" 0 <<<'rigid.out: status 0, 5 files in runs/rigid'
check "a wrapper: the example's files" example_files_in runs/rigid
cd "$work" || exit 1

# Names with the bytes a terminal acts on, shown as the program's notes show
# them: control bytes, DEL, C1 controls, invalid and cut UTF-8 and the
# bidirectional controls as \xHH; other UTF-8 as it is.
in_case escapes
names=(
  $'esc\e[31m|esc\\x1B[31m'
  $'bel\a|bel\\x07'
  $'tab\tcr\rmid|tab\\x09cr\\x0Dmid'
  $'del\x7f|del\\x7F'
  $'c1\xc2\x85|c1\\xC2\\x85'
  $'bad\xff|bad\\xFF'
  $'cut\xe2\x80|cut\\xE2\\x80'
  $'over\xc0\xaf|over\\xC0\\xAF'
  $'rlo\xe2\x80\xae|rlo\\xE2\\x80\\xAE'
  $'lrm\xe2\x80\x8e|lrm\\xE2\\x80\\x8E'
  $'rlm\xe2\x80\x8f|rlm\\xE2\\x80\\x8F'
  $'lre\xe2\x80\xaa|lre\\xE2\\x80\\xAA'
  $'fsi\xe2\x81\xa8|fsi\\xE2\\x81\\xA8'
  $'pdi\xe2\x81\xa9|pdi\\xE2\\x81\\xA9'
  $'alm\xd8\x9c|alm\\xD8\\x9C'
  $'kept\xc3\xa9\xe4\xb8\xad\xe2\x80\x8b\xc2\xa0|kept\xc3\xa9\xe4\xb8\xad\xe2\x80\x8b\xc2\xa0'
)
scan_names=() expected_lines=""
for pair in "${names[@]}"; do
  cp rigid.out "${pair%%|*}.out"
  scan_names+=("${pair%%|*}.out")
  expected_lines+="${pair#*|}.out: status 0, 5 files in runs/${pair#*|}"$'\n'
done
run_batch -j 4 -d runs sp.gjf 3 ch3cl_ "${scan_names[@]}"
expect_batch "names escaped" 0 <<<"${expected_lines%$'\n'}"
run_batch -d more sp.gjf 3 ch3cl_ $'missing\e]0;title\a.out'
check "a refusal escapes the name" grep -qxF 'batch.sh: missing\x1B]0;title\x07.out: no such file' err
cd "$work" || exit 1

# Outputs without a "Z-Matrix orientation:" table: a run that wrote no point
# file is not done, and its line gives the program's note on the tables,
# also where another note came first; with "Input orientation:" tables it
# suggests -i. With -i such an output is read through a copy with the
# headings renamed, which is then removed; an output with Z-Matrix tables,
# or with no table at all, is read as it is.
in_case tables
run_batch -d plain long.gjf 3 ch3cl_ cartesian.out bare.out
expect_batch "without -i" 1 <<EOF
cartesian.out: status 0, 0 files in plain/cartesian, try -i; $(no_table_note plain/cartesian)
bare.out: status 0, 0 files in plain/bare; $(no_table_note plain/bare)
EOF
first_note=$(grep -m 1 '^parvolite: note: ' plain/bare/parvolite.log)
check "without -i: the note on the cut title came first" grep -q 'longer than 79 characters' <<<"$first_note"
run_batch -i -d copied sp.gjf 3 ch3cl_ cartesian.out rigid.out no_tables.out
# no_tables.out's table is of water, not of the template's CH3Cl: the
# program's note on the atoms is the run's first note.
copy=$work/cases/tables/copied/no_tables/.
expect_batch "-i" 0 <<EOF
cartesian.out: status 0, 5 files in copied/cartesian, from a copy with "Input orientation:" renamed
rigid.out: status 0, 5 files in copied/rigid
no_tables.out: status 0, 1 file in copied/no_tables, from a copy with "Input orientation:" renamed; parvolite: note: the geometry of the template $copy/sp.gjf has 5, C Cl H H H; the first table of the scan output $copy/no_tables-z.log has 3, O H H: they differ from line 8 (" C                  0.00000000    0.00000000    0.00000000") on; a basis or ECP section after the geometry was written for the template's atoms
EOF
check "-i: the example's files from the Cartesian scan" example_files_in copied/cartesian
check "-i: the copy removed" diff <(echo "$example_listing") <(listing copied/cartesian)
run_batch -i -d bare sp.gjf 3 ch3cl_ bare.out
expect_batch "-i, no table at all" 1 <<<"bare.out: status 0, 0 files in bare/bare; $(no_table_note bare/bare)"
# A copy that cannot be made (a sed that fails, first in PATH): the run is
# not finished, and the batch goes on.
mkdir bin && printf '#!/bin/sh\nexit 4\n' >bin/sed && chmod +x bin/sed
PATH=$PWD/bin:$PATH run_batch -i -d broken sp.gjf 3 ch3cl_ cartesian.out rigid.out
expect_batch "-i, a copy that fails" 1 <<'EOF'
cartesian.out: not finished, 0 files in broken/cartesian
rigid.out: status 0, 5 files in broken/rigid
EOF
cd "$work" || exit 1

# A cut output: the last point file is counted as incomplete, by the
# program's note on it.
in_case cut
run_batch -d runs sp.gjf 3 ch3cl_ cut.out rigid.out
expect_batch "a cut output" 1 <<EOF
cut.out: status 24, 3 files, 1 of them incomplete in runs/cut; parvolite: severe (24): end-of-file during read, unit 10, file $here/cases/cut/cut.out
rigid.out: status 0, 5 files in runs/rigid
EOF
check "a cut output: the program's note on the incomplete file" \
  grep -qxF "parvolite: note: $here/cases/cut/runs/cut/./sp0003.gjf is incomplete" runs/cut/parvolite.log
cd "$work" || exit 1

# Converged and stopped counts, from the program's notes, which keep the
# names.
in_case converged
run_batch -d runs sp.gjf 3 ch3cl_ scan.out stopped.out
expect_batch "converged and stopped" 0 <<'EOF'
scan.out: status 0, 5 files, 2 converged in runs/scan
stopped.out: status 0, 5 files, 1 converged, 1 stopped in runs/stopped
EOF
check "converged: the program's note names the files" grep -qxF \
  'parvolite: note: Gaussian called the geometries of 2 of the 5 point files converged ("Optimization completed" follows their tables): ./sp0003.gjf, ./sp0005.gjf' \
  runs/scan/parvolite.log
check "stopped: the program's note names the file" grep -qxF \
  'parvolite: note: Gaussian stopped the optimisations of 1 of the 5 point files before they converged ("Optimization stopped." follows their tables): ./sp0003.gjf' \
  runs/stopped/parvolite.log
cd "$work" || exit 1

# Names the program could not take as typed: status 2, the reason, and
# nothing created.
in_case typed
long_name=$(printf 'n%.0s' {1..192}).gjf
cp sp.gjf "$long_name"
mkdir "$(printf 'd%.0s' {1..150})"
long_scan=$(printf 'd%.0s' {1..150})/$(printf 's%.0s' {1..50}).out
for name in ' lead.out' 'trail.out ' $'line\nfeed.out' $'return.out\r' 'b .out' ' sp.gjf' "$long_scan"; do
  cp rigid.out "$name"
done
touch out err
before=$(ls -A)
typed_refusals=(
  "begins or ends with a blank" sp.gjf 3 p_ ' lead.out'
  "begins or ends with a blank" sp.gjf 3 p_ 'trail.out '
  "holds a line feed" sp.gjf 3 p_ $'line\nfeed.out'
  "ends in a carriage return" sp.gjf 3 p_ $'return.out\r'
  "over 200" sp.gjf 3 p_ "$long_scan"
  "begins or ends with a blank" ' sp.gjf' 3 p_ rigid.out
  "over 196" "$long_name" 3 p_ rigid.out
  "begins or ends with a blank" sp.gjf 3 ' p_' rigid.out
  "begins or ends with a blank" sp.gjf 3 '%n' 'b .out'
  "holds a line feed" sp.gjf 3 $'p\n_' rigid.out
  "ends in a carriage return" sp.gjf 3 $'p_\r' rigid.out
  "over 200" sp.gjf 3 "/$(printf 'p%.0s' {1..200})" rigid.out
)
for ((k = 0; k < ${#typed_refusals[@]}; k += 5)); do
  args=("${typed_refusals[@]:k+1:4}")
  shown_args=$(printf '%q ' "${args[@]}")
  run_batch -d runs "${args[@]}"
  check "batch.sh $shown_args: status 2 (got $status)" test "$status" = 2
  check "batch.sh $shown_args: says '${typed_refusals[k]}'" grep -qF -- "${typed_refusals[k]}" err
  check "batch.sh $shown_args: prints no summary" diff /dev/null out
  check "batch.sh $shown_args: creates nothing" test "$(ls -A)" = "$before"
done
# The longest template name and prefix that can be typed are taken.
cp sp.gjf "${long_name#nn}"
run_batch -d runs "${long_name#nn}" 3 "/$(printf 'p%.0s' {1..199})" rigid.out
check "the longest template name and prefix: status 0 (got $status)" test "$status" = 0
check "the longest template name and prefix: the point files" test -s "runs/rigid/$(printf 'n%.0s' {1..190})0005.gjf"
cd "$work" || exit 1

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
