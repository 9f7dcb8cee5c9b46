#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The launcher `glossa` and the install-time set builder `update-system-set`,
# driven with fake folders, a stand-in viewer and a stand-in compiler: nothing
# is installed. Usage: test_launcher.sh <launcher> <update-system-set>
set -euo pipefail

launcher=$1
update_set=$2
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

make_set() { # a folder that holds a set
    mkdir -p "$1"
    : >"$1/glossa.ogl"
    : >"$1/glossa.uvs"
}

# The stand-in viewer records where it ran and its arguments, and writes a
# history as the viewer does.
cat >"$work/viewer" <<'VIEWER'
#!/bin/sh
if [ "${1-}" = --version ]; then echo "glossa 1.0"; exit 0; fi
pwd >"$RECORD"
echo "$@" >"$RECORD.arguments"
mkdir -p CFiles && : >CFiles/history.trv
VIEWER
chmod +x "$work/viewer"
export GLOSSA_VIEWER=$work/viewer RECORD=$work/record
export GLOSSA_SAMPLE_SET=$work/usr/share/glossa/sample/glossa
make_set "$GLOSSA_SAMPLE_SET"
make_set "$work/var/lib/glossa/mythes"
ln -s "$work/var/lib/glossa/mythes" "$work/var/lib/glossa/glossa"
export GLOSSA_SYSTEM_SET=$work/var/lib/glossa/glossa

start() { # start <home> [arguments...]: runs the launcher as that user
    local home=$1
    shift
    rm -f "$RECORD"
    env -u XDG_DATA_HOME HOME="$home" "$launcher" "$@"
}

# First start: the per-user folder is made with the system's set linked in.
home=$work/home1
mkdir -p "$home"
start "$home" || fail "first start"
folder=$home/.local/share/glossa
[ "$(cat "$RECORD" 2>/dev/null)" = "$folder" ] || fail "the viewer did not run in $folder"
[ "$(readlink "$folder/glossa")" = "$GLOSSA_SYSTEM_SET" ] || fail "no link to the system set"
[ -f "$folder/CFiles/history.trv" ] || fail "no history in the user's folder"
start "$home" || fail "second start"
[ "$(readlink "$folder/glossa")" = "$GLOSSA_SYSTEM_SET" ] || fail "the link changed on the second start"

# XDG_DATA_HOME chooses the folder; a relative one is ignored, as the XDG rules say.
home=$work/home2
mkdir -p "$home"
rm -f "$RECORD"
HOME=$home XDG_DATA_HOME=$work/xdg "$launcher" || fail "start with XDG_DATA_HOME"
[ "$(cat "$RECORD" 2>/dev/null)" = "$work/xdg/glossa" ] || fail "XDG_DATA_HOME not followed"
(cd "$work" && HOME=$home XDG_DATA_HOME=relative "$launcher") || fail "start with a relative XDG_DATA_HOME"
[ "$(cat "$RECORD" 2>/dev/null)" = "$home/.local/share/glossa" ] || fail "a relative XDG_DATA_HOME was used"

# A set of the user's own is left alone, and so is a link of the user's own.
home=$work/home3
mkdir -p "$home/.local/share/glossa/glossa"
echo mine >"$home/.local/share/glossa/glossa/glossa.ogl"
start "$home" || fail "start with the user's own set"
[ ! -L "$home/.local/share/glossa/glossa" ] || fail "the user's own set was replaced by a link"
[ "$(cat "$home/.local/share/glossa/glossa/glossa.ogl")" = mine ] || fail "the user's own set was changed"
home=$work/home4
mkdir -p "$home/.local/share/glossa" "$work/elsewhere"
ln -s "$work/elsewhere" "$home/.local/share/glossa/glossa"
start "$home" || fail "start with the user's own link"
[ "$(readlink "$home/.local/share/glossa/glossa")" = "$work/elsewhere" ] || fail "the user's own link was changed"

# A read-only system folder: the launcher writes nothing there, the start goes on.
chmod -R a-w "$work/var/lib/glossa"
before=$(ls -lR "$work/var/lib/glossa")
home=$work/home5
mkdir -p "$home"
start "$home" || fail "start with a read-only system folder"
[ "$(ls -lR "$work/var/lib/glossa")" = "$before" ] || fail "the system folder was written"
[ -f "$home/.local/share/glossa/CFiles/history.trv" ] || fail "no history with a read-only system folder"
chmod -R u+w "$work/var/lib/glossa"

