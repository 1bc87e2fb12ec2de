#!/usr/bin/env python3
"""The layering, checked: each folder of the program includes only from the folders below it.

Reads every source file under the given root's program folders and reports each #include "..."
of the project's own that its folder may not use, one line each; exits 1 if there is any."""
import pathlib
import re
import sys

# A folder and the folders its files may include from (itself always).
BELOW = {
    'platform': [],
    'pictures': [],
    'music': ['platform'],
    'core': ['platform', 'music', 'scenes', 'pictures'],
    'scenes': ['core', 'music', 'pictures', 'platform'],
    'host/display': ['platform'],
    'host/viewer': ['host/display', 'platform'],
    'host/gentle': ['host/display', 'platform'],
    'host/session': ['host/display', 'host/viewer', 'host/gentle', 'core', 'music', 'scenes',
                     'platform'],
    'host/runner': ['host/session', 'host/display', 'host/viewer', 'platform', 'music'],
    'host/sound': ['music', 'platform'],
    # The inside view: the song's patterns, the palette and the scene's line, drawn for outputs.
    'host/inside': ['host/display', 'core', 'music', 'platform'],
}
RUNNER = ['host/runner', 'host/inside'] + BELOW['host/runner']
BELOW.update({
    'host/window': RUNNER + ['music'],
    'host/terminal': RUNNER + ['music'],
    'host/record': RUNNER + ['host/session', 'core', 'scenes', 'pictures', 'music'],
    # The browser's host: the session on the page's clock, never a native output.
    'host/web': BELOW['host/session'] + ['host/session', 'host/inside'],
    # Above every output: main and what it makes the session from.
    'host/app': ['host/window', 'host/terminal', 'host/record', 'host/sound', 'host/runner',
                 'host/inside',
                 'host/session', 'host/viewer', 'host/display', 'host/gentle', 'core', 'music',
                 'scenes', 'platform', 'pictures'],
})
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The deepest folder of BELOW that holds `path` (a path relative to the root)."""
    parts = path.split('/')
    for depth in range(len(parts) - 1, 0, -1):
        folder = '/'.join(parts[:depth])
        if folder in BELOW:
            return folder
    return None


def main(root):
    root = pathlib.Path(root)
    faults = []
    for file in sorted(root.glob('**/*')):
        if file.suffix not in ('.h', '.cpp', '.c') or not file.is_file():
            continue
        relative = file.relative_to(root).as_posix()
        own = folder_of(relative)
        if own is None:
            continue  # tests, tools, benchmarks may use everything
        allowed = [own] + BELOW[own]
        for number, line in enumerate(file.read_text(errors='replace').splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or '/' not in match.group(1):
                continue  # a system header, or one beside the file
            target = folder_of(match.group(1)) or match.group(1).split('/')[0]
            if target not in BELOW:
                continue  # not one of the program's folders
            if target not in allowed:
                faults.append(f'{relative}:{number}: {own} includes {match.group(1)} ({target})')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))
