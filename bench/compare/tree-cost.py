#!/usr/bin/env python3
"""Runs COMMAND and prints what it and every process it starts cost together:

    CPU_SECONDS PEAK_MB EXIT_CODE

CPU is user + system of the whole tree: this script makes itself the reaper of every orphan of
the command (a reader left warm when the program ends, say), waits for all of them, and reads
its children's usage, which holds every process of the tree once it has been waited for.
Peak memory is the largest sum of the tree's proportional set sizes (PSS, so that pages two
processes share, the pixels a reader hands back in shared memory, count once), sampled every
EVERY_MS milliseconds (default 5); /usr/bin/time's figure is only the largest single process.
A command still running after LIMIT seconds (default 120) is killed with all it started; the
exit code is then 124. The command's output goes to STDOUT and STDERR files when given.

usage: tree-cost.py [--stdout FILE] [--stderr FILE] COMMAND...
"""
import ctypes
import os
import resource
import signal
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36


def children_of(pid):
    found = []
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return found
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/children" % (pid, task)) as f:
                found += [int(p) for p in f.read().split()]
        except OSError:
            pass
    return found


def descendants_of(pid):
    found = children_of(pid)
    i = 0
    while i < len(found):
        found += children_of(found[i])
        i += 1
    return found


def pss_kb(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return 0


def reap_all(block):
    """Waits for every child (the command and the orphans handed to us); False when some still run."""
    while True:
        try:
            pid, _ = os.waitpid(-1, 0 if block else os.WNOHANG)
        except ChildProcessError:
            return True
        if pid == 0:
            return False


def main():
    args = sys.argv[1:]
    outputs = {"--stdout": None, "--stderr": None}
    while args and args[0] in outputs:
        outputs[args[0]] = args[1]
        args = args[2:]
    if not args:
        sys.exit(__doc__)
    limit = float(os.environ.get("LIMIT", "120"))
    every = float(os.environ.get("EVERY_MS", "5")) / 1000.0
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)

    def sink(name):
        return open(outputs[name], "wb") if outputs[name] else subprocess.DEVNULL

    me = os.getpid()
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    try:
        command = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=sink("--stdout"), stderr=sink("--stderr"),
                                   start_new_session=True)
    except OSError as error:  # not started: the shell's code for a command it cannot run
        print("0.00 0 %d" % (127 if isinstance(error, FileNotFoundError) else 126))
        return
    peak_kb = 0
    timed_out = False
    while command.poll() is None:
        peak_kb = max(peak_kb, sum(pss_kb(p) for p in descendants_of(me)))
        if time.monotonic() - start > limit:
            timed_out = True
            for pid in [command.pid] + descendants_of(command.pid):
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            command.wait()
            break
        time.sleep(every)
    # Orphans of the command come to us; sample them as they end, then reap them.
    while not reap_all(block=False):
        peak_kb = max(peak_kb, sum(pss_kb(p) for p in descendants_of(me)))
        if time.monotonic() - start > limit + 10:
            for pid in descendants_of(me):
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
        time.sleep(every)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    # A peak between two samples still shows in the largest single process's own high-water mark.
    peak_mb = max(peak_kb / 1024.0, after.ru_maxrss / 1024.0)
    code = 124 if timed_out else command.returncode
    if code < 0:
        code = 128 - code
    print("%.2f %.0f %d" % (cpu, peak_mb, code))


if __name__ == "__main__":
    main()
