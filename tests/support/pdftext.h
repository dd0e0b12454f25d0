#pragma once

// Reading printed PDF files back in tests, through pdftotext (poppler-utils).

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace lxtest {

inline bool canReadPdf()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The text as laid out on the pages, each page ending in a form feed; "" when it cannot be read.
inline QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace lxtest
