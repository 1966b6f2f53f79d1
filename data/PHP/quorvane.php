<?php

/*
 * Quorvane's helper library for load scripts.
 *
 * Quorvane runs the script of a load as a separate php process and talks to it through the
 * script's standard input and output. This file hides that conversation: each of Quorvane's
 * commands is a qv_ function, Quorvane's events call functions of the script named after them
 * (OnStartLoad(), OnCell($col, $row), ...), and a command Quorvane refuses raises a
 * QuorvaneException.
 *
 *     require_once 'quorvane.php';
 *
 *     function OnRow($row)
 *     {
 *         qv_msg("Row $row loaded");
 *     }
 *
 *     qv_run();
 *
 * Sheets are numbered QV_HEADER (0), QV_MAIN (1) and QV_FOOTER (2); functions that take a sheet
 * take it first, then the column, then the row. Columns and rows count from 1 as the sheets
 * number them.
 *
 * How the conversation goes, for those who want to look underneath: a message is UTF-8 text
 * ended by the byte 1C, in both directions. Its fields are separated by the byte 1F: the command
 * word first, then its arguments. A list inside one field (the cells of a row) separates its
 * items by the byte 1E. So that a text (a cell, an answer typed into a dialog) can hold these
 * bytes without ending the message or cutting it, the byte 1D escapes them: 1D followed by "C",
 * "D", "E" or "F" stands for 1C, 1D, 1E or 1F. A writer always escapes 1C and 1D, and a separator
 * wherever it would be taken for one (1F among several fields, 1E in a list item); texts without
 * these bytes travel unchanged. The writer escapes each text, then joins; the reader cuts at the
 * separators, then decodes all four escapes. A field or item sent by the script that begins with
 * a double quote is sent between double quotes (the reader would otherwise take its quote away).
 * Quorvane's answers are never quoted.
 *
 * A command Quorvane cannot carry out gets no answer; it only writes "PHPHandler Exception: "
 * and the message to the Script tab's error list. So that a script never waits for an answer that
 * will not come, each command here is followed, in the same write, by one or two questions whose
 * answers are known and which change nothing; an answer that is missing shows at once.
 */

const QV_HEADER = 0;
const QV_MAIN = 1;
const QV_FOOTER = 2;

// The buttons, icon and default button of qv_msbx(), added together.
const QV_MB_OK = 0x0;
const QV_MB_OKCANCEL = 0x1;
const QV_MB_ABORTRETRYIGNORE = 0x2;
const QV_MB_YESNOCANCEL = 0x3;
const QV_MB_YESNO = 0x4;
const QV_MB_RETRYCANCEL = 0x5;
const QV_MB_ICONSTOP = 0x10;
const QV_MB_ICONQUESTION = 0x20;
const QV_MB_ICONWARNING = 0x30;
const QV_MB_ICONINFORMATION = 0x40;
const QV_MB_DEFBUTTON2 = 0x100;
const QV_MB_DEFBUTTON3 = 0x200;

// The button qv_msbx() answers with.
const QV_IDOK = 1;
const QV_IDCANCEL = 2;
const QV_IDABORT = 3;
const QV_IDRETRY = 4;
const QV_IDIGNORE = 5;
const QV_IDYES = 6;
const QV_IDNO = 7;

// What qv_clearconsole() empties.
const QV_CLEAR_INFO = 0;
const QV_CLEAR_ERRORS = 1;
const QV_CLEAR_ALL = 2;

const QV_MESSAGE_END = "\x1C";
const QV_FIELD_SEPARATOR = "\x1F";
const QV_LIST_SEPARATOR = "\x1E";
const QV_ESCAPE = "\x1D";

/**
 * Quorvane could not carry out a command: a missing or malformed argument, a sheet that does not
 * exist, a text that is not UTF-8, or a command Quorvane does not know. The message starts with
 * the line Quorvane writes to the Script tab's error list.
 */
class QuorvaneException extends RuntimeException
{
}

/**
 * Quorvane has stopped the script while a command waited for its answer. qv_run() ends quietly
 * when a handler lets this through.
 */
class QuorvaneClosedException extends QuorvaneException
{
}

/**
 * The conversation itself. Scripts use the qv_ functions below; this class keeps what they share.
 */
