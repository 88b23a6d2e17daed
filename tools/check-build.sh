#!/usr/bin/env bash
# Checks of the build itself, run by CTest:
#   check-build.sh reproducible SOURCE BUILD   another clean build elsewhere gives the same bytes
#   check-build.sh bad-home-url SOURCE         configuring with an unusable home address fails clearly
#   check-build.sh version SOURCE              a version other than numbers and dots stops the configuration
#                                              clearly; 2.3.1 becomes the version the build writes
#   check-build.sh popup-hosts SOURCE          a pop-up host list that is not host names stops the configuration
#                                              clearly; a good one is built in, in lower case
#   check-build.sh update-settings SOURCE      an update address or key file that breaks the rules stops the
#                                              configuration clearly; good ones become the built-in address
#                                              and keys, and without an address nothing of the update is built
#   check-build.sh hardened SOURCE BUILD       imports, mitigation flags, sections and resources (tools/check-pe.py)
#   check-build.sh no-test-text SOURCE BUILD   Velmora.exe holds no VELMORA_TEST (ASCII or UTF-16LE), which
#                                              the test build that reads the tests' settings does hold
#   check-build.sh signing SOURCE BUILD        signing with a throwaway authority verifies, repeats byte for
#                                              byte, breaks with one byte changed, leaves Velmora.exe alone;
#                                              the signed copy stays in BUILD/signed for the test under Wine
set -uo pipefail
what=$1 src=$2
tmp=$(mktemp -d /tmp/velmora-check.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
case "$what" in
  reproducible)
    build=$3
    settings=()
    for v in VELMORA_HOME_URL VELMORA_SITE_URL VELMORA_SITE_HOST VELMORA_VERSION VELMORA_POPUP_HOSTS \
             VELMORA_UPDATE_URL VELMORA_UPDATE_KEY; do
      settings+=("-D$v=$(sed -n "s/^$v:[A-Z]*=//p" "$build/CMakeCache.txt")")
    done
    # A different, longer path: any build path that leaks into the binary shows up.
    other=$tmp/another/build/folder
    cmake -S "$src" -B "$other" -DBUILD_TESTING=OFF "${settings[@]}" >/dev/null || exit 1
    cmake --build "$other" --target Velmora --parallel 2 >/dev/null || exit 1
    if cmp "$build/Velmora.exe" "$other/Velmora.exe"; then
      echo "identical: $(stat -c %s "$other/Velmora.exe") bytes"
    else
      echo "the two builds differ"; exit 1
    fi
    ;;
  bad-home-url)
    status=0
    for url in "http://velmora.example/home" "https://velmora.example/" "https://velmora.example/home/x" \
               "https://velmora.example/Home" "ftp://velmora.example/home" "velmora.example/home"; do
      out=$(cmake -S "$src" -B "$tmp/b" -DBUILD_TESTING=OFF "-DVELMORA_HOME_URL=$url" 2>&1)
      if [ $? -eq 0 ] || ! grep -q "VELMORA_HOME_URL must be an https address whose path is /home" <<<"$out"; then
        echo "accepted or unclear for $url"; status=1
      fi
      rm -rf "$tmp/b"
    done
    out=$(cmake -S "$src" -B "$tmp/b" -DBUILD_TESTING=OFF "-DVELMORA_HOME_URL=https://kurd.example.org/home" 2>&1) \
      || { echo "a good address was refused: $out"; status=1; }
    exit $status
    ;;
  version)
    status=0
    for version in "2.x" "" "v2" "2..3" "2.3." ".2" "2 3" "2.3-beta"; do
      out=$(cmake -S "$src" -B "$tmp/b" -DBUILD_TESTING=OFF "-DVELMORA_VERSION=$version" 2>&1)
      if [ $? -eq 0 ] || ! grep -q "VELMORA_VERSION must be numbers separated by dots" <<<"$out"; then
        echo "accepted or unclear for '$version'"; status=1
      fi
      rm -rf "$tmp/b"
    done
    # What the uninstall entry shows is this constant (the install tests read it back).
    cmake -S "$src" -B "$tmp/b" -DBUILD_TESTING=OFF -DVELMORA_VERSION=2.3.1 >/dev/null \
      || { echo "version 2.3.1 was refused"; exit 1; }
    grep -qF 'appVersion = "2.3.1";' "$tmp/b/generated/settings.h" \
      || { echo "2.3.1 is not the built version: $(grep appVersion "$tmp/b/generated/settings.h")"; status=1; }
    exit $status
    ;;
  popup-hosts)
    status=0
    long=$(printf 'a%.0s' $(seq 64))
    for hosts in "accounts velmora.example" "*" "*." "*.*.example" "a,,b" "a.example," ",a.example" \
                 "https://a.example" "a.example/x" "a.example:443" "a_b.example" "-a.example" "a-.example" \
                 "a..example" "a;b" "a.example, b.example" "$long.example" "ب.example"; do
      out=$(cmake -S "$src" -B "$tmp/b" -DBUILD_TESTING=OFF "-DVELMORA_POPUP_HOSTS=$hosts" 2>&1)
      if [ $? -eq 0 ] || ! grep -q "VELMORA_POPUP_HOSTS must be host names separated by commas" <<<"$out"; then
        echo "accepted or unclear for '$hosts'"; status=1
      fi
      rm -rf "$tmp/b"
    done
    cmake -S "$src" -B "$tmp/b" -DBUILD_TESTING=OFF "-DVELMORA_POPUP_HOSTS=Accounts.Velmora.example,*.ID.example" \
      >/dev/null || { echo "a good list was refused"; exit 1; }
    grep -qF 'popupHosts[] = "accounts.velmora.example,*.id.example";' "$tmp/b/generated/popuphosts.cpp" \
      || { echo "the list is not built in: $(grep popupHosts "$tmp/b/generated/popuphosts.cpp")"; status=1; }
    exit $status
    ;;
  update-settings)
    status=0
    keys=$src/tests/tools/updatekeys
    # CMake wraps a message's lines: compared with its white space squeezed.
    configure() { rm -rf "$tmp/b"; cmake -S "$src" -B "$tmp/b" -DBUILD_TESTING=OFF "$@" 2>&1 | tr -s ' \n' '  '; return "${PIPESTATUS[0]}"; }
    refused() { # MESSAGE SETTING...
      local message=$1; shift
      out=$(configure "$@")
      if [ $? -eq 0 ] || ! grep -qF "$message" <<<"$out"; then echo "accepted or unclear for $*: $out"; status=1; fi
      rm -rf "$tmp/b"
    }
    for url in "http://velmora.example/update.txt" "ftp://velmora.example/u" "https://" "https:///u" \
               "https://velmora.example:0/u" "https://velmora.example:65536/u" "https://velmora.example:/u" \
               "https://u@velmora.example/u" "https://velmora.example/a b" "https://-x.example/u" \
               "https://a_b.example/u" "http://127.0.0.2/u" "http://localhost.example/u" "http://[::2]/u" \
               "velmora.example/update.txt" "HTTPS://velmora.example/u" "https://velmora.example/\\u"; do
      refused "VELMORA_UPDATE_URL must be an https address" "-DVELMORA_UPDATE_URL=$url" "-DVELMORA_UPDATE_KEY=$keys/first.pem"
    done
    good=-DVELMORA_UPDATE_URL=https://updates.example.org/velmora/update.txt
    openssl ecparam -name secp384r1 -genkey -noout 2>/dev/null | openssl ec -pubout -out "$tmp/p384.pem" 2>/dev/null
    openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 2>/dev/null | openssl pkey -pubout -out "$tmp/rsa.pem"
    cat "$keys/first.pem" "$keys/second.pem" "$keys/unknown.pem" >"$tmp/three.pem"
    cat "$keys/first.pem" "$keys/first.pem" >"$tmp/twice.pem"
    echo "not a key" >"$tmp/text.pem"
    refused "VELMORA_UPDATE_KEY must name a PEM file" "$good"
    refused "VELMORA_UPDATE_KEY names no file" "$good" "-DVELMORA_UPDATE_KEY=$tmp/missing.pem"
    refused "holds 3 keys" "$good" "-DVELMORA_UPDATE_KEY=$tmp/three.pem"
    refused "holds the same key twice" "$good" "-DVELMORA_UPDATE_KEY=$tmp/twice.pem"
    refused "a key of another curve" "$good" "-DVELMORA_UPDATE_KEY=$tmp/p384.pem"
    refused "not an elliptic-curve key" "$good" "-DVELMORA_UPDATE_KEY=$tmp/rsa.pem"
    refused "only public keys belong in it" "$good" "-DVELMORA_UPDATE_KEY=$keys/first.key"
    refused "holds no PEM public key" "$good" "-DVELMORA_UPDATE_KEY=$tmp/text.pem"
    # The keys built in are the file's, X then Y: the last 64 bytes of each key's DER.
    point() { openssl pkey -pubin -in "$1" -outform DER 2>/dev/null | tail -c 64 | od -An -tx1 -v | tr -s ' \n' ' '; }
    for url in https://updates.example.org/velmora/update.txt https://u.example:8443/x?y http://127.0.0.1:8080/u \
               "http://[::1]:8080/u" http://localhost/u; do
      out=$(configure "-DVELMORA_UPDATE_URL=$url" "-DVELMORA_UPDATE_KEY=$keys/both.pem") \
        || { echo "refused $url: $out"; status=1; continue; }
      grep -qF "updateUrl = \"$url\";" "$tmp/b/generated/updateurl.h" || { echo "$url is not the built-in address"; status=1; }
      built=$(sed -n '/{0x/p' "$tmp/b/generated/updatekeys.cpp" | tr -d '{},\n' | sed 's/0x//g' | xargs)
      [ "$built" = "$(echo $(point "$keys/first.pem") $(point "$keys/second.pem"))" ] \
        || { echo "the built-in keys are not the file's: $built"; status=1; }
      grep -qF "updateKeyCount = 2;" "$tmp/b/generated/updatekeys.cpp" || { echo "not two keys"; status=1; }
      rm -rf "$tmp/b"
    done
    # Without an address: no key needed, and no update code in the build.
    configure >/dev/null || { echo "the default configuration was refused"; exit 1; }
    [ -e "$tmp/b/generated/updatekeys.cpp" ] && { echo "keys generated without an address"; status=1; }
    exit $status
    ;;
  hardened)
    python3 "$src/tools/check-pe.py" "$3/Velmora.exe" || exit 1
    # Built without an update address, the executable holds no update code: not even
    # the name of the network library it would load.
    if [ -z "$(sed -n 's/^VELMORA_UPDATE_URL:STRING=//p' "$3/CMakeCache.txt")" ]; then
      python3 -c 'import sys; sys.exit("winhttp".encode("utf-16-le") in open(sys.argv[1], "rb").read().lower())' \
        "$3/Velmora.exe" || { echo "a build without VELMORA_UPDATE_URL holds update code"; exit 1; }
    fi
    ;;
  no-test-text)
    # The tests' settings are read only by test builds: the release names none of them.
    python3 - "$3/Velmora.exe" "$3/tests/waits/Velmora.exe" <<'PY' || exit 1
