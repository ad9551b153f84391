#!/usr/bin/env bash
# Checks the display, installs what is missing, builds the program, and starts it in a window of the handheld's screen.
#
#   ./scripts/start.sh                 starts a simulated VQ3520B logger (with some recorded data) on a pseudo-terminal
#                                      as the RS-232 cable's port, so the program connects at once (its settings and
#                                      data files then live in ~/.local/share/mobile-morvane-logger-demo)
#   ./scripts/start.sh --hub           starts a simulated radio hub with two remote loggers instead, presented to the
#                                      program as an FTDI USB adapter (a fake sysfs tree under the demonstration's
#                                      root); "Remote" is chosen, and the Status tab's VQLink button opens the remote
#                                      loggers dialog (Search finds "Pile cap" and "Abutment")
#   ./scripts/start.sh --port DEVICE   uses a real logger instead: DEVICE (/dev/ttyUSB0, /dev/ttyS0 ...) becomes the
#                                      RS-232 cable's port COM1 and "RS232" is chosen; an FTDI USB adapter is also
#                                      found as "USB" by itself. No simulator is started.
#
# MORVANE_COM<n>=DEVICE maps any other COM port; MORVANE_SCREEN=240x320 shows the small screen's layouts. Without a
# display, run it under xvfb-run or on Qt's VNC platform (see the message below).
set -euo pipefail
cd "$(dirname "$0")/.."

port=""
hub=0
while [ $# -gt 0 ]; do
    case "$1" in
    --hub)
        hub=1
        shift
        ;;
    --port)
        [ $# -ge 2 ] || { echo "start.sh: --port needs a device, e.g. --port /dev/ttyUSB0" >&2; exit 2; }
        port="$2"
        shift 2
        ;;
    -h | --help)
        sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "start.sh: unknown argument $1 (see --help)" >&2
        exit 2
        ;;
    esac
done

if [ -n "$port" ] && [ "$hub" = 1 ]; then
    echo "start.sh: --hub and --port exclude each other" >&2
    exit 2
fi

if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<'TEXT'
start.sh: there is no display to show the program's window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Run it with a virtual display or on Qt's VNC platform instead, for example:
    xvfb-run -s "-screen 0 800x800x24" ./scripts/start.sh        (apt-get install xvfb)
    QT_QPA_PLATFORM=vnc ./scripts/start.sh                        (then connect a VNC viewer to localhost:5900)
    QT_QPA_PLATFORM=offscreen ./scripts/start.sh                  (headless: nothing to see, Ctrl-C ends it)
TEXT
    exit 1
fi

# Only the program (with its libraries and resource sets) and, for the demonstration, the simulated logger: the test
# command builds the rest.
targets=(mobile-morvane-logger)
[ -n "$port" ] || targets+=(morvane-sim)
source scripts/deps.sh
morvane_install_missing
morvane_build "${targets[@]}"

program=build/app/mobile-morvane-logger
sim=build/tests/sim/morvane-sim
work="$(mktemp -d "${TMPDIR:-/tmp}/morvane-start.XXXXXX")"
sim_pid=""
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Qt keeps its runtime files in XDG_RUNTIME_DIR, which a bare X server or a login without a session does not set: a
# private folder of this run stands in for it.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime"
fi

# The Status tab preselects its port kind from the logger connected last (the registry's DeviceID): a VQ3170 (8)
# selects "RS232", a remote logger behind a hub (20, 0x14) "Remote". The demonstration and a device given with --port
# are the RS-232 cable's port COM1, the hub demonstration the USB adapter, so the device root's registry says so before
# the program starts (a fresh root gets a registry that holds just that value, owner-only).
choose_port_kind() {
    local registry="$1/registry.txt" id="$2"
    if [ -f "$registry" ] && grep -q '^DeviceID=' "$registry"; then
        sed -i "s/^DeviceID=.*/DeviceID=dword:$id/" "$registry"
    elif [ ! -f "$registry" ]; then
        (
            umask 077
            mkdir -p "$1"
            printf 'MORVANE-REGISTRY 1\n[HKEY_LOCAL_MACHINE\\Software\\QOR Instruments\\Morvane]\nDeviceID=dword:%s\n' \
                "$id" >"$registry"
        )
    fi
}
choose_rs232() { choose_port_kind "$1" 00000008; }

