#!/usr/bin/env bash
# The here-document recipe of the README and of the manual, run with sh on a
# scan output that stops the program with a diagnostic: the hint for the
# pause never comes, and the recipe must still end, printing the status.
# (The run that reaches the pause is replayed by tests/run/examples_test.)
#
# usage: recipe_test.sh SOURCE_DIR PROGRAM
set -uo pipefail
source_dir=$1
program=$2

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The indented block after the README's sentence on here-documents.
readme_recipe() {
  awk 'found && /^    / { started = 1; print substr($0, 5); next }
       found && started { exit }
       /The same answers can come from a file or a here-document/ { found = 1 }' "$source_dir/README.md"
}

# The commands of the manual's first example after its sentence on
# here-documents: the lines after "$ " and the here-document's body, with
# the roff escapes undone; the output shown is left out.
manual_recipe() {
  sed -e 's/\\f[BPI]//g' -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(rs/\\/g' "$source_dir/doc/parvolite.1" |
    awk 'found && /^\.EX$/ { inside = 1; next }
         inside && /^\.EE$/ { exit }
         inside && body { print; if ($0 == "EOF") body = 0; next }
         inside && /^\$ / { print substr($0, 3); if (index($0, "<<'"'"'EOF'"'"'")) body = 1 }
         /The same answers from a here-document/ { found = 1 }'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/build"
ln -s "$program" "$work/build/parvolite"

for where in README manual; do
  dir=$work/$where
  mkdir "$dir"
  if [[ $where == README ]]; then readme_recipe >"$dir/recipe.sh"; else manual_recipe >"$dir/recipe.sh"; fi
  grep -q 'kill -15 \$!' "$dir/recipe.sh" || fail "$where: no recipe found:$(printf '\n%s' "$(cat "$dir/recipe.sh")")"
  # A scan output without any line giving the atom count ends the run with
  # status 24 before the pause.
  cp "$source_dir/tests/examples/fixtures/no_atom_count.out" "$dir/scan.out"
  cp "$source_dir/examples/sp.gjf" "$dir/"
  # The README runs "$OLDPWD/build/parvolite", the manual parvolite from PATH.
  (cd "$dir" && OLDPWD=$work PATH=$work/build:$PATH timeout 30 sh recipe.sh >out 2>err)
  status=$?
  if [[ $status == 124 ]]; then
    fail "$where: the recipe did not end within 30 s"
  elif [[ $status != 0 ]]; then
    fail "$where: the recipe ended with status $status"
  fi
  [[ $(cat "$dir/out") == 24 ]] || fail "$where: the recipe printed '$(cat "$dir/out")', not the status 24"
  # Standard error holds the program's diagnostic, after the note on the
  # missing atom count, and nothing else.
  if ! grep -qx 'parvolite: severe (24): end-of-file during read, unit 10, file .*/scan.out' "$dir/err" ||
    [[ $(grep -cv '^parvolite: note: ' "$dir/err") != 1 ]]; then
    fail "$where: standard error is not the diagnostic and its notes: $(cat "$dir/err")"
  fi
done

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
