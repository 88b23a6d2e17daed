# Sourced: the Wine settings every run here shares. Quiet, 64-bit, no Mono or Gecko
# prompts, and no desktop menu files written into the real home folder.
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Debian's Wine starts every Windows program without its preloader, so nothing holds the
# addresses Windows itself uses before the loader's C heap can take them. The kernel here
# (6.18) starts the heap of a fixed-address program such as /usr/lib/wine/wine64 anywhere
# in the 1 GiB above it, which covers the shared user data page at 0x7ffe0000. When the heap's first
# 132 KiB span that page (about one Wine start in 7,700) the new process ends before any
# Windows code runs: CreateProcessW fails with error 1359, and Wine's only word, "failed
# to map the shared user data", is hidden by WINEDEBUG. Without address randomization
# the heap begins right after the loader, far below. Started programs inherit it.
if setarch -R true 2>/dev/null; then
  wine() { setarch -R wine "$@"; }
  wineboot() { setarch -R wineboot "$@"; }
  winepath() { setarch -R winepath "$@"; }
else
  echo "velmora: setarch -R is refused here: about one Wine start in 7,700 will fail (tools/wine-env.sh)" >&2
fi

# startDisplay FILE WxH: starts a virtual display of that size and exports DISPLAY; the
# server writes its number into FILE. Sets xpid, which the caller kills when done.
startDisplay() {
  local f=$1
  : > "$f"
  Xvfb -displayfd 5 -screen 0 "${2}x24" -nolisten tcp 5>"$f" </dev/null >/dev/null 2>&1 &
  xpid=$!
  # A loaded machine can take seconds to start it; without its number every window
  # a program makes would fail.
  for _ in $(seq 600); do
    [ -s "$f" ] && break
    sleep 0.05
  done
  if [ ! -s "$f" ]; then
    echo "${0##*/}: the virtual display did not start" >&2
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$f")"
}
