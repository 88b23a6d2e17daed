# Sourced: the Wine settings every run here shares. Quiet, 64-bit, no Mono or Gecko
# prompts, and no desktop menu files written into the real home folder.
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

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
