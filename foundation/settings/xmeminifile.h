#pragma once

#include "platform/text/inifile.h"

#include <QString>

// An ini file held in memory whose booleans are the texts "true" and "false".
class TXMemIniFile : public lx::IniFile
{
public:
    using lx::IniFile::IniFile;

    // True exactly when the text equals "true" ignoring case; a missing key gives the default.
    bool ReadBoolean(const QString &section, const QString &key, bool def) const;
    // Writes "true" or "false"; the caller saves the file.
    void WriteBoolean(const QString &section, const QString &key, bool value);
};
