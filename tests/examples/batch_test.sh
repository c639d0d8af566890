#!/usr/bin/env bash
# examples/batch.sh on the built program: a batch of a passing, a failing
# and an empty scan output ends, reports each with its status and the number
# of files, and leaves the example's files byte for byte; wrong arguments are
# refused before anything runs.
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$source_dir/examples/scan.out" "$source_dir/examples/sp.gjf" .
cp "$fixtures/no_atom_count.out" "$fixtures/no_tables.out" .

# Runs the batch with a time limit of its own, so that a hang is reported as
# such; leaves its output in out, err and status.
run_batch() {
  timeout 30 "$batch" "$@" >out 2>err
  status=$?
  [[ $status != 124 ]] || echo "FAILED: batch.sh $* did not end within 30 s" >&2
}

# Names of the files in a directory, one a line.
listing() { (cd "$1" && ls -A); }

# --- A batch with a passing, a failing and an empty scan output.
run_batch -d runs sp.gjf 3 ch3cl_ scan.out no_atom_count.out no_tables.out
check "exit status 1 when one run failed (got $status)" test "$status" = 1
check "one line per scan output" diff - out <<'EOF'
scan.out: status 0, 5 files in runs/scan
no_atom_count.out: status 24, 0 files in runs/no_atom_count
no_tables.out: status 0, 0 files in runs/no_tables
EOF
check "nothing on standard error" diff /dev/null err

check "the passing run's directory" diff - <(listing runs/scan) <<'EOF'
parvolite.log
sp.gjf
sp0001.gjf
sp0002.gjf
sp0003.gjf
sp0004.gjf
sp0005.gjf
EOF
for expected in "$source_dir"/examples/expected/*; do
  check "runs/scan/${expected##*/} as in examples/expected" cmp "$expected" "runs/scan/${expected##*/}"
done
check "the template copied unchanged" cmp sp.gjf runs/scan/sp.gjf
check "the passing run reached the pause" grep -q "execute 'kill -15 [0-9]*'" runs/scan/parvolite.log

for name in no_atom_count no_tables; do
  check "runs/$name holds the template and the log only" diff - <(listing "runs/$name") <<'EOF'
parvolite.log
sp.gjf
EOF
done
check "the failing run's diagnostic is in its log" \
  grep -qx "parvolite: severe (24): end-of-file during read, unit 10, file .*/no_atom_count.out" \
  runs/no_atom_count/parvolite.log

# --- Every run ending with status 0 gives exit status 0; the directories
# go to the current one without -d.
mkdir alone && cp scan.out sp.gjf alone/
(cd alone && run_batch sp.gjf 2 pt_ scan.out && echo "$status" >status)
check "exit status 0 when every run ended with 0" test "$(cat alone/status)" = 0
check "the summary without -d" diff - alone/out <<<"scan.out: status 0, 5 files in scan"
check "mode 2: a checkpoint line first" diff - <(head -n 1 alone/scan/sp0005.gjf) <<<"%chk=pt_0005.chk"

# --- Wrong arguments: status 2, a reason, and nothing run or created.
before=$(ls -A)
refusals=(
  "usage:|sp.gjf 3 ch3cl_"
  "runs/scan exists|-d runs sp.gjf 3 ch3cl_ scan.out"
  "would share the directory scan|-d fresh sp.gjf 3 ch3cl_ scan.out alone/scan.out"
  "missing.out: no such file|-d fresh sp.gjf 3 ch3cl_ scan.out missing.out"
  "missing.gjf: no such file|-d fresh missing.gjf 3 ch3cl_ scan.out"
)
for refusal in "${refusals[@]}"; do
  reason=${refusal%%|*}
  read -ra args <<<"${refusal#*|}"
  run_batch "${args[@]}"
  check "batch.sh ${args[*]}: status 2 (got $status)" test "$status" = 2
  check "batch.sh ${args[*]}: says '$reason'" grep -qF "$reason" err
  check "batch.sh ${args[*]}: prints no summary" diff /dev/null out
  check "batch.sh ${args[*]}: creates nothing" test "$(ls -A)" = "$before"
done
PARVOLITE=$work/no-such-program run_batch -d fresh sp.gjf 3 ch3cl_ scan.out
check "a program that cannot be run: status 2 (got $status)" test "$status" = 2
check "a program that cannot be run: says so" grep -q "cannot run $work/no-such-program" err
check "a program that cannot be run: creates nothing" test ! -e fresh

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