if [ -n "$port" ]; then
    [ -e "$port" ] || { echo "start.sh: $port does not exist" >&2; exit 1; }
    echo "Using $port as COM1 (\"RS232\" is chosen; an FTDI USB adapter also shows as \"USB\")."
    export MORVANE_COM1="$port"
    # The program's own device root unless MORVANE_ROOT names another (an XDG_DATA_HOME that is not absolute is ignored).
    root="${HOME:-/tmp}/.local/share/mobile-morvane-logger"
    [[ "${XDG_DATA_HOME:-}" == /* ]] && root="$XDG_DATA_HOME/mobile-morvane-logger"
    choose_rs232 "${MORVANE_ROOT:-$root}"
elif [ "$hub" = 1 ]; then
    if [ ! -x "$sim" ]; then
        echo "start.sh: the simulated logger was not built ($sim)." >&2
        exit 1
    fi
    mkfifo "$work/sim.out"
    "$sim" --hub --fixture tests/sim/fixtures/demo_vq3520b.sim --log >"$work/sim.out" 2>"$work/sim.log" &
    sim_pid=$!
    read -r pty <"$work/sim.out"
    if [ -z "${MORVANE_ROOT:-}" ]; then
        export MORVANE_ROOT="${XDG_DATA_HOME:-$HOME/.local/share}/mobile-morvane-logger-demo"
        mkdir -p "$MORVANE_ROOT"
        chmod 700 "$MORVANE_ROOT"
    fi
    choose_port_kind "$MORVANE_ROOT" 00000014
    # The hub's pseudo-terminal shows as an FTDI adapter, ttyUSB0 (COM5): a sysfs tree of this run gives ttyUSB0 the
    # pseudo-terminal's device number and the FTDI driver, and COM5 is the pseudo-terminal.
    sysfs="$work/sys"
    mkdir -p "$sysfs/class/tty/ttyUSB0/device" "$sysfs/bus/usb-serial/drivers/ftdi_sio"
    ln -s "$sysfs/bus/usb-serial/drivers/ftdi_sio" "$sysfs/class/tty/ttyUSB0/device/driver"
    printf '%d:%d\n' "0x$(stat -L -c %t "$pty")" "0x$(stat -L -c %T "$pty")" >"$sysfs/class/tty/ttyUSB0/dev"
    export MORVANE_SYSFS_ROOT="$sysfs" MORVANE_COM5="$pty"
    echo "Simulated radio hub on $pty (USB adapter COM5, \"Remote\") with two remote loggers; its commands:" \
        "$work/sim.log; data under $MORVANE_ROOT"
else
    if [ ! -x "$sim" ]; then
        echo "start.sh: the simulated logger was not built ($sim); use --port DEVICE for a real logger." >&2
        exit 1
    fi
    # The simulator prints its pseudo-terminal on its first line; its log of commands goes to a file.
    mkfifo "$work/sim.out"
    "$sim" --fixture tests/sim/fixtures/demo_vq3520b.sim --log >"$work/sim.out" 2>"$work/sim.log" &
    sim_pid=$!
    read -r pty <"$work/sim.out"
    # The simulator is the RS-232 cable's port COM1. The demonstration keeps its own device root (settings, data
    # files) apart from a real one, and starts with "RS232" chosen, so the program connects at once.
    export MORVANE_COM1="$pty"
    if [ -z "${MORVANE_ROOT:-}" ]; then
        export MORVANE_ROOT="${XDG_DATA_HOME:-$HOME/.local/share}/mobile-morvane-logger-demo"
        mkdir -p "$MORVANE_ROOT"
        chmod 700 "$MORVANE_ROOT"
        choose_rs232 "$MORVANE_ROOT"
    fi
    echo "Simulated VQ3520B logger on $pty (COM1, \"RS232\"); its commands: $work/sim.log; data under $MORVANE_ROOT"
fi

"$program" "$@"
