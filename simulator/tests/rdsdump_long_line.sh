#!/bin/sh
# rdsdump skips a line of 100 MB (a group with a runaway tail) within 64 MB
# of address space, and still reads the groups around it.
#   rdsdump_long_line.sh path/to/rdsdump
set -eu
rdsdump=$1
printed=$(
    {
        printf 'C201 1000 0000 0000\nC201 0000 E0CD 5645\nC201 0001 E0CD 4C4D\nC201 0002 E0CD 5858 '
        head -c 100000000 /dev/zero | tr '\0' x
        # the name again: each segment counts once it has come twice
        printf '\nC201 0002 E0CD 4152\nC201 0003 E0CD 4F20\n'
        printf 'C201 0000 E0CD 5645\nC201 0001 E0CD 4C4D\nC201 0002 E0CD 4152\nC201 0003 E0CD 4F20\n'
    } | (ulimit -v 65536 && "$rdsdump")
)
expected='{"pi":"0xC201","ps":"VELMARO "}'
if [ "$printed" != "$expected" ]; then
    echo "rdsdump printed: $printed"
    echo "expected:        $expected"
    exit 1
fi
