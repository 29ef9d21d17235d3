#!/usr/bin/env bash
# The built varnolix-lookup itself: exact standard output, standard error and
# exit status for a few runs.
# Usage: cli_exec_test.sh PATH/TO/varnolix-lookup [PEAK_MEMORY_LIMIT_KIB]
# (no memory limit is checked when it is 0, as in sanitizer builds)
set -u
tool=$1
memory_limit=${2:-10240}
passed=0 failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# check NAME STATUS STDOUT STDERR STDIN [ARG...]; texts are printf formats.
check() {
    local name=$1 status=$2 out=$3 err=$4 input=$5
    shift 5
    printf "$input" >"$work/in"
    "$tool" "$@" <"$work/in" >"$work/out" 2>"$work/err"
    local got=$?
    printf "$out" >"$work/want_out"
    printf "$err" >"$work/want_err"
    if [ "$got" -eq "$status" ] && cmp -s "$work/out" "$work/want_out" && cmp -s "$work/err" "$work/want_err"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $name (status $got, wanted $status)"
        diff "$work/want_out" "$work/out" | head -5
        diff "$work/want_err" "$work/err" | head -5
    fi
}

# --version: the version on the first line, the data's dates after it.
"$tool" --version >"$work/out" 2>"$work/err"
got=$?
if [ "$got" -eq 0 ] && [ "$(head -n 1 "$work/out")" = \
    "varnolix-lookup ${VARNOLIX_EXPECTED_VERSION:?the version project() names, set by CTest}" ] &&
    sed -n 2p "$work/out" | grep -q '^Data: the 2018 table of ' && [ ! -s "$work/err" ]; then
    passed=$((passed + 1))
else
    failed=$((failed + 1)); echo "FAIL: --version (status $got)"; cat "$work/out"
fi
check plate 0 '京A北京市（京）北京市\n' '' '' --plate 京 A
check plate-not-found 1 '对不起,没有查到您要的信息\n' '' '' --plate 京 Ａ
check region 0 '粤A广东省（粤）广州市\n' '' '' --region 广州市
check numbers 1 '粤B·12345\tfound\tregular\t粤B广东省（粤）深圳市\t\t深圳市\t440300\t粤B\t广东省\t\tcurrent\t广东省\t440000\t\n京Z\tnot-found\t\t\t\t\t\t京Z\t北京市\t\t\t北京市\t110000\t\n' '' '' 粤B·12345 京Z
check batch 1 '粤B12345\tfound\tregular\t粤B广东省（粤）深圳市\t\t深圳市\t440300\t粤B\t广东省\t\tcurrent\t广东省\t440000\t\n\xef\xbf\xbd\xef\xbf\xbd\tinvalid\t\t\tinvalid UTF-8\t\t\t\t\t\t\t\t\t\n云a\tfound\t\t云A云南省（云）昆明市 | 云A云南省（云）东川市\t\t昆明市\t530100\t云A\t云南省\t\tcurrent\t云南省\t530000\t\n' \
    'varnolix-lookup: warning: row 2 is not UTF-8, but reads as GB18030: give --encoding gb18030\nvarnolix-lookup: error: row 2: invalid UTF-8\n' '\xef\xbb\xbf粤B12345\r\n\xc0\xaf\r\n云a' -
check json 0 '{"input":"粤BD12345","status":"found","prefix":"粤B","kind":"new-energy","energy":"battery-electric","province":"广东省","province_name":"广东省","province_code":"440000","region":"深圳市","current":{"area":"深圳市","code":"440300","status":"current","seat":{"lat":22.55,"lon":114.05}},"lines":["粤B广东省（粤）深圳市"]}\n' '' '' --json 粤BD12345
check current-json 0 '{"input":"鄂F12345","status":"found","prefix":"鄂F","kind":"regular","province":"湖北省","province_name":"湖北省","province_code":"420000","region":"襄樊市","current":{"area":"襄阳市","code":"420600","status":"renamed","since":2010,"seat":{"lat":32.07,"lon":112.15}},"lines":["鄂F湖北省（鄂）襄樊市"]}\n' '' '' --json 鄂F12345
check search-area 0 '{"query":"襄阳","kind":"area","people":{"headline":"鄂F · 湖北省襄阳市","sentences":["2018 年表中写作襄樊市，2010 年更名为襄阳市。"]},"areas":[{"prefix":"鄂F","current":{"area":"襄阳市","code":"420600","status":"renamed","since":2010,"seat":{"lat":32.07,"lon":112.15}},"table":["鄂F湖北省（鄂）襄樊市"]}],"lines":[]}\n' '' '' --json --search 襄阳
check keys-after-five-digits 0 'D\nF\n' '' '' --keys 粤B12345
check keys-json-after-a-province 0 '["WJ","A","B","C","D","E","F","G","H","I","J","K","L","M","N","O","P","Q","R","S","T","U","V","W","X","Y","Z"]\n' '' '' --json --keys 粤
check keys-none 1 '' '' '' --keys 挂
check search-nothing 1 'prefix\tarea\tcode\tstatus\tsince\ttable\n' '' '' --search ' '
check bad-utf8-argument 2 '' "varnolix-lookup: error: the first operand of --region is not valid UTF-8\nTry 'varnolix-lookup --help' for more information.\n" '' --region $'\xff'
check usage 2 '' "varnolix-lookup: error: no plate number given\nTry 'varnolix-lookup --help' for more information.\n" ''

