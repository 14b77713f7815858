"""Hostile messages to the running program's direct SIP line, then a real call that must be answered.

    hostile_messages.py <scratch folder> <program folder> <program pid> <home folder>

Checks after them: the program runs, calls.txt holds no line forged from a display name, no file
appeared outside the program's folders, and the program's memory and descriptors are back within 10 %."""

import os
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Failure, alice, run, tone, write_wav  # noqa: E402
from killers import LINE, invite  # noqa: E402

FORGED = b"Withheld, on 01/01/2000 at 00:00"


def sdp():
    return (b"v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
            b"m=audio 40000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n")


def request(method, call_id, branch, extra=b"", body=b"", length=None, port=5095, cseq=b"1"):
    if length is None:
        length = b"%d" % len(body)
    return (method + b" sip:orvanto@127.0.0.1:5070 SIP/2.0\r\n"
            b"Via: SIP/2.0/UDP 127.0.0.1:%d;branch=z9hG4bK-%s;rport\r\n" % (port, branch) +
            b"Max-Forwards: 70\r\nFrom: <sip:666@127.0.0.1>;tag=h1\r\nTo: <sip:orvanto@127.0.0.1:5070>\r\n"
            b"Call-ID: " + call_id + b"\r\nCSeq: " + cseq + b" " + method + b"\r\n" + extra +
            b"Content-Length: " + length + b"\r\n\r\n" + body)


