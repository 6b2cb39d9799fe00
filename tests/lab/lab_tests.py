#!/usr/bin/env python3
"""The shipped plug-in's tests past the adapter, on the lab network.

Makes the lab (scripts/lab.sh: a client and its router in network namespaces
of our own), runs kr220diag.exe in the client's namespace in every state of
the lab that matters, then the Status page's cases (lab_status_tests.exe, in
the real dialog, where there is a display), and removes the lab afterwards,
also after a failure.
No packet leaves the lab: the client's only adapter besides its loopback is
the lab's, and the router has no way out. Where this machine cannot make the
lab (no root, no namespaces), says so and ends with the skip code.

    lab_tests.py DIST_DIR [TEST_DIR]
"""
import json
import os
import signal
import subprocess
import sys
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LAB = [os.path.join(ROOT, "scripts", "lab.sh")]
SKIPPED = 77
ADAPTER = "kr220c0"
SECOND_ADAPTER = "kr220d0"
SECOND_ADAPTER_PEER = "kr220d1"
WINE = "/usr/lib/wine/wine64"
TODAYS_TESTS = ["Link status", "IP address", "Frame counters", "Loopback echo"]
ALL_TESTS = ["Link status", "IP address", "Default gateway", "DNS server", "Frame counters", "Loopback echo"]
ROUTER_SILENT = "The router (the adapter's default gateway, listed on the Addresses page) does not answer."
ROUTER_UNCHECKED = "The router could not be checked:"
DNS_SILENT = "The DNS server (listed on the Addresses page) does not answer."
DNS_REFUSES = "The DNS server answers but refuses to resolve names."

failures = []


def lab(*arguments, check=True):
    return subprocess.run(["sh"] + LAB + list(arguments), check=check, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)


def in_client(*command):
    return lab("exec", *command, check=False)


def in_router(*command):
    lab("gw", *command)


def echoes_at_router():
    """The echo requests the router's namespace has received so far."""
    lines = [line.split() for line in lab("gw", "cat", "/proc/net/snmp").stdout.splitlines() if line.startswith("Icmp:")]
    return int(lines[1][lines[0].index("InEchos")])


def set_switch(value):
    """NetworkTests in the lab prefix: a number, or None for no value."""
    key = "HKLM\\SOFTWARE\\kr220dia"
    if value is None:
        in_client(WINE, "reg", "delete", key, "/v", "NetworkTests", "/f")
    else:
        in_client(WINE, "reg", "add", key, "/v", "NetworkTests", "/t", "REG_DWORD", "/d", str(value), "/f")


def run_tests(diag):
    """The lab adapter's run: its tests' names and outcomes, and the result text."""
    done = in_client(WINE, diag, "--json", "test", "--adapter", ADAPTER)
    try:
        report = json.loads(done.stdout[done.stdout.index("{"):])
        adapter = report["adapters"][0]
        return [(t["name"], t["outcome"]) for t in adapter["tests"]], adapter["result"]["text"] or ""
    except (ValueError, KeyError, IndexError):
        return [("no report", done.stdout)], ""


def expect(case, diag, tests, outcomes, text=""):
    """The run gives these tests, in order, with these outcomes, and a result text starting with text."""
    got, result = run_tests(diag)
    wanted = list(zip(tests, outcomes))
    ok = got == wanted and result.startswith(text)
    print(("passed  " if ok else "FAILED  ") + case)
    if not ok:
        failures.append(case)
        print(f"    expected {wanted}, result starting {text!r}\n    got      {got}, result {result!r}")


def run_primary(diag, *command):
    """The exit code and the adapters named by `--json COMMAND --primary`, and all it printed."""
    done = in_client(WINE, diag, "--json", *command, "--primary")
    try:
        document = json.loads(done.stdout[done.stdout.index("{"):])
        return done.returncode, [adapter["name"] for adapter in document["adapters"]], done.stdout
    except (ValueError, KeyError, TypeError):
        return done.returncode, None, done.stdout


