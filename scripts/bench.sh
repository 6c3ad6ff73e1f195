#!/usr/bin/env bash
# Builds and runs the benchmark programs, runs their isql-fb references on
# the same database files, and prints a table of ours against isql-fb.
# Machines are noisy, so the ratios are the figures to quote.
#
# Not part of the test run. Takes about three to four minutes on 2 cores
# (the first run builds the product database once, about 15 s more).
#
# Environment:
#   PDV_BENCH_BUILD    build folder (default: build-bench beside src/)
#   BENCH_REPETITIONS  repetitions of each measure, the median is shown (3)
#   ISQL_LOOKUPS       bar-code selects isql-fb runs, scaled to 10 000 (500):
#                      without an index on CD_EAN each is a scan of the
#                      100 000 products, so 10 000 would take about 20 minutes
#   ISQL_INCREMENTS    counter increments in the isql-fb script (300)
set -euo pipefail
shopt -s inherit_errexit

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PDV_BENCH_BUILD:-$root/build-bench}
repetitions=${BENCH_REPETITIONS:-3}
lookups=${ISQL_LOOKUPS:-500}
increments=${ISQL_INCREMENTS:-300}
scans=10000
export PDV_BENCH_DATA=$build/bench/bench-data
data=$PDV_BENCH_DATA
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "bench.sh: $*" >&2
    exit 1
}

command -v isql-fb >/dev/null || fail "isql-fb not found (Debian package firebird3.0-utils)"

