#pragma once

#include "platform/text/inifile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lx::install {

// Demo content that changes after schools got it comes in numbered deliveries: in its text file
// "# n text" starts delivery n; lx.ini ([demo] key) keeps the last delivery the school got.
struct TDeliveryLine
{
    int delivery = 0;
    QString text;
};

// The lines of a demo content file (a resource) with their delivery; headings and empty lines left out.
QList<TDeliveryLine> DeliveryLines(const QString &resource);

// The delivery the school got (fallback when lx.ini does not say); none when lx.ini cannot be
// read, said in the report: without it, what the school undid could come back.
std::optional<int> DeliveryGot(const lx::IniFile &ini, const QString &key, int fallback, QStringList &report);

// Notes in lx.ini that the school got `latest`, when that is later than `got`.
void NoteDelivery(lx::IniFile &ini, const QString &key, int got, int latest, QStringList &report);

} // namespace lx::install