def expect_primary(case, diag, command, adapter, code=0):
    """--primary picks adapter for command (a list of words) and ends with code."""
    got_code, names, printed = run_primary(diag, *command)
    ok = got_code == code and names == [adapter]
    print(("passed  " if ok else "FAILED  ") + case)
    if not ok:
        failures.append(case)
        print(f"    expected {[adapter]} and exit code {code}\n    got      {names} and {got_code}:\n{printed}")


def expect_no_primary(case, diag, command):
    """--primary finds no default route: it says so clearly and ends as when no adapter is found."""
    done = in_client(WINE, diag, *command, "--primary")
    ok = done.returncode == 3 and "--primary: this PC has no default route" in done.stdout
    print(("passed  " if ok else "FAILED  ") + case)
    if not ok:
        failures.append(case)
        print(f"    expected exit code 3 and the message\n    got      {done.returncode}:\n{done.stdout}")


def expect_plugins_status(diag):
    """The report holds the shipped plug-in's own status sections, with the run the report made first."""
    case = "report: the adapter's status from the plug-in, with the report's own run"
    done = in_client(WINE, diag, "--json", "report", "--adapter", ADAPTER)
    try:
        adapter = json.loads(done.stdout[done.stdout.index("{"):])["adapters"][0]
        status, tests = adapter["status"], adapter["tests"]
        ran = [test["name"] for test in status["lastRun"]["tests"]]
        ok = done.returncode == 0 and "connection" in status and ran == ALL_TESTS and tests["outcome"] == "passed"
    except (ValueError, KeyError, TypeError, IndexError):
        ok = False
    print(("passed  " if ok else "FAILED  ") + case)
    if not ok:
        failures.append(case)
        print(f"    got exit code {done.returncode}:\n{done.stdout}")


def check_primary(diag):
    """--primary for test, status and report, as the default routes and their metrics change."""
    expect_primary("--primary: the lab's adapter carries the only default route", diag, ["report", "--no-tests"],
                   ADAPTER)
    expect_primary("--primary: test runs the lab adapter's tests only", diag, ["test"], ADAPTER)
    expect_primary("--primary: report runs its tests first", diag, ["report"], ADAPTER)
    expect_primary("--primary: status", diag, ["status"], ADAPTER)
    expect_plugins_status(diag)

    # A second adapter in the client's namespace, a pair whose other end is
    # there too: only its route is read, and nothing it might carry leaves
    # the namespace. Each step must work, or the cases below mean nothing.
    lab("exec", "ip", "link", "add", SECOND_ADAPTER, "type", "veth", "peer", "name", SECOND_ADAPTER_PEER)
    lab("exec", "ip", "addr", "add", "198.51.100.2/24", "dev", SECOND_ADAPTER)
    lab("exec", "ip", "link", "set", SECOND_ADAPTER_PEER, "up")
    lab("exec", "ip", "link", "set", SECOND_ADAPTER, "up")
    lab("exec", "ip", "route", "flush", "exact", "0.0.0.0/0")
    lab("exec", "ip", "route", "add", "default", "via", "192.0.2.1", "metric", "20")
    lab("exec", "ip", "route", "add", "default", "via", "198.51.100.1", "dev", SECOND_ADAPTER, "metric", "10")
    expect_primary("--primary: the lower metric wins", diag, ["report", "--no-tests"], SECOND_ADAPTER)
    expect_primary("--primary: status of the lower metric's adapter", diag, ["status"], SECOND_ADAPTER)
    lab("exec", "ip", "route", "del", "default", "via", "198.51.100.1")
    lab("exec", "ip", "route", "add", "default", "via", "198.51.100.1", "dev", SECOND_ADAPTER, "metric", "30")
    expect_primary("--primary: the lab's adapter has the lower metric again", diag, ["report", "--no-tests"], ADAPTER)

    lab("exec", "ip", "route", "flush", "exact", "0.0.0.0/0")
    in_client("ip", "-6", "route", "flush", "exact", "::/0")
    for command in (["report", "--no-tests"], ["test"], ["status"]):
        expect_no_primary(f"--primary without a default route: {command[0]}", diag, command)
    in_client("ip", "link", "del", SECOND_ADAPTER)
    in_client("ip", "route", "add", "default", "via", "192.0.2.1")


def passing(tests):
    return ["passed"] * len(tests)


