#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace lx {

// An ini file with Windows rules: sections and keys ignore case; a value is the raw text after
// the first "=" (no quoting, escaping or comma lists; blanks inside are kept, blanks around the
// key and value are trimmed as Windows does); comments are lines that start with ";"; text is
// Windows-1252 with CR LF. A missing file reads as empty.
// Writing keeps every other section, key, comment and their order, and replaces the file
// atomically (a temporary file renamed over it), so a crash never leaves half a file. An ini file
// is a setting of the school (some hold a password): it is written for its owner and the school's
// group only, so that every account of the group may save it again.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &path); // loads at once; see loadError()

    const QString &path() const { return m_path; }
    // Empty when the file was read or did not exist; a Dutch message when it could not be read.
    const QString &loadError() const { return m_loadError; }
    bool exists() const { return m_existed; }

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    // A value that is not a whole number gives the default, as Windows' GetPrivateProfileInt.
    int readInteger(const QString &section, const QString &key, int def) const;
    // Windows ini rules: "1" is true, "0" is false, anything else the default.
    bool readBool(const QString &section, const QString &key, bool def) const;
    // Decimal numbers are read with a point or a Dutch comma; anything else gives the default.
    double readFloat(const QString &section, const QString &key, double def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value); // "1" / "0"
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

    // Saves to path(); false with a Dutch message in *error when the file cannot be written
    // (the old file is then left as it was).
    bool save(QString *error = nullptr) const;
    bool saveAs(const QString &path, QString *error = nullptr) const;

    // The whole text as it would be written (CR LF lines), for tests and copies.
    QString toText() const;
    void parse(const QString &text);

private:
    struct Line
    {
        QString key;   // empty for comments and blank lines
        QString value; // the raw value, or the whole line for comments
    };
    struct Section
    {
        QString name;  // empty for lines before the first section header
        QString header; // the header line as read, kept when written back
        std::vector<Line> lines;
    };
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    const Line *findLine(const QString &section, const QString &key) const;

    QString m_path;
    QString m_loadError;
    bool m_existed = false;
    std::vector<Section> m_sections;
};

} // namespace lx
