#!/usr/bin/env python3
"""Names the failed tests of a sanitizer run that failed only because the leak checker itself crashed.

At a test program's exit the leak checker stops every thread to read their stacks; now and then its own
tracer thread dies doing so ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal error"),
most often while the GL driver's worker threads wind down. That is no finding about our code: no leak
was reported, no test failed. Given ctest's JUnit output, this prints the names of the failed tests whose
output shows that crash and nothing else wrong, one a line, and exits 1 when any failure is of another
kind (a failed assertion, a leak or another sanitizer report, a timeout), so the caller runs those tests
again, once, under the same sanitizers.
"""
import sys
import xml.etree.ElementTree as ET

TRACER_CRASH = "LeakSanitizer has encountered a fatal error"
REAL_FINDINGS = ("[  FAILED  ]", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer: detected",
                 "runtime error:", "unexpected skip")


def main(path):
    other = False
    for case in ET.parse(path).getroot().iter("testcase"):
        if case.get("status") not in ("fail", "failed") and case.find("failure") is None:
            continue
        output = "".join(case.itertext())
        passed = "[  PASSED  ]" in output
        if TRACER_CRASH in output and passed and not any(finding in output for finding in REAL_FINDINGS):
            print(case.get("name"))
        else:
            other = True
    return 1 if other else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