# Today's areas: a header, then one row of six columns per prefix.
"$tool" --list --current >"$work/out" 2>"$work/err"
got=$?
if [ "$got" -eq 0 ] && [ "$(head -n 1 "$work/out")" = $'prefix\tarea\tcode\tstatus\tsince\ttable' ] &&
    grep -qx $'鄂F\t襄阳市\t420600\trenamed\t2010\t鄂F湖北省（鄂）襄樊市' "$work/out" &&
    [ "$(awk -F '\t' 'NF != 6' "$work/out" | wc -l)" -eq 0 ] && [ ! -s "$work/err" ]; then
    passed=$((passed + 1))
else
    failed=$((failed + 1)); echo "FAIL: --list --current (status $got)"; head -n 3 "$work/out"
fi
# --help goes to standard output and succeeds.
if "$tool" --help 2>/dev/null | head -n 1 | grep -q '^Usage: varnolix-lookup'; then
    passed=$((passed + 1))
else
    failed=$((failed + 1)); echo "FAIL: help"
fi
# No standard input at all: a clear error, status 3.
"$tool" - <&- >"$work/out" 2>"$work/err"
got=$?
if [ "$got" -eq 3 ] && grep -q '^varnolix-lookup: error: cannot read standard input' "$work/err"; then
    passed=$((passed + 1))
else
    failed=$((failed + 1)); echo "FAIL: closed standard input (status $got)"; cat "$work/err"
fi

# A failed write names the system's reason; a directory as input too.
if [ -w /dev/full ]; then
    "$tool" 粤B12345 >/dev/full 2>"$work/err"
    got=$?
    if [ "$got" -eq 3 ] && grep -qx 'varnolix-lookup: error: cannot write output: No space left on device' "$work/err"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1)); echo "FAIL: full disk (status $got)"; cat "$work/err"
    fi
fi
"$tool" - <"$work" >"$work/out" 2>"$work/err"
got=$?
if [ "$got" -eq 3 ] && grep -qx 'varnolix-lookup: error: cannot read standard input after row 0: Is a directory' "$work/err"; then
    passed=$((passed + 1))
else
    failed=$((failed + 1)); echo "FAIL: a directory as input (status $got)"; cat "$work/err"
fi

# A 100 MB row between two good ones: all three answered, in order, in
# little memory; NUL bytes are shown, not passed on.
{ printf '粤A\n'; head -c 100000000 /dev/zero | tr '\0' '9'; printf '\n粤B\0\n'; } >"$work/big"
/usr/bin/time -f '%M' -o "$work/peak" "$tool" - <"$work/big" >"$work/out" 2>"$work/err"
got=$?
printf '粤A\tfound\t\t粤A广东省（粤）广州市\t\t广州市\t440100\t粤A\t广东省\t\tcurrent\t广东省\t440000\t\n%s…\tinvalid\t\t\trow longer than 256 bytes\t\t\t\t\t\t\t\t\t\n粤B\xef\xbf\xbd\tfound\t\t粤B广东省（粤）深圳市\tnot a valid plate number shape\t深圳市\t440300\t粤B\t广东省\t\tcurrent\t广东省\t440000\t\n' \
    "$(printf '9%.0s' $(seq 64))" >"$work/want_out"
if [ "$got" -eq 1 ] && cmp -s "$work/out" "$work/want_out" && { [ "$memory_limit" -eq 0 ] || [ "$(tail -n 1 "$work/peak")" -lt "$memory_limit" ]; }; then
    passed=$((passed + 1))
else
    failed=$((failed + 1)); echo "FAIL: 100 MB row (status $got, peak $(tail -n 1 "$work/peak") KiB)"; diff "$work/want_out" "$work/out" | cut -c1-200 | head -5
fi
# A reader that goes away: the tool stops quietly with status 3.
{ for i in $(seq 200000); do echo 粤B12345; done; } >"$work/many"
"$tool" - <"$work/many" 2>"$work/err" | head -c 10 >/dev/null
got=${PIPESTATUS[0]}
if [ "$got" -eq 3 ] && [ ! -s "$work/err" ]; then
    passed=$((passed + 1))
else
    failed=$((failed + 1)); echo "FAIL: closed output (status $got)"; head -3 "$work/err"
fi

# A program that writes one row and waits for its answer before the next
# gets it, in rows and in tables alike; a tool holding its answers until
# the input closes would leave both waiting (read's timeout ends that).
coprocess() {
    local name=$1 first=$2 second=$3
    shift 3
    local line answers=() ok=1
    coproc LOOKUP { "$tool" "$@" 2>/dev/null; }
    local to=${LOOKUP[1]} from=${LOOKUP[0]} pid=$LOOKUP_PID
    for row in "$first" "$second"; do
        printf '%s\n' "$row" >&"$to"
        if IFS= read -r -t 10 line <&"$from"; then
            answers+=("$line")
        else
            ok=0
            break
        fi
    done
    exec {to}>&-
    wait "$pid" 2>/dev/null
    if [ "$ok" -eq 1 ] && [[ ${answers[0]} == "${first}"$'\t'* ]] && [[ ${answers[1]} == "${second}"$'\t'* ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1)); echo "FAIL: coprocess $name: ${answers[*]:-no answer}"
    fi
}
coprocess rows 粤B12345 京A12345 -
coprocess table 车牌号 粤B12345 --field 车牌号 -

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
