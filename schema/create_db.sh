#!/usr/bin/env bash
# Creates a Firebird 3 database (UTF8, dialect 3, page size 16384) and applies the schema.
#   schema/create_db.sh <database> [--empty] [--demo]
# <database> is a local path (embedded engine) or host[/port]:path with ISC_USER/ISC_PASSWORD set.
# The files listed in schema/order.txt are applied in that order; --demo adds schema/demo/*.sql.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
db=${1:?usage: create_db.sh <database> [--empty] [--demo]}
shift
empty=0; demo=0
for a in "$@"; do
  case $a in
    --empty) empty=1 ;;
    --demo) demo=1 ;;
    *) echo "create_db.sh: unknown option $a" >&2; exit 2 ;;
  esac
done
case $db in *\'*) echo "create_db.sh: quotes are not allowed in a database name" >&2; exit 2 ;; esac

isql=${ISQL:-isql-fb}
files=()
if [ $empty = 0 ] && [ -f "$here/order.txt" ]; then
  while read -r f; do
    f=${f%%#*}; f=$(echo "$f" | xargs)
    [ -n "$f" ] && files+=("$here/$f")
  done < "$here/order.txt"
fi
if [ $demo = 1 ]; then
  for f in "$here"/demo/*.sql; do [ -e "$f" ] && files+=("$f"); done
fi

script=$(mktemp)
trap 'rm -f "$script"' EXIT
{
  echo "SET SQL DIALECT 3;"
  echo "SET NAMES UTF8;"
  echo "SET AUTODDL OFF;"
  echo "CREATE DATABASE '$db' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;"
  for f in "${files[@]}"; do
    echo "INPUT '$f';"
    echo "COMMIT;"
  done
} > "$script"

if ! "$isql" -q -bail -ch UTF8 -i "$script"; then
  echo "create_db.sh: the schema could not be applied to $db" >&2
  case $db in *:*) ;; *) rm -f "$db" ;; esac
  exit 1
fi
