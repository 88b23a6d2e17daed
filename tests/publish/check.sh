#!/usr/bin/env bash
# Checks of ./velmora publish, run by CTest, each in a build-like folder made from the real
# build (its CMakeCache.txt, settings changed where a case says so, and its Velmora.exe):
#   check.sh winget SOURCE BUILD    the manifests validate against winget's 1.12.0 schemas and carry
#                                   the build's version, the file's hash, the switches and exit codes
#   check.sh update SOURCE BUILD    update.txt: its exact lines, the file's size and hash, a signature
#                                   that openssl verifies with the public key and that a changed byte breaks
#   check.sh refused SOURCE BUILD   bad addresses, files and keys are refused and leave publish/ as it was
#   check.sh license SOURCE         a VELMORA_LICENSE that a manifest cannot hold stops the configuration
set -uo pipefail
what=$1 src=$2
here=$src/tests/publish
tmp=$(mktemp -d /tmp/velmora-publish.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "$*"; exit 1; }
status=0
fault() { echo "$*"; status=1; }

url=https://velmora.example/download/Velmora.exe
b=$tmp/build out=$tmp/build/publish
if [ $# -ge 3 ]; then
  mkdir -p "$b"
  cp "$3/CMakeCache.txt" "$3/Velmora.exe" "$b/"
fi
# A setting of the build-like folder's cache, set anew (or taken out when VALUE is empty).
setting() {
  sed -i "/^$1:/d" "$b/CMakeCache.txt"
  [ -n "$2" ] && printf '%s:STRING=%s\n' "$1" "$2" >>"$b/CMakeCache.txt"
  return 0
}
cached() { sed -n "s/^$1:STRING=//p" "$b/CMakeCache.txt"; }
publish() { python3 "$src/tools/publish.py" "$b" "$@"; }
listing() { (cd "$out" 2>/dev/null && sha256sum -- * 2>/dev/null); }

case "$what" in
  winget)
    # Through the command itself: VELMORA_BUILD_DIR names the build folder.
    VELMORA_BUILD_DIR=$b "$src/velmora" publish "$url" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "publish failed"; }
    python3 "$here/check.py" winget "$out" "$here/schemas" "$b/Velmora.exe" "$url" "$(cached VELMORA_VERSION)" \
      "$(cached VELMORA_LICENSE)" "$(cached VELMORA_SITE_URL)" 0 || fault "as built: the manifests above are wrong"

    # A version that YAML would read as a number, a licence YAML must quote, another site,
    # a self-updating build, and a signed copy given as FILE.
    setting VELMORA_VERSION 1.10
    setting VELMORA_LICENSE "MIT: see 'LICENSE' #1"
    setting VELMORA_SITE_URL https://kurd.example.org
    setting VELMORA_UPDATE_URL https://kurd.example.org/update.txt
    cp "$b/Velmora.exe" "$tmp/Velmora-signed.exe"
    printf 'signature' >>"$tmp/Velmora-signed.exe"
    other=https://kurd.example.org:8443/d/Velmora-1.10.exe?from=winget
    publish "$other" "$tmp/Velmora-signed.exe" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "publish failed"; }
    python3 "$here/check.py" winget "$out" "$here/schemas" "$tmp/Velmora-signed.exe" "$other" 1.10 \
      "MIT: see 'LICENSE' #1" https://kurd.example.org 1 || fault "changed settings: the manifests above are wrong"
    [ $status -eq 0 ] && echo "the manifests validate and carry the build's settings and the file's hash"
    exit $status
    ;;
  update)
    # A key as `openssl ecparam -genkey` gives it (its parameters and the key in one file), and
    # another without the parameters.
    openssl ecparam -name prime256v1 -genkey -out "$tmp/key.pem" 2>/dev/null || fail "no key made"
    openssl pkey -in "$tmp/key.pem" -pubout -out "$tmp/public.pem" 2>/dev/null || fail "no public key"
    openssl ecparam -name prime256v1 -genkey -noout -out "$tmp/other.pem" 2>/dev/null || fail "no second key made"
    openssl pkey -in "$tmp/other.pem" -pubout -out "$tmp/other-public.pem" 2>/dev/null || fail "no public key"
    version=$(cached VELMORA_VERSION) home=$(cached VELMORA_HOME_URL)
    # A DER signature from the manifest's r and s, made by openssl itself.
    der() {
      printf 'asn1=SEQUENCE:sig\n[sig]\nr=INTEGER:0x%s\ns=INTEGER:0x%s\n' "$1" "$2" >"$tmp/sig.conf"
      openssl asn1parse -genconf "$tmp/sig.conf" -out "$tmp/sig.der" -noout >/dev/null
    }
    verifies() { openssl dgst -sha256 -verify "$tmp/public.pem" -signature "$tmp/sig.der" "$1" >/dev/null 2>&1; }
    # Signed for FILE at URL with KEY: the exact layout, then the signature over the lines before it.
    check() {
      local manifest=$1 file=$2 address=$3
      rs=$(python3 "$here/check.py" update "$manifest" "$file" "$version" "$home" "$address") \
        || { fault "update.txt for $address has the faults above"; return; }
      der $rs || { fault "no DER made of '$rs'"; return; }
      head -n 6 "$manifest" >"$tmp/body"
      verifies "$tmp/body" || fault "the signature of update.txt for $address does not verify"
    }

    # openssl's DER now and then holds a number under 32 bytes, or one with a sign byte before
    # it: the first is padded, the second dropped.
    ee=$(printf 'ee%.0s' $(seq 31))
    der 01 "ff$ee"
    raw=$(python3 -c 'import sys; sys.path[0] = sys.argv[1]; import publish
print(publish.rawSignature(open(sys.argv[2], "rb").read()))' "$src/tools" "$tmp/sig.der")
    [ "$raw" = "$(printf '0%.0s' $(seq 62))01ff$ee" ] || fault "r=1, s=ff$ee became $raw"

    publish "$url" "$tmp/key.pem" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "publish with a key failed"; }
    [ -f "$out/Velmora.Velmora.installer.yaml" ] || fault "the winget manifests were not written beside update.txt"
    check "$out/update.txt" "$b/Velmora.exe" "$url"
    # One byte changed in each line that the signature covers, line feeds included, and one
    # digit of the signature itself.
    cp "$out/update.txt" "$tmp/kept.txt"
    signed=$(head -n 6 "$tmp/kept.txt" | wc -c)
    for offset in 3 16 $((signed / 3)) $((signed / 2)) $((signed - 70)) $((signed - 2)) $((signed - 1)); do
      cp "$tmp/kept.txt" "$tmp/changed.txt"
      byte=$(od -An -tu1 -j$offset -N1 "$tmp/changed.txt")
      printf "\\$(printf '%03o' $((byte ^ 1)))" | dd of="$tmp/changed.txt" bs=1 seek=$offset conv=notrunc status=none
      cmp -s "$tmp/kept.txt" "$tmp/changed.txt" && fail "byte $offset was not changed"
      head -c "$signed" "$tmp/changed.txt" >"$tmp/body"
      der $rs && verifies "$tmp/body" && fault "update.txt with byte $offset changed still verifies"
    done
    head -c "$signed" "$tmp/kept.txt" >"$tmp/body"
    s=${rs#* }
    der "${rs%% *}" "${s:0:63}$(tr 0-9a-f 1-9a-f0 <<<"${s:63}")" && verifies "$tmp/body" \
      && fault "update.txt with a digit of its signature changed still verifies"

    # A key told by its content (no .pem name) and a FILE after it; loopback test addresses,
    # which winget does not take: update.txt alone.
    cp "$tmp/key.pem" "$tmp/release-key"
    cp "$b/Velmora.exe" "$tmp/Velmora-signed.exe"
    printf 'signature' >>"$tmp/Velmora-signed.exe"
    for address in "$url" http://127.0.0.1:8080/Velmora.exe "http://[::1]/u/Velmora.exe" http://localhost:1/V.exe; do
      publish "$address" "$tmp/release-key" "$tmp/Velmora-signed.exe" >"$tmp/log" 2>&1 \
        || { cat "$tmp/log"; fault "publish to $address with a key named release-key failed"; continue; }
      check "$out/update.txt" "$tmp/Velmora-signed.exe" "$address"
      [ "$address" = "$url" ] || [ "$(ls "$out")" = update.txt ] || fault "for $address publish/ holds $(ls "$out")"
    done
    publish "$url" "$tmp/release-key" >"$tmp/log" 2>&1 && check "$out/update.txt" "$b/Velmora.exe" "$url" \
      || { cat "$tmp/log"; fault "publish URL KEY without FILE did not sign build/Velmora.exe"; }

    # A key the build does not hold is signed with, but said; one it holds, silently.
    cat "$tmp/other-public.pem" "$tmp/public.pem" >"$tmp/both.pem"
    setting VELMORA_UPDATE_KEY "$tmp/both.pem"
    publish "$url" "$tmp/key.pem" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fault "publish with a build key failed"; }
    grep -q "note:" "$tmp/log" && fault "a key the build holds was said not to be: $(cat "$tmp/log")"
    setting VELMORA_UPDATE_KEY "$tmp/other-public.pem"
    publish "$url" "$tmp/key.pem" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fault "publish with another build key failed"; }
    grep -q "is not one of the build's keys" "$tmp/log" || fault "a key the build does not hold went unsaid"

    # Published again without a key: the earlier update.txt does not stay.
    publish "$url" >/dev/null 2>&1 || fault "publish without a key failed"
    [ -e "$out/update.txt" ] && fault "an update.txt of an earlier run stayed"
    [ $status -eq 0 ] && echo "update.txt: exact lines, the file's size and hash, a signature that verifies and breaks"
    exit $status
    ;;
  refused)
    openssl ecparam -name prime256v1 -genkey -noout -out "$tmp/key.pem" 2>/dev/null || fail "no key made"
    openssl ecparam -name secp384r1 -genkey -noout -out "$tmp/p384.pem" 2>/dev/null || fail "no P-384 key made"
    openssl ecparam -name secp256k1 -genkey -noout -out "$tmp/k256.pem" 2>/dev/null || fail "no secp256k1 key made"
    openssl genpkey -algorithm ed25519 -out "$tmp/ed25519.pem" 2>/dev/null || fail "no Ed25519 key made"
    openssl genpkey -algorithm rsa -pkeyopt rsa_keygen_bits:1024 -out "$tmp/rsa.pem" 2>/dev/null || fail "no RSA key made"
    openssl pkey -in "$tmp/key.pem" -pubout -out "$tmp/public.pem" 2>/dev/null || fail "no public key"
    # Sparse files: at and over the 64 MiB an update may have.
    truncate -s 64M "$tmp/64M.exe"
    truncate -s $((64 * 1024 * 1024 + 1)) "$tmp/over.exe"
    publish "$url" "$tmp/key.pem" >/dev/null 2>&1 || fail "a good publish failed"
    before=$(listing)
    https="URL must be an https address"
    p256="is not an EC P-256 (prime256v1) key"
    # arguments | what the refusal must say
    while IFS='|' read -r args message; do
      eval "set -- $args"
      log=$(publish "$@" 2>&1) && { fault "accepted: $args"; continue; }
      grep -qF -- "$message" <<<"$log" || fault "refused without saying '$message': $args: $log"
      [ "$(listing)" = "$before" ] || fault "publish/ changed by the refused $args"
    done <<EOF
