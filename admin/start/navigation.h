#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace lx::admin {

class TMainFormLXNET;

// A section of the start page: its heading and the HTML label that holds its links.
struct TStartSection
{
    QString heading;
    QString label;           // object name of the HTML label
    bool wholeLabel = false; // a click anywhere on the label starts its one task
};

// One link of the start page: where it stands, its anchor, the sentence around it ("%1" is the
// link) and the task it starts. A task whose form is not built yet has no link.
struct TTaskLink
{
    QString label;
    QString href;
    QString sentence;
    QString linkText;
    std::function<void(TMainFormLXNET &)> run;
};

// The sections in page order.
const QList<TStartSection> &StartSections();
// Every link of the start page; adding a task is one line here.
const QList<TTaskLink> &TaskLinks();
// The link of a label with this anchor (compared ignoring case); nullptr when it has none.
const TTaskLink *FindTaskLink(const QString &label, const QString &href);
// The HTML of a label: the sentences of its links.
QString LabelHtml(const QString &label);

} // namespace lx::admin
