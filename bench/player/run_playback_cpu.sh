#!/usr/bin/env bash
# CPU and memory while a 128 kbps MP3 plays for 60 s: the program, with its window hidden
# to the tray, and the floor of its stack (playback_floor: libmpg123 into SDL2), started
# side by side in each round so that both run under the same conditions. Beside them runs
# playback_player: the program's playback path without its windows (our audio library,
# the player thread, a message loop with the position tick), which tells how much of the
# program's figure the playback itself costs.
#
#   bench/player/run_playback_cpu.sh [build dir] [seconds] [rounds]
#
# SDL_AUDIODRIVER picks the output for both (default dummy, which keeps real-time pace).
# The program gets a private XDG_DATA_HOME whose library has the file as its last song, so
# it starts playing it at start, a private virtual display with a window manager (the
# window is hidden with Alt+F4, which the program turns into hiding to the tray), and a
# home page on 127.0.0.1 that nothing answers. CPU is utime+stime from /proc/<pid>/stat
# over the measured seconds, after a settling time; the program's figures include its
# child processes (the browser's helpers). RSS is sampled once a second.
# The program is taken as it is in <build dir>/bin/orvane (build it first); without it only
# the floor is measured.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
seconds="${2:-60}"
rounds="${3:-3}"
settle=5
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
hz="$(getconf CLK_TCK)"

cmake --build "$build" --target playback_floor playback_player bench_library >/dev/null
program="$build/bin/orvane"
if [ ! -x "$program" ]; then
    echo "note: no $program; measuring the floor and the playback path only"
    program=""
fi

work="$(mktemp -d)"
pids=()
cleanup() {
    # The program catches SIGTERM (its browser does) without ending: everything gets SIGKILL.
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The track: pink noise over a tone (so the decoder has real work), 128 kbps CBR.
track="$work/bench128.mp3"
# Long enough to outlast a round on a busy machine; the players are stopped at its end.
sox -D -n -r 44100 -c 2 -b 16 "$work/bench.wav" synth $((2 * seconds + settle + 60)) pinknoise vol 0.25
lame --quiet --cbr -b 128 "$work/bench.wav" "$track"
rm -f "$work/bench.wav"

# Every process of a tree, the root first.
tree() {
    local p="$1"
    echo "$p"
    for c in $(pgrep -P "$p" 2>/dev/null); do tree "$c"; done
}
# utime+stime in clock ticks of the tree; the name in field 2 may hold spaces.
ticks() {
    local sum=0 p t
    for p in $(tree "$1"); do
        t="$(sed 's/^.*) //' "/proc/$p/stat" 2>/dev/null | awk '{print $12 + $13}')" || t=0
        sum=$((sum + ${t:-0}))
    done
    echo "$sum"
}
rss_kb() {
    local sum=0 p r
    for p in $(tree "$1"); do
        r="$(awk '/^VmRSS/{print $2}' "/proc/$p/status" 2>/dev/null)" || r=0
        sum=$((sum + ${r:-0}))
    done
    echo "$sum"
}
median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
now() { date +%s.%N; }
# CPU share of one core between two tick counts over the measured wall time; "ended" when
# the process did not last to the end of the round.
alive() {
    local state
    state="$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)"
    [ -n "$state" ] && [ "$state" != Z ]
}
cpu_share() {
    if ! alive "$3"; then
        echo "ended"
        return
    fi
    awk -v d=$(($2 - $1)) -v hz="$hz" -v s="$elapsed" 'BEGIN {printf "%.2f", d / hz / s * 100}'
}

display=""
if [ -n "$program" ]; then
    display=":$((400 + RANDOM % 100))"
    Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    DISPLAY="$display" openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
fi

# The browser's helper processes refuse to start as root inside their sandbox.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

start_program() { # round [SDL driver]
    local data="$work/data$1" runtime="$work/runtime$1"
    mkdir -p "$data/Kestrix" "$runtime"
    chmod 700 "$runtime"
    "$build/bench/bench_library" "$data/Kestrix/Kestrix_Data.dll" "$track"
    DISPLAY="$display" XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$runtime" ORVANE_SITE=http://127.0.0.1:9 \
        SDL_AUDIODRIVER="${2:-$SDL_AUDIODRIVER}" SDL_DISKAUDIOFILE="$work/output.raw" \
        "$program" >"$work/program$1.log" 2>&1 &
    echo $!
}

# Hides the program's window the way a user does (Alt+F4 hides it to the tray) and says
# what its title was (the play request of the restored song sets "正在播放-...") and
# whether any of its windows is still visible.
hide_program() {
    local window="" seen same=0 title visible
    # The window is made again once the page's surface joins it (about a second after the
    # start): wait until the same window shows for three looks in a row.
    for _ in $(seq 1 30); do
        seen="$(DISPLAY="$display" xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1)" || seen=""
        if [ -n "$seen" ] && [ "$seen" = "$window" ]; then
            same=$((same + 1))
            [ "$same" -ge 2 ] && break
        else
            same=0
        fi
        window="$seen"
        sleep 1
    done
    if [ -z "$window" ]; then
        echo "no window found"
        return
    fi
    title="$(DISPLAY="$display" xdotool getwindowname "$window" 2>/dev/null)" || title="?"
    DISPLAY="$display" timeout 10 xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null || true
    sleep 1
    visible="$(DISPLAY="$display" xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l)"
    echo "title \"$title\", visible windows: $visible"
}

# Once before the rounds: the program really plays the file (SDL's disk driver writes what
# the output receives; the loudest sample of pink noise at a quarter of full scale is
# several thousand).
if [ -n "$program" ]; then
    check="$(start_program check disk)"
    pids+=("$check")
    sleep 8
    kill -9 "$check" 2>/dev/null || true
    peak="$(od -An -t d2 -v "$work/output.raw" 2>/dev/null |
        awk '{for (i = 1; i <= NF; i++) {v = $i < 0 ? -$i : $i; if (v > m) m = v}} END {print m + 0}')"
    echo "check: the program's output over its first seconds peaks at $peak of 32767"
    rm -f "$work/output.raw"
