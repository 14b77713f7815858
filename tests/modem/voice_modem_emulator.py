#!/usr/bin/env python3
"""A voice modem of our own on a pseudo-terminal, for the tests of the voice-modem line.

It answers the AT commands of the voice command set, rings, sends caller ID, answers the call,
captures what the program plays (AT+VTX), streams the caller's audio (AT+VRX, DLE doubled), sends
keys and hang-up codes as DLE events, and can vanish like an unplugged USB modem.

Dialects it covers (choose one with --dialect or Modem(dialect=...)):

| dialect | +VSM list (number: name)                      | chosen by the line | keys                      | caller ID              | +VLS=1 answer | echo after ATZ |
|---------|-----------------------------------------------|--------------------|---------------------------|------------------------|---------------|----------------|
| plain   | 128: 8-BIT LINEAR, 132: ULAW                  | mu-law (132)       | DLE digit, once           | "NMBR = 0123", blanks  | VCON, OK      | yes            |
| framed  | 1: UNSIGNED PCM (8-bit), 2: ADPCM             | 8-bit linear (1)   | DLE / DLE d DLE d DLE d DLE ~ | "NMBR=0123", no blanks | OK            | no             |
| wide    | 4: 16-BIT LINEAR, 5: G.711U                   | mu-law (5); 16-bit at 230400 baud and up | DLE digit, once | "NMBR = ...", and a masking second NMBR | OK | no |
| data    | no voice class (+FCLASS=8 is ERROR)           | none: not a voice modem | -                   | -                      | -             | no             |

Caller ID variants: before the first ring or after it; number, P / PRIVATE (withheld), O /
OUT-OF-AREA (unavailable), none. Hang-up codes: b (busy), d (dial tone), s (silence), l (loop).

Run alone it prints "port PATH", then reads commands on stdin (one a line) and reports what the
program did on stdout:
  ring | cid NUMBER|P|O|PRIVATE|OUT-OF-AREA|- [NAME] | keys KEYS | talk WAV | hangup CODE |
  save WAV | unplug | freeze | quit
Reports: "cmd TEXT", "offhook", "onhook", "vtx start", "vtx end N", "vrx start", "vrx end".
"""

import os
import struct
import sys
import threading
import time
import tty
import wave

DLE, ETX, CAN = 0x10, 0x03, 0x18

DIALECTS = {
    "plain": dict(vsm=['128,"8-BIT LINEAR",8,0,(7200,8000,11025),(0),(0)', '132,"ULAW",8,0,(8000),(0),(0)'],
                  codings={128: "u8", 132: "ulaw"}, framed=False, blanks=True, vcon=True, echo=True,
                  mask=False, identity="Emulated plain voice modem"),
    "framed": dict(vsm=['1,"UNSIGNED PCM",8,0,8000,0,0', '2,"ADPCM",4,0,8000,0,0'],
                   codings={1: "u8"}, framed=True, blanks=False, vcon=False, echo=False, mask=False,
                   identity="Emulated framed voice modem"),
    "wide": dict(vsm=['+VSM: 4,"16-BIT LINEAR",16,0,(8000),(0),(0)', '+VSM: 5,"G.711U",8,0,(8000),(0),(0)'],
                 codings={4: "s16", 5: "ulaw"}, framed=False, blanks=True, vcon=False, echo=False, mask=True,
                 identity="Emulated wide voice modem"),
    "data": dict(vsm=[], codings={}, framed=False, blanks=True, vcon=False, echo=False, mask=False,
                 identity="Emulated data-only modem", novoice=True),
}


def ulaw_of(s):
    bias, clip = 0x84, 32635
    sign = 0x80 if s < 0 else 0
    s = min(-s if s < 0 else s, clip) + bias
    exp = 7
    mask = 0x4000
    while exp > 0 and not (s & mask):
        exp -= 1
        mask >>= 1
    mant = (s >> (exp + 3)) & 0x0F
    return ~(sign | (exp << 4) | mant) & 0xFF


def linear_of_ulaw(c):
    c = ~c & 0xFF
    sign, exp, mant = c & 0x80, (c >> 4) & 7, c & 0x0F
    s = (((mant << 3) + 0x84) << exp) - 0x84
    return -s if sign else s


def encode(coding, samples):
    if coding == "ulaw":
        return bytes(ulaw_of(s) for s in samples)
    if coding == "u8":
        return bytes(((s >> 8) + 128) & 0xFF for s in samples)
    return struct.pack("<%dh" % len(samples), *samples)


def decode(coding, data):
    if coding == "ulaw":
        return [linear_of_ulaw(b) for b in data]
    if coding == "u8":
        return [(b - 128) << 8 for b in data]
    n = len(data) // 2
    return list(struct.unpack("<%dh" % n, data[: n * 2]))


def shield(data):
    return data.replace(bytes([DLE]), bytes([DLE, DLE]))