import sys
needles = [b"VELMORA_TEST", "VELMORA_TEST".encode("utf-16-le")]
def holds(path):
    data = open(path, "rb").read()
    return [n for n in needles if n in data]
release, test = sys.argv[1:]
found = holds(release)
for n in found:
    print(f"{release} holds {n!r}")
if not holds(test):
    print(f"{test} holds no VELMORA_TEST: the check would see nothing")
    sys.exit(1)
sys.exit(1 if found else 0)
PY
    echo "no VELMORA_TEST in $3/Velmora.exe"
    ;;
  signing)
    exe=$3/Velmora.exe kept=$3/signed
    rm -rf "$kept"
    fail() { echo "$*"; exit 1; }
    # A throwaway authority and a code-signing certificate it issues, made for this run.
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tmp/ca.key" -out "$tmp/ca.pem" -days 2 \
      -subj "/CN=Velmora throwaway root" -addext "basicConstraints=critical,CA:TRUE" \
      -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null || fail "no authority made"
    openssl req -newkey rsa:2048 -nodes -keyout "$tmp/signer.key" -out "$tmp/signer.csr" \
      -subj "/CN=Velmora throwaway signer" 2>/dev/null || fail "no signing request made"
    printf 'basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' \
      >"$tmp/signer.ext"
    openssl x509 -req -in "$tmp/signer.csr" -CA "$tmp/ca.pem" -CAkey "$tmp/ca.key" -CAcreateserial -days 2 \
      -extfile "$tmp/signer.ext" -out "$tmp/signer.pem" 2>/dev/null || fail "no signing certificate made"
    cat "$tmp/signer.pem" "$tmp/ca.pem" >"$tmp/chain.pem"
    # The bundle's password reaches openssl through the environment too, as it reaches sign.sh.
    export VELMORA_SIGN_PASSWORD=$(head -c 18 /dev/urandom | base64)
    openssl pkcs12 -export -in "$tmp/signer.pem" -inkey "$tmp/signer.key" -certfile "$tmp/ca.pem" \
      -out "$tmp/bundle.p12" -passout env:VELMORA_SIGN_PASSWORD || fail "no PKCS#12 bundle made"

    verify() { osslsigncode verify -CAfile "$tmp/ca.pem" -in "$1" >"$tmp/verify.log" 2>&1; }
    signingTime() { sed -n 's/^[[:space:]]*Signing time: //p' "$tmp/verify.log"; }
    before=$(sha256sum <"$exe")
    unset SOURCE_DATE_EPOCH
    (unset VELMORA_SIGN_PASSWORD; "$src/tools/sign.sh" "$exe" "$tmp/a.exe" "$tmp/chain.pem" "$tmp/signer.key") \
      || fail "signing with the PEM files failed"
    (unset VELMORA_SIGN_PASSWORD; "$src/tools/sign.sh" "$exe" "$tmp/b.exe" "$tmp/chain.pem" "$tmp/signer.key") \
      || fail "signing again failed"
    cmp -s "$tmp/a.exe" "$tmp/b.exe" || fail "two signings of one build with one key differ"
    verify "$tmp/a.exe" || { cat "$tmp/verify.log"; fail "the signed copy does not verify against its authority"; }
    committed=$(git -C "$src" log -1 --format=%ct)
    [ "$(signingTime)" = "$(date -u -d "@$committed" '+%b %e %H:%M:%S %Y GMT')" ] \
      || fail "signing time $(signingTime), not the last commit's time"

    "$src/tools/sign.sh" "$exe" "$tmp/c.exe" "$tmp/bundle.p12" || fail "signing with the PKCS#12 bundle failed"
    verify "$tmp/c.exe" || { cat "$tmp/verify.log"; fail "the copy signed from the bundle does not verify"; }
    VELMORA_SIGN_PASSWORD=wrong "$src/tools/sign.sh" "$exe" "$tmp/d.exe" "$tmp/bundle.p12" >/dev/null 2>&1 \
      && fail "a wrong bundle password was accepted"
    [ -e "$tmp/d.exe" ] && fail "a failed signing left a file at OUT"
    compgen -G "$tmp/.signing.*" >/dev/null && fail "signing left its work folder behind"
    SOURCE_DATE_EPOCH=1700000000 "$src/tools/sign.sh" "$exe" "$tmp/e.exe" "$tmp/bundle.p12" >/dev/null \
      || fail "signing at SOURCE_DATE_EPOCH failed"
    verify "$tmp/e.exe" && [ "$(signingTime)" = "Nov 14 22:13:20 2023 GMT" ] \
      || fail "SOURCE_DATE_EPOCH did not set the signing time: $(signingTime)"

    # One byte of the code changed after signing: the signature no longer holds.
    cp "$tmp/a.exe" "$tmp/changed.exe"
    byte=$(od -An -tu1 -j2048 -N1 "$tmp/changed.exe")
    printf "\\$(printf '%03o' $((255 - byte)))" | dd of="$tmp/changed.exe" bs=1 seek=2048 conv=notrunc status=none
    cmp -s "$tmp/a.exe" "$tmp/changed.exe" && fail "the byte was not changed"
    verify "$tmp/changed.exe" && fail "a signed copy with one byte changed still verifies"

    [ "$(sha256sum <"$exe")" = "$before" ] || fail "signing changed $exe"
    mkdir -p "$kept"
    cp "$tmp/a.exe" "$kept/Velmora.exe"
    echo "signed, verified, repeatable, tamper-evident; $exe unchanged"
    ;;
esac
