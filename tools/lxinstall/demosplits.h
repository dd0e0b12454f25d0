#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace lx::db {
class TSession;
}

// The stored syllable splits of the demo school (SYLLABLE), for the words of its lists that the
// rule splits wrongly. They come in deliveries: lx.ini ([demo] "splits") keeps the last delivery
// the school got, so a later run of lxinstall adds only the rows delivered since. A word the
// school already has keeps its own split; a row the school removed is not brought back.
namespace lx::install {

struct TDemoSplit
{
    int delivery = 0;
    QString word;   // without "-"
    QString split;
};

// The rows of language/syllables.txt: "# n text" starts delivery n, "word=split" a row.
QList<TDemoSplit> DemoSplits();
QHash<QString, QString> DemoSplitTable();

// Adds the rows of the deliveries the school in productDir has not yet got; a school that is
// not new and has no delivery in lx.ini got the first.
void AddDemoSplits(lx::db::TSession &session, const QString &productDir, bool newSchool, QStringList &report);

} // namespace lx::install
