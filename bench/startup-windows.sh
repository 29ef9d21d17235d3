#!/usr/bin/env bash
# Start-up of the Windows window under Wine, beside two yardsticks: a window
# with the same frame and the same 21 controls (classes, styles, faces,
# status bar, page control, icon, manifest) and nothing else, and a window
# with one CJK label. All run on one private X server with one warm
# wineserver; each round starts the three once, in a new random order, and
# times each from its start until the X server maps its window (the
# MapNotify event, read by a small X client that starts the program itself).
# Prints the median time of each and the medians of the per-round ratios.
# Usage: bench/startup-windows.sh [ROUNDS] (default 25; after scripts/windows.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-25}
programs=(build-windows/app/varnolix.exe build-windows/bench/same_controls_window.exe
    build-windows/bench/minimal_window.exe)
for program in "${programs[@]}"; do
    [ -f "$program" ] || { echo "no $program: run scripts/windows.sh first" >&2; exit 1; }
done
# A fresh Wine prefix and the times of this run only, removed at its end:
# runs at the same time keep theirs apart.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX=$work/wine

# mapped PROGRAM...: starts PROGRAM, prints the milliseconds until the X
# server maps a top-level window of the process's, then asks that window to
# close as its close box does (WM_DELETE_WINDOW) and waits for the program
# to end; kills it if it has not ended within ten seconds.
cat >"$work/mapped.c" <<'C'
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(NULL);
    if (display == NULL || argc < 2) {
        fprintf(stderr, "usage: mapped PROGRAM [ARGUMENT...] (with DISPLAY set)\n");
        return 2;
    }
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    const double start = now();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    /* The first top-level window mapped after the start: Wine maps none of
       its own on a warm server, and nothing else runs on this one. Wine's
       windows are override-redirect where no window manager runs. */
    Window mapped = 0;
    while (mapped == 0) {
        if (XPending(display) == 0) {
            if (waitpid(child, NULL, WNOHANG) == child || now() - start > 60e3) {
                fprintf(stderr, "%s showed no window\n", argv[argc - 1]);
                return 1;
            }
            struct pollfd x = {ConnectionNumber(display), POLLIN, 0};
            poll(&x, 1, 10);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root) {
            mapped = event.xmap.window;
        }
    }
    printf("%.1f\n", now() - start);
    fflush(stdout);
    XEvent close = {0};
    close.xclient.type = ClientMessage;
    close.xclient.window = mapped;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, mapped, False, NoEventMask, &close);
    XFlush(display);
    for (int waited = 0; waited < 1000; ++waited) {
        if (waitpid(child, NULL, WNOHANG) == child) {
            return 0;
        }
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
    fprintf(stderr, "%s did not close within ten seconds\n", argv[argc - 1]);
    return 1;
}
C
cc -O2 -o "$work/mapped" "$work/mapped.c" -lX11

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
set -euo pipefail
rounds=$1 work=$2
shift 2
programs=("$@")
source scripts/wine-env.sh
varnolix_wine_prefix
/usr/lib/wine/wineserver -p
trap "/usr/lib/wine/wineserver -k" EXIT
"$wine" cmd /c exit >/dev/null 2>&1 </dev/null
# Two starts of each first, untimed: the server, the caches and the fonts
# are warm for every timed one.
for _ in 1 2; do
    for program in "${programs[@]}"; do "$work/mapped" "$wine" "$program" >/dev/null; done
done
for ((round = 0; round < rounds; round++)); do
    for index in $(shuf -e 0 1 2); do
        printf "%d %d %s\n" "$round" "$index" "$("$work/mapped" "$wine" "${programs[$index]}")"
    done
done >"$work/times"
python3 - "$work/times" "${programs[@]}" <<"PY"
import statistics, sys
times = {}
for line in open(sys.argv[1]):
    round_, index, ms = line.split()
    times.setdefault(int(index), {})[int(round_)] = float(ms)
names = [p.rsplit("/", 1)[-1] for p in sys.argv[2:]]
rounds = sorted(times[0])
print(f"{len(rounds)} rounds, time from start to the mapped window")
for index, name in enumerate(names):
    ms = [times[index][r] for r in rounds]
    print(f"  {name:26} median {statistics.median(ms):7.1f} ms  (quartiles {statistics.quantiles(ms, n=4)[0]:.1f}, {statistics.quantiles(ms, n=4)[2]:.1f})")
for a, b in ((0, 1), (0, 2), (1, 2)):
    ratios = [times[a][r] / times[b][r] for r in rounds]
    q = statistics.quantiles(ratios, n=4)
    print(f"  {names[a]} / {names[b]}: median of per-round ratios {statistics.median(ratios):.3f} (quartiles {q[0]:.3f}, {q[2]:.3f})")
PY
' bash "$rounds" "$work" "${programs[@]}"
