"""The generated completions offer the options of each program's table,
under every invocation name: bash, by running its completion function, and
the PowerShell completers, by reading the lists they register.

usage: completions.py OPTWORDS COMPLETION_DIR TOOL[=ALIAS,...]...
"""
import os
import re
import shutil
import sys

from _install import Checks, read_programs, read_words, run

BASH = r'''
source "$1"
name=$2
spec=$(complete -p "$name") || exit 3
fn=${spec#*-F }
fn=${fn%% *}
COMP_WORDS=("$name" "$3")
COMP_CWORD=1
COMP_LINE="$name $3"
COMP_POINT=${#COMP_LINE}
"$fn" "$name" "$3" "$name"
printf '%s\n' "${COMPREPLY[@]}"
'''


def bash_offers(script, name, prefix):
    r = run(["bash", "--norc", "-c", BASH, "bash", script, name, prefix])
    return r.returncode, r.stdout.decode().split()


def powershell_lists(path):
    """The Names and Words lists of every completer in the script."""
    text = open(path, encoding="utf-8").read()
    found = []
    for names, words in re.findall(r"Names = @\(([^)]*)\);\s*Words = @\(([^)]*)\)", text):
        found.append((re.findall(r"'([^']*)'", names), re.findall(r"'([^']*)'", words)))
    return found


def main():
    words = read_words(sys.argv[1])
    out = sys.argv[2]
    programs = read_programs(sys.argv[3:])
    c = Checks()
    have_bash = shutil.which("bash") is not None
    for tool, names in programs.items():
        table = words.get(tool, [])
        longs = [w for w in table if w.startswith("--") and len(w) > 2]
        script = os.path.join(out, "bash", tool)
        if not have_bash:
            break
        for name in names:
            rc, offered = bash_offers(script, name, "-")
            c.check(rc == 0, f"bash: no completion for {name} (status {rc})")
            missing = [w for w in table if w not in offered]
            c.check(not missing, f"bash: {name} - does not offer {missing}")
        if longs:
            rc, offered = bash_offers(script, tool, "--")
            c.check(set(offered) == set(longs), f"bash: {tool} -- offers {offered}, table has {longs}")
            first = longs[0]
            rc, offered = bash_offers(script, tool, first[:-1])
            c.check(first in offered and all(o.startswith(first[:-1]) for o in offered),
                    f"bash: {tool} {first[:-1]} offers {offered}")
        rc, offered = bash_offers(script, tool, "x")
        c.check(rc == 0 and not any(o.startswith("-") for o in offered),
                f"bash: {tool} offers options for a file word: {offered}")
    if not have_bash:
        print("bash not found: bash completions not run")

    lists = powershell_lists(os.path.join(out, "tolvane-completion.ps1"))
    for tool, names in programs.items():
        entry = [w for n, w in lists if tool in n]
        if not c.check(len(entry) == 1, f"powershell: no single completer for {tool}"):
            continue
        c.check(entry[0] == words.get(tool), f"powershell: {tool} offers {entry[0]}")
        registered = [n for n, _ in lists if tool in n][0]
        for name in names:
            c.check(name in registered and name + ".exe" in registered,
                    f"powershell: {name} and {name}.exe are not registered")
    c.finish()


main()
