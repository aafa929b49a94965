#pragma once

#include <QString>
#include <QStringList>

class TFormDiag;
class TFormGra;

// The runs of these files overlaid in one graphs window. A file that cannot
// be read or holds no whole line is reported, and nothing opens for it; null
// when none could be read.
TFormGra* OpenRunGraphs(const QStringList& paths);
// The report of the run in a file; null, after a message, when it cannot be
// read.
TFormDiag* OpenFileReport(const QString& path);
// The reports of the channels that have a run: the current one (live), or
// the last one noted in qv20.ini, read from its file; a channel's open one
// comes to the front instead of a second. A message when neither has.
QList<TFormDiag*> OpenChannelReports();

// The program's arguments that name runs: not options nor their values, and
// ending in ".gra".
QStringList RunFileArguments(const QStringList& arguments);
