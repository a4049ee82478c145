#!/usr/bin/env bash
# scripts/lib/on-exit.sh: every command added runs at exit, the last first,
# each once, whatever the others do, with the script's own exit status; a
# library's cleanup and the script's own both run (xvfb.sh's server is
# stopped, with a stand-in for Xvfb). And no script sets the EXIT trap
# itself, which would drop the commands added.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/lib/on-exit.sh"
scratch=$(mktemp -d)
on_exit rm -rf "$scratch"

# A stand-in for Xvfb: gives display 99 at once, then waits to be ended.
mkdir "$scratch/bin"
cat >"$scratch/bin/Xvfb" <<'EOF'
#!/usr/bin/env bash
echo $$ >"$FAKE_XVFB_PID"
echo 99 >&3
exec 3>&-
exec sleep 60
EOF
chmod +x "$scratch/bin/Xvfb"

failures=0
# name | script body (after sourcing on-exit.sh and xvfb.sh, under set -eu) |
# expected output, lines joined by spaces | expected exit status
while IFS='|' read -r name body expected status; do
  printf '%s\n' "set -euo pipefail" "source '$here/scripts/lib/on-exit.sh'" \
    "source '$here/scripts/lib/xvfb.sh'" "$body" >"$scratch/case.sh"
  got_status=0
  got=$(PATH=$scratch/bin:$PATH FAKE_XVFB_PID=$scratch/xvfb.pid bash "$scratch/case.sh" 2>&1 |
    tr '\n' ' ' | sed 's/ $//') || got_status=$?
  if [ "$got" != "$expected" ] || [ "$got_status" != "$status" ]; then
    echo "FAIL: $name: printed '$got' (status $got_status), expected '$expected' (status $status)"
    failures=$((failures + 1))
  fi
done <<'EOF'
the last added runs first, status kept|on_exit echo one; on_exit echo two; exit 3|two one|3
a failing command stops neither itself nor the rest|on_exit echo one; f() { false; echo two; }; on_exit f; exit 0|two one|0
a command added twice runs once|on_exit echo one; on_exit echo one; exit 0|one|0
the status of a failed command is the script's|on_exit echo one; false|one|1
arguments are kept as they were, spaces and quotes too|x="it's  *"; on_exit printf '<%s>' "$x" 2; x=later|<it's  *><2>|0
a subshell's own commands run when it ends|on_exit echo parent; (on_exit echo child; exit 0); echo back|child back parent|0
a subshell runs none of the parent's|on_exit echo parent; (on_exit true; exit 0)|parent|0
a library's cleanup and the script's both run|on_exit echo mine; start_xvfb; on_exit echo after; echo "on $DISPLAY"|on :99 after mine|0
EOF

# The last case left its stand-in server to the exit commands.
pid=$(cat "$scratch/xvfb.pid")
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: the stand-in Xvfb ($pid) still runs after its script ended"
  kill "$pid"
  failures=$((failures + 1))
fi

# Shell scripts that set the EXIT trap themselves.
while IFS= read -r hit; do
  echo "FAIL: $hit: sets the EXIT trap itself; use on_exit (scripts/lib/on-exit.sh)"
  failures=$((failures + 1))
done < <(cd "$here" && { grep -rnE '^[[:space:]]*trap[[:space:]].*EXIT' scripts tests tools \
  --exclude=on-exit.sh --exclude-dir=data || true; })

if ((failures)); then exit 1; fi
echo "on_exit: every case passes"