def failing_at(tests, test):
    index = tests.index(test)
    return ["passed"] * index + ["failed"]


def restore_link():
    """The client's link up with its addresses and routers, as lab.sh made them."""
    in_client("ip", "link", "set", ADAPTER, "up")
    in_client("ip", "addr", "flush", "dev", ADAPTER)
    in_client("ip", "addr", "add", "192.0.2.2/24", "dev", ADAPTER)
    in_client("ip", "addr", "add", "2001:db8::2/64", "dev", ADAPTER, "nodad")
    in_client("ip", "route", "replace", "default", "via", "192.0.2.1")
    in_client("ip", "-6", "route", "replace", "default", "via", "2001:db8::1")


def link_speed():
    """The lab link's speed as Linux reports it: bit/s, and in Windows' units."""
    mbps = int(in_client("cat", f"/sys/class/net/{ADAPTER}/speed").stdout.strip())
    text = f"{mbps / 1000:.1f} Gbps" if mbps >= 1000 else f"{mbps} Mbps"
    return mbps * 1000000, text


def page_case(tests_dir, case, steps=None, environment=()):
    """Runs one case of the Status page's program in the client's namespace,
    making each step it asks for between two of its refreshes. A case is named
    within LabStatus unless it names its own suite ("Suite.Case")."""
    steps = steps or {}
    program = os.path.join(tests_dir, "lab_status_tests.exe")
    command = ["sh"] + LAB + ["exec", "env"] + list(environment) + [WINE, program, "--gtest_filter=" + (case if "." in case else "LabStatus." + case)]
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True, cwd=tests_dir)
    watchdog = threading.Timer(300, process.kill)
    watchdog.start()
    output = []
    try:
        for line in process.stdout:
            output.append(line)
            if line.startswith("LAB-STEP "):
                step = line.split()[1]
                if step in steps:
                    steps[step]()
                process.stdin.write("done\n")
                process.stdin.flush()
        code = process.wait()
    finally:
        watchdog.cancel()
    ok = code == 0 and any("[  PASSED  ] 1 test" in line for line in output)
    print(("passed  " if ok else "FAILED  ") + "Status page: " + case)
    if not ok:
        failures.append("Status page: " + case)
        print("".join("    " + line for line in output[-60:]))