# No system set: the sample is linked in; once the system set is there, the link follows.
export GLOSSA_SYSTEM_SET=$work/none/glossa
home=$work/home6
mkdir -p "$home"
start "$home" || fail "start without a system set"
[ "$(readlink "$home/.local/share/glossa/glossa")" = "$GLOSSA_SAMPLE_SET" ] || fail "no fallback to the sample"
export GLOSSA_SYSTEM_SET=$work/var/lib/glossa/glossa
start "$home" || fail "start after the system set appeared"
[ "$(readlink "$home/.local/share/glossa/glossa")" = "$GLOSSA_SYSTEM_SET" ] || fail "the link did not follow"

# glossa FOLDER (one that holds a set folder "glossa") runs there and makes no per-user folder.
home=$work/home7
mkdir -p "$home" "$work/several/glossa"
start "$home" "$work/several" || fail "start in a folder"
[ "$(cat "$RECORD" 2>/dev/null)" = "$work/several" ] || fail "the viewer did not run in FOLDER"
[ "$(cat "$RECORD.arguments")" = "" ] || fail "FOLDER reached the viewer as a word"
[ ! -e "$home/.local/share/glossa" ] || fail "a per-user folder was made for FOLDER"
start "$home" --folder "$work/no-such-folder" 2>/dev/null && fail "a missing --folder was accepted"
start "$home" --folder 2>/dev/null && fail "--folder without a folder was accepted"
start "$home" --folder="$work/several" свет || fail "start with --folder= and a word"
[ "$(cat "$RECORD" 2>/dev/null)" = "$work/several" ] && [ "$(cat "$RECORD.arguments")" = "-- свет" ] \
    || fail "--folder=DIR WORD did not reach the viewer in DIR"
start "$home" --folder "$work/several" || fail "start with --folder"
[ "$(cat "$RECORD" 2>/dev/null)" = "$work/several" ] || fail "the viewer did not run in --folder"

# --word-forms goes on to the viewer, before a FOLDER or alone.
[ "$(cat "$RECORD.arguments")" = "" ] || fail "the viewer got arguments unasked"
start "$home" --word-forms "$work/several" || fail "start with --word-forms in a folder"
[ "$(cat "$RECORD" 2>/dev/null)" = "$work/several" ] && [ "$(cat "$RECORD.arguments")" = --word-forms ] \
    || fail "--word-forms FOLDER did not reach the viewer in FOLDER"
start "$home" --word-forms || fail "start with --word-forms"
[ "$(cat "$RECORD" 2>/dev/null)" = "$home/.local/share/glossa" ] && [ "$(cat "$RECORD.arguments")" = --word-forms ] \
    || fail "--word-forms did not reach the viewer"
start "$home" --word-forms --close-words "$work/several" || fail "start with both lookup options"
[ "$(cat "$RECORD.arguments")" = "--word-forms --close-words" ] \
    || fail "--word-forms --close-words did not reach the viewer"

# Any other argument is a word, handed on after "--"; the per-user folder is used.
home=$work/home8
mkdir -p "$home" "$work/plain-folder"
for word in свет "по ходу" "$work/no-such-folder" "$work/plain-folder" "-то"; do
    case "$word" in -*) args=(-- "$word") ;; *) args=("$word") ;; esac
    start "$home" "${args[@]}" || fail "start with the word $word"
    [ "$(cat "$RECORD" 2>/dev/null)" = "$home/.local/share/glossa" ] || fail "the word $word changed the folder"
    [ "$(cat "$RECORD.arguments")" = "-- $word" ] || fail "the word $word did not reach the viewer"
done
start "$home" --lookup "$work/several" || fail "start with --lookup FOLDER"
[ "$(cat "$RECORD.arguments")" = "-- $work/several" ] || fail "--lookup FOLDER was not a word"
start "$home" -- -x || fail "start with -- -x"
[ "$(cat "$RECORD.arguments")" = "-- -x" ] || fail "-- -x did not reach the viewer"
start "$home" --popup --selection || fail "start with --popup --selection"
[ "$(cat "$RECORD.arguments")" = "--popup --selection" ] || fail "--popup --selection did not reach the viewer"
start "$home" --lookup 2>/dev/null && fail "--lookup without a word was accepted"
start "$home" -- 2>/dev/null && fail "-- without a word was accepted"