final class QvConnection
{
    // Two commands that change nothing and whose answers are known: an empty text, and "OK".
    private const PROBE_EMPTY = "GETCELLDATA\x1F-1\x1F-1\x1F1";
    private const PROBE_OK = "SHOWGRID\x1F1";

    // What the event handlers are told, by event name.
    public const EVENTS = [
        'onopenfile' => 0, 'onsavefile' => 0, 'onclosefile' => 0,
        'onstartload' => 0, 'oncompleteload' => 0,
        'onheadercell' => 2, 'oncell' => 2, 'onfootercell' => 2,
        'onheaderrow' => 1, 'onrow' => 1, 'onfooterrow' => 1,
    ];

    private static string $input = '';
    private static int $start = 0;
    private static int $searched = 0;
    private static bool $eventPending = false;
    private static bool $closed = false;
    private static int $echoLevel = 0;
    private static bool $inEchoHandler = false;

    public static function open(): void
    {
        static $opened = false;
        if ($opened) {
            return;
        }
        $opened = true;
        // Standard output carries the conversation alone: php's own warnings belong on standard
        // error, which Quorvane shows in the error lists.
        ini_set('display_errors', 'stderr');
        ini_set('html_errors', '0');
        // Read whatever has arrived in one go rather than 8 KiB at a time.
        stream_set_read_buffer(STDIN, 0);
        stream_set_chunk_size(STDIN, 1 << 20);
        // echo and print would write into the conversation and garble it; what they write goes
        // to the console's information list instead.
        ob_start(
            [self::class, 'echoHandler'],
            0,
            PHP_OUTPUT_HANDLER_CLEANABLE | PHP_OUTPUT_HANDLER_FLUSHABLE
        );
        self::$echoLevel = ob_get_level();
    }

    /**
     * The next message Quorvane sent, without its end byte; null once Quorvane has closed the
     * script's input. Messages may be of any size.
     */
    public static function read(): ?string
    {
        self::open();
        while (true) {
            $end = strpos(self::$input, QV_MESSAGE_END, self::$start + self::$searched);
            if ($end !== false) {
                $message = substr(self::$input, self::$start, $end - self::$start);
                self::$start = $end + 1;
                self::$searched = 0;
                if (self::$start === strlen(self::$input)) {
                    self::$input = '';
                    self::$start = 0;
                }
                return $message;
            }
            // Only what arrives next needs searching.
            self::$input = substr(self::$input, self::$start);
            self::$start = 0;
            self::$searched = strlen(self::$input);
            if (self::$closed) {
                return null;
            }
            $chunk = fread(STDIN, 1 << 20);
            if ($chunk === false || ($chunk === '' && feof(STDIN))) {
                self::$closed = true;
                return null;
            }
            self::$input .= $chunk;
        }
    }

    /**
     * Writes messages, each followed by the end byte, in one write.
     */
    public static function write(string ...$messages): void
    {
        self::open();
        if (self::$closed) {
            throw new QuorvaneClosedException('Quorvane has stopped the script.');
        }
        self::flushEcho();
        self::writeBytes(implode(QV_MESSAGE_END, $messages) . QV_MESSAGE_END);
    }

    /**
     * Sends a command that gets no answer; nothing once Quorvane has stopped listening.
     */
    public static function tell(string $command, array $arguments): void
    {
        $message = self::message($command, $arguments);
        if (!self::$closed) {
            self::write($message);
        }
    }

    /**
     * Sends a command and returns its answer; a command Quorvane refused raises a
     * QuorvaneException. `$mayBeEmpty`: whether the answer can be the empty text (a cell's
     * text), which needs a second probe to tell it from a refusal.
     */
    public static function ask(string $command, array $arguments, bool $mayBeEmpty = true): string
    {
        $message = self::message($command, $arguments);
        if (!self::$eventPending) {
            // Outside an event Quorvane may already have written its next event, which would be
            // taken for the answer.
            throw new QuorvaneException(
                "Quorvane's commands work inside the event handlers only (OnOpenFile, OnCell, "
                . '...): ' . $command
            );
        }
        if ($mayBeEmpty) {
            self::write($message, self::PROBE_EMPTY, self::PROBE_OK);
            $first = self::answer();
            $second = self::answer();
            // Carried out: its answer, "" and "OK". Refused: only "" and "OK".
            if ($first === '' && $second === 'OK') {
                throw self::refusal($message);
            }
            self::answer();
            return $first;
        }
        self::write($message, self::PROBE_EMPTY);
        $first = self::answer();
        if ($first === '') {
            throw self::refusal($message);
        }
        self::answer();
        return $first;
    }

