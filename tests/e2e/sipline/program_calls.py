"""Calls the running program's SIP line from a real softphone, as a script of steps.

    program_calls.py <scratch folder> <sip uri> <program pid> <rings> <step>...

Steps:
    answered-hangup:<ms>   the program answers; the caller hangs up <ms> after the call is up
    waiting-hangup         the program answers; the caller hangs up once "Caller Waiting" shows
    answered-on-rings      the program answers on its ring <rings> (3 s a ring), then the caller hangs up
Every step checks that the program is still running afterwards. Prints one line per step. Exits 0 when
all went well, 3 when a call was not answered by a program that still runs, else 1."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Failure, alice, alive, mono_ms, run, tone, window_shown, write_wav  # noqa: E402

RING_PERIOD_MS = 3000


def wait_for(predicate, seconds, what):
    deadline = time.time() + seconds
    while not predicate():
        if time.time() > deadline:
            raise Failure("no %s within %s s" % (what, seconds))
        time.sleep(0.1)


def hang_up(caller):
    caller.command("hangup")
    caller.expect("CALL_CLOSED", timeout=10)


def main(procs):
    folder, uri, pid, rings, steps = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5:]
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(folder, "caller.wav")
    write_wav(source, tone(440, 1000) * 240)
    caller = alice(procs, folder, source, quit_after=300)
    for n, step in enumerate(steps, 1):
        kind, _, arg = step.partition(":")
        caller.command("dial", uri)
        caller.expect("CALL_RINGING", timeout=10)
        ringing = mono_ms()
        try:
            caller.expect("CALL_ESTABLISHED", timeout=rings * RING_PERIOD_MS / 1000 + 10)
        except Failure as e:
            print("FAIL: call %d (%s) was not answered: %s" % (n, step, e), flush=True)
            return 3 if alive(pid) else 1
        waited = mono_ms() - ringing
        if kind == "answered-hangup":
            time.sleep(int(arg) / 1000)
            hang_up(caller)
        elif kind == "waiting-hangup":
            wait_for(lambda: window_shown("^Caller Waiting$"), 60, "caller-waiting window")
            hang_up(caller)
            # The call ends at the program's side too: the window goes.
            wait_for(lambda: not window_shown("^Caller Waiting$"), 5, "caller-waiting window closed")
        elif kind == "answered-on-rings":
            # Ring 1 comes at once, ring n after (n - 1) periods; the answer follows the ring.
            latest = (rings - 1) * RING_PERIOD_MS + 1500
            if waited > latest:
                raise Failure("call %d answered %d ms after it rang, not on ring %d" % (n, waited, rings))
            hang_up(caller)
        else:
            raise Failure("unknown step " + step)
        # A crash at the hang-up shows within moments; give the program a moment to have it.
        time.sleep(1.0)
        if not alive(pid):
            raise Failure("the program ended after call %d (%s)" % (n, step))
        print("call %d %s: answered after %d ms, program running" % (n, step, waited), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(run(main))