# Command-line manners.
out=$(start "$home" --help) || fail "--help failed"
[[ $out == usage:* ]] || fail "--help printed no usage"
[ "$(start "$home" --version)" = "glossa 1.0" ] || fail "--version"
set +e
err=$(start "$home" --no-such-option 2>&1 >/dev/null)
status=$?
set -e
[ $status -eq 2 ] && [[ $err == *usage:* ]] || fail "an unknown option gave $status: $err"
set +e
start "$home" a b 2>/dev/null
status=$?
set -e
[ $status -eq 2 ] || fail "two words gave $status"

# The install-time builder: the thesaurus compiled, else the sample; never a failure.
cat >"$work/compile-ok" <<'COMPILE'
#!/bin/sh
mkdir -p "$3" && : >"$3/glossa.ogl" && : >"$3/glossa.uvs"
COMPILE
printf '#!/bin/sh\nexit 1\n' >"$work/compile-fails"
chmod +x "$work/compile-ok" "$work/compile-fails"
state=$work/state
: >"$work/th.dat"
GLOSSA_STATE_DIR=$state GLOSSA_THESAURUS=$work/th.dat GLOSSA_COMPILE=$work/compile-ok "$update_set" >/dev/null \
    || fail "update-system-set with a thesaurus"
[ "$(readlink "$state/glossa")" = "$state/mythes" ] && [ -f "$state/glossa/glossa.ogl" ] \
    || fail "the thesaurus set is not the system set"
GLOSSA_STATE_DIR=$state GLOSSA_THESAURUS=$work/th.dat GLOSSA_COMPILE=$work/compile-fails "$update_set" \
    >/dev/null 2>&1 || fail "a failed build failed the installation"
[ "$(readlink "$state/glossa")" = "$GLOSSA_SAMPLE_SET" ] || fail "a failed build left no sample in place"
GLOSSA_STATE_DIR=$state GLOSSA_THESAURUS=$work/none.dat GLOSSA_COMPILE=$work/compile-ok "$update_set" >/dev/null \
    || fail "update-system-set without a thesaurus"
[ "$(readlink "$state/glossa")" = "$GLOSSA_SAMPLE_SET" ] && [ ! -e "$state/mythes" ] \
    || fail "without a thesaurus the sample is not the system set"

# glossa-compile's status 3: the set is written, its index is not. The set is
# kept as the system's, and glossa-index builds the index; should that fail
# too, the set still is the system's (the viewer builds an index of its own).
cat >"$work/compile-index-fails" <<'COMPILE'
#!/bin/sh
mkdir -p "$3" && : >"$3/glossa.ogl" && : >"$3/glossa.uvs" && rm -f "$3/glossa.fts"
exit 3
COMPILE
cat >"$work/index-ok" <<'INDEX'
#!/bin/sh
[ "$1 $2" = "--quiet --set" ] && : >"$3/glossa.fts"
INDEX
printf '#!/bin/sh\nexit 2\n' >"$work/index-fails"
chmod +x "$work/compile-index-fails" "$work/index-ok" "$work/index-fails"
GLOSSA_STATE_DIR=$state GLOSSA_THESAURUS=$work/th.dat GLOSSA_COMPILE=$work/compile-index-fails \
    GLOSSA_INDEX=$work/index-ok "$update_set" >/dev/null 2>&1 || fail "an index failure failed the installation"
[ "$(readlink "$state/glossa")" = "$state/mythes" ] && [ -f "$state/glossa/glossa.ogl" ] \
    || fail "a set whose index failed is not the system set"
[ -f "$state/mythes/glossa.fts" ] || fail "glossa-index did not build the index the compiler failed"
GLOSSA_STATE_DIR=$state GLOSSA_THESAURUS=$work/th.dat GLOSSA_COMPILE=$work/compile-index-fails \
    GLOSSA_INDEX=$work/index-fails "$update_set" >/dev/null 2>"$work/index-fails.err" \
    || fail "two index failures failed the installation"
[ "$(readlink "$state/glossa")" = "$state/mythes" ] || fail "a set without any index is not the system set"
grep -q "full-text index" "$work/index-fails.err" || fail "the index failure is not reported"

if [ $failures -ne 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "launcher: all cases pass"
