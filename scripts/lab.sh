#!/bin/sh
# The lab network: a client host and its router in network namespaces of our
# own, so that the plug-in's tests past the adapter (default gateway, DNS
# server) can run without a packet leaving this machine. Needs root.
#
#   lab.sh up [--refusing-dns]  makes the lab: namespace kr220lab-client with
#                               the adapter kr220c0 (192.0.2.2/24, 2001:db8::2/64),
#                               namespace kr220lab-gw with kr220g0 (192.0.2.1,
#                               2001:db8::1), which answers echoes and runs a
#                               DNS server (dnsmasq) that knows only the lab's
#                               names, or refuses every name with --refusing-dns
#   lab.sh exec COMMAND...      runs COMMAND in the client namespace, with the
#                               lab's own Wine prefix (build/lab-wineprefix)
#   lab.sh gw COMMAND...        runs COMMAND in the router's namespace
#   lab.sh dns start|stop [--refusing-dns]
#   lab.sh down                 removes everything the lab made
#   lab.sh demo                 makes the lab, builds and opens the dialog in
#                               it with the tests past the adapter switched
#                               on, and removes the lab when the dialog ends
#   lab.sh can                  exits 0 when this machine can make the lab
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CLIENT=kr220lab-client
GATEWAY=kr220lab-gw
CLIENT_LINK=kr220c0
GATEWAY_LINK=kr220g0
RUN_DIR=/run/kr220lab
LAB_PREFIX="$ROOT/build/lab-wineprefix"
# The namespace that tells whether this machine can make namespaces at all.
PROBE=kr220lab-probe

dns_start() {
    mkdir -p "$RUN_DIR"
    # Only the lab's own name is known; with --refusing-dns every name is
    # refused, as a provider's server that will not serve this client does.
    answer="--local=/#/"
    [ "$1" = --refusing-dns ] && answer=""
    # shellcheck disable=SC2086
    ip netns exec "$GATEWAY" dnsmasq --conf-file=/dev/null --no-resolv --no-hosts --no-poll \
        --bind-interfaces --listen-address=192.0.2.1 --listen-address=2001:db8::1 --except-interface=lo \
        --address=/router.kr220lab.test/192.0.2.1 $answer --pid-file="$RUN_DIR/dnsmasq.pid" --user=root
}

dns_stop() {
    if [ -f "$RUN_DIR/dnsmasq.pid" ]; then
        kill "$(cat "$RUN_DIR/dnsmasq.pid")" 2>/dev/null || true
        rm -f "$RUN_DIR/dnsmasq.pid"
    fi
}

up() {
    down
    ip netns add "$CLIENT"
    ip netns add "$GATEWAY"
    ip link add "$CLIENT_LINK" netns "$CLIENT" type veth peer name "$GATEWAY_LINK" netns "$GATEWAY"
    for ns in "$CLIENT" "$GATEWAY"; do
        ip -n "$ns" link set lo up
        # Addresses are usable at once, without waiting for duplicate detection.
        ip netns exec "$ns" sysctl -q -w net.ipv6.conf.all.accept_dad=0 net.ipv6.conf.default.accept_dad=0
    done
    ip -n "$GATEWAY" addr add 192.0.2.1/24 dev "$GATEWAY_LINK"
    ip -n "$GATEWAY" addr add 2001:db8::1/64 dev "$GATEWAY_LINK" nodad
    ip -n "$GATEWAY" link set "$GATEWAY_LINK" up
    ip -n "$CLIENT" addr add 192.0.2.2/24 dev "$CLIENT_LINK"
    ip -n "$CLIENT" addr add 2001:db8::2/64 dev "$CLIENT_LINK" nodad
    ip -n "$CLIENT" link set "$CLIENT_LINK" up
    ip -n "$CLIENT" route add default via 192.0.2.1
    ip -n "$CLIENT" -6 route add default via 2001:db8::1
    # The client's DNS server, as `ip netns exec` shows it to the client.
    mkdir -p "/etc/netns/$CLIENT"
    echo "nameserver 192.0.2.1" >"/etc/netns/$CLIENT/resolv.conf"
    dns_start "$1"
}

down() {
    dns_stop
    if [ -d "$LAB_PREFIX" ]; then
        WINEPREFIX="$LAB_PREFIX" wineserver -k 2>/dev/null || true
    fi
    ip netns del "$CLIENT" 2>/dev/null || true
    ip netns del "$GATEWAY" 2>/dev/null || true
    ip netns del "$PROBE" 2>/dev/null || true
    rm -rf "/etc/netns/$CLIENT" "$RUN_DIR" 2>/dev/null || true
}

in_client() {
    ip netns exec "$CLIENT" env WINEPREFIX="$LAB_PREFIX" WINEDEBUG="${WINEDEBUG:--all}" "$@"
}

can() {
    [ "$(id -u)" -eq 0 ] && command -v ip >/dev/null && command -v dnsmasq >/dev/null || return 1
    ip netns add "$PROBE" 2>/dev/null || return 1
    ip netns del "$PROBE"
}

demo() {
    . "$ROOT/scripts/common.sh"
    "$ROOT/scripts/setup-debian.sh"
    build_target win64
    trap down EXIT INT TERM
    up
    export WINEPREFIX="$LAB_PREFIX"
    in_client /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
    KR220_WINEPREFIX="$LAB_PREFIX" install_wine_fonts
    in_client /usr/lib/wine/wine64 reg add 'HKLM\SOFTWARE\kr220dia' /v NetworkTests /t REG_DWORD /d 1 /f >/dev/null 2>&1
    in_client /usr/lib/wine/wine64 "$ROOT/dist/win64/kr220diag.exe" test --adapter "$CLIENT_LINK" || true
    if [ -z "$DISPLAY" ] || ! xdpyinfo >/dev/null 2>&1; then
        echo "No display: the dialog is not opened."
        return
    fi
    echo "The lab is up: select kr220c0 and press \"Test Chip\" on the Diagnostics page."
    in_client /usr/lib/wine/wine64 "$ROOT/dist/win64/kr220dia.exe"
}

command="$1"
[ $# -gt 0 ] && shift
case "$command" in
    up) up "$@" ;;
    down) down ;;
    exec) in_client "$@" ;;
    gw) ip netns exec "$GATEWAY" "$@" ;;
    dns) case "$1" in start) shift; dns_start "$@" ;; stop) dns_stop ;; esac ;;
    demo) demo ;;
    can) can ;;
    *) sed -n '2,21p' "$0" >&2; exit 2 ;;
esac