    /**
     * The next event, with the event marked as waiting for its answer; null at "EXIT" or when
     * Quorvane has closed the script's input. An event is one text, escaped (a PHP( cell's text
     * can hold any byte).
     */
    public static function nextEvent(): ?string
    {
        if (self::$eventPending) {
            self::done();
        }
        $event = self::read();
        if ($event === null || $event === 'EXIT') {
            return null;
        }
        self::$eventPending = true;
        return self::unescape($event);
    }

    /**
     * Answers the event in progress: Quorvane goes on. Does nothing when no event waits.
     */
    public static function done(): void
    {
        if (!self::$eventPending) {
            return;
        }
        self::$eventPending = false;
        if (!self::$closed) {
            self::write('DONE');
        }
    }

    public static function isClosed(): bool
    {
        return self::$closed;
    }

    /**
     * A whole message: the command and its arguments as fields. An array argument is a list
     * (the cells of a row), sent as one field.
     */
    public static function message(string $command, array $arguments): string
    {
        $fields = [$command];
        $last = count($arguments) - 1;
        foreach (array_values($arguments) as $i => $argument) {
            $wire = is_array($argument)
                ? self::joinList($argument)
                : self::escape(self::text($argument), QV_FIELD_SEPARATOR);
            $fields[] = self::field($wire, $i === $last);
        }
        return implode(QV_FIELD_SEPARATOR, $fields);
    }

    /**
     * A list as one field's text: its items escaped and separated by the byte 1E.
     */
    public static function joinList(array $items): string
    {
        $parts = [];
        $last = count($items) - 1;
        foreach (array_values($items) as $i => $item) {
            $parts[] = self::field(
                self::escape(self::text($item), QV_LIST_SEPARATOR . QV_FIELD_SEPARATOR),
                $i === $last
            );
        }
        return implode(QV_LIST_SEPARATOR, $parts);
    }

    /**
     * A list as Quorvane answers it: the items separated by the byte 1E, never quoted.
     */
    public static function splitList(string $text): array
    {
        if ($text === '') {
            return [];
        }
        return array_map([self::class, 'unescape'], explode(QV_LIST_SEPARATOR, $text));
    }

    /**
     * The fields of an answer of several (a flag and a text, the connection's fields).
     */
    public static function splitFields(string $text): array
    {
        return array_map([self::class, 'unescape'], explode(QV_FIELD_SEPARATOR, $text));
    }

    /**
     * A text as it travels where `$separators` would cut it: 1C, 1D and those separators become
     * the byte 1D followed by "C", "D", "E" or "F". Afterwards nothing in the text can end the
     * message or cut it. A separator that cannot cut the text there stays as it is, as before.
     */
    public static function escape(string $text, string $separators): string
    {
        $escapes = ["\x1C" => "\x1DC", "\x1D" => "\x1DD"];
        foreach (str_split($separators) as $separator) {
            $escapes[$separator] = QV_ESCAPE . ($separator === QV_LIST_SEPARATOR ? 'E' : 'F');
        }
        if (strpbrk($text, implode('', array_keys($escapes))) === false) {
            return $text;
        }
        return strtr($text, $escapes);
    }

    /**
     * The text a field or list item of Quorvane's stands for, once the message is cut. 1D before
     * anything but one of the four letters stays as it is.
     */
    public static function unescape(string $wire): string
    {
        if (strpos($wire, QV_ESCAPE) === false) {
            return $wire;
        }
        return strtr($wire, [
            "\x1DC" => "\x1C", "\x1DD" => "\x1D", "\x1DE" => "\x1E", "\x1DF" => "\x1F",
        ]);
    }

    /**
     * One escaped field (or list item) as sent: between double quotes when it begins with a
     * double quote, as the reader would otherwise take its quote away. Escaped, it holds none of
     * the separators that cut it there, so the first quote followed by one is the closing quote.
     */
    public static function field(string $wire, bool $last): string
    {
        if ($wire === '') {
            // An empty last field is normally just the separator before it, but after a quoted
            // field that separator ends the quotes and adds nothing: a pair of quotes is an empty
            // field wherever it stands.
            return $last ? '""' : '';
        }
        return $wire[0] === '"' ? '"' . $wire . '"' : $wire;
    }

