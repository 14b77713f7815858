"""Messages from the network that end the SIP stack the program's SIP line runs on, kept byte for byte
as fixtures, and a way to send each one to a line on 127.0.0.1."""

import socket
import time

LINE = ("127.0.0.1", 5070)


def invite(call_id, display=b"Mallory", via_proto=b"UDP", port=5099, branch=b"z9hG4bK-killer-1"):
    sdp = (b"v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
           b"m=audio 40000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n")
    return (b"INVITE sip:orvanto@127.0.0.1:5070 SIP/2.0\r\n"
            b"Via: SIP/2.0/" + via_proto + b" 127.0.0.1:%d;branch=" % port + branch + b";rport\r\n"
            b"Max-Forwards: 70\r\n"
            b"From: \"" + display + b"\" <sip:666@127.0.0.1>;tag=k1\r\n"
            b"To: <sip:orvanto@127.0.0.1:5070>\r\n"
            b"Call-ID: " + call_id + b"\r\n"
            b"CSeq: 1 INVITE\r\n"
            b"Contact: <sip:666@127.0.0.1:%d>\r\n" % port +
            b"Content-Type: application/sdp\r\n"
            b"Content-Length: %d\r\n\r\n" % len(sdp) + sdp)


# A bare response, then a keep-alive, from one source port a second apart.
RESPONSE_THEN_KEEPALIVE = [b"SIP/2.0 200 OK\r\n\r\n", b"\r\n\r\n"]
# An INVITE whose From display name is 10 KB long.
LONG_DISPLAY_NAME = invite(b"killer-long-name@127.0.0.1", display=b"A" * 10240)
# An INVITE over TCP; its connection is closed while it rings, then it comes again on a new one.
TCP_INVITE = invite(b"killer-tcp@127.0.0.1", via_proto=b"TCP")


def send_response_then_keepalive(port=5098):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", port))
    try:
        s.sendto(RESPONSE_THEN_KEEPALIVE[0], LINE)
        time.sleep(1.0)
        s.sendto(RESPONSE_THEN_KEEPALIVE[1], LINE)
    finally:
        s.close()


def send_long_display_name():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 5097))
    try:
        s.sendto(LONG_DISPLAY_NAME, LINE)
    finally:
        s.close()


def send_tcp_invite_twice():
    for _ in range(2):
        try:
            c = socket.create_connection(LINE, timeout=3)
        except OSError:
            return  # the line is not listening (any more): the first one was enough
        try:
            c.sendall(TCP_INVITE)
            # Wait for the line to ring (180), at most 3 s, then drop the connection.
            got, deadline = b"", time.time() + 3
            while b"180 " not in got and time.time() < deadline:
                try:
                    chunk = c.recv(65536)
                except socket.timeout:
                    break
                if not chunk:
                    break
                got += chunk
        except OSError:
            pass
        finally:
            c.close()
        time.sleep(0.5)


KILLERS = {
    "response-then-keepalive": send_response_then_keepalive,
    "long-display-name": send_long_display_name,
    "tcp-invite-twice": send_tcp_invite_twice,
}
