#!/bin/sh
# A stand-in for an editor that hands the file to an instance already running and returns at
# once (as launchers and single-instance editors do): the editing goes on in a background
# process after this one has exited.
# Usage: forking-editor.sh CONTROL_FOLDER FILE
# The background part waits for CONTROL/go, saves CONTROL/first over the file, marks
# CONTROL/saved and ends. It gives up after a minute.
control=$1
file=$2
(
    tries=0
    while [ ! -e "$control/go" ] && [ $tries -lt 1200 ]; do
        sleep 0.05
        tries=$((tries + 1))
    done
    cp "$control/first" "$file"
    touch "$control/saved"
) >/dev/null 2>&1 </dev/null &
exit 0
