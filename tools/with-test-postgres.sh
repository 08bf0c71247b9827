#!/bin/sh
# usage: tools/with-test-postgres.sh BUILD_DIR COMMAND [ARG...]
# Runs COMMAND beside a private PostgreSQL cluster made for it under BUILD_DIR/pgdata: listening
# on 127.0.0.1 only, on the first free port from 5433, its socket in its own folder, made and
# run by the postgres system user when run as root. The role quelvo_test signs in from
# loopback without a password (it makes and drops the tests' databases); every other role
# signs in with its password (SCRAM). The tests find the cluster through QUELVO_PG_HOST,
# QUELVO_PG_PORT and QUELVO_PG_ADMIN. The cluster is stopped and removed when COMMAND ends,
# however it ends. When no cluster can be started, says why and runs COMMAND without it
# (the PostgreSQL cases then skip). Exits with COMMAND's status.
# Unless the caller set TMPDIR, COMMAND gets a TMPDIR of its own in /dev/shm where that has
# 1 GiB free, removed afterwards: the tests' SQLite files sync each commit, which on a
# disk-backed /tmp costs more wall time than the tests themselves.
set -u
[ $# -ge 2 ] || { echo "usage: $0 BUILD_DIR COMMAND [ARG...]" >&2; exit 2; }
mkdir -p "$1"
build=$(cd "$1" && pwd)
shift

tests_tmp=""
remove_tests_tmp() {
  [ -n "$tests_tmp" ] && rm -rf "$tests_tmp"
}
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] \
   && [ "$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')" -ge 1048576 ] 2>/dev/null; then
  if tests_tmp=$(mktemp -d /dev/shm/quelvo-tests.XXXXXX); then
    export TMPDIR="$tests_tmp"
  else
    tests_tmp=""
  fi
fi
trap remove_tests_tmp EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

unavailable() {
  echo "PostgreSQL could not be started: $1; running the SQLite tests alone"
  unset QUELVO_PG_HOST QUELVO_PG_PORT QUELVO_PG_ADMIN
  "$@"
  exit $?
}

bindir=""
for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -t/ -k5 -n -r); do
  if [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ]; then bindir=$dir; break; fi
done
if [ -z "$bindir" ] && command -v initdb >/dev/null 2>&1 && command -v pg_ctl >/dev/null 2>&1; then
  bindir=$(dirname "$(command -v initdb)")
fi
[ -n "$bindir" ] || unavailable "no initdb and pg_ctl found (Debian package postgresql)" "$@"

# The server refuses to run as root: as root the cluster belongs to the postgres system user.
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || unavailable "running as root and there is no postgres system user" "$@"
  as_owner() { runuser -u postgres -- "$@"; }
else
  as_owner() { "$@"; }
fi

cluster="$build/pgdata"
rm -rf "$cluster"
mkdir -p "$cluster"
[ "$(id -u)" -eq 0 ] && chown postgres: "$cluster"
if ! as_owner test -w "$cluster"; then
  # The build folder is out of the postgres user's reach (a private home): use /tmp.
  rm -rf "$cluster"
  cluster=$(mktemp -d /tmp/quelvo-pgdata.XXXXXX) || unavailable "no folder for the cluster" "$@"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$cluster"
fi
data="$cluster/data"
log="$cluster/server.log"

stop_cluster() {
  if [ -f "$data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1
  fi
  rm -rf "$cluster"
}
trap 'stop_cluster; remove_tests_tmp' EXIT

if ! as_owner "$bindir/initdb" -D "$data" -U quelvo_test -E UTF8 --no-locale --auth=trust >"$cluster/initdb.log" 2>&1; then
  reason="initdb failed: $(tail -n 1 "$cluster/initdb.log")"
  stop_cluster
  trap remove_tests_tmp EXIT
  unavailable "$reason" "$@"
fi
cat >"$data/pg_hba.conf" <<HBA
local all all trust
host all quelvo_test 127.0.0.1/32 trust
host all all 127.0.0.1/32 scram-sha-256
HBA
# A throw-away cluster: durability is not wanted, speed is.
cat >>"$data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$cluster'
max_connections = 300
fsync = off
synchronous_commit = off
full_page_writes = off
password_encryption = 'scram-sha-256'
CONF

port=""
candidate=5433
while [ $candidate -lt 5473 ]; do
  # Status 2: nothing answers on the port, so it is worth a try.
  "$bindir/pg_isready" -q -h 127.0.0.1 -p $candidate -t 1 >/dev/null 2>&1
  if [ $? -eq 2 ] && as_owner "$bindir/pg_ctl" -D "$data" -o "-p $candidate" -l "$log" -w -t 60 start >/dev/null 2>&1; then
    port=$candidate
    break
  fi
  candidate=$((candidate + 1))
done
if [ -z "$port" ]; then
  reason="the server did not start on a port from 5433 to 5472 ($(tail -n 1 "$log" 2>/dev/null))"
  stop_cluster
  trap remove_tests_tmp EXIT
  unavailable "$reason" "$@"
fi

echo "PostgreSQL $("$bindir/pg_ctl" --version | sed 's/^[^0-9]*\([0-9.]*\).*/\1/') started for the tests on 127.0.0.1 port $port ($data)"
export QUELVO_PG_HOST=127.0.0.1 QUELVO_PG_PORT=$port QUELVO_PG_ADMIN=quelvo_test
"$@"
status=$?
exit $status
