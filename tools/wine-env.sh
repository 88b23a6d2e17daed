# Sourced: the Wine settings every run here shares. Quiet, 64-bit, no Mono or Gecko
# prompts, and no desktop menu files written into the real home folder.
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
