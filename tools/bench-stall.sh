#!/usr/bin/env bash
# How long the window's thread is kept from its events while it polls a
# flaky charger: qv20, on a virtual display with a window manager, polls
# qvsim every second (Timer=1, AutoComStart=1, COM1 mapped to the simulator's
# pseudo-terminal) for SECONDS (default 60), the simulator leaving a tenth of
# the replies out (--fault silence=0.1) and emulating the wire at 38400 baud.
#   tools/bench-stall.sh [SECONDS] [--keep]
#
# Stall: qv20 --stall-report gives how late a 10 ms timer on the window's
# thread came, its longest and median lateness, over the seconds it ran.
# Samples: the lines of the run files (GRA/*.gra) written during the run;
# only channel 1 charges, so an accepted measurement should give one line.
# Polls that succeeded: the measurement commands of the communication log
# (SaveComLog=1) that got their reply: a "U_GiveMeADC" trace line followed,
# before the next command, by a "Receive (19)" line (the whole 25-byte
# reply) in its last attempt, with no "Ожидали ..." or failure line after
# it. Silence is the only fault, so a whole reply is a good one. QV_BIN
# names another folder of built programs; --keep leaves the work folder with
# the logs.
# The last line: "stall: M ms max, N ms median over S s; samples: R of P".
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh

seconds=60
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=1; shift ;;
    [0-9]*) seconds="$1"; shift ;;
    *) echo "bench-stall: unknown argument $1" >&2; exit 2 ;;
  esac
done
bin="${QV_BIN:-build/bin}"
baud=38400
install_packages bench-stall xvfb x11-utils openbox xdotool

work="$(mktemp -d /tmp/qvbench-stall.XXXXXX)"
display=":$((90 + RANDOM % 100))"
xvfb="" wm="" sim="" qv20=""
cleanup() {
  for pid in $qv20 $sim $wm $xvfb; do kill "$pid" 2>/dev/null || true; done
  if [ "$keep" -eq 1 ]; then echo "bench-stall: work folder $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
export DISPLAY="$display"
wait_for bench-stall "the virtual display $display" bash -c "xdpyinfo >/dev/null 2>&1"
openbox >/dev/null 2>&1 &
wm=$!

"$bin/qvsim" --fault silence=0.1 --baud "$baud" --start 1 --quiet >"$work/sim.out" \
  2>"$work/sim.err" &
sim=$!
wait_for bench-stall "the simulator's device" test -s "$work/sim.out"
printf '[COMMON]\r\nCOM=1\r\nCOMSpeed=%s\r\nTimer=1\r\nAutoComStart=1\r\nSaveComLog=1\r\n[PORTS]\r\nCOM1=%s\r\n' \
  "$baud" "$(head -n 1 "$work/sim.out")" >"$work/qv20.ini"

"$bin/qv20" --home "$work" --stall-report "$work/stall.txt" >"$work/qv20.out" 2>&1 &
qv20=$!
# The meter starts when the main window is shown.
wait_for bench-stall "the main window" bash -c "xdotool search --name '^QV v2.0\$' >/dev/null"
main=$(xdotool search --name '^QV v2.0$' | head -n 1)
echo "bench-stall: qv20 polls a charger silent at 10 % for $seconds s"
# Meanwhile the machine's own lateness: a process that only sleeps 10 ms at
# a time. A virtual machine stalls every program now and then; what qv20
# adds is its figure beyond this one.
perl -MTime::HiRes=time,sleep -e '
  my ($end, $max, $t) = (time + $ARGV[0], 0, time);
  while ($t < $end) { sleep 0.01; my $n = time; my $late = ($n - $t - 0.01) * 1000;
    $max = $late if $late > $max; $t = $n }
  printf "%.0f\n", $max' "$seconds" >"$work/machine.txt"

# Leaves as a user does (Alt+X), so that the report is written at exit; a
# program that does not end within 30 s is killed, its report at most 2 s old.
xdotool windowactivate --sync "$main" key alt+x 2>/dev/null || true
for _ in $(seq 300); do
  kill -0 "$qv20" 2>/dev/null || break
  sleep 0.1
done
kill "$qv20" 2>/dev/null && echo "bench-stall: qv20 did not leave; killed" || true
wait "$qv20" 2>/dev/null || true
qv20=""
kill -TERM "$sim" 2>/dev/null || true
wait "$sim" 2>/dev/null || true
sim=""

if [ ! -s "$work/stall.txt" ]; then
  echo "bench-stall: qv20 wrote no stall report; its output:" >&2
  head -c 2000 "$work/qv20.out" >&2
  exit 1
fi
figure() { awk -v key="$1" '$1 == key { print $2 }' "$work/stall.txt"; }
samples=$(find "$work/GRA" -name '*.gra' -exec cat {} + | wc -l)
polls=$(find "$work/LOG" -name '*.txt' -exec cat {} + | iconv -f CP1251 -t UTF-8 | tr -d '\r' | awk '
  function close_command() { if (adc && got) ++accepted; adc = 0; got = 0 }
  { line = substr($0, 10) }
  line ~ /^U_/ { close_command(); adc = (line ~ /^U_GiveMeADC/); next }
  line ~ /^Send \(/ { got = 0; next }
  line ~ /^Receive \(19\)/ { got = 1; next }
  line ~ /^(Ожидали|Команду не удалось|Произошла ошибка)/ { got = 0; next }
  END { close_command(); print accepted + 0 }')
awk '$1 ~ /^(replies|fault\.silence|requests)$/ { printf "bench-stall: qvsim %s %s\n", $1, $2 }' \
  "$work/sim.err"
echo "bench-stall: $(figure ticks) ticks of the 10 ms timer"
echo "bench-stall: the machine alone (a 10 ms sleep loop beside qv20): $(cat "$work/machine.txt") ms max"
echo "stall: $(figure max.ms) ms max, $(figure median.ms) ms median over $(figure seconds) s;" \
  "samples: $samples of $polls"
