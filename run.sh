#!/usr/bin/env bash
# The run command: installs what is missing, builds, creates the demo installation in demo/ (program folder,
# server folder and update folder in one: brisar.ini, conexao.dat, senhabd.dat, memoria.txt, the key file, the
# certificate store and an embedded Firebird database with demo data) and starts Pelmar on it. Without a
# display it runs the monthly-closing converter unattended, as the scheduled process of menu 982000, and prints
# what it did. Everything the program needs lies in demo/ where it looks by default, so demo/pelmar started
# by hand finds the same installation (no environment variable is set for it).
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

./scripts/install-deps.sh
./scripts/build.sh demo # the programs, libraries, tools and data files below; not the tests

bin="$root/build/bin"
prog=""
for p in pelmar Pelmar; do [ -x "$bin/$p" ] && prog=$p && break; done
[ -n "$prog" ] || { echo "run.sh: the Pelmar program was not built ($bin/pelmar)" >&2; exit 1; }

demo="$root/demo"
rm -rf "$demo"
mkdir -p "$demo"
# The program folder: the program, the outside libraries it loads by name and the scrambling tables.
cp "$bin/$prog" "$bin"/lib*.so "$bin/embaralha.dat" "$demo/"

# The key of the stored-password cipher (mode 0600), beside the program where it looks for it; the tools
# below, which run from the build folder, are told where it is.
key="$demo/pelmar.key"
"$bin/chave_tool" "$key" >/dev/null

# The point-of-sale registration data (fictitious) beside the program, with a random private key (mode 0600).
cp "$bin/paf_ecf.dat" "$demo/"
(umask 077; openssl rand -hex 128 | tr 'a-f' 'A-F' > "$demo/paf_ecf.key")
# The certificate store beside the program: a folder of certificate files, with two fictitious certificates
# whose private keys only the owner can read (mode 0600).
store="$demo/certificados"
mkdir -p "$store"
for n in 1 2; do (
  umask 077
  openssl req -x509 -newkey rsa:2048 -nodes -days 365 -set_serial "$((4096 + n))" \
    -subj "/C=BR/O=REVENDA DEMO $n LTDA/CN=REVENDA DEMO $n LTDA:1122233300018$n" \
    -keyout "$demo/cert$n.key" -out "$demo/cert$n.pem" 2>/dev/null
  openssl pkcs12 -export -in "$demo/cert$n.pem" -inkey "$demo/cert$n.key" -passout pass: \
    -out "$store/revenda$n.pfx"
  rm -f "$demo/cert$n.key" "$demo/cert$n.pem"
); done

printf '%s\n' "$demo" > "$demo/brisar.ini"
cat > "$demo/conexao.dat" <<CONEXAO
// Demo: embedded Firebird database in this folder, which is also the update folder.
[BANCODADOS]=INTERBASE
[DATABASE]=$demo/pelmar.fdb
[DIRATUALIZACAO]=$demo/
[USUARIOPADRAOFIREBIRD]=SIM
CONEXAO
printf '%s\n' 'masterkey' | "$bin/senhabd_tool" "$demo/senhabd.dat" # mode 0600
printf '%s\n' '[MEMORIA]=85' > "$demo/memoria.txt"

echo "Creating the demo database..."
schema/create_db.sh "$demo/pelmar.fdb" --demo

# Demo users and their passwords, stored enciphered with the demo's key.
users=("ADMIN:demo123" "ANA:ana2024" "CARLOS:carlos2024")
sql=""
for u in "${users[@]}"; do
  senha=$(printf '%s\n' "${u#*:}" | PELMAR_KEY_FILE="$key" "$bin/cript_tool")
  sql+="update GER_USUARIO set SENHA = '$senha' where LOGIN = '${u%%:*}';"$'\n'
done
printf '%scommit;\n' "$sql" | isql-fb -q -bail "$demo/pelmar.fdb"

echo
echo "Demo installation: $demo"
echo "Users (login / password):"
for u in "${users[@]}"; do printf '  %-8s %s\n' "${u%%:*}" "${u#*:}"; done
echo

cd "$demo"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "./$prog"
fi

echo "No display: running the monthly-closing converter unattended (/MEN=982000 /PRO=1)..."
status=0
QT_QPA_PLATFORM=offscreen "./$prog" /USU=ADMIN "/SEN=${users[0]#*:}" /MEN=982000 /PRO=1 || status=$?
echo
for log in logbrisar.txt logeis.txt; do
  [ -s "$log" ] && { echo "--- $log"; cat "$log"; }
done
isql-fb -q "$demo/pelmar.fdb" <<'SQL'
set list off;
select R.EMPRESA, R.REVENDA, cast(R.NOME_FANTASIA as varchar(20)) DEALER,
       (select count(*) from PEC_ITEM_REVENDA I where I.EMPRESA = R.EMPRESA and I.REVENDA = R.REVENDA) ITEMS,
       (select count(*) from PEC_ESTOQUEINICIAL E where E.EMPRESA = R.EMPRESA and E.REVENDA = R.REVENDA) ROWS_WRITTEN,
       (select min(E.MES || '/' || E.ANO) from PEC_ESTOQUEINICIAL E
         where E.EMPRESA = R.EMPRESA and E.REVENDA = R.REVENDA) MONTH_WRITTEN
  from GER_REVENDA R order by R.EMPRESA, R.REVENDA;
select ATUALIZADO CONVERSION_DONE from GER_DBVERSAO;
SQL
done=$(printf 'set heading off;\nselect ATUALIZADO from GER_DBVERSAO;\n' | isql-fb -q "$demo/pelmar.fdb" | tr -d '[:space:]')
if [ "$done" != "S" ] || [ "$status" -ne 0 ]; then
  echo "run.sh: the conversion did not complete (program exit status $status)." >&2
  exit 1
fi
echo "Conversion done: every dealer's opening stock of next month was rebuilt."
