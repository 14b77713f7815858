"""Rings the program's SIP line once from a real softphone: dials, lets it ring, hangs up.

    ring_once.py <scratch folder> <sip uri> <seconds of ringing>"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Baresip, Processes, tone, write_wav  # noqa: E402


def main():
    folder, uri, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(folder, "caller.wav")
    write_wav(source, tone(440, 1000) * int(seconds + 30))
    procs = Processes()
    try:
        caller = Baresip(procs, os.path.join(folder, "baresip"), 5080, 4444,
                         '"Alice Caller" <sip:5551234@127.0.0.1>;regint=0;audio_codecs=PCMU', source,
                         quit_after=int(seconds + 30))
        caller.command("dial", uri)
        caller.expect("CALL_RINGING", timeout=10)
        print("ringing", flush=True)
        time.sleep(seconds)
        caller.command("hangup")
        caller.expect("CALL_CLOSED", timeout=10)
        print("hung up", flush=True)
        return 0
    finally:
        procs.close()


if __name__ == "__main__":
    sys.exit(main())