def hostile():
    full = invite(b"hostile-base@127.0.0.1", port=5095, branch=b"z9hG4bK-base")
    out = []
    out += [full[:n] for n in (10, 40, len(full) // 2, len(full) - 5)]                       # truncated
    out.append(request(b"INVITE", b"h-bighdr", b"big", extra=b"X-Big: " + b"x" * 65000 + b"\r\n", body=sdp()))
    out.append(request(b"OPTIONS", b"h-bighdr2", b"big2", extra=(b"X-H: y\r\n" * 4000)))      # many headers
    out.append(request(b"INVITE", b"h-cl-large", b"cl1", body=sdp(), length=b"99999"))       # Content-Length larger
    out.append(request(b"INVITE", b"h-cl-small", b"cl2", body=sdp(), length=b"3"))           # smaller
    out.append(request(b"INVITE", b"h-cl-neg", b"cl3", body=sdp(), length=b"-20"))           # negative
    out.append(request(b"INVITE", b"h-sdp", b"sdp", extra=b"Content-Type: application/sdp\r\n",
                       body=b"v=0\r\nm=audio -1 RTP/AVP 999999999999\r\nc=IN IP9 ::::\r\na=rtpmap:\r\n"))
    for name in (b"Mal\x00lory", b"Mal\x01\x07\x1b[2Jlory", b"Eve\r\n" + FORGED + b"\r\nX: y"):
        out.append(invite(b"h-name-%d@127.0.0.1" % len(out), display=name, port=5095,
                          branch=b"z9hG4bK-n%d" % len(out)))
    out.append(request(b"BYE", b"h-unknown-bye", b"bye", cseq=b"2"))
    out.append(request(b"CANCEL", b"h-unknown-cancel", b"cancel"))
    return out


def options(call_id, transport=b"UDP", port=5094):
    return (b"OPTIONS sip:orvanto@127.0.0.1:5070 SIP/2.0\r\n"
            b"Via: SIP/2.0/" + transport + b" 127.0.0.1:%d;branch=z9hG4bK-%s;rport\r\n" % (port, call_id) +
            b"Max-Forwards: 70\r\nFrom: <sip:p@127.0.0.1>;tag=p\r\nTo: <sip:orvanto@127.0.0.1:5070>\r\n"
            b"Call-ID: " + call_id + b"\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n")


def answered_again_within(probe, seconds, what):
    deadline = time.time() + seconds
    n = 0
    while time.time() < deadline:
        n += 1
        if probe(n):
            return
        time.sleep(0.5)
    raise Failure("%s: not answered again within %s s" % (what, seconds))


def muted_source_heard_again():
    """One datagram whose Content-Length is larger than itself: the stack then ignores its source. The
    line must hear that source again (a router sends every call from one address)."""
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    u.bind(("127.0.0.1", 5094))
    try:
        bad = invite(b"mute@127.0.0.1", port=5094, branch=b"z9hG4bK-mute").replace(b"Content-Length: ",
                                                                                  b"Content-Length: 9")
        u.sendto(bad, LINE)

        def probe(n):
            cid = b"mute-probe-%d" % n
            u.sendto(options(cid), LINE)
            u.settimeout(0.5)
            try:
                while True:
                    if cid in u.recv(65536):
                        return True
            except socket.timeout:
                return False
        answered_again_within(probe, 30, "a source after one malformed datagram")
    finally:
        u.close()


def idle_connections_let_go():
    """Connections held open and idle never keep a caller out for long."""
    held = [socket.create_connection(LINE, timeout=3) for _ in range(200)]
    try:
        def probe(n):
            try:
                c = socket.create_connection(LINE, timeout=1)
            except OSError:
                return False
            try:
                c.settimeout(1)
                cid = b"tcp-probe-%d" % n
                c.sendall(options(cid, b"TCP", 9))
                return cid in c.recv(65536)
            except OSError:
                return False
            finally:
                c.close()
        answered_again_within(probe, 30, "a TCP caller beside 200 idle connections")
    finally:
        for h in held:
            h.close()


def rss_kb(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def fds(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


def files_under(folder):
    out = set()
    for root, _, names in os.walk(folder):
        out.update(os.path.join(root, n) for n in names)
    return out


def call_answered(caller, timeout=20):
    caller.command("dial", "sip:orvanto@127.0.0.1:5070")
    caller.expect("CALL_ESTABLISHED", timeout=timeout)
    caller.command("hangup")
    caller.expect("CALL_CLOSED", timeout=10)


def main(procs):
    scratch, program, pid, home = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    voice = os.path.join(scratch, "voice.wav")
    os.makedirs(scratch, exist_ok=True)
    write_wav(voice, tone(600, 1000) * 300)
    caller = alice(procs, scratch, voice, quit_after=600)
    call_answered(caller)  # warms the program up: what a first call allocates is no leak
    time.sleep(3)
    rss0, fds0 = rss_kb(pid), fds(pid)
    outside0 = files_under(home) - files_under(program)

    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 5095))
    for m in hostile():
        try:
            s.sendto(m, LINE)
        except OSError:
            pass  # larger than a datagram can be
        time.sleep(0.05)
    # A flood: 2,000 INVITEs in 2 s, then a CANCEL for each, so none of them holds the line.
    flood = [invite(b"flood-%d@127.0.0.1" % i, port=5095, branch=b"z9hG4bK-f%d" % i) for i in range(2000)]
    started = time.time()
    for i, m in enumerate(flood):
        s.sendto(m, LINE)
        if i % 100 == 99:
            time.sleep(max(0, started + (i + 1) / 1000 - time.time()))
    for i in range(2000):
        s.sendto(request(b"CANCEL", b"flood-%d@127.0.0.1" % i, b"f%d" % i,
                         extra=b"").replace(b"tag=h1", b"tag=k1"), LINE)
    s.close()
    muted_source_heard_again()
    idle_connections_let_go()
    time.sleep(3)
    if not os.path.exists("/proc/%d" % pid):
        raise Failure("the program ended")

    deadline = time.time() + 90
    while True:
        try:
            call_answered(caller, timeout=15)
            break
        except Failure:
            if time.time() > deadline:
                raise Failure("no call answered after the hostile messages")
            caller.command("hangup")
            time.sleep(1)
    time.sleep(3)
    calls = open(os.path.join(program, "calls.txt"), "rb").read() if os.path.exists(
        os.path.join(program, "calls.txt")) else b""
    for line in calls.split(b"\n"):
        if line.startswith(FORGED):
            raise Failure("calls.txt holds a forged line: %r" % line)
    new_outside = (files_under(home) - files_under(program)) - outside0
    new_outside = {f for f in new_outside if "/.cache/" not in f and "/.local/share/" not in f}
    if new_outside:
        raise Failure("files outside the program folder: %s" % sorted(new_outside)[:10])
    rss1, fds1 = rss_kb(pid), fds(pid)
    print("memory %d -> %d kB, descriptors %d -> %d" % (rss0, rss1, fds0, fds1), flush=True)
    if rss1 > rss0 * 1.1 or fds1 > fds0 * 1.1:
        raise Failure("memory %d -> %d kB, descriptors %d -> %d" % (rss0, rss1, fds0, fds1))
    return 0


if __name__ == "__main__":
    sys.exit(run(main))
