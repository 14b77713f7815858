#!/usr/bin/env python3
"""A withheld caller rings the real program on the emulated voice modem (used by
tests/e2e/test_program_on_voice_modem.sh). Usage: program_call.py CONFIG_DIR PROGRAM_DIR READY_FILE

Writes modem.ini naming the emulator's port, says READY_FILE, waits for the program to set the
modem up, then: caller ID "withheld" and rings until the program answers; checks the caller hears
the greeting and the number prompt; keys 0123#; asks for the message stage (1); speaks after the
leave-a-message prompt; hangs up with a busy tone; checks the message holds the caller's voice and
that the program sets the line up again and takes the next call."""

import os
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from voice_modem_emulator import Modem, encode, read_wav  # noqa: E402


def fail(why):
    print("FAIL: " + why, flush=True)
    sys.exit(1)


def say(text):
    print(time.strftime("%H:%M:%S ") + text, flush=True)


def wait(what, predicate, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return
        time.sleep(0.05)
    fail("timed out waiting for " + what)


def main():
    config, program, ready = sys.argv[1:4]
    modem = Modem("plain", report=lambda t: say("modem: " + t) if not t.startswith("cmd AT+VSM") else None)
    with open(os.path.join(config, "modem.ini"), "w") as f:
        f.write("[modem1]\nport=%s\nname=Emulated line\n" % modem.port)
    open(ready, "w").close()

    wait("the program to set the modem up", lambda: "AT+VLS=0" in modem.commands, 30)
    say("line set up")

    def prompt(name):
        samples = read_wav(os.path.join(program, name))
        mid = len(samples) // 2
        return encode("ulaw", samples[mid - 800: mid + 800])  # 200 ms from the middle

    def heard(segment):
        with modem.lock:
            return bytes(modem.played).find(segment) >= 0

    # Withheld caller ID before the first ring (United Kingdom order), then rings every second.
    modem.caller_id("P")
    deadline = time.monotonic() + 30
    while not modem.offhook:
        if time.monotonic() > deadline:
            fail("the program did not answer")
        modem.ring()
        for _ in range(20):
            if modem.offhook:
                break
            time.sleep(0.05)
    say("answered")

    greetings = [prompt(n) for n in ("goodmorning.wav", "goodafternoon.wav", "goodevening.wav")]
    wait("the greeting", lambda: any(heard(g) for g in greetings), 20)
    wait("the number prompt", lambda: heard(prompt("askfornumber.wav")), 20)
    say("heard the greeting and the number prompt")
    modem.press_keys("0123#")
    wait("the nobody-available prompt", lambda: heard(prompt("nobodyavailable.wav")), 60)
    modem.press_keys("1")
    wait("the leave-a-message prompt", lambda: heard(prompt("leavemessage.wav")), 30)
    wait("the recording to start", lambda: modem.mode == "vrx", 15)

    rnd = random.Random(7)
    voice = [int(8000 * ((i // 40) % 2 * 2 - 1)) + rnd.randint(-3000, 3000) for i in range(16000)]
    modem.talk(voice)
    time.sleep(2.5)
    inits = modem.inits
    modem.hang_up("b")
    wait("the modem to go on hook after the busy tone", lambda: not modem.offhook, 5)
    say("on hook after the busy tone")

    message = os.path.join(program, "1-1-0123.wav")
    wait("the message file", lambda: os.path.exists(message), 45)
    recorded = read_wav(message)
    if len(recorded) < 16000:
        fail("the message holds %d samples, less than the caller said" % len(recorded))
    if encode("ulaw", recorded).find(encode("ulaw", voice)) < 0:
        fail("the message does not hold the caller's voice as sent")
    say("message holds the caller's voice (%.1f s)" % (len(recorded) / 8000))
    calls = open(os.path.join(program, "calls.txt"), encoding="latin-1").read()
    if " keyed - 0123, on " not in calls:
        fail("calls.txt has no keyed 0123 line: " + calls)

    # Ready for the next call: the line was set up again and answers.
    wait("the line to be set up again", lambda: modem.inits > inits and modem.commands[-1] == "AT+VLS=0", 50)
    modem.offhook = False
    deadline = time.monotonic() + 30
    while not modem.offhook:
        if time.monotonic() > deadline:
            fail("the program did not take the next call")
        modem.ring()
        time.sleep(1)
    say("the next call was answered")
    modem.hang_up("d")
    time.sleep(1)
    modem.close()
    print("PASS", flush=True)


if __name__ == "__main__":
    main()
