#!/usr/bin/env bash
# Signs a copy of a built executable with Authenticode (SHA-256); the executable itself
# is left as built.
#   sign.sh EXE OUT CERT.pem KEY.pem   certificate (with its chain) and key as PEM files
#   sign.sh EXE OUT BUNDLE.p12         certificate, chain and key in one PKCS#12 file
# VELMORA_SIGN_PASSWORD: the password of the bundle or of an encrypted key. It reaches
#   osslsigncode through a pipe, never on a command line that others could list.
# VELMORA_TIMESTAMP_URL: an RFC 3161 time-stamp server, for releases (the signature then
#   stays valid after the certificate expires). Without it nothing goes over the network.
# The signing time is fixed, so that one build signed with one key gives the same bytes:
# SOURCE_DATE_EPOCH when set, else the time of the last commit.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: sign.sh EXE OUT CERT.pem KEY.pem | sign.sh EXE OUT BUNDLE.p12" >&2
  exit 2
fi
exe=$1 out=$2
shift 2
if [ $# -eq 1 ]; then credentials=(-pkcs12 "$1"); else credentials=(-certs "$1" -key "$2"); fi

[ -f "$exe" ] || { echo "sign.sh: no executable at $exe" >&2; exit 1; }
if [ -e "$out" ] && [ "$(realpath "$out")" = "$(realpath "$exe")" ]; then
  echo "sign.sh: the signed copy must not replace $exe" >&2
  exit 1
fi
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  time=$SOURCE_DATE_EPOCH
elif ! time=$(git -C "$here/.." log -1 --format=%ct 2>/dev/null) || [ -z "$time" ]; then
  echo "sign.sh: no signing time: set SOURCE_DATE_EPOCH outside a git checkout" >&2
  exit 1
fi

# Written beside OUT first, so that a failed signing leaves no half-written file, and
# inside a folder of our own (mode 0700, made anew): no one else can plant a link at
# the names osslsigncode and the log write to.
work=$(mktemp -d "$(dirname "$out")/.signing.XXXXXX")
trap 'rm -rf "$work"' EXIT
tmp=$work/signed.exe
options=(sign "${credentials[@]}" -h sha256 -n Velmora -time "$time" -in "$exe" -out "$tmp")
[ -n "${VELMORA_TIMESTAMP_URL:-}" ] && options+=(-ts "$VELMORA_TIMESTAMP_URL")
if [ -n "${VELMORA_SIGN_PASSWORD+set}" ]; then
  # printf is built in: the password appears in no process's arguments.
  printf '%s' "$VELMORA_SIGN_PASSWORD" | osslsigncode "${options[@]}" -readpass - >"$work/log" 2>&1 || status=$?
else
  osslsigncode "${options[@]}" </dev/null >"$work/log" 2>&1 || status=$?
fi
if [ "${status:-0}" -ne 0 ] || [ ! -s "$tmp" ]; then
  cat "$work/log" >&2
  echo "sign.sh: signing failed" >&2
  exit 1
fi
chmod --reference="$exe" "$tmp"
mv "$tmp" "$out"
echo "signed $out (SHA-256, signing time $(date -u -d "@$time" '+%Y-%m-%d %H:%M:%S') UTC)"