    /**
     * Valid UTF-8 for texts Quorvane only shows: bytes that are not UTF-8 (text read from a file
     * in another encoding) become U+FFFD instead of the whole line being refused.
     */
    public static function utf8(string $text): string
    {
        if (preg_match('//u', $text) === 1) {
            return $text;
        }
        return preg_replace_callback(
            '/[\x00-\x7F]|[\xC2-\xDF][\x80-\xBF]|\xE0[\xA0-\xBF][\x80-\xBF]'
            . '|[\xE1-\xEC\xEE\xEF][\x80-\xBF]{2}|\xED[\x80-\x9F][\x80-\xBF]'
            . '|\xF0[\x90-\xBF][\x80-\xBF]{2}|[\xF1-\xF3][\x80-\xBF]{3}'
            . '|\xF4[\x80-\x8F][\x80-\xBF]{2}|(.)/s',
            function (array $m): string {
                return isset($m[1]) ? "\u{FFFD}" : $m[0];
            },
            $text
        );
    }

    /**
     * The output handler behind echo and print: each line becomes a line of the console's
     * information list.
     */
    public static function echoHandler(string $buffer, int $phase): string
    {
        if ($buffer === '' || self::$closed) {
            return '';
        }
        $messages = [];
        foreach (preg_split('/\r\n|\n|\r/', $buffer) as $line) {
            if (trim($line) !== '') {
                $messages[] = self::message('MSG', [self::utf8($line)]);
            }
        }
        if ($messages !== []) {
            self::$inEchoHandler = true;
            try {
                self::writeBytes(implode(QV_MESSAGE_END, $messages) . QV_MESSAGE_END);
            } catch (QuorvaneClosedException $e) {
                // Nobody is listening any more.
            } finally {
                self::$inEchoHandler = false;
            }
        }
        return '';
    }

    private static function flushEcho(): void
    {
        // Only our own buffer, and only when it is on top: a buffer the script started itself is
        // the script's business.
        if (
            !self::$inEchoHandler && self::$echoLevel > 0 && ob_get_level() === self::$echoLevel
            && ob_get_length() > 0
        ) {
            ob_flush();
        }
    }

    private static function writeBytes(string $bytes): void
    {
        $length = strlen($bytes);
        for ($written = 0; $written < $length;) {
            $n = @fwrite(STDOUT, $written === 0 ? $bytes : substr($bytes, $written));
            if ($n === false || $n === 0) {
                self::$closed = true;
                throw new QuorvaneClosedException('Quorvane has stopped the script.');
            }
            $written += $n;
        }
        fflush(STDOUT);
    }

    private static function answer(): string
    {
        $answer = self::read();
        if ($answer === null) {
            throw new QuorvaneClosedException('Quorvane has stopped the script.');
        }
        return $answer;
    }

    private static function refusal(string $message): QuorvaneException
    {
        // The same words as the line in the Script tab: the message's first 100 bytes, cut back
        // to a whole character.
        $cut = min(100, strlen($message));
        while ($cut > 0 && $cut < strlen($message) && (ord($message[$cut]) & 0xC0) === 0x80) {
            --$cut;
        }
        return new QuorvaneException('PHPHandler Exception: ' . substr($message, 0, $cut));
    }

    private static function text($value): string
    {
        if (is_bool($value)) {
            return $value ? '1' : '0';
        }
        if ($value === null) {
            return '';
        }
        return (string) $value;
    }
}

// From here on what the script prints goes to the console.
QvConnection::open();

// --- Events ------------------------------------------------------------------------------------

/**
 * Serves Quorvane's events until Quorvane stops the script. Each event calls the script's
 * function of the same name when there is one, then tells Quorvane it is done:
 *
 *   OnOpenFile()   OnSaveFile()   OnCloseFile()   OnStartLoad()   OnCompleteLoad()
 *   OnHeaderCell($col, $row)   OnCell($col, $row)   OnFooterCell($col, $row)
 *   OnHeaderRow($row)          OnRow($row)          OnFooterRow($row)
 *
 * A cell PHP(Name) calls the script's function Name(), and PHP(Name(a,b)) calls Name('a', 'b');
 * a cell whose text names no function of the script goes to OnPhpCell($text). An exception that
 * a handler lets through is written to the error lists, and the load goes on.
 */
