<?php
// The script the host's tests run. Each event the test sends is either an event of the program
// (logged back as "MSG EV:<event>", then DONE) or a directive: a word, a blank and its argument.
// A line below is replaced by the test with settings of its own.
$cfg = [];
/*CONFIG*/

$buffer = '';

function qv_read()
{
    global $buffer;
    while (($end = strpos($buffer, "\x1C")) === false) {
        $chunk = fread(STDIN, 1 << 20);
        if ($chunk === false || $chunk === '') {
            if (feof(STDIN)) {
                return null;
            }
            continue;
        }
        $buffer .= $chunk;
    }
    $message = substr($buffer, 0, $end);
    $buffer = substr($buffer, $end + 1);
    return $message;
}

function qv_raw($bytes)
{
    for ($done = 0; $done < strlen($bytes);) {
        $n = fwrite(STDOUT, substr($bytes, $done));
        if ($n === false || $n === 0) {
            exit(9);
        }
        $done += $n;
    }
}

function qv_send($message)
{
    qv_raw($message . "\x1C");
}

function qv_report($values)
{
    qv_send("MSG\x1F" . bin2hex(json_encode($values)));
}

// Sends a command, then a probe whose reply is known, and reports every reply before it.
function qv_ask($command)
{
    qv_send($command);
    qv_send("INPUTBOX\x1F@probe\x1F\x1F@@END@@");
    $replies = [];
    while (($reply = qv_read()) !== null && $reply !== '@@END@@') {
        $replies[] = $reply;
    }
    return $replies;
}

while (($message = qv_read()) !== null) {
    if ($message === 'EXIT') {
        exit(0);
    }
    $blank = strpos($message, ' ');
    $word = $blank === false ? $message : substr($message, 0, $blank);
    $arg = $blank === false ? '' : substr($message, $blank + 1);
    switch ($word) {
        case 'ASK': // the command's bytes in hexadecimal
            qv_report(qv_ask(hex2bin($arg)));
            break;
        case 'RAW': // bytes in hexadecimal, written as they are
            qv_raw(hex2bin($arg));
            qv_send("MSG\x1Fafter raw");
            break;
        case 'WHO':
            qv_send("MSG\x1F" . ($cfg['name'] ?? '') . ' ' . getcwd());
            break;
        case 'SIZE': // the length and checksum of what arrived
            qv_send("MSG\x1F" . strlen($arg) . ' ' . md5($arg));
            break;
        case 'FILL': // a cell of the given size, written by the script
            qv_send("SETCELLDATA\x1F1\x1F1\x1F" . str_repeat('x', (int)$arg) . "\x1F1");
            qv_read();
            break;
        case 'FETCH': // reads a cell back and tells its size
            qv_send("GETCELLDATA\x1F1\x1F1\x1F1");
            $cell = qv_read();
            qv_send("MSG\x1F" . strlen($cell) . ' ' . md5($cell));
            break;
        case 'FLOODOUT': // many messages nobody answers
            qv_raw(str_repeat("NOSUCHCOMMAND\x1F1\x1C", (int)$arg));
            break;
        case 'ENDLESS': // one message longer than any the host keeps
            $block = str_repeat('y', 1 << 20);
            for ($i = 0; $i < (int)$arg; ++$i) {
                qv_raw($block);
            }
            qv_raw("\x1C");
            break;
        case 'FLOODERR':
            for ($i = 0; $i < (int)$arg; ++$i) {
                fwrite(STDERR, "error line $i\n");
            }
            break;
        case 'WARN':
            echo $undefinedVariable;
            break;
        case 'SLEEP': // answers late: after the given milliseconds
            usleep((int)$arg * 1000);
            qv_send("MSG\x1Fslept");
            break;
        case 'MUMBLE': // text without the end byte, and no DONE
            qv_raw($arg);
            continue 2;
        case 'NEVER': // no DONE for this event
            continue 2;
        case 'HANG': // reads nothing more, EXIT included
            sleep(3600);
            break;
        case 'QUIT':
            exit((int)$arg);
        default:
            if (($cfg['exitOn'] ?? '') === $message) {
                exit(3);
            }
            qv_send("MSG\x1FEV:" . $message);
            if ($message === 'OnStartLoad' && !empty($cfg['cancelOnStart'])) {
                qv_send('CANCELMACRO');
                qv_read();
            }
            break;
    }
    qv_send('DONE');
}
