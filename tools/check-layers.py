#!/usr/bin/env python3
"""The source tree's layering: core (no Windows header), platform, ui, setup, app, then the
entry at the root of src/. A file may include its own folder's headers and those of the
folders below it, never one above, and no two headers include each other, however far round.
  check-layers.py SRC_DIR"""
import os, re, sys

order = ['core', 'platform', 'ui', 'setup', 'app', '']
src = sys.argv[1]
headers = {}  # name -> folder
files = []
for folder in order:
    d = os.path.join(src, folder)
    for f in sorted(os.listdir(d)):
        p = os.path.join(d, f)
        if os.path.isfile(p) and f.endswith(('.h', '.cpp', '.in')):
            files.append((folder, p))
            if f.endswith('.h'): headers[f] = folder
            if f.endswith('.h.in'): headers[f[:-3]] = folder

include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
windows = re.compile(r'^\s*#\s*include\s+<(windows|winhttp|bcrypt|shlobj|objbase|commctrl)\.h>', re.M | re.I)
problems = []
graph = {}
for folder, p in files:
    text = open(p, encoding='utf-8').read()
    rank = order.index(folder)
    if folder == 'core' and windows.search(text):
        problems.append(f'{p}: a Windows header in core')
    for name in include.findall(text):
        base = os.path.basename(name)
        if base not in headers:
            continue  # generated (builtin files) or the tests' own
        to = headers[base]
        if order.index(to) > rank:
            problems.append(f'{p}: includes {base} of {to or "the root"}, a higher layer than {folder}')
        if p.endswith('.h'):
            graph.setdefault(os.path.basename(p), set()).add(base)

# Include cycles among headers.
state = {}
def visit(h, path):
    state[h] = 1
    for n in sorted(graph.get(h, ())):
        if state.get(n) == 1:
            problems.append('include cycle: ' + ' -> '.join(path[path.index(n):] + [n]) if n in path else n)
        elif not state.get(n):
            visit(n, path + [n])
    state[h] = 2
for h in sorted(graph):
    if not state.get(h): visit(h, [h])

for line in problems: print(line)
print(f'{len(files)} files in {len(order)} layers: ' + ('layering holds' if not problems else f'{len(problems)} problems'))
sys.exit(1 if problems else 0)