function qv_run(): void
{
    while (($event = qv_next_event()) !== null) {
        try {
            qv_dispatch($event);
        } catch (QuorvaneClosedException $e) {
            return;
        } catch (Throwable $e) {
            qv_report($e, $event);
            // A load relies on what its script does for it: a load's event that went wrong ends
            // the script, and Quorvane stops the load before its next key with the report above.
            if (qv_is_load_event($event)) {
                exit(255);
            }
        }
        if (QvConnection::isClosed()) {
            return;
        }
    }
}

/**
 * Whether an event belongs to a load that runs: its start, its cells and rows, and the cells
 * that call the script (PHP(...)); not the file's events nor the load's end.
 */
function qv_is_load_event(string $event): bool
{
    return preg_match('/^On(OpenFile|SaveFile|CloseFile|CompleteLoad)$/i', $event) !== 1;
}

/**
 * The next event, for a loop of the script's own; null when Quorvane stops the script. The
 * event before it is answered first (or answer it yourself with qv_done()).
 */
function qv_next_event(): ?string
{
    return QvConnection::nextEvent();
}

/**
 * DONE: answers the event in progress at once; Quorvane goes on while the handler finishes.
 * Commands that wait for an answer cannot be used after it in the same handler.
 */
function qv_done(): void
{
    QvConnection::done();
}

/**
 * Calls the script's function for one event.
 */
function qv_dispatch(string $event): void
{
    if (preg_match('/^(On[A-Za-z]+)(?:\((\d+)(?:,(\d+))?\))?$/', $event, $m) === 1) {
        $name = strtolower($m[1]);
        $count = QvConnection::EVENTS[$name] ?? null;
        $arguments = array_map('intval', array_slice($m, 2));
        if ($count !== null && count($arguments) === $count) {
            if (function_exists($name)) {
                $name(...$arguments);
            }
            return;
        }
    }
    // A PHP( cell: its text between the parentheses.
    if (preg_match('/^\s*([A-Za-z_][A-Za-z0-9_]*)\s*(?:\((.*)\))?\s*$/s', $event, $m) === 1) {
        $name = strtolower($m[1]);
        $own = get_defined_functions()['user'];
        if (
            in_array($name, $own, true) && strncmp($name, 'qv_', 3) !== 0
            && !isset(QvConnection::EVENTS[$name]) && $name !== 'onphpcell'
        ) {
            $inside = isset($m[2]) ? trim($m[2]) : '';
            $name(...($inside === '' ? [] : array_map('trim', explode(',', $inside))));
            return;
        }
    }
    if (function_exists('OnPhpCell')) {
        OnPhpCell($event);
        return;
    }
    qv_err("The script has no function for the cell PHP($event)");
}

/**
 * Writes an exception a handler let through to the error lists.
 */
function qv_report(Throwable $e, string $event): void
{
    // The line of the script, not of this file: where the script called the command that failed.
    $file = $e->getFile();
    $line = $e->getLine();
    foreach ($e->getTrace() as $frame) {
        if ($file !== __FILE__) {
            break;
        }
        $file = $frame['file'] ?? __FILE__;
        $line = $frame['line'] ?? 0;
    }
    $text = sprintf(
        '%s in %s: %s (line %d%s)',
        get_class($e),
        $event,
        strtr($e->getMessage(), [QV_FIELD_SEPARATOR => ' | ', QV_LIST_SEPARATOR => ', ']),
        $line,
        $file === __FILE__ ? ' of ' . basename(__FILE__) : ''
    );
    try {
        qv_err($text);
    } catch (QuorvaneClosedException $closed) {
        // Nobody is listening any more.
    }
}

/**
 * Any command by name, for commands this file does not know: its answer, or a
 * QuorvaneException when Quorvane refused it. An array argument is sent as a list. The answer
 * comes as Quorvane wrote it: cut it at its separators, then QvConnection::unescape() each part.
 */
function qv_call(string $command, ...$arguments): string
{
    return QvConnection::ask($command, $arguments);
}

// --- Control and output --------------------------------------------------------------------------

/** MSG: a line in the console's information list. */
function qv_msg(string $text): void
{
    QvConnection::tell('MSG', [QvConnection::utf8($text)]);
}

