#!/usr/bin/env python3
"""CPU time (user + sys) of compiling a fixed list of sources, ccache bypassed.

Usage: scripts/compile_cpu.py <build dir> <list file> [extra compiler flags...]
The list names sources relative to the project (app/widgets/size_box.cpp), one a line; each is
compiled with its command from compile_commands.json, one at a time, into a scratch object. In a
unity build, name the batch (build/app/CMakeFiles/<target>.dir/Unity/unity_0_cxx.cxx) instead.
Compare figures taken at the same time only: CPU time grows when the machine is loaded.
"""
import json
import os
import resource
import shlex
import subprocess
import sys
import tempfile


def command_for(entry, scratch, extra):
    args = shlex.split(entry["command"])
    # Drop the launcher (ccache and its env wrapper): the compiler is the first c++/g++ argument.
    start = next(i for i, a in enumerate(args) if os.path.basename(a) in ("c++", "g++", "clang++"))
    args = args[start:]
    out = args.index("-o")
    args[out + 1] = scratch
    return args + extra


def compiler_environment(build):
    """The environment the build's compiler runs in: with the library the build loads into it
    (cmake/huge_pages.cmake), if it has one, so that what is measured is what the build pays."""
    env = dict(os.environ)
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("TERVIK_COMPILER_PRELOAD:INTERNAL="):
                preload = line.split("=", 1)[1].strip()
                if preload:
                    env["LD_PRELOAD"] = preload
    return env


def main():
    build, listing, extra = sys.argv[1], sys.argv[2], sys.argv[3:]
    env = compiler_environment(build)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    entries = {os.path.relpath(e["file"], root): e
               for e in json.load(open(os.path.join(build, "compile_commands.json")))}
    wanted = [line.strip() for line in open(listing) if line.strip()]
    total = 0.0
    with tempfile.TemporaryDirectory() as scratch_dir:
        scratch = os.path.join(scratch_dir, "unit.o")
        for name in wanted:
            entry = entries.get(name)
            if entry is None:
                print(f"   n/a  {name}")
                continue
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            run = subprocess.run(command_for(entry, scratch, extra), cwd=entry["directory"], env=env,
                                 capture_output=True, text=True)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            total += cpu
            print(f"{cpu:7.2f}  {name}{'  FAILED' if run.returncode else ''}", flush=True)
    print(f"{total:7.2f}  total over {len(wanted)} sources")


if __name__ == "__main__":
    main()