http://velmora.example/Velmora.exe|$https
http://127.0.0.1/Velmora.exe|$https
ftp://velmora.example/Velmora.exe|$https
velmora.example/Velmora.exe|$https
https://|$https
https:///Velmora.exe|$https
'https://velmora.example/a b.exe'|$https
https://velmora.example/ü.exe|$https
https://user@velmora.example/Velmora.exe|$https
http://velmora.example/Velmora.exe $tmp/key.pem|$https
http://127.0.0.2/Velmora.exe $tmp/key.pem|$https
http://localhost.example/Velmora.exe $tmp/key.pem|$https
http://127.0.0.1.example/Velmora.exe $tmp/key.pem|$https
$url $tmp/missing.exe|no file to publish at $tmp/missing.exe
$url $tmp/key.pem $tmp/missing.exe|no file to publish at $tmp/missing.exe
$url $tmp/missing.pem|no key at $tmp/missing.pem
$url $tmp/p384.pem|$p256
$url $tmp/k256.pem|$p256
$url $tmp/ed25519.pem|$p256
$url $tmp/rsa.pem|$p256
$url $tmp/public.pem|is not a private key
$url $tmp/key.pem $tmp/over.exe|an update may be at most 67108864
$url?$(printf 'a%.0s' $(seq 505)) $tmp/key.pem|is over 512 bytes
EOF
    # The longest url line an update manifest may have: "url " and 508 bytes.
    publish "$url?$(printf 'a%.0s' $(seq $((508 - ${#url} - 1))))" "$tmp/key.pem" >/dev/null 2>&1 \
      || fault "a url line of 512 bytes was refused"
    publish "$url" "$tmp/key.pem" "$tmp/64M.exe" >/dev/null 2>&1 || fault "a 64 MiB update was refused"
    # Through the command: the usage, and a build folder whose cache lacks a setting.
    VELMORA_BUILD_DIR=$b "$src/velmora" publish >/dev/null 2>&1; [ $? -eq 2 ] || fault "no usage for no arguments"
    VELMORA_BUILD_DIR=$b "$src/velmora" publish "$url" "$tmp/key.pem" "$b/Velmora.exe" x >/dev/null 2>&1
    [ $? -eq 2 ] || fault "no usage for four arguments"
    setting VELMORA_LICENSE ""
    before=$(listing)
    log=$(VELMORA_BUILD_DIR=$b "$src/velmora" publish "$url" 2>&1) && fault "a cache without VELMORA_LICENSE was taken"
    grep -qF "has no VELMORA_LICENSE: run ./velmora build first" <<<"$log" || fault "unclear for a cache without the licence: $log"
    [ "$(listing)" = "$before" ] || fault "publish/ changed by a refused run"
    [ $status -eq 0 ] && echo "bad addresses, files and keys refused clearly, publish/ left as it was"
    exit $status
    ;;
  license)
    long=$(printf 'a%.0s' $(seq 513))
    for license in 'MIT "X11"' 'a\b' "ab" "" "$long"; do
      out=$(cmake -S "$src" -B "$tmp/b" -DBUILD_TESTING=OFF "-DVELMORA_LICENSE=$license" 2>&1)
      if [ $? -eq 0 ] || ! grep -q "VELMORA_LICENSE must be 3 to 512 characters on one line" <<<"$out"; then
        fault "accepted or unclear for '${license:0:20}'"
      fi
      rm -rf "$tmp/b"
    done
    cmake -S "$src" -B "$tmp/b" -DBUILD_TESTING=OFF "-DVELMORA_LICENSE=GPL-3.0-or-later: see 'COPYING'" >/dev/null \
      || fail "a good licence was refused"
    grep -qxF "VELMORA_LICENSE:STRING=GPL-3.0-or-later: see 'COPYING'" "$tmp/b/CMakeCache.txt" || fault "the licence is not kept"
    exit $status
    ;;
esac