/** ERR: a line in the Script tab's and the console's error lists. */
function qv_err(string $text): void
{
    QvConnection::tell('ERR', [QvConnection::utf8($text)]);
}

/** DEBUG: every message both ways echoed in the Script tab's error list, or not. */
function qv_debug(bool $on): void
{
    QvConnection::ask('DEBUG', [$on], false);
}

/** HOURGLASS: the busy mouse pointer, or the normal one. */
function qv_hourglass(bool $on): void
{
    QvConnection::ask('HOURGLASS', [$on], false);
}

/**
 * CANCELMACRO: in OnStartLoad, the load sends no keystrokes. Without a reason the script has done
 * the work itself; with one it refuses the load, and the reason is what the user is told (an
 * automatic run prints it and ends with its own exit status).
 */
function qv_cancelmacro(string $reason = ''): void
{
    QvConnection::ask('CANCELMACRO', $reason === '' ? [] : [$reason], false);
}

// --- Dialogs -------------------------------------------------------------------------------------

/**
 * MSBX: a message box; $flags adds QV_MB_ buttons, icon and default button. Returns the button
 * pressed (QV_IDOK, QV_IDCANCEL, QV_IDYES, ...). An empty caption shows "Quorvane".
 */
function qv_msbx(string $text, string $caption = '', int $flags = QV_MB_OK): int
{
    return (int) QvConnection::ask('MSBX', [$text, $caption, $flags], false);
}

/** INPUTQUERY: asks for a text, starting from $value. The text after OK, null after Cancel. */
function qv_inputquery(string $caption, string $prompt, string $value = ''): ?string
{
    $answer = QvConnection::ask('INPUTQUERY', [$caption, $prompt, $value], false);
    [$ok, $text] = QvConnection::splitFields($answer) + [1 => ''];
    return $ok === '1' ? $text : null;
}

/** INPUTBOX: asks for a text; $default comes back after Cancel. */
function qv_inputbox(string $caption, string $prompt, string $default = ''): string
{
    return QvConnection::unescape(QvConnection::ask('INPUTBOX', [$caption, $prompt, $default]));
}

/** LOV: the user picks one of $items. The item after OK, null after Cancel. */
function qv_lov(string $caption, array $items): ?string
{
    $answer = QvConnection::ask('LOV', [$caption, $items], false);
    [$ok, $text] = QvConnection::splitFields($answer) + [1 => ''];
    return $ok === '1' ? $text : null;
}

/**
 * GETDBCONN: the database connection dialog. After OK the fields of the connection chosen, with
 * the user name and password last; null after Cancel.
 */
function qv_getdbconn(): ?array
{
    $fields = QvConnection::splitFields(QvConnection::ask('GETDBCONN', [], false));
    return array_shift($fields) === '1' ? $fields : null;
}

/**
 * GETSCOPE: the Run Load dialog. The scope chosen (first and last columns of the header and
 * footer, first and last rows and columns of the main sheet, step mode), with 'ok' false after
 * Cancel.
 */
function qv_getscope(): array
{
    $keys = [
        'headerFirstCol', 'headerLastCol', 'mainFirstRow', 'mainLastRow', 'mainFirstCol',
        'mainLastCol', 'footerFirstCol', 'footerLastCol', 'stepMode', 'ok',
    ];
    $values = explode(QV_FIELD_SEPARATOR, QvConnection::ask('GETSCOPE', [], false));
    $scope = [];
    foreach ($keys as $i => $key) {
        $scope[$key] = (int) ($values[$i] ?? 0);
    }
    $scope['stepMode'] = $scope['stepMode'] !== 0;
    $scope['ok'] = $scope['ok'] !== 0;
    return $scope;
}

// --- Sheet contents ------------------------------------------------------------------------------

/** GETCELLDATA: a cell's text; empty beyond the sheet's data. */
function qv_getcelldata(int $sheet, int $col, int $row): string
{
    return QvConnection::unescape(QvConnection::ask('GETCELLDATA', [$col, $row, $sheet]));
}

/** SETCELLDATA: sets a cell's text. */
function qv_setcelldata(int $sheet, int $col, int $row, string $text): void
{
    QvConnection::ask('SETCELLDATA', [$col, $row, $text, $sheet], false);
}

