"""Pieces of the SIP end-to-end tests: the program's SIP line (through sip_line_driver), a real caller
(baresip through its ctrl_tcp socket), a registrar (kamailio), test sounds and their analysis.

Every wait has a deadline, and every process started here is ended by Processes.close()."""

import json
import math
import os
import queue
import shutil
import signal
import socket
import struct
import subprocess
import threading
import time
import wave

RATE = 8000


class Failure(Exception):
    pass


def mono_ms():
    return int(time.clock_gettime(time.CLOCK_MONOTONIC) * 1000)


# --- sounds -------------------------------------------------------------------------------------

def write_wav(path, samples, rate=RATE):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


def tone(freq, ms, amp=9000, rate=RATE):
    n = rate * ms // 1000
    return [int(amp * math.sin(2 * math.pi * freq * i / rate)) for i in range(n)]


def silence(ms, rate=RATE):
    return [0] * (rate * ms // 1000)


def read_wav(path):
    with wave.open(path, "rb") as w:
        params = (w.getnchannels(), w.getsampwidth(), w.getframerate())
        frames = w.readframes(w.getnframes())
    channels, width, rate = params
    if width != 2:
        raise Failure("%s: %d-byte samples" % (path, width))
    samples = list(struct.unpack("<%dh" % (len(frames) // 2), frames))
    if channels == 2:
        samples = samples[0::2]
    return samples, rate, channels


def goertzel(block, freq, rate):
    k = 2 * math.cos(2 * math.pi * freq / rate)
    s1 = s2 = 0.0
    for x in block:
        s1, s2 = x + k * s1 - s2, s1
    return math.sqrt(max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / max(1, len(block))


def frame_tones(samples, rate, freqs, frame_ms=20, floor=300.0):
    """For each frame: the strongest of freqs, or None when the frame is (near) silent."""
    n = rate * frame_ms // 1000
    out = []
    for i in range(0, len(samples) - n + 1, n):
        block = samples[i:i + n]
        energies = [(goertzel(block, f, rate), f) for f in freqs]
        best = max(energies)
        out.append(best[1] if best[0] > floor else None)
    return out


def runs(labels):
    """[(label, first frame, frame count)] of consecutive equal labels."""
    out = []
    for i, lab in enumerate(labels):
        if out and out[-1][0] == lab:
            out[-1][2] += 1
        else:
            out.append([lab, i, 1])
    return [tuple(r) for r in out]


# --- processes ----------------------------------------------------------------------------------

class Processes:
    def __init__(self):
        self.procs = []

    def start(self, args, **kw):
        p = subprocess.Popen(args, start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        deadline = time.time() + 5
        for p in self.procs:
            try:
                p.wait(timeout=max(0.1, deadline - time.time()))
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                p.wait()


class LineReader:
    """Lines of a child's stdout on a queue, read by a thread."""

    def __init__(self, stream, name):
        self.q = queue.Queue()
        self.name = name
        self.log = []
        t = threading.Thread(target=self._pump, args=(stream,), daemon=True)
        t.start()

    def _pump(self, stream):
        for raw in stream:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            self.log.append(line)
            self.q.put(line)
        self.q.put(None)

    def expect(self, predicate, timeout, what):
        deadline = time.time() + timeout
        while True:
            left = deadline - time.time()
            if left <= 0:
                raise Failure("%s: no %s within %ss; saw: %s" % (self.name, what, timeout, self.log[-15:]))
            try:
                line = self.q.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise Failure("%s ended while waiting for %s; saw: %s" % (self.name, what, self.log[-15:]))
            if predicate(line):
                return line


class Line:
    """The program's SIP line, one command per line in, one event per line out ("<ms> <event>")."""

    def __init__(self, procs, driver, ini, device, env):
        self.p = procs.start([driver, ini, str(device)], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
        self.out = LineReader(self.p.stdout, "line")

    def send(self, cmd):
        self.p.stdin.write((cmd + "\n").encode())
        self.p.stdin.flush()

    @staticmethod
    def _event(line):
        stamp, _, text = line.partition(" ")
        return text if stamp.isdigit() else None

    def expect(self, event, timeout=10):
        line = self.out.expect(lambda l: (Line._event(l) or "\0").startswith(event), timeout, repr(event))
        stamp, text = line.split(" ", 1)
        return int(stamp), text

    def command(self, cmd, reply, timeout=10):
        self.send(cmd)
        return self.expect(reply, timeout)

    def events(self, name):
        return [l.split(" ", 1) for l in self.out.log if (Line._event(l) or "\0").startswith(name)]


def netstring(data):
    return b"%d:%s," % (len(data), data)


class Baresip:
    """A real softphone, driven through its ctrl_tcp socket."""

    def __init__(self, procs, folder, sip_port, ctrl_port, account, source_wav, quit_after=120, extra_accounts=""):
        os.makedirs(folder, exist_ok=True)
        self.folder = folder
        self.snd = os.path.join(folder, "snd")
        os.makedirs(self.snd, exist_ok=True)
        with open(os.path.join(folder, "accounts"), "w") as f:
            f.write(account + "\n" + extra_accounts)
        open(os.path.join(folder, "contacts"), "w").close()
        with open(os.path.join(folder, "config"), "w") as f:
            f.write("\n".join([
                "poll_method epoll",
                "module_path /usr/lib/baresip/modules",
                "sip_listen 127.0.0.1:%d" % sip_port,
                "net_interface 127.0.0.1",
                "audio_source aufile,%s" % source_wav,
                "audio_alert aufile,%s" % source_wav,
                "ausrc_srate 8000",
                "ausrc_channels 1",
                "call_local_timeout 120",
                "module g711.so",
                "module aufile.so",
                "module sndfile.so",
                "module ctrl_tcp.so",
                "module_app account.so",
                "module_app menu.so",
                "snd_path %s" % self.snd,
                "ctrl_tcp_listen 127.0.0.1:%d" % ctrl_port,
                "",
            ]))
        self.log = open(os.path.join(folder, "baresip.log"), "wb")
        self.p = procs.start(["baresip", "-f", folder, "-t", str(quit_after)], stdin=subprocess.DEVNULL,
                             stdout=self.log, stderr=subprocess.STDOUT)
        self.events = queue.Queue()
        self.seen = []
        deadline = time.time() + 10
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", ctrl_port), timeout=1)
                break
            except OSError:
                if time.time() > deadline or self.p.poll() is not None:
                    raise Failure("baresip did not open its control socket")
                time.sleep(0.1)
        self.sock.settimeout(None)
        threading.Thread(target=self._pump, daemon=True).start()

    def _pump(self):
        buf = b""
        while True:
            try:
                data = self.sock.recv(65536)
            except OSError:
                data = b""
            if not data:
                self.events.put(None)
                return
            buf += data
            while b":" in buf:
                length, rest = buf.split(b":", 1)
                if not length.isdigit() or len(rest) < int(length) + 1:
                    break
                msg, buf = rest[:int(length)], rest[int(length) + 1:]
                try:
                    self.events.put(json.loads(msg))
                except ValueError:
                    pass

    def command(self, command, params=""):
        self.sock.sendall(netstring(json.dumps({"command": command, "params": params}).encode()))
        return mono_ms()

    def expect(self, event_type, timeout=15):
        deadline = time.time() + timeout
        while True:
            left = deadline - time.time()
            if left <= 0:
                raise Failure("baresip: no %s within %ss; saw %s" % (event_type, timeout, self.seen[-10:]))
            try:
                ev = self.events.get(timeout=left)
            except queue.Empty:
                continue
            if ev is None:
                raise Failure("baresip closed its control socket waiting for %s" % event_type)
            if ev.get("event"):
                self.seen.append(ev.get("type"))
            if ev.get("event") and ev.get("type") == event_type:
                return ev

    def heard_file(self):
        """What this softphone heard of the call (decoded audio), as its sndfile module saved it."""
        files = [f for f in os.listdir(self.snd) if f.endswith("-dec.wav")]
        if not files:
            raise Failure("baresip saved nothing it heard: %s" % os.listdir(self.snd))
        files.sort(key=lambda f: os.path.getmtime(os.path.join(self.snd, f)))
        return os.path.join(self.snd, files[-1])


class Kamailio:
    """A registrar with digest authentication for one user, on loopback."""

    def __init__(self, procs, folder, port, user, password, domain="127.0.0.1"):
        os.makedirs(folder, exist_ok=True)
        cfg = os.path.join(folder, "kamailio.cfg")
        with open(cfg, "w") as f:
            f.write(KAMAILIO_CFG % {"port": port, "user": user, "password": password, "domain": domain})
        self.log = open(os.path.join(folder, "kamailio.log"), "wb")
        self.p = procs.start(["kamailio", "-f", cfg, "-DD", "-E", "-n", "1", "-Y", folder, "-P",
                              os.path.join(folder, "kamailio.pid"), "-w", folder],
                             stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 10
        while time.time() < deadline:
            if self.p.poll() is not None:
                raise Failure("kamailio ended at start: %s" % open(os.path.join(folder, "kamailio.log")).read()[-2000:])
            if b"" != open(os.path.join(folder, "kamailio.log"), "rb").read() and udp_port_busy(port):
                return
            time.sleep(0.1)
        if not udp_port_busy(port):
            raise Failure("kamailio did not listen")

    def stop(self):
        if self.p.poll() is None:
            os.killpg(self.p.pid, signal.SIGTERM)
            self.p.wait(timeout=5)


def udp_port_busy(port):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        s.bind(("127.0.0.1", port))
        return False
    except OSError:
        return True
    finally:
        s.close()


KAMAILIO_CFG = r"""#!KAMAILIO
debug=2
log_stderror=yes
fork=yes
children=1
listen=udp:127.0.0.1:%(port)d
auto_aliases=no
alias="%(domain)s:%(port)d"

loadmodule "tm.so"
loadmodule "sl.so"
loadmodule "rr.so"
loadmodule "pv.so"
loadmodule "maxfwd.so"
loadmodule "textops.so"
loadmodule "siputils.so"
loadmodule "xlog.so"
loadmodule "usrloc.so"
loadmodule "registrar.so"
loadmodule "auth.so"

modparam("usrloc", "db_mode", 0)

request_route {
    if (!mf_process_maxfwd_header("10")) { sl_send_reply("483", "Too Many Hops"); exit; }
    if (is_method("REGISTER")) {
        if (!pv_www_authenticate("$td", "%(password)s", "0")) {
            www_challenge("$td", "0");
            exit;
        }
        if ($au != "%(user)s" || $tU != "%(user)s") { sl_send_reply("403", "Forbidden"); exit; }
        save("location");
        exit;
    }
    if (has_totag()) {
        # In-dialog: the request URI names the peer.
        loose_route();
        t_relay();
        exit;
    }
    if (is_method("CANCEL")) { if (t_check_trans()) t_relay(); exit; }
    record_route();
    if (is_method("INVITE") && $rd == "%(domain)s") {
        if (!lookup("location")) { sl_send_reply("404", "Not Found"); exit; }
    }
    t_relay();
}
"""


def isolate_check():
    """Raises Failure when the network here is not an isolated loopback-only one (the tests need it)."""
    names = os.listdir("/sys/class/net")
    if names != ["lo"]:
        raise Failure("not isolated: interfaces %s" % names)


def which(name):
    return shutil.which(name)


# --- the running program ------------------------------------------------------------------------
def run(main):
    """main(procs)'s exit code; a Failure prints FAIL and gives 1. Whatever main starts in procs ends."""
    procs = Processes()
    try:
        return main(procs)
    except Failure as e:
        print("FAIL:", e, flush=True)
        return 1
    finally:
        procs.close()


def alive(pid):
    """A zombie is a program that has ended."""
    try:
        os.kill(pid, 0)
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(") ", 1)[1][0] != "Z"
    except (ProcessLookupError, FileNotFoundError):
        return False


def window_shown(name):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True)
    return r.returncode == 0 and r.stdout.strip() != b""


def alice(procs, folder, source_wav, quit_after):
    """The caller the program is called by: "Alice Caller" <5551234> on port 5080, PCMU only."""
    return Baresip(procs, os.path.join(folder, "baresip"), 5080, 4444,
                   '"Alice Caller" <sip:5551234@127.0.0.1>;regint=0;audio_codecs=PCMU', source_wav,
                   quit_after=quit_after)
