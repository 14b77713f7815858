"""End-to-end tests of the SIP line against a real softphone (baresip) and a real registrar (kamailio).

Runs inside an isolated network namespace (test_sip_line.sh sets it up); every scenario has its own
scratch folder, its own processes and deadlines, and cleans up after itself."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (Baresip, Failure, Kamailio, Line, Processes, frame_tones, read_wav, runs, silence,  # noqa: E402
                     tone, write_wav)

BUILD = os.environ.get("ORVANTO_BUILD_DIR", os.path.join(os.path.dirname(__file__), "../../../build"))
DRIVER = os.path.join(BUILD, "tests", "sip_line_driver")
TEST_CALLER = os.path.join(BUILD, "tests", "sip_test_caller")

DIRECT, ACCOUNT = 1, 2  # device list: the simulated line, the direct-call line, the account
LINE_PORT, CALLER_PORT, PHONE_PORT, REGISTRAR_PORT = 5070, 5080, 5090, 5060
CALLER = '"Alice Caller" <sip:5551234@127.0.0.1>;regint=0;audio_codecs=PCMU,PCMA'
CALLER_TONES = [440, 660, 880, 1100]
PROMPT_TONES = [600, 1000, 1400]
RING_PERIOD_MS = 3000


class Scenario:
    def __init__(self, name, ini_text, watch_network=False):
        self.name = name
        self.dir = tempfile.mkdtemp(prefix="sip-e2e-")
        os.chmod(self.dir, 0o700)
        for sub in ("home", "config/orvanto", "run"):
            os.makedirs(os.path.join(self.dir, sub), mode=0o700, exist_ok=True)
        self.ini = os.path.join(self.dir, "config", "orvanto", "sip.ini")
        with open(self.ini, "w") as f:
            f.write(ini_text)
        self.env = dict(os.environ, HOME=os.path.join(self.dir, "home"),
                        XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                        XDG_RUNTIME_DIR=os.path.join(self.dir, "run"),
                        ORVANTO_SIP_WATCH_NETWORK="1" if watch_network else "0")
        self.procs = Processes()
        self.caller_wav = self.path("caller.wav")
        # The caller says a repeating pattern of four tones, half a second each.
        write_wav(self.caller_wav, sum((tone(f, 500) for f in CALLER_TONES), []) * 60)

    def path(self, name):
        return os.path.join(self.dir, name)

    def line(self, device):
        return Line(self.procs, DRIVER, self.ini, device, self.env)

    def caller(self, account=CALLER, port=CALLER_PORT, ctrl=4444, name="caller"):
        return Baresip(self.procs, self.path(name), port, ctrl, account, self.caller_wav)

    def close(self, keep):
        self.procs.close()
        if not keep:
            shutil.rmtree(self.dir, ignore_errors=True)


def check(cond, what):
    if not cond:
        raise Failure(what)


def open_line(line, registered=False):
    _, text = line.command("open", "open")
    check(text.startswith("open 1 error=0"), "the line did not open: %s" % text)
    if registered:
        line.expect("state open=1 error=0 registered=1", timeout=10)


def answer(line, caller):
    _, text = line.command("answer", "answer")
    check(text == "answer error=0", "answer failed: %s" % text)
    stamp, _ = line.expect("connected owner=ettt35.ocx", timeout=10)
    caller.expect("CALL_ESTABLISHED")
    return stamp


def wav_header_ok(path):
    data = open(path, "rb").read()
    check(data[:4] == b"RIFF" and data[8:12] == b"WAVE", "%s is no RIFF/WAVE file" % path)
    riff = int.from_bytes(data[4:8], "little")
    check(riff == len(data) - 8, "RIFF size %d, file %d bytes" % (riff, len(data)))
    pos = 12
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        if cid == b"data":
            check(size == len(data) - pos - 8, "data size %d, %d bytes follow" % (size, len(data) - pos - 8))
            return
        pos += 8 + size + (size & 1)
    raise Failure("no data chunk in %s" % path)


def heard_sequence(path, freqs):
    samples, rate, _ = read_wav(path)
    return [(f, n) for f, _, n in runs(frame_tones(samples, rate, freqs)) if f is not None and n >= 5]


# --- scenarios -----------------------------------------------------------------------------------

def direct_call(s):
    """Caller ID, ring cadence, play list in order (with converted files), keys, recording, caller hangs up."""
    a, b, c = s.path("a.wav"), s.path("b-8bit.wav"), s.path("c-ulaw.wav")
    write_wav(a, tone(PROMPT_TONES[0], 1000))
    import wave
    with wave.open(b, "wb") as w:  # 8-bit unsigned PCM: must be converted to play
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(8000)
        w.writeframes(bytes(128 + int(s16 / 256) for s16 in tone(PROMPT_TONES[1], 1000)))
    plain_c = s.path("c-plain.wav")
    write_wav(plain_c, tone(PROMPT_TONES[2], 1000))
    subprocess.run(["sox", plain_c, "-e", "u-law", c], check=True)

    line = s.line(DIRECT)
    open_line(line)
    caller = s.caller()
    caller.command("dial", "sip:orvanto@127.0.0.1:%d" % LINE_PORT)
    line.expect("offering")
    _, cid = line.expect("callerid")
    check(cid == "callerid withheld=0 unavailable=0 number=5551234 name=Alice Caller", "caller ID: %s" % cid)
    stamps = [line.expect("ring %d" % n, timeout=6)[0] for n in (1, 2, 3)]
    gaps = [b2 - a2 for a2, b2 in zip(stamps, stamps[1:])]
    check(all(abs(g - RING_PERIOD_MS) <= 300 for g in gaps), "ring cadence %s ms" % gaps)
    connected = answer(line, caller)

    _, text = line.command("load %s,%s" % (a, s.path("missing.wav")), "load")
    check(text == "load 0", "a missing file must fail the load: %s" % text)
    _, text = line.command("load %s,%s,%s" % (a, b, c), "load")
    check(text == "load 1", "load failed: %s" % text)
    line.command("play", "play 1")
    line.expect("done", timeout=8)

    for key, code in (("1", 49), ("2", 50), ("#", 35)):
        caller.command("sndcode", key)
        _, text = line.expect("digit", timeout=5)
        check(text == "digit %d" % code, "key %s arrived as %s" % (key, text))

    message = s.path("1-1-5551234.wav")
    line.command("record %s" % message, "record 1")
    time.sleep(3)
    line.command("stoprecord", "recorded")
    check(not os.path.exists(message + ".part"), "a partial recording was left behind")
    caller.command("hangup")
    ended, _ = line.expect("disconnected", timeout=10)
    line.expect("state open=1 error=0 registered=0 active=0", timeout=5)

    # Audio kept flowing when nothing played (before, between and after the prompts): the caller
    # received about as much as the call lasted.
    samples, rate, _ = read_wav(caller.heard_file())
    check(len(samples) / rate >= (ended - connected) / 1000 - 1.0,
          "the caller received %.1f s of audio in a %.1f s call" % (len(samples) / rate, (ended - connected) / 1000))
    heard = heard_sequence(caller.heard_file(), PROMPT_TONES + CALLER_TONES)
    check([f for f, _ in heard][:3] == PROMPT_TONES, "the caller heard %s" % heard)
    check(all(45 <= n <= 55 for _, n in heard[:3]), "each prompt should last about 1 s: %s" % heard)

    wav_header_ok(message)
    samples, rate, channels = read_wav(message)
    check((rate, channels) == (8000, 1), "recording is %d Hz, %d channels" % (rate, channels))
    check(2.5 <= len(samples) / rate <= 3.6, "recording lasts %.2f s" % (len(samples) / rate))
    said = [f for f, n in heard_sequence(message, CALLER_TONES)]
    check(len(said) >= 4, "the recording holds %s" % said)
    # What the caller sent, in its order: each tone is followed by the next of the pattern.
    for x, y in zip(said, said[1:]):
        check(CALLER_TONES[(CALLER_TONES.index(x) + 1) % 4] == y, "recording out of order: %s" % said)
    line.command("quit", "bye")


def hang_up_while_recorded(s):
    """A caller who hangs up while a prompt loops and the message is recorded: the line tells it once,
    with its player and recorder already stopped (as every line does), and the message is whole."""
    prompt = s.path("prompt.wav")
    write_wav(prompt, tone(PROMPT_TONES[0], 300))
    line = s.line(DIRECT)
    open_line(line)
    caller = s.caller()
    caller.command("dial", "sip:orvanto@127.0.0.1:%d" % LINE_PORT)
    line.expect("ring 1")
    answer(line, caller)
    line.command("load %s" % prompt, "load 1")
    line.send("loop 1")
    line.command("play", "play 1")
    message = s.path("1-1-5551234.wav")
    line.command("record %s" % message, "record 1")
    time.sleep(2)
    caller.command("hangup")
    _, text = line.expect("disconnected", timeout=10)
    check(text == "disconnected active=0 playing=0 recording=0", "at the hang-up: %s" % text)
    wav_header_ok(message)  # already whole when the program hears of the hang-up
    line.command("stoprecord", "recorded")  # as standby does: nothing left to stop
    line.command("state", "state")
    after = line.out.log[line.out.log.index(next(l for l in line.out.log if "disconnected" in l)):]
    check(not any(l.split(" ", 1)[-1] in ("done", "connected") or " digit " in l for l in after),
          "events of the ended call after its hang-up: %s" % after)
    check(len(line.events("disconnected")) == 1, "the hang-up was told %d times" % len(line.events("disconnected")))
    samples, rate, channels = read_wav(message)
    check((rate, channels) == (8000, 1) and 1.5 <= len(samples) / rate <= 2.6,
          "message of %d Hz, %d channels, %.2f s" % (rate, channels, len(samples) / rate))
    check(len(heard_sequence(message, CALLER_TONES)) >= 3, "the message does not hold the caller")
    line.command("quit", "bye")


def reopened_line(s):
    """The program closes and reopens the line after every call: the next call still comes in."""
    line = s.line(DIRECT)
    open_line(line)
    caller = s.caller()
    for _ in range(2):
        caller.command("dial", "sip:orvanto@127.0.0.1:%d" % LINE_PORT)
        line.expect("ring 1")
        answer(line, caller)
        line.command("hangup", "hungup")
        caller.expect("CALL_CLOSED")
        _, text = line.command("close", "closed")
        check(text == "closed error=0", "closing after a call: %s" % text)
        time.sleep(1)
        open_line(line)
    line.command("quit", "bye")


def withheld_caller(s):
    """A caller who withholds the number is reported withheld; hanging up while it rings is seen."""
    line = s.line(DIRECT)
    open_line(line)
    caller = s.caller('"Anonymous" <sip:anonymous@127.0.0.1>;regint=0;audio_codecs=PCMU,PCMA')
    caller.command("dial", "sip:orvanto@127.0.0.1:%d" % LINE_PORT)
    _, cid = line.expect("callerid")
    check(cid.startswith("callerid withheld=1 unavailable=0 number=-"), "caller ID: %s" % cid)
    line.expect("ring 1")
    caller.command("hangup")
    line.expect("disconnected", timeout=10)
    line.command("quit", "bye")


def own_caller(s, n, sender, *options):
    """A call from the stack's own caller: what the softphone cannot send."""
    work = s.path("own-caller-%d" % n)
    os.makedirs(work)
    p = s.procs.start([TEST_CALLER, work, str(CALLER_PORT + 20 + n), sender,
                       "sip:orvanto@127.0.0.1:%d" % LINE_PORT] + list(options),
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return p


def sip_info_and_caller_id(s):
    """Keys sent as SIP INFO arrive in order; a privacy request is withheld; a caller without a number
    is unavailable, unless the network asserts one."""
    line = s.line(DIRECT)
    open_line(line)
    own_caller(s, 1, '"Bob Smith" <sip:5559876@127.0.0.1>', "--privacy", "id", "--ring", "1")
    _, cid = line.expect("callerid", timeout=10)
    check(cid.startswith("callerid withheld=1 unavailable=0 number=-"), "privacy id: %s" % cid)
    line.expect("disconnected", timeout=15)

    own_caller(s, 2, '"Bob Smith" <sip:bob@127.0.0.1>', "--ring", "1")
    _, cid = line.expect("callerid", timeout=10)
    check(cid == "callerid withheld=0 unavailable=1 number=- name=Bob Smith", "no number: %s" % cid)
    line.expect("disconnected", timeout=15)

    caller = own_caller(s, 3, '"Bob Smith" <sip:bob@127.0.0.1>', "--pai", "<sip:0123-456@127.0.0.1>",
                        "--info", "--keys", "47#", "--hold", "2")
    _, cid = line.expect("callerid", timeout=10)
    check(cid == "callerid withheld=0 unavailable=0 number=0123-456 name=Bob Smith", "asserted number: %s" % cid)
    line.command("answer", "answer error=0")
    line.expect("connected", timeout=10)
    codes = [line.expect("digit", timeout=10)[1] for _ in range(3)]
    check(codes == ["digit 52", "digit 55", "digit 35"], "SIP INFO keys arrived as %s" % codes)
    line.expect("disconnected", timeout=15)
    caller.wait(timeout=10)
    line.command("quit", "bye")


def hand_over(s):
    """A hand-over sends the caller to the user's own telephone."""
    line = s.line(DIRECT)
    open_line(line)
    phone = s.caller('<sip:me@127.0.0.1>;regint=0;audio_codecs=PCMU,PCMA', port=PHONE_PORT, ctrl=4445, name="phone")
    caller = s.caller()
    caller.command("dial", "sip:orvanto@127.0.0.1:%d" % LINE_PORT)
    line.expect("ring 1")
    answer(line, caller)
    # As the program does it: the hand-over, then at once the hang-up and the line closed and reopened.
    line.send("handover")
    line.send("hangup")
    line.send("close")
    _, text = line.expect("handover")
    check(text == "handover error=0", "hand-over refused: %s" % text)
    line.expect("closed error=0")
    time.sleep(1)
    open_line(line)
    incoming = phone.expect("CALL_INCOMING")
    check(incoming.get("peeruri", "").startswith("sip:5551234@"), "the phone was called by %s" % incoming)
    phone.command("accept")
    phone.expect("CALL_ESTABLISHED")
    caller.expect("CALL_CLOSED")  # the caller's call with the program is over; the new one stays
    check(caller.p.poll() is None, "the caller went away")
    line.command("quit", "bye")


def registrar(s):
    """The account registers with a password and takes a call through the registrar; without a phone of
    the user's own, a hand-over does nothing and the hang-up ends the call."""
    Kamailio(s.procs, s.path("kamailio"), REGISTRAR_PORT, "620", "s3cret")
    line = s.line(ACCOUNT)
    open_line(line, registered=True)
    ini = open(s.ini).read()
    check("s3cret" not in ini and "ha1=" in ini, "the password is still in the settings file")
    check(oct(os.stat(s.ini).st_mode & 0o777) == "0o600", "settings file mode %o" % (os.stat(s.ini).st_mode & 0o777))
    check(not any("s3cret" in l for l in line.out.log), "the password was logged")
    caller = s.caller()
    caller.command("dial", "sip:620@127.0.0.1:%d" % REGISTRAR_PORT)
    _, cid = line.expect("callerid")
    check("number=5551234" in cid, "caller ID through the registrar: %s" % cid)
    answer(line, caller)
    _, text = line.command("handover", "handover")
    check(text == "handover error=0", "hand-over without a phone: %s" % text)
    line.command("hangup", "hungup")
    caller.expect("CALL_CLOSED")
    line.command("quit", "bye")


def refusing_registrar(s):
    """A registrar that refuses the password: the line does not open and says why, no crash or hang."""
    Kamailio(s.procs, s.path("kamailio"), REGISTRAR_PORT, "620", "the-right-one")
    line = s.line(ACCOUNT)
    _, text = line.command("open", "open", timeout=15)
    check(text == "open 0 error=102", "a refused account: %s" % text)
    # Opened again (as a new choice in the modem list does), it asks the registrar again.
    _, text = line.command("open", "open", timeout=15)
    check(text == "open 0 error=102", "a refused account opened again: %s" % text)
    _, text = line.command("state", "state")
    while not text.startswith("state open=0"):  # a report from before, still queued
        _, text = line.expect("state", timeout=5)
    _, text = line.command("close", "closed")
    check(text == "closed error=0", "closing a refused line: %s" % text)
    line.command("quit", "bye")


def second_program(s):
    """A second program on the same port cannot open the line; the first keeps it."""
    first = s.line(DIRECT)
    open_line(first)
    second = s.line(DIRECT)
    _, text = second.command("open", "open")
    check(text == "open 0 error=101", "the second program opened the port: %s" % text)
    second.command("quit", "bye")
    _, text = first.command("state", "state")
    check(text.startswith("state open=1 error=0"), "the first program lost its line: %s" % text)
    first.command("quit", "bye")


def network_gone(s):
    """The network goes away under a registered line: it reads closed with LastError set, and open again
    once the network is back."""
    subprocess.run(["ip", "link", "add", "v0", "type", "veth", "peer", "name", "v1"], check=True)
    try:
        subprocess.run(["ip", "addr", "add", "10.200.0.1/24", "dev", "v0"], check=True)
        subprocess.run(["ip", "link", "set", "v0", "up"], check=True)
        subprocess.run(["ip", "link", "set", "v1", "up"], check=True)
        subprocess.run(["ip", "route", "add", "default", "via", "10.200.0.2", "dev", "v0"], check=True)
        Kamailio(s.procs, s.path("kamailio"), REGISTRAR_PORT, "620", "s3cret")
        line = s.line(ACCOUNT)
        open_line(line, registered=True)
        subprocess.run(["ip", "link", "set", "v0", "down"], check=True)
        line.expect("state open=0 error=104", timeout=30)
        subprocess.run(["ip", "link", "set", "v0", "up"], check=True)
        subprocess.run(["ip", "route", "replace", "default", "via", "10.200.0.2", "dev", "v0"], check=True)
        line.expect("state open=1 error=0 registered=1", timeout=40)
        line.command("quit", "bye")
    finally:
        subprocess.run(["ip", "link", "del", "v0"], check=False)


DIRECT_INI = "[direct]\nport=%d\nhandover=sip:me@127.0.0.1:%d\n" % (LINE_PORT, PHONE_PORT)
ACCOUNT_INI = DIRECT_INI + ("[account1]\nname=Test registrar\naddress=sip:620@127.0.0.1\n"
                            "registrar=sip:127.0.0.1:%d\npassword=s3cret\n" % REGISTRAR_PORT)

SCENARIOS = [
    ("direct call", direct_call, DIRECT_INI, False),
    ("caller hangs up while recorded", hang_up_while_recorded, DIRECT_INI, False),
    ("line closed and reopened between calls", reopened_line, DIRECT_INI, False),
    ("withheld caller", withheld_caller, DIRECT_INI, False),
    ("SIP INFO keys and caller ID forms", sip_info_and_caller_id, DIRECT_INI, False),
    ("hand-over", hand_over, DIRECT_INI, False),
    ("registrar", registrar, ACCOUNT_INI, False),
    ("refusing registrar", refusing_registrar, ACCOUNT_INI, False),
    ("second program on the port", second_program, DIRECT_INI, False),
    ("network gone", network_gone, ACCOUNT_INI, True),
]


def main():
    wanted = sys.argv[1:]
    failures = 0
    for name, fn, ini, watch in SCENARIOS:
        if wanted and not any(w in name for w in wanted):
            continue
        s = Scenario(name, ini, watch)
        started = time.time()
        ok = False
        try:
            fn(s)
            ok = True
            print("PASS %s (%.1f s)" % (name, time.time() - started), flush=True)
        except Exception as e:  # noqa: BLE001 - every failure is reported, the next scenario runs
            failures += 1
            print("FAIL %s: %s" % (name, e), flush=True)
            if not isinstance(e, Failure):
                traceback.print_exc()
            print("  scratch kept in %s" % s.dir, flush=True)
        finally:
            s.close(keep=not ok)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