/** GETROWDATA: the texts of a row, from column 1 to the last column with data. */
function qv_getrowdata(int $sheet, int $row = 1): array
{
    return QvConnection::splitList(QvConnection::ask('GETROWDATA', [$row, $sheet]));
}

/**
 * SETROWDATA: sets a row from column 1 on. Row -1 of the main sheet adds a row after the last
 * one; the header and footer have one row only.
 */
function qv_setrowdata(int $sheet, int $row, array $values): void
{
    QvConnection::ask('SETROWDATA', [$row, $sheet, $values], false);
}

/** GETCOLDATA: the texts of a column, from row 1 to the last row with data. */
function qv_getcoldata(int $sheet, int $col): array
{
    return QvConnection::splitList(QvConnection::ask('GETCOLDATA', [$col, $sheet]));
}

/** SETCOLDATA: sets a column from row 1 down. Column -1 adds a column after the last one. */
function qv_setcoldata(int $sheet, int $col, array $values): void
{
    QvConnection::ask('SETCOLDATA', [$col, $sheet, $values], false);
}

/** CLRGRD: empties a whole sheet, titles included. */
function qv_clrgrd(int $sheet): void
{
    QvConnection::ask('CLRGRD', [$sheet], false);
}

/** CLEARCOL: empties $count columns from $col on. */
function qv_clearcol(int $sheet, int $col, int $count = 1): void
{
    QvConnection::ask('CLEARCOL', [$col, $count, $sheet], false);
}

/** CLEARROW: empties $count rows from $row on. */
function qv_clearrow(int $sheet, int $row, int $count = 1): void
{
    QvConnection::ask('CLEARROW', [$row, $count, $sheet], false);
}

/** INSERTROW: inserts $count empty rows before $row of the main sheet. */
function qv_insertrow(int $row, int $count = 1): void
{
    QvConnection::ask('INSERTROW', [$row, $count], false);
}

/** DELETEROW: deletes $count rows of the main sheet from $row on. */
function qv_deleterow(int $row, int $count = 1): void
{
    QvConnection::ask('DELETEROW', [$row, $count], false);
}

/** INSERTCOL: inserts $count empty columns before $col. */
function qv_insertcol(int $sheet, int $col, int $count = 1): void
{
    QvConnection::ask('INSERTCOL', [$col, $count, $sheet], false);
}

/** DELETECOL: deletes $count columns from $col on. */
function qv_deletecol(int $sheet, int $col, int $count = 1): void
{
    QvConnection::ask('DELETECOL', [$col, $count, $sheet], false);
}

// --- Sheet sizes ---------------------------------------------------------------------------------

/** GETROWCOUNT: the sheet's rows, the title row and spare rows included. */
function qv_getrowcount(int $sheet = QV_MAIN): int
{
    return (int) QvConnection::ask('GETROWCOUNT', [$sheet], false);
}

/** GETCOLCOUNT: the sheet's columns, the row number column and spare columns included. */
function qv_getcolcount(int $sheet = QV_MAIN): int
{
    return (int) QvConnection::ask('GETCOLCOUNT', [$sheet], false);
}

/** GETLASTROW: the last row with data. */
function qv_getlastrow(int $sheet = QV_MAIN): int
{
    return (int) QvConnection::ask('GETLASTROW', [$sheet], false);
}

/** GETLASTCOL: the last column with data. */
function qv_getlastcol(int $sheet = QV_MAIN): int
{
    return (int) QvConnection::ask('GETLASTCOL', [$sheet], false);
}

/** GETBLANKROWS: the spare rows kept below the main sheet's data. */
function qv_getblankrows(): int
{
    return (int) QvConnection::ask('GETBLANKROWS', [], false);
}

/** GETBLANKCOLS: the spare columns kept right of the data. */
function qv_getblankcols(int $sheet = QV_MAIN): int
{
    return (int) QvConnection::ask('GETBLANKCOLS', [$sheet], false);
}

/** SETROWCOUNT: the main sheet gets $count rows below its title row. */
function qv_setrowcount(int $count): void
{
    QvConnection::ask('SETROWCOUNT', [$count], false);
}

/** SETCOLCOUNT: the sheet gets $count columns beside its row number column. */
function qv_setcolcount(int $sheet, int $count): void
{
    QvConnection::ask('SETCOLCOUNT', [$count, $sheet], false);
}

