#!/usr/bin/env bash
# The command line's messages as a user meets them: each row runs the binary with its standard
# output as given and under an address-space limit if any, and expects that status and exactly
# that standard error.
# Usage: cli_messages.sh CLI GOLDEN SANITIZED
set -uo pipefail
cli=$1 golden=$2 sanitized=$3
failures=0 rows=0

# check STATUS STDERR OUTPUT LIMIT ARG...
#   OUTPUT: null, full (/dev/full), closed, or golden (must print the golden file)
#   LIMIT: address space in KiB, or - for none
check() {
  local status=$1 expected=$2 output=$3 limit=$4
  shift 4
  rows=$((rows + 1))
  if [[ $limit != - && $sanitized == ON ]]; then
    return  # the sanitizers' shadow memory needs the address space
  fi
  local err out got
  err=$(mktemp) out=$(mktemp)
  (
    [[ $limit == - ]] || ulimit -v "$limit"
    case $output in
      null) exec "$cli" "$@" >/dev/null ;;
      full) exec "$cli" "$@" >/dev/full ;;
      closed) exec "$cli" "$@" >&- ;;
      golden) exec "$cli" "$@" >"$out" ;;
    esac
  ) 2>"$err"
  got=$?
  local problem=
  [[ $got == "$status" ]] || problem+=" status $got, not $status;"
  [[ $(cat "$err"; echo .) == "$expected"$'\n.' || ( -z $expected && ! -s $err ) ]] ||
    problem+=" stderr $(printf %q "$(cat "$err")");"
  [[ $output != golden ]] || cmp -s "$out" "$golden" || problem+=" not the golden output;"
  if [[ -n $problem ]]; then
    echo "FAIL: $(printf '%q ' "$@")-$problem"
    failures=$((failures + 1))
  fi
  rm -f "$err" "$out"
}

long=$(head -c 100000 /dev/zero | tr '\0' x)
x256=$(head -c 256 /dev/zero | tr '\0' x)
manual=(--students=5000 --choices=10 init sort place student=1 school=196)

# What the messages name is quoted and on one line.
check 2 "placesim-cli: 'a'\$'\\n''b': unknown action" null - $'a\nb'
check 2 "placesim-cli: \$'\\x1b''[2J': unknown action" null - $'\e[2J'
check 2 "placesim-cli: '$x256'…: unknown action" null - "$long"
check 2 "placesim-cli: '': unknown action" null - ''
check 2 "placesim-cli: --students: \$'\\xff' is not a whole number" null - --students=$'\xff'
check 2 "placesim-cli: --pane: unknown pane 'log'\$'\\r'" null - --pane $'log\r'
check 2 "placesim-cli: 'student=1'\$'\\n': '1'\$'\\n' is not a whole number" null - init $'student=1\n'
check 2 "placesim-cli: 'load=/nonexistent/a'\$'\\n''b': '/nonexistent/a'\$'\\n''b/schools.csv':1:1: cannot open: No such file or directory" \
  null - $'load=/nonexistent/a\nb'
# Options as getopt_long reads them.
check 2 "placesim-cli: --students: 1234567890123456789012345 is out of range 5000..200000" \
  null - --students=1234567890123456789012345
check 2 "placesim-cli: --students: 4999 is out of range 5000..200000" null - --stud=4999
check 2 "placesim-cli: --students: missing value" null - init --students
check 2 "placesim-cli: --no: ambiguous option: --no-link, --no-refresh" null - --no
check 2 "placesim-cli: --no-link: takes no value" null - --no-link=yes
check 2 "placesim-cli: --help: takes no value" null - --help=all
check 2 "placesim-cli: -x: unknown option" null - -x
check 2 "placesim-cli: --help: unknown action" null - -- --help
check 0 "" golden - "${manual[@]}"
check 0 "" golden - --students 5000 --choices 10 init sort -- place student=1 school=196
# Write errors, also for the help and the version.
check 1 "placesim-cli: write error: No space left on device" full - "${manual[@]}"
check 1 "placesim-cli: write error: No space left on device" full - --help
check 1 "placesim-cli: write error: No space left on device" full - --version
check 1 "placesim-cli: write error: Bad file descriptor" closed - --help
check 2 "placesim-cli: sort: the sort button is disabled at this point" full - sort
# Scarce memory: no room for the tables of the largest population the boxes make, and room for
# a small one's but not for every helper thread.
check 1 "placesim-cli: cannot allocate the tables (50 MiB): Cannot allocate memory" null 40000 \
  --students 200000 --choices 100 init
check 0 "" golden 100000 "${manual[@]}"

echo "$rows rows, $failures failed"
[[ $failures == 0 ]]