# ---- Build -------------------------------------------------------------------
if [[ ! -f $build/build.ninja ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" -j2 ProductListBench NextKeyBench

# ---- Helpers -----------------------------------------------------------------

# From benchmark $2 in the JSON report $1 (its median when the report has
# repetitions): counter $3, or without it the real time in milliseconds.
# The report writes one field a line.
result_of() {
    awk -v name="$2" -v field="${3:-}" '
        /"name": / { current = $0; sub(/.*"name": "/, "", current); sub(/".*/, "", current); next }
        index(current, name "/") != 1 || current ~ /_(mean|stddev|cv)$/ { next }
        /"error_occurred": true/ { failed = 1 }
        /": / { key = $1; gsub(/[":]/, "", key); value = $2; gsub(/[",]/, "", value); got[key] = value }
        END {
            if (failed) { print "error"; exit }
            if (field != "") { print (field in got) ? got[field] + 0 : "missing"; exit }
            if (!("real_time" in got)) { print "missing"; exit }
            unit = got["time_unit"]
            factor = (unit == "ns") ? 1e-6 : (unit == "us") ? 1e-3 : (unit == "s") ? 1e3 : 1
            printf "%.6f\n", got["real_time"] * factor
        }' "$1"
}

ours() { # report benchmark [counter]
    local value
    value=$(result_of "$work/$1.json" "$2" "${3:-}")
    [[ $value =~ ^[0-9.e+-]+$ ]] || fail "$2: $value (see the output above)"
    echo "$value"
}

# Elapsed milliseconds of isql-fb running script $2 on database $1, with
# the connection character set of our program (WIN1252) and its output
# thrown away, as our rows go to memory.
isql_ms() {
    local start end
    start=$(date +%s%N)
    isql-fb -q -bail -user SYSDBA -ch WIN1252 "$1" <"$2" >/dev/null 2>"$work/isql.err" \
        || fail "isql-fb failed on $2: $(cat "$work/isql.err")"
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

calc() {
    awk "BEGIN { printf \"%.6f\n\", $1 }"
}

# The machine's speed drifts with whatever else runs on it, so a measure
# and its reference run side by side: each repetition runs our benchmark $2
# of program $1 and, right after it, the reference command $3 (printing
# milliseconds for the same work). Prints "ours reference" a line.
paired() {
    local i mine theirs
    for i in $(seq "$repetitions"); do
        "$build/bench/$1" --benchmark_filter="^$2/" --benchmark_out="$work/$1-$i.json" \
            --benchmark_out_format=json >&2
        mine=$(ours "$1-$i" "$2")
        echo "isql-fb: reference of $2 ($i of $repetitions)..." >&2
        theirs=$($3)
        echo "$mine $theirs"
    done
}

# Medians of a paired run: ours, the reference's, and of the pairs' ratios.
pair_medians() {
    echo "$(awk '{ print $1 }' "$1" | median) $(awk '{ print $2 }' "$1" | median) \
$(awk '{ printf "%.8f\n", $1 / $2 }' "$1" | median)"
}

# ---- isql-fb references ------------------------------------------------------
# Each reference figure is the difference between two isql-fb runs on the
# same file: one doing only the warm-up, one doing the warm-up and then the
# measured work. Starting the process, attaching and the warm-up cancel out.
# The warm-up is what our program does before it measures (one read of the
# product list; one scan; one key), so both meet the same caches: the file
# in the operating system's cache, and the engine's page cache (the same
# 2048 pages for both, smaller than the product table).

products=$data/products.fdb
list_sql="SELECT * FROM STR_PRODUTOS WHERE TP_SITUACAO = 'A';"
lookup_sql() { echo "SELECT ID_PRODUTO FROM STR_PRODUTOS WHERE CD_EAN = '$1';"; }
# The transaction NextKey runs: read committed, waiting on a locked row.
increment_sql="SET TRANSACTION READ WRITE WAIT READ COMMITTED RECORD_VERSION;
UPDATE SIS_CODIGOS SET ID_CODIGO = COALESCE(ID_CODIGO, 0) + 1, DT_ATUALIZACAO = CURRENT_TIMESTAMP
 WHERE TX_TABELA = 'STR_VENDAS_PRODUTOS' RETURNING ID_CODIGO;
COMMIT;"

printf 'SET HEADING OFF;\n%s\n' "$list_sql" >"$work/list-base.sql"
printf 'SET HEADING OFF;\n%s\n%s\n' "$list_sql" "$list_sql" >"$work/list-full.sql"
isql_product_list() {
    [[ -f $products ]] || fail "$products missing: ProductListBench did not build it"
    local base full
    base=$(isql_ms "$products" "$work/list-base.sql")
    full=$(isql_ms "$products" "$work/list-full.sql")
    echo $((full - base))
}

{
    echo 'SET HEADING OFF;'
    echo "$increment_sql"
} >"$work/increment-base.sql"
{
    cat "$work/increment-base.sql"
    for _ in $(seq "$increments"); do echo "$increment_sql"; done
} >"$work/increment-full.sql"
# Each run on a fresh copy of the seeded database NextKeyBench left.
isql_increment() {
    [[ -f $data/nextkey-isql.fdb ]] || fail "$data/nextkey-isql.fdb missing: NextKeyBench did not make it"
    local base full
    cp "$data/nextkey-isql.fdb" "$work/nextkey.fdb"
    base=$(isql_ms "$work/nextkey.fdb" "$work/increment-base.sql")
    cp "$data/nextkey-isql.fdb" "$work/nextkey.fdb"
    full=$(isql_ms "$work/nextkey.fdb" "$work/increment-full.sql")
    calc "($full - $base) / $increments"
}

# ---- Runs --------------------------------------------------------------------

# (a) Opening the product list, beside isql-fb's same select.
paired ProductListBench BM_OpenProductList isql_product_list >"$work/open-pairs"
read -r open_ms isql_open_ms open_ratio < <(pair_medians "$work/open-pairs")

# (b) Bar-code scans. isql-fb's selects are a thousand times slower, so
# the machine's drift does not matter here: ours run with repetitions,
# isql-fb's once, with the first code as warm-up.
"$build/bench/ProductListBench" --benchmark_filter='^BM_ScanBarCodes' --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true --benchmark_out="$work/scans.json" --benchmark_out_format=json
scans_build_ms=$(ours scans BM_ScanBarCodesWithIndexBuild)
first_scan_ms=$(ours scans BM_ScanBarCodesWithIndexBuild first_scan_ms)
scans_ready_ms=$(ours scans BM_ScanBarCodesIndexReady)

[[ -f $data/barcodes.txt ]] || fail "$data/barcodes.txt missing"
# The codes go into SQL text: accept nothing but bar codes.
grep -qvE '^[0-9]{8,14}$' "$data/barcodes.txt" && fail "unexpected line in $data/barcodes.txt"
[[ $(wc -l <"$data/barcodes.txt") -ge $lookups ]] || fail "fewer than $lookups bar codes in the sample"
{
    echo 'SET HEADING OFF;'
    lookup_sql "$(head -n 1 "$data/barcodes.txt")"
} >"$work/lookup-base.sql"
{
    cat "$work/lookup-base.sql"
    head -n "$lookups" "$data/barcodes.txt" | while read -r code; do lookup_sql "$code"; done
} >"$work/lookup-full.sql"
echo "isql-fb: $lookups bar-code selects (scaled to $scans)..."
base=$(isql_ms "$products" "$work/lookup-base.sql")
full=$(isql_ms "$products" "$work/lookup-full.sql")
isql_scans_ms=$(calc "($full - $base) * $scans / $lookups")

# (c) NextKey, beside isql-fb's same increments. Every increment waits for
# the disk at its commit, the measure the machine's other work sways most.
paired NextKeyBench BM_NextKey isql_increment >"$work/nextkey-pairs"
read -r nextkey_ms isql_increment_ms nextkey_ratio < <(pair_medians "$work/nextkey-pairs")

# ---- Table -------------------------------------------------------------------
row() { # measure ours isql ratio
    printf '%-46s %18s %18s %10s\n' "$1" "$2" "$3" "$4"
}
ms() { awk -v v="$1" 'BEGIN { if (v >= 10000) printf "%.0f s", v / 1000; else printf (v < 10 ? "%.2f ms" : "%.0f ms"), v }'; }
rate() { awk -v v="$1" 'BEGIN { printf "%.0f/s (%.2f ms)", 1000 / v, v }'; }
ratio() { awk -v r="$1" 'BEGIN { printf (r < 0.01 ? "%.5f" : "%.2f"), r }'; }

echo
echo "Medians of $repetitions runs. Ratio: our time / isql-fb time on the same work (below 1: ours is faster);"
echo "for the paired measures, the median of the ratios of runs made side by side."
row "measure" "ours" "isql-fb" "ratio"
row "open product list (100 000 active products)" "$(ms "$open_ms")" "$(ms "$isql_open_ms")" "$(ratio "$open_ratio")"
row "first bar-code scan (builds the index)" "$(ms "$first_scan_ms")" "-" "-"
row "10 000 bar-code scans, index build included" "$(ms "$scans_build_ms")" "$(ms "$isql_scans_ms")*" \
    "$(ratio "$(calc "$scans_build_ms / $isql_scans_ms")")"
row "10 000 bar-code scans, index ready" "$(ms "$scans_ready_ms")" "$(ms "$isql_scans_ms")*" \
    "$(ratio "$(calc "$scans_ready_ms / $isql_scans_ms")")"
row "NextKey, calls per second" "$(rate "$nextkey_ms")" "$(rate "$isql_increment_ms")" "$(ratio "$nextkey_ratio")"
echo "* isql-fb ran $lookups of the $scans selects once (each a scan of the table: CD_EAN has no index); scaled."
