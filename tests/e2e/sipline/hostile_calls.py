"""Sends the messages that end the SIP stack to the running program's direct line, each followed by a
real call that must be answered within 5 s of the fault and leave a whole message; then one that ends
the stack while a message is recorded.

    hostile_calls.py <scratch folder> <program folder> <program pid> <program log>"""

import glob
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Failure, alice, alive, mono_ms, run, tone, window_shown, write_wav  # noqa: E402
from killers import KILLERS, send_response_then_keepalive  # noqa: E402

URI = "sip:orvanto@127.0.0.1:5070"
# From the caller's "1" to the recording: the nobody-available and leave-a-message prompts (5 s each).
TO_RECORDING_S = 11
TALK_S = 5


def messages(folder):
    return set(glob.glob(os.path.join(folder, "*.wav"))) - set(glob.glob(os.path.join(folder, "*", "*.wav")))


def whole_wav(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE" or int.from_bytes(data[4:8], "little") != len(data) - 8:
        raise Failure("%s is not a whole WAV (RIFF size)" % path)
    pos = 12
    while pos + 8 <= len(data):
        size = int.from_bytes(data[pos + 4:pos + 8], "little")
        if data[pos:pos + 4] == b"data":
            if size != len(data) - pos - 8:
                raise Failure("%s: data size %d, %d bytes follow" % (path, size, len(data) - pos - 8))
            return size / 16000.0  # seconds of 8 kHz 16-bit mono
        pos += 8 + size + (size & 1)
    raise Failure("%s has no data chunk" % path)


def wait_new_message(folder, before, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        new = messages(folder) - before
        if new:
            path = new.pop()
            time.sleep(0.2)
            return path
        time.sleep(0.2)
    raise Failure("no new message in %s within %s s" % (folder, seconds))


def to_recording(caller):
    """From the answer to the recording: the caller waits for the caller-waiting window (the program
    puts the call through to the user), keys 1 for the message stage and 1 again to leave a message."""
    deadline = time.time() + 60
    while not window_shown("^Caller Waiting$"):
        if time.time() > deadline:
            raise Failure("no caller-waiting window")
        time.sleep(0.2)
    caller.command("sndcode", "1")
    time.sleep(1.5)
    caller.command("sndcode", "1")
    time.sleep(TO_RECORDING_S)


def leave_message(caller):
    to_recording(caller)
    time.sleep(TALK_S)
    caller.command("sndcode", "5")  # a key ends the message; the program hangs up
    caller.expect("CALL_CLOSED", timeout=15)


def dial_answered_within(caller, since_ms, seconds):
    """Dials until the program answers; the answer must come within seconds of since_ms."""
    while True:
        caller.command("dial", URI)
        try:
            caller.expect("CALL_ESTABLISHED", timeout=max(0.5, seconds - (mono_ms() - since_ms) / 1000))
            return mono_ms() - since_ms
        except Failure:
            if (mono_ms() - since_ms) / 1000 >= seconds:
                raise Failure("no answer within %s s of the fault" % seconds)
            caller.command("hangup")
            time.sleep(0.2)


def main(procs):
    scratch, program, pid, log = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    os.makedirs(scratch, exist_ok=True)
    source = os.path.join(scratch, "voice.wav")
    write_wav(source, tone(600, 1000) * 600)
    caller = alice(procs, scratch, source, quit_after=900)
    for name, send in KILLERS.items():
        faults = open(log, errors="replace").read().count("SIP process ended")
        fault_at = mono_ms()
        send()
        time.sleep(0.5)
        if not alive(pid):
            raise Failure("the program ended after %s" % name)
        died = open(log, errors="replace").read().count("SIP process ended") > faults
        before = messages(program)
        waited = dial_answered_within(caller, fault_at, 5 + (1.5 if name == "tcp-invite-twice" else 0))
        leave_message(caller)
        seconds = whole_wav(wait_new_message(program, before, 10))
        if seconds < TALK_S / 2:
            raise Failure("after %s the message holds %.1f s" % (name, seconds))
        print("%s: stack %s, answered %d ms after it, message of %.1f s" %
              (name, "died" if died else "lived", waited, seconds), flush=True)

    # The stack ends while a message is recorded: the part recorded is a message.
    before = messages(program)
    dial_answered_within(caller, mono_ms(), 10)
    to_recording(caller)
    time.sleep(TALK_S)
    faults = open(log, errors="replace").read().count("SIP process ended")
    send_response_then_keepalive(port=5096)
    deadline = time.time() + 5
    while open(log, errors="replace").read().count("SIP process ended") == faults:
        if time.time() > deadline:
            raise Failure("the stack lived through the message that ends it, during a call")
        time.sleep(0.1)
    seconds = whole_wav(wait_new_message(program, before, 10))
    caller.command("hangup")
    if seconds < TALK_S / 2:
        raise Failure("the message cut by the fault holds %.1f s" % seconds)
    print("fault while recording: message of %.1f s kept" % seconds, flush=True)
    if not alive(pid):
        raise Failure("the program ended")
    return 0


if __name__ == "__main__":
    sys.exit(run(main))