/** SETBLANKROWS: the spare rows kept below the main sheet's data. */
function qv_setblankrows(int $count): void
{
    QvConnection::ask('SETBLANKROWS', [$count], false);
}

/** SETBLANKCOLS: the spare columns kept right of the data. */
function qv_setblankcols(int $sheet, int $count): void
{
    QvConnection::ask('SETBLANKCOLS', [$count, $sheet], false);
}

/** SHOWGRID: shows the header or footer sheet (the main sheet is always shown). */
function qv_showgrid(int $sheet): void
{
    QvConnection::ask('SHOWGRID', [$sheet], false);
}

/** HIDEGRID: hides the header or footer sheet. */
function qv_hidegrid(int $sheet): void
{
    QvConnection::ask('HIDEGRID', [$sheet], false);
}

/** SETDYNCOLS: allows, or forbids, inserting, deleting and dynamic columns in the sheet. */
function qv_setdyncols(int $sheet, bool $allowed): void
{
    QvConnection::ask('SETDYNCOLS', [$allowed, $sheet], false);
}

// --- Script console ------------------------------------------------------------------------------

/** SHOWCONSOLE: shows the console (the load's progress window). */
function qv_showconsole(): void
{
    QvConnection::ask('SHOWCONSOLE', [], false);
}

/** HIDECONSOLE: hides the console. */
function qv_hideconsole(): void
{
    QvConnection::ask('HIDECONSOLE', [], false);
}

/**
 * SETCONSOLEDATA: the console's counters and bars (a null counter stays as it is), its
 * information line and, when given, its caption.
 */
function qv_setconsoledata(
    ?int $colPos,
    ?int $colCount,
    ?int $rowPos,
    ?int $rowCount,
    string $info = '',
    string $caption = ''
): void {
    $arguments = [$colPos, $colCount, $rowPos, $rowCount, $info];
    if ($caption !== '') {
        $arguments[] = $caption;
    }
    QvConnection::ask('SETCONSOLEDATA', $arguments, false);
}

/**
 * CLEARCONSOLE: empties the information list (QV_CLEAR_INFO), the error lists (QV_CLEAR_ERRORS)
 * or both (QV_CLEAR_ALL).
 */
function qv_clearconsole(int $which = QV_CLEAR_ALL): void
{
    QvConnection::ask('CLEARCONSOLE', [$which], false);
}

// --- Browser -------------------------------------------------------------------------------------

/** GETSOURCE: the HTML of the page in the browser window in front; empty without one. */
function qv_getsource(): string
{
    return QvConnection::unescape(QvConnection::ask('GETSOURCE', []));
}

/** GOURL: opens the address in the page in front (and waits for it when waiting is on). */
function qv_gourl(string $url): void
{
    QvConnection::ask('GOURL', [$url], false);
}

/** GOBACK: the browser's Back. */
function qv_goback(): void
{
    QvConnection::ask('GOBACK', [], false);
}

/** GOFWD: the browser's Forward. */
function qv_gofwd(): void
{
    QvConnection::ask('GOFWD', [], false);
}

/** GOHOME: the Home Page of the browser settings. */
function qv_gohome(): void
{
    QvConnection::ask('GOHOME', [], false);
}

/** BRWSROPEN: opens Quorvane's browser. */
function qv_brwsropen(): void
{
    QvConnection::ask('BRWSROPEN', [], false);
}

/** BRWSRCLOSE: closes the page in front. */
function qv_brwsrclose(): void
{
    QvConnection::ask('BRWSRCLOSE', [], false);
}

/** BRWSRSHOW: brings the load's browser window back to the front. */
function qv_brwsrshow(): void
{
    QvConnection::ask('BRWSRSHOW', [], false);
}

/** BRWSRHIDE: moves the load's browser window out of the way. */
function qv_brwsrhide(): void
{
    QvConnection::ask('BRWSRHIDE', [], false);
}

/** BRWSRRUNNING: whether a load has found a browser window to work in. */
function qv_brwsrrunning(): bool
{
    return QvConnection::ask('BRWSRRUNNING', [], false) === '1';
}

/** BRWSRBUSY: whether to wait for the page to finish loading. */
function qv_brwsrbusy(bool $wait): void
{
    QvConnection::ask('BRWSRBUSY', [$wait], false);
}
