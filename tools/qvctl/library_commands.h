#pragma once

#include <QStringList>

// The run library and the packs, from the program folder's run files; no
// charger. Each command first brings the library up to date with GRA/.
// Exit codes: kExitUsage for a wrong command line or a bad value, kExitFile
// when the library or a file cannot be read or written, kExitLibrary when
// the library refuses (unknown pack or run, a name taken, a pack with runs).

// qvctl packs [--json] | --export FILE | --import FILE
int RunPacksCommand(const QStringList& arguments);
// qvctl pack add|edit|retire|delete NAME [options]
int RunPackCommand(const QStringList& arguments);
// qvctl runs [--pack NAME] [--channel N] [--since yyyy-mm-dd] [--json]; with
// --demo the demo charger's runs.
int RunRunsCommand(const QStringList& arguments, bool demo);
// qvctl assign --pack NAME|- FILE...
int RunAssignCommand(const QStringList& arguments);
// qvctl note FILE TEXT
int RunNoteCommand(const QStringList& arguments);
// qvctl delete FILE...
int RunDeleteCommand(const QStringList& arguments);
// qvctl index
int RunIndexCommand(const QStringList& arguments);