fi

floor_cpu=()
floor_rss=()
path_cpu=()
path_rss=()
prog_cpu=()
prog_rss=()
for round in $(seq 1 "$rounds"); do
    "$build/bench/playback_floor" "$track" &
    floor=$!
    "$build/bench/playback_player" "$track" &
    path=$!
    pids+=("$floor" "$path")
    prog=""
    state=""
    if [ -n "$program" ]; then
        prog="$(start_program "$round")"
        pids+=("$prog")
        state="$(hide_program "$prog")"
    fi
    sleep "$settle"
    start="$(now)"
    f0="$(ticks "$floor")"
    q0="$(ticks "$path")"
    [ -n "$prog" ] && p0="$(ticks "$prog")"
    frss=()
    qrss=()
    prss=()
    for i in $(seq 1 "$seconds"); do
        # Sampling takes time too: sleep until the i-th second since the start.
        sleep "$(awk -v i="$i" -v s="$start" -v n="$(now)" 'BEGIN {d = s + i - n; print (d > 0 ? d : 0)}')"
        frss+=("$(rss_kb "$floor")")
        qrss+=("$(rss_kb "$path")")
        [ -n "$prog" ] && prss+=("$(rss_kb "$prog")")
    done
    f1="$(ticks "$floor")"
    q1="$(ticks "$path")"
    [ -n "$prog" ] && p1="$(ticks "$prog")"
    elapsed="$(awk -v s="$start" -v n="$(now)" 'BEGIN {print n - s}')"
    fc="$(cpu_share "$f0" "$f1" "$floor")"
    qc="$(cpu_share "$q0" "$q1" "$path")"
    fr="$(printf '%s\n' "${frss[@]}" | median)"
    qr="$(printf '%s\n' "${qrss[@]}" | median)"
    floor_cpu+=("$fc")
    floor_rss+=("$fr")
    path_cpu+=("$qc")
    path_rss+=("$qr")
    line="round $round: floor ${fc}% CPU ${fr} kB; playback path ${qc}% CPU ${qr} kB"
    if [ -n "$prog" ]; then
        pc="$(cpu_share "$p0" "$p1" "$prog")"
        pr="$(printf '%s\n' "${prss[@]}" | median)"
        prog_cpu+=("$pc")
        prog_rss+=("$pr")
        line="$line; program ${pc}% CPU ${pr} kB ($state)"
        kill -9 "$prog" 2>/dev/null || true
    fi
    kill -9 "$floor" "$path" 2>/dev/null || true
    wait "$floor" "$path" 2>/dev/null || true
    echo "$line"
done

summary() { # label, cpu values..., then "--", rss values...
    local label="$1"
    shift
    local cpus=() rss=()
    while [ "$1" != "--" ]; do cpus+=("$1"); shift; done
    shift
    rss=("$@")
    echo "$label median $(printf '%s\n' "${cpus[@]}" | median)% of a core, median RSS $(printf '%s\n' "${rss[@]}" | median) kB"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a"}'; }

echo "driver $SDL_AUDIODRIVER, $seconds s per round, $rounds rounds, $(nproc) cores"
fm="$(printf '%s\n' "${floor_cpu[@]}" | median)"
qm="$(printf '%s\n' "${path_cpu[@]}" | median)"
summary "floor:        " "${floor_cpu[@]}" -- "${floor_rss[@]}"
summary "playback path:" "${path_cpu[@]}" -- "${path_rss[@]}"
echo "playback path / floor (CPU): $(ratio "$qm" "$fm")"
if [ ${#prog_cpu[@]} -gt 0 ]; then
    pm="$(printf '%s\n' "${prog_cpu[@]}" | median)"
    summary "program:      " "${prog_cpu[@]}" -- "${prog_rss[@]}"
    echo "program / floor (CPU): $(ratio "$pm" "$fm")"
fi