def page_cases(tests_dir):
    if not tests_dir or not os.path.exists(os.path.join(tests_dir, "lab_status_tests.exe")):
        print("Status page cases skipped: no lab_status_tests.exe given")
        return
    if not os.environ.get("DISPLAY"):
        print("Status page cases skipped: no display for the dialog")
        return
    # The plug-in's test plan after each selection: only the tests' names are
    # read, with the tests past the adapter on in the lab's prefix.
    page_case(tests_dir, "LabSelection.ANewSelectionHasTheNewAdaptersTests")
    speed, speed_text = link_speed()
    page_case(tests_dir, "ShowsConnectedTheLinksSpeedAndTrafficThatGrowsWithItsGraph",
              environment=[f"KR220_LAB_SPEED_BPS={speed}", f"KR220_LAB_SPEED_TEXT={speed_text}"])
    page_case(tests_dir, "TheLinkSetDownShowsNotConnectedAtTheNextRefresh",
              {"link-down": lambda: in_client("ip", "link", "set", ADAPTER, "down"), "link-up": restore_link})
    restore_link()

    lab("dns", "stop")
    page_case(tests_dir, "TheLastRunAfterARunThatFailsAtTheDnsServer")
    lab("dns", "start")

    in_client("ip", "link", "set", ADAPTER, "down")
    page_case(tests_dir, "TheLastRunAfterARunThatFailsAtTheLink")
    restore_link()

    # No DHCP server answered: the client gave itself an automatic address.
    in_client("ip", "addr", "flush", "dev", ADAPTER)
    in_client("ip", "addr", "add", "169.254.10.2/16", "dev", ADAPTER)
    page_case(tests_dir, "AnAutomaticAddressAloneShowsTheAdviceAndFailsTheAddressTest")
    restore_link()


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    diag = os.path.join(sys.argv[1], "kr220diag.exe")
    if lab("can", check=False).returncode != 0:
        print("lab tests skipped: this machine cannot make network namespaces (they need root, ip and dnsmasq)")
        return SKIPPED
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        lab("up")
        in_client(WINE, "wineboot", "-i")
        set_switch(1)

        expect("the router and the DNS server answer", diag, ALL_TESTS, passing(ALL_TESTS))

        in_router("sysctl", "-q", "-w", "net.ipv4.icmp_echo_ignore_all=1")
        expect("the router does not answer echoes", diag, ALL_TESTS[:3], failing_at(ALL_TESTS, "Default gateway"),
               ROUTER_SILENT)
        in_router("sysctl", "-q", "-w", "net.ipv4.icmp_echo_ignore_all=0")

        # This machine refuses to send to the router: the echo never leaves
        # it, so the router is not blamed.
        in_client("ip", "route", "add", "prohibit", "192.0.2.1/32")
        echoes = echoes_at_router()
        expect("the route to the router is prohibited", diag, ALL_TESTS[:3], failing_at(ALL_TESTS, "Default gateway"),
               ROUTER_UNCHECKED)
        if echoes_at_router() != echoes:
            failures.append("an echo reached the router through the prohibited route")
            print("FAILED  an echo reached the router through the prohibited route")
        in_client("ip", "route", "del", "prohibit", "192.0.2.1/32")
        # Beside it, a router that is off: nothing answers at its address on the link.
        in_client("ip", "route", "replace", "default", "via", "192.0.2.3")
        expect("the router is off", diag, ALL_TESTS[:3], failing_at(ALL_TESTS, "Default gateway"), ROUTER_SILENT)
        in_client("ip", "route", "replace", "default", "via", "192.0.2.1")

        lab("dns", "stop")
        expect("the DNS server is stopped", diag, ALL_TESTS[:4], failing_at(ALL_TESTS, "DNS server"), DNS_SILENT)
        lab("dns", "start", "--refusing-dns")
        expect("the DNS server refuses", diag, ALL_TESTS[:4], failing_at(ALL_TESTS, "DNS server"), DNS_REFUSES)
        lab("dns", "stop")
        lab("dns", "start")

        # A silent router first, the lab's router second: one answer is enough.
        in_client("ip", "route", "replace", "default", "via", "192.0.2.3", "metric", "10")
        in_client("ip", "route", "add", "default", "via", "192.0.2.1", "metric", "20")
        expect("a second router of which one answers", diag, ALL_TESTS, passing(ALL_TESTS))
        in_client("ip", "route", "flush", "exact", "0.0.0.0/0")
        in_client("ip", "route", "add", "default", "via", "192.0.2.1")

        with open("/etc/netns/kr220lab-client/resolv.conf", "w") as resolv:
            resolv.write("nameserver 2001:db8::1\n")
        expect("an IPv6 DNS server", diag, ALL_TESTS, passing(ALL_TESTS))
        with open("/etc/netns/kr220lab-client/resolv.conf", "w") as resolv:
            resolv.write("nameserver 192.0.2.1\n")

        # This Wine's IP Helper lists no IPv6 router, so an adapter with only
        # one has no tests past it here (the plug-in's own tests give it an
        # IPv6 router, whose echo this Wine cannot send: "could not check").
        in_client("ip", "route", "del", "default", "via", "192.0.2.1")
        expect("an IPv6 router only", diag, TODAYS_TESTS, passing(TODAYS_TESTS))
        in_client("ip", "-6", "route", "del", "default", "via", "2001:db8::1")
        expect("no router at all", diag, TODAYS_TESTS, passing(TODAYS_TESTS))
        in_client("ip", "route", "add", "default", "via", "192.0.2.1")

        for switch in (0, None):
            set_switch(switch)
            expect(f"NetworkTests {'missing' if switch is None else switch}", diag, TODAYS_TESTS,
                   passing(TODAYS_TESTS))

        set_switch(1)
        check_primary(diag)

        page_cases(sys.argv[2] if len(sys.argv) == 3 else None)
    finally:
        lab("down", check=False)
    print(f"{len(failures)} lab case(s) failed" if failures else "every lab case passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
