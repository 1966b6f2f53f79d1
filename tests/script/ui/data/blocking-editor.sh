#!/bin/sh
# A stand-in for the user's editor that stays open until the test closes it.
# Usage: blocking-editor.sh CONTROL_FOLDER FILE
# It keeps what it was given in CONTROL/received, saves CONTROL/first over the file (then marks
# CONTROL/saved), waits for CONTROL/close, saves CONTROL/last (when present) as its final act and
# exits. It gives up after a minute so that a failed test leaves no process behind.
control=$1
file=$2
cp "$file" "$control/received"
cp "$control/first" "$file"
touch "$control/saved"
tries=0
while [ ! -e "$control/close" ] && [ $tries -lt 1200 ]; do
    sleep 0.05
    tries=$((tries + 1))
done
if [ -e "$control/last" ]; then
    cp "$control/last" "$file"
fi
exit 0
