#!/usr/bin/env bash
# qmctl reg end to end on a scratch store: values in and out, export/import round trip, and bad
# input refused with one line on stderr, status 2 and the store unchanged.
set -u
qmctl=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export QM_REGISTRY=$dir/registry.db
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect_out() {  # expected-stdout command...
  local want=$1; shift
  local got
  got=$("$qmctl" "$@" 2>"$dir/err") || fail "$* exited $?: $(cat "$dir/err")"
  [ "$got" = "$want" ] || fail "$*: got '$got', want '$want'"
}

key='HKCU\Software\QmCli'
"$qmctl" reg set "$key" Name sz 'a "quoted" \ text' || fail "set sz"
"$qmctl" reg set "$key\\Sub" Count dword 0x10 || fail "set dword"
"$qmctl" reg set "$key" Bytes binary 01,02 ff || fail "set binary"
"$qmctl" reg set "$key" @ sz default || fail "set default"
expect_out 'a "quoted" \ text' reg get "$key" name
expect_out '16' reg get "HKEY_CURRENT_USER\\software\\qmcli\\SUB" Count
expect_out '01 02 ff' reg get "$key" Bytes
expect_out "$(printf 'Name\tsz a "quoted" \\ text\nBytes\tbinary 01 02 ff\n@\tsz default\nSub\\')" reg get "$key"

"$qmctl" reg export "$key" "$dir/before.reg" || fail "export"
"$qmctl" reg delete "$key" || fail "delete key"
"$qmctl" reg get "$key" 2>/dev/null && fail "the key survived its deletion"
"$qmctl" reg import "$dir/before.reg" || fail "import"
"$qmctl" reg export "$key" "$dir/after.reg" || fail "export again"
cmp -s "$dir/before.reg" "$dir/after.reg" || fail "export/import round trip differs"
"$qmctl" reg delete "$key" Bytes || fail "delete value"

"$qmctl" reg export > "$dir/snapshot.reg" || fail "export all"
printf 'REGEDIT4\n[HKCU\\Software\\QmCli\\New]\n"x"=dword:1\n"y"=hex:1,zz\n' > "$dir/bad.reg"
while IFS= read -r line; do
  eval "args=($line)"
  "$qmctl" "${args[@]}" >/dev/null 2>"$dir/err"
  status=$?
  [ $status -eq 2 ] || fail "$line: status $status, want 2"
  [ "$(wc -l < "$dir/err")" -eq 1 ] || fail "$line: stderr is not one line: $(cat "$dir/err")"
done <<LIST
reg
reg frob
reg get
reg get 'HKXX\\a'
reg get 'HKCU\\Software\\QmCli\\Missing'
reg get 'HKCU\\Software\\QmCli' Missing
reg get 'HKCU\\a\\\\b'
reg set 'HKCU\\Software\\QmCli\\New' x dword 12z
reg set 'HKCU\\Software\\QmCli\\New' x dword 0x100000000
reg set 'HKCU\\Software\\QmCli\\New' x binary 0g
reg set 'HKCU\\Software\\QmCli\\New' x binary 123
reg set 'HKCU\\Software\\QmCli\\New' x qword 1
reg set 'HKCU\\Software\\QmCli\\New' x sz a b
reg set 'HKCU\\Software\\QmCli\\New' x
reg delete HKCU
reg delete 'HKCU\\Software\\QmCli' Missing
reg delete 'HKCU\\Software\\QmCli\\Missing'
reg export 'HKCU\\Software\\QmCli\\Missing'
reg export a b c
reg import $dir/bad.reg
reg import $dir/missing.reg
LIST
"$qmctl" reg import "$dir/bad.reg" 2>&1 | grep -q "line 4" || fail "the import error does not name line 4"
"$qmctl" reg export > "$dir/snapshot2.reg"
cmp -s "$dir/snapshot.reg" "$dir/snapshot2.reg" || fail "bad input changed the store"
"$qmctl" reg get --help | grep -q "usage: qmctl reg" || fail "--help"

[ $failures -eq 0 ] && echo "qmctl reg: ok"
exit $((failures > 0))