def read_wav(path):
    with wave.open(path) as w:
        assert w.getsampwidth() == 2 and w.getnchannels() == 1
        raw = w.readframes(w.getnframes())
    return list(struct.unpack("<%dh" % (len(raw) // 2), raw))


def write_wav(path, samples, rate=8000):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


class Modem:
    def __init__(self, dialect="plain", link=None, report=None):
        self.d = DIALECTS[dialect]
        self.dialect = dialect
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.port = os.ttyname(self.slave)
        self.link = link
        if link:
            if os.path.lexists(link):
                os.unlink(link)
            os.symlink(self.port, link)
        self.report = report or (lambda text: None)
        self.lock = threading.RLock()
        self.changed = threading.Condition(self.lock)
        self.commands = []          # every AT command, as received
        self.mode = "cmd"          # cmd, vtx, vrx
        self.offhook = False
        self.echo = self.d["echo"]
        self.vsm = None
        self.played = bytearray()   # everything captured in play mode, in the modem's coding
        self.vtx_sessions = []      # (start time, bytes) of each play
        self.talk_queue = []        # caller's samples still to stream
        self.events = []            # DLE codes waiting to be sent
        self.key_times = []         # when each key's first DLE code left
        self.stop_times = []        # when the program's DLE CAN / DLE ETX arrived in play mode
        self.inits = 0              # ATZ resets seen
        self.gone = False
        self.frozen = False
        self._line = bytearray()
        self._dle = False
        self._alive = True
        threading.Thread(target=self._reader, daemon=True).start()
        threading.Thread(target=self._streamer, daemon=True).start()

    # ---- the modem's side ----
    def _write(self, data):
        with self.lock:
            if self.gone or self.frozen:
                return
            try:
                os.write(self.master, data)
            except OSError:
                pass

    def _reply(self, *lines):
        self._write(b"".join(b"\r\n" + l.encode() + b"\r\n" for l in lines))

    def _reader(self):
        import select
        while self._alive:
            try:
                r, _, _ = select.select([self.master], [], [], 0.2)
            except (OSError, ValueError):
                return
            if not r:
                continue
            try:
                data = os.read(self.master, 4096)
            except OSError:
                time.sleep(0.05)
                continue
            with self.lock:
                if self.frozen:
                    continue
                for b in data:
                    self._byte(b)

    def _byte(self, b):
        if self.mode == "vtx":
            if self._dle:
                self._dle = False
                if b == DLE:
                    self._vtx_data(bytes([DLE]))
                elif b == CAN:
                    self.stop_times.append(time.monotonic())
                elif b == ETX:
                    if not self.stop_times or self.stop_times[-1] < self.vtx_sessions[-1][0]:
                        self.stop_times.append(time.monotonic())
                    self.mode = "cmd"
                    self.report("vtx end %d" % len(self.vtx_sessions[-1][1]))
                    self._reply("OK")
                    self.changed.notify_all()
                return
            if b == DLE:
                self._dle = True
            else:
                self._vtx_data(bytes([b]))
            return
        if self.mode == "vrx":
            if self._dle:
                self._dle = False
                if b == ord("!"):
                    self.mode = "cmd"
                    self._write(bytes([DLE, ETX]))
                    self._reply("OK")
                    self.report("vrx end")
                    self.changed.notify_all()
            elif b == DLE:
                self._dle = True
            return
        # command mode: DLE codes from the host are skipped
        if self._dle:
            self._dle = False
            return
        if b == DLE:
            self._dle = True
            return
        if self.echo:
            self._write(bytes([b]))
        if b in (13, 10):
            line = bytes(self._line).decode("latin-1").strip()
            self._line.clear()
            if line:
                self._command(line)
        elif len(self._line) < 512:
            self._line.append(b)

    def _vtx_data(self, data):
        self.played += data
        self.vtx_sessions[-1][1].extend(data)

    def _command(self, line):
        up = line.upper()
        if not up.startswith("AT"):
            return
        self.commands.append(up)
        self.report("cmd " + up)
        self.changed.notify_all()
        d = self.d
        if up == "ATZ":
            self.inits += 1
            self.echo = d["echo"]
            self.offhook = False
            self.vsm = None
            return self._reply("OK")
        if up.startswith("ATE0"):
            self.echo = False
            return self._reply("OK")
        if up.startswith("ATE1"):
            self.echo = True
            return self._reply("OK")
        if up in ("ATI", "ATI3"):
            return self._reply(d["identity"], "OK")
        if up == "AT+FCLASS=?":
            return self._reply("0,1,2" if d.get("novoice") else "0,1,1.0,2,8", "OK")
        if up == "AT+FCLASS=8":
            return self._reply("ERROR" if d.get("novoice") else "OK")
        if up == "AT+VSM=?":
            if d.get("novoice"):
                return self._reply("ERROR")
            return self._reply(*d["vsm"], "OK")
        if up.startswith("AT+VSM="):
            try:
                n = int(up[7:].split(",")[0])
            except ValueError:
                return self._reply("ERROR")
            if n not in d["codings"]:
                return self._reply("ERROR")
            self.vsm = n
            return self._reply("OK")
        if up == "AT+VLS=1":
            self.offhook = True
            self.report("offhook")
            return self._reply(*(["VCON", "OK"] if d["vcon"] else ["OK"]))
        if up in ("ATH", "ATH0", "AT+VLS=0"):
            if self.offhook:
                self.report("onhook")
            self.offhook = False
            return self._reply("OK")
        if up == "AT+VTX":
            if not self.offhook or self.vsm is None:
                return self._reply("ERROR")
            self.mode = "vtx"
            self.vtx_sessions.append((time.monotonic(), bytearray()))
            self.report("vtx start")
            return self._reply("CONNECT")
        if up == "AT+VRX":
            if not self.offhook or self.vsm is None:
                return self._reply("ERROR")
            self._reply("CONNECT")
            self.mode = "vrx"
            self.report("vrx start")
            return
        return self._reply("OK")

    def _streamer(self):
        """Sends the caller's audio in 20 ms frames while receiving, and queued events at any time."""
        next_t = time.monotonic()
        while self._alive:
            next_t += 0.02
            time.sleep(max(0, next_t - time.monotonic()))
            with self.lock:
                if self.gone:
                    continue
                out = bytearray()
                while self.events and self.events[0][0] <= time.monotonic():
                    _, code, is_key = self.events.pop(0)
                    if is_key == "first":
                        self.key_times.append(time.monotonic())
                    out += bytes([DLE, code])
                if self.mode == "vrx" and self.vsm is not None:
                    frame = self.talk_queue[:160]
                    del self.talk_queue[:160]
                    frame += [0] * (160 - len(frame))
                    out += shield(encode(self.d["codings"][self.vsm], frame))
                if out:
                    self._write(bytes(out))

    # ---- the caller's side ----
    def coding(self):
        return self.d["codings"].get(self.vsm)

    def ring(self):
        if self.offhook:
            self._write(bytes([DLE, ord("R")]))
        else:
            self._reply("RING")

    def caller_id(self, number, name=None):
        eq = " = " if self.d["blanks"] else "="
        lines = ["DATE" + eq + time.strftime("%m%d"), "TIME" + eq + time.strftime("%H%M")]
        if number != "-":
            lines.append("NMBR" + eq + number)
            if self.d["mask"] and number not in ("P", "O", "PRIVATE", "OUT-OF-AREA"):
                lines.append("NMBR" + eq + "P")
        if name:
            lines.append("NAME" + eq + name)
        self._reply(*lines)

    def press_keys(self, keys, gap=0.25):
        with self.lock:
            t = max([time.monotonic()] + [e[0] for e in self.events])
            for k in keys:
                t += gap
                if self.d["framed"]:
                    self.events.append((t, ord("/"), "frame"))
                    for i in range(3):
                        self.events.append((t + 0.02 * (i + 1), ord(k), "first" if i == 0 else "repeat"))
                    self.events.append((t + 0.1, ord("~"), "frame"))
                else:
                    self.events.append((t, ord(k), "first"))
            self.events.sort(key=lambda e: e[0])

    def talk(self, samples):
        with self.lock:
            self.talk_queue += samples

    def hang_up(self, code="b"):
        with self.lock:
            self.events.append((time.monotonic(), ord(code), "hangup"))

    def freeze(self):
        """The modem hangs: it reads and answers nothing from now on, and the port stays."""
        with self.lock:
            self.frozen = True

    def unplug(self):
        with self.lock:
            self.gone = True
            self._alive = False
            for fd in (self.master, self.slave):
                try:
                    os.close(fd)
                except OSError:
                    pass
            if self.link and os.path.lexists(self.link):
                os.unlink(self.link)

    def wait_for(self, predicate, timeout):
        end = time.monotonic() + timeout
        with self.lock:
            while not predicate():
                left = end - time.monotonic()
                if left <= 0:
                    return False
                self.changed.wait(min(left, 0.1))
            return True

    def played_samples(self, session=None):
        data = self.played if session is None else self.vtx_sessions[session][1]
        return decode(self.coding() or "u8", bytes(data))

    def close(self):
        if not self.gone:
            self.unplug()


def main():
    import argparse
    ap = argparse.ArgumentParser()
    ap.add_argument("--dialect", default="plain", choices=sorted(DIALECTS))
    ap.add_argument("--link", help="a symlink to make to the port")
    args = ap.parse_args()
    out_lock = threading.Lock()

    def report(text):
        with out_lock:
            print(text, flush=True)

    modem = Modem(args.dialect, args.link, report)
    report("port " + modem.port)
    for raw in sys.stdin:
        words = raw.split()
        if not words:
            continue
        cmd, rest = words[0], words[1:]
        if cmd == "ring":
            modem.ring()
        elif cmd == "cid":
            modem.caller_id(rest[0], " ".join(rest[1:]) or None)
        elif cmd == "keys":
            modem.press_keys(rest[0])
        elif cmd == "talk":
            modem.talk(read_wav(rest[0]))
        elif cmd == "hangup":
            modem.hang_up(rest[0] if rest else "b")
        elif cmd == "save":
            write_wav(rest[0], modem.played_samples())
        elif cmd == "unplug":
            modem.unplug()
        elif cmd == "freeze":
            modem.freeze()
        elif cmd == "quit":
            break
        report("done " + cmd)
    modem.close()


if __name__ == "__main__":
    main()
