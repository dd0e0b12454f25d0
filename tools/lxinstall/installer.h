#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Lays out an installation tree, or creates its tables on the server, adding only what is
// missing: an existing table, ini file or ini key is never overwritten.
//
//   ROOT/lxnet3/     lx.ini database.ini info.ini stations.txt data/ spraak/ lst/ images/ export/
//   ROOT/cdbzandor/  data/ options.ini database.ini mail.ini
//   ROOT/halvet/
//   ROOT/dbsrvr/     dbsrvr.ini
namespace lx::install {

struct InstallOptions
{
    QString root;
    bool remote = false;       // create the tables on the server that ROOT/dbsrvr/dbsrvr.ini names
    QStringList extraOptions;  // options of added steps ("--demo") that were given
    QString programDir;        // programs and modules are copied from here; empty: none
};

// What an installation step may use: the folders of the tree (absolute, no trailing "/").
struct InstallContext
{
    InstallOptions options;
    QString productDir;   // ROOT/lxnet3
    QString centralDir;   // ROOT/cdbzandor
    QString careDir;      // ROOT/halvet
    QString dbsrvrDir;    // ROOT/dbsrvr
    QStringList *report;  // lines for the user, one per thing done
};

// Adds a step that runs after the base installation when its option is given on the command
// line ("--demo"). One call per step, from lxinstall's main.
using InstallStep = std::function<void(const InstallContext &)>;
void AddStep(const QString &option, const QString &description, InstallStep step);
QStringList StepOptions();

// Runs the installation; throws lx::db::EDBEngineError or std::runtime_error (Dutch text) on
// failure. Returns the report lines.
QStringList Install(const InstallOptions &options);

// The command line: "lxinstall [--remote] [added options] ROOT". Returns the exit code; prints
// the report or the Dutch error.
int RunCommandLine(const QStringList &arguments);

} // namespace lx::install
