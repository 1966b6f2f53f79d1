<?php
// The load's script. Quorvane tells it what is happening by calling the functions below (its
// events), and waits for each one to return before it goes on. Fill in the ones you need and
// delete the others. The qv_ functions read and change the sheets, show messages and dialogs
// and write to the console; Help > User Guide, chapter "Scripting", lists them all.
//
// Start the script with the Start Script button. What it writes with echo, qv_msg() and qv_err()
// shows in the console, and PHP's own errors in the list below the script.

require_once 'quorvane.php';

// The load file was opened, or the script was started.
function OnOpenFile()
{
}

// The load file is about to be saved (also when the save is then cancelled).
function OnSaveFile()
{
}

// The load file is about to be closed; the script stops afterwards.
function OnCloseFile()
{
}

// Start Load was chosen. qv_cancelmacro() here sends no keystrokes: the script does the load.
function OnStartLoad()
{
}

// A cell of the main sheet has been loaded. OnHeaderCell() and OnFooterCell() are the same for
// the header and footer sheets.
function OnCell($col, $row)
{
}

// The last cell of a row of the main sheet has been loaded (OnHeaderRow(), OnFooterRow() for the
// other sheets).
function OnRow($row)
{
    // For example: qv_msg("Row $row: " . qv_getcelldata(QV_MAIN, 1, $row));
}

// The load has ended, completed or stopped.
function OnCompleteLoad()
{
}

// A cell PHP(Name) calls the function Name() of this script, PHP(Name(a,b)) calls Name('a', 'b').
// The text of a cell that names no function of the script comes here.
function OnPhpCell($text)
{
    qv_err("No function for the cell PHP($text)");
}

// Serves Quorvane's events until the script is stopped. Keep this line last.
qv_run();
