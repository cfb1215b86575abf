# A split job's result, put together from its shards' once every lane has
# ended. Sourced by session.sh in the guest, and by shards-test.sh on the host.

# join_shards OUT SHARDS: from OUT/shardI/{output,exitcode,seconds,started,
# ended,retries}, OUT/output gets every shard's output in turn, each under a
# line naming it; OUT/exitcode the first failing shard's code (a shard that
# left none counts as failed, 0 when all passed); OUT/seconds the time from
# the first start to the last end; OUT/retries every shard's repeated starts.
join_shards() {
    local out=$1 shards=$2 code=0 first= last= i s c b e
    : >"$out/output"
    rm -f "$out/retries"
    for ((i = 0; i < shards; i++)); do
        s="$out/shard$i"
        c=$(cat "$s/exitcode" 2>/dev/null)
        [[ $c =~ ^[0-9]+$ ]] || c=1
        echo "guest32: shard $((i + 1)) of $shards (GTEST_SHARD_INDEX=$i), exit code $c after $(cat "$s/seconds" 2>/dev/null) s:" >>"$out/output"
        cat "$s/output" >>"$out/output" 2>/dev/null
        [ ! -s "$s/retries" ] || cat "$s/retries" >>"$out/retries"
        # One failing shard fails the job, whatever the shards after it did.
        [ "$code" -ne 0 ] || code=$c
        b=$(cat "$s/started" 2>/dev/null || echo 0) e=$(cat "$s/ended" 2>/dev/null || echo 0)
        [ -n "$first" ] && [ "$first" -le "$b" ] || first=$b
        [ -n "$last" ] && [ "$last" -ge "$e" ] || last=$e
    done
    echo $((last - first)) >"$out/seconds"
    echo "$code" >"$out/exitcode"
}
